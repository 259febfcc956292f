/*
 * Connects a FeedSocket labelled "historical" to the window callbacks of a HistoryTarget. update
 * runs getHistorical on the socket, which either loads the chain at once or leaves a download
 * running. The socket's signals then drive the busy display and status line, and completed writes
 * the arrived quotes into whichever chain is selected by then. Every hook is optional, and
 * exceptions become messages rather than being passed on.
 */
#include "ui/HistoryFeed.h"

#include <exception>

namespace vexa {

HistoryFeed::HistoryFeed(const Clock& clock, Messenger& messenger, HistoryTarget target, QObject* parent)
    : QObject(parent), clock_(clock), messenger_(messenger), target_(std::move(target)), socket_(this) {
    socket_.receiving = QStringLiteral("historical");
    connect(&socket_, &FeedSocket::connected, this, [this] {
        if (target_.showBusy) target_.showBusy();
    });
    connect(&socket_, &FeedSocket::receiveProgress, this, [this](qint64 received, qint64 total) {
        if (target_.status) target_.status(QString::fromLatin1(kDownloadingFile));
        if (target_.progress) target_.progress(received, total);
    });
    connect(&socket_, &FeedSocket::downloadComplete, this, &HistoryFeed::completed);
}

HistoryState HistoryFeed::update(Chain& chain, const Preference& prefs) {
    // The stage number goes into the message: 1 while getHistorical runs, then 5 once loaded or 4
    // otherwise, when showing the warning or redrawing fails.
    int stage = 0;
    try {
        stage = 1;
        std::string warning;
        const HistoryState state = getHistorical(chain, prefs, clock_.now(), socket_, nullptr, &warning);
        stage = state == HistoryState::Loaded ? 5 : 4;
        showWarning(chain, warning);
        if (state == HistoryState::Loaded && target_.redraw) target_.redraw();
        return state;
    } catch (const std::exception&) {
        messenger_.message("chain.getHistorical " + std::to_string(stage));
        return HistoryState::Refused;
    }
}

void HistoryFeed::completed(bool ok, const QString& error) {
    if (target_.hideBusy) target_.hideBusy();
    if (!ok) {
        // The cached file was kept; say why nothing new arrived.
        if (target_.status) target_.status(QStringLiteral("Historical quotes not updated: ") + error);
        return;
    }
    if (target_.status) target_.status(QString());
    // The chain is looked up now, not when the download began, so the quotes go to whatever is
    // selected at the end; with none selected nothing is written.
    Chain* chain = target_.selectedChain ? target_.selectedChain() : nullptr;
    if (!chain) return;
    try {
        showWarning(*chain, writeHistorical(*chain, clock_.now()));
    } catch (const std::exception&) {
        messenger_.message("chain.getHistorical 5");
        return;
    }
    if (target_.redraw) target_.redraw();
}

void HistoryFeed::showWarning(const Chain& chain, const std::string& warning) {
    if (warning.empty() || !target_.status) return;
    // On the status line: the quotes that could be read are shown all the same.
    target_.status(QStringLiteral("Historical quotes of %1: %2")
                       .arg(QString::fromStdString(chain.asset), QString::fromStdString(warning)));
}

} // namespace vexa
