/*
 * Fetches option chains from the delayed-quote service, saves each answer as a snapshot file in
 * the data folder and hands that file to the quote loader for a document window. Symbols typed in
 * the download window pass through fromWindow into download. When the client answers, keep checks
 * and saves the sheet and loads it, and remember moves the symbol to the front of the recent list.
 * refresh runs download once for each distinct symbol of a document's chains and gathers the
 * failures into one message. asking_ holds the symbol the window waits for, so its Cancel button
 * and its closing can stop that fetch.
 */
#include "app/DelayedQuotesFeed.h"

#include "app/QuoteLoader.h"
#include "app/WindowRegistry.h"
#include "marketdata/DelayedQuotes.h"
#include "model/Text.h"
#include "portfolio/Document.h"
#include "storage/AtomicFile.h"
#include "ui/DelayedQuotesWindow.h"
#include "ui/MainWindow.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace vexa {

// A service symbol that starts with '_' is shown with '^' in its place, so "_SPX" gives "^SPX"; an
// empty symbol or any other symbol comes back as it is.
std::string shownSymbol(const std::string& symbol) {
    return !symbol.empty() && symbol.front() == '_' ? "^" + symbol.substr(1) : symbol;
}

DelayedQuotesFeed::DelayedQuotesFeed(Preference& prefs, WindowRegistry& registry, QuoteLoader& loader,
                                     const Clock& clock, Messenger& messenger, QObject* parent)
    : QObject(parent), prefs_(prefs), registry_(registry), loader_(loader), clock_(clock),
      messenger_(messenger) {
    // The client reports progress for every fetch, but the window shows it only while it is busy
    // with its own download, so fetches started by refresh alone move no bar.
    connect(&client_, &DelayedQuotesClient::progress, this,
            [this](const QString&, qint64 received, qint64 total) {
                if (DelayedQuotesWindow* w = window_.data(); w && w->busy()) w->showProgress(received, total);
            });
}

// The window deletes itself on close, so the QPointer is null by then and deleting null does
// nothing; a window still open goes with the feed.
DelayedQuotesFeed::~DelayedQuotesFeed() {
    delete window_.data();
}

void DelayedQuotesFeed::showWindow() {
    // The window is built again after each close, because WA_DeleteOnClose nulls window_, and it
    // takes the recent symbols as they stand at that moment.
    if (!window_) {
        std::vector<std::string> shown;
        shown.reserve(prefs_.recentSymbols.size());
        for (const std::string& s : prefs_.recentSymbols)
            shown.push_back(shownSymbol(s));
        window_ = new DelayedQuotesWindow(shown, registry_.front());
        window_->setAttribute(Qt::WA_DeleteOnClose);
        connect(window_, &DelayedQuotesWindow::downloadRequested, this, &DelayedQuotesFeed::fromWindow);
        // Cancel aims at the chain fetch for the symbol in asking_, which fromWindow set when the
        // download began.
        connect(window_, &DelayedQuotesWindow::cancelRequested, this,
                [this] { client_.cancel(asking_, DelayedQuotesClient::Kind::Chain); });
        connect(window_, &QDialog::finished, this, [this] {
            // Closing the window stops what it asked for.
            if (!asking_.empty()) client_.cancel(asking_, DelayedQuotesClient::Kind::Chain);
        });
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

// The symbol is checked here as well as in download, so a bad entry beeps and is explained in the
// window itself, with control characters stripped from the echo.
void DelayedQuotesFeed::fromWindow(const QString& typed) {
    DelayedQuotesWindow* w = window_.data();
    if (!w) return;
    // Quotes go to whichever document window is in front when the request is made, not when the
    // answer arrives.
    MainWindow* target = registry_.front();
    if (!target) {
        w->showStatus(QStringLiteral("Open a document window for the quotes first."), true);
        return;
    }
    const std::optional<std::string> symbol = serviceSymbol(typed.toStdString());
    if (!symbol) {
        messenger_.beep();
        w->showStatus(QStringLiteral("\u201C%1\u201D is not a symbol: %2")
                          .arg(QString::fromStdString(text::withoutControls(typed.toStdString())),
                               QString::fromUtf8(kWhatASymbolIs)),
                      true);
        return;
    }
    // asking_ is set before the fetch so cancel and close know which symbol to stop; the
    // completion callback clears it, even after the window has closed.
    asking_ = *symbol;
    w->setBusy(true);
    w->showStatus(QStringLiteral("Asking the exchange for the options of %1\u2026")
                      .arg(QString::fromStdString(shownSymbol(*symbol))));
    const QPointer<DelayedQuotesWindow> window = w;
    download(*target, typed, [this, window](const Status& done) {
        asking_.clear();
        DelayedQuotesWindow* w2 = window.data();
        if (!w2) return;
        w2->setBusy(false);
        // A success carries keep's summary as warning text. A failure without a message (a cancel,
        // or a loader that has already spoken) is shown quietly. Only a failure with a message
        // beeps.
        if (done.ok())
            w2->showStatus(QString::fromStdString(done.warningText()));
        else if (done.message().empty())
            w2->showStatus(QStringLiteral("Nothing was loaded."));
        else {
            messenger_.beep();
            w2->showStatus(QString::fromStdString(done.message()), true);
        }
    });
}

void DelayedQuotesFeed::download(MainWindow& target, const QString& typed,
                                 std::function<void(const Status&)> done) {
    // The symbol is converted again because refresh calls download directly with the symbols it
    // found.
    const std::optional<std::string> symbol = serviceSymbol(typed.toStdString());
    if (!symbol) {
        done(Status::failure("\u201C" + typed.toStdString() + "\u201D is not a symbol."));
        return;
    }
    // The target may close before the answer comes, so it is held through a QPointer and the
    // answer then fails with a message.
    const QPointer<MainWindow> window = &target;
    client_.fetch(
        delayedQuotesBase(prefs_), *symbol, DelayedQuotesClient::Kind::Chain,
        [this, window, done = std::move(done), symbol = *symbol](const Result<DelayedAnswer>& answer) {
            if (!answer.ok()) {
                done(Status::failure(answer.message()));
                return;
            }
            MainWindow* w = window.data();
            if (!w) {
                done(Status::failure("The window the quotes were for was closed."));
                return;
            }
            const Status kept = keep(*w, answer.value());
            // Only an answer that was saved and loaded enters the recent list.
            if (kept.ok()) remember(symbol);
            done(kept);
        });
}

Status DelayedQuotesFeed::keep(MainWindow& target, const DelayedAnswer& answer) {
    // Nothing is saved of an answer that is not one, lists no options or gives no price.
    const Result<Globals::QuoteSheet> sheet = delayedQuoteSheet(answer.bytes);
    if (!sheet.ok()) return Status::failure(aboutAnswer(answer.symbol, sheet.message()));
    // A non-empty text from futureQuoteTimeProblem, measured against the clock's now, rejects the
    // sheet before anything is written.
    if (std::string late = futureQuoteTimeProblem(sheet.value().quoteTime, clock_.now()); !late.empty())
        return Status::failure(aboutAnswer(answer.symbol, late));
    const QString folder = QString::fromStdString(prefs_.dataPath);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return Status::failure("The data folder \u201C" + prefs_.dataPath +
                               "\u201D cannot be created; set another in the preferences.");
    // The name comes from the symbol and quote time, so a second answer with the same symbol and
    // quote time goes to the same path and replaces the first.
    const QString path =
        QDir(folder).filePath(QString::fromStdString(snapshotName(answer.symbol, sheet.value().quoteTime)));
    // The data folder's own file: a link in its place is replaced, never written through.
    if (Status saved = writeFileAtomically(path, answer.bytes, AtALink::Replace); !saved.ok()) return saved;
    // A false from the loader gives a failure with no message, which callers read as "the loader
    // has said why".
    if (!loader_.load(target, {QuoteRoad::Download, path, nullptr, {}, {}})) return Status::failure("");
    const DateTime& t = sheet.value().quoteTime;
    // The "YYYY-MM-DD HH:MM" form needs 16 characters and the terminator; snprintf cuts rather
    // than overruns if a field is unexpectedly wide.
    char when[40];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", t.year(), t.month(), t.day(), t.hour(),
                  t.minute());
    return Status().warn("The options of " + shownSymbol(answer.symbol) + " quoted at " + when +
                         " ET (delayed) are loaded; the answer is kept as \u201C" +
                         QFileInfo(path).fileName().toStdString() + "\u201D.");
}

// Duplicates are removed before the symbol goes to the front, so it appears once: with [A, B, C],
// remembering B gives [B, A, C], and the list is then cut to kRecentSymbols.
void DelayedQuotesFeed::remember(const std::string& symbol) {
    std::vector<std::string>& recent = prefs_.recentSymbols;
    recent.erase(std::remove(recent.begin(), recent.end(), symbol), recent.end());
    recent.insert(recent.begin(), symbol);
    if (recent.size() > kRecentSymbols) recent.resize(kRecentSymbols);
    if (DelayedQuotesWindow* w = window_.data()) {
        std::vector<std::string> shown;
        shown.reserve(recent.size());
        for (const std::string& s : recent)
            shown.push_back(shownSymbol(s));
        w->setRecent(shown);
        w->symbolBox()->setEditText(QString::fromStdString(shown.front()));
    }
}

void DelayedQuotesFeed::refresh(MainWindow& target) {
    struct Round {
        int pending = 0;
        std::vector<std::string> failures;
    };
    // The round is shared by every callback, so whichever one finishes last sees all the failures.
    auto round = std::make_shared<Round>();
    std::vector<std::string> symbols;
    // Chains whose asset gives no symbol are skipped, and each symbol is fetched once even when
    // several chains share it.
    for (const ConstChainPtr& chain : target.doc().chains())
        if (const std::optional<std::string> s = symbolOfAsset(chain->asset);
            s && std::find(symbols.begin(), symbols.end(), *s) == symbols.end())
            symbols.push_back(*s);
    if (symbols.empty()) return;
    round->pending = static_cast<int>(symbols.size());
    const QPointer<MainWindow> window = &target;
    for (const std::string& symbol : symbols) {
        download(target, QString::fromStdString(symbol), [this, round, window](const Status& done) {
            if (!done.ok() && !done.message().empty()) round->failures.push_back(done.message());
            // Failures with empty messages, such as cancels, are not gathered. With three symbols
            // of which two fail, the third callback to run sends one message of two lines; if all
            // succeed, nothing is said.
            if (--round->pending > 0 || round->failures.empty()) return;
            std::string text;
            for (const std::string& f : round->failures)
                text += (text.empty() ? "" : "\n") + f;
            messenger_.message(text);
        });
    }
}

} // namespace vexa
