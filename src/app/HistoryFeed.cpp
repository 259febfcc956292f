/*
 * Fetches the historical daily quotes of a document's chains and hands them back to the windows
 * that asked. request copies the chain and calls getHistorical with a Fetcher. Quotes already on
 * hand are delivered at once; otherwise the Fetcher starts or joins one download per target file,
 * from the exchange service when the request names a symbol and through a FeedSocket when it does
 * not. downloads_ maps each file to its copied chain and its waiting windows. completed removes
 * that entry, ends each window's load, runs writeHistorical on the copy and delivers the result to
 * every waiter whose window still exists.
 */
#include "app/HistoryFeed.h"

#include "marketdata/DelayedQuotes.h"
#include "model/Messages.h"
#include "net/FeedSocket.h"
#include "portfolio/Document.h"
#include "storage/AtomicFile.h"
#include "ui/MainWindow.h"

#include <QProgressBar>
#include <QStatusBar>
#include <climits>
#include <exception>

namespace vexa {
namespace {

// The exchange's answer written as the historical file, which is replaced only when the
// answer could be turned into one.
Status historyFile(const QString& file, const Result<DelayedAnswer>& answer) {
    // On any failure the old file stays, since nothing is written until the answer has become
    // text.
    if (!answer.ok()) return Status::failure(answer.message());
    Result<std::string> text = dailyHistoryText(answer.value().bytes);
    if (!text.ok()) return Status::failure(aboutAnswer(answer.value().symbol, text.message()));
    const std::string& t = text.value();
    return writeFileAtomically(file, QByteArray(t.data(), static_cast<qsizetype>(t.size())),
                               AtALink::Replace);
}

} // namespace

// The downloader getHistorical asks: a file already being fetched is joined, not fetched
// again.
class HistoryFeed::Fetcher final : public Downloader {
public:
    Fetcher(HistoryFeed& feed, MainWindow& window, ConstChainPtr chain, std::shared_ptr<Chain> read)
        : feed_(feed), window_(&window), chain_(std::move(chain)), read_(std::move(read)) {}

    // The done callback is ignored; the outcome always arrives through completed, keyed by the
    // file.
    void fetch(const HistoryRequest& request, const QString& file,
               std::function<void(const Status&)>) override {
        Waiter waiter{window_, chain_};
        // A joined request adds only its window and chain: the first request's copy is what gets
        // read and delivered to both.
        if (const auto running = feed_.downloads_.find(file); running != feed_.downloads_.end()) {
            running->second.waiters.push_back(std::move(waiter));
            return;
        }
        Download& d = feed_.downloads_[file];
        d.read = read_;
        d.waiters.push_back(std::move(waiter));
        HistoryFeed* feed = &feed_;
        // The exchange path has no connected signal, so the load begins here; the socket path
        // begins it on connect instead.
        if (!request.symbol.empty()) {
            // The exchange's daily prices, turned into the historical file.
            if (MainWindow* w = window_.data()) w->beginLoad();
            feed->showStatus(window_.data(), QString::fromLatin1(kDownloadingFile));
            feed->exchange_.fetch(request.base, request.symbol, DelayedQuotesClient::Kind::History,
                                  [feed, file](const Result<DelayedAnswer>& answer) {
                                      feed->completed(file, historyFile(file, answer));
                                  });
            return;
        }
        d.socket = std::make_unique<FeedSocket>();
        d.socket->receiving = QStringLiteral("historical");
        FetchLimits limits = fetchLimits(FetchKind::History);
        // The minimum transfer rate from the preferences overrides the one in the default limits
        // for history fetches.
        limits.minBytesPerSecond = feed_.prefs_.minTransferRate;
        d.socket->setLimits(limits);
        FeedSocket* socket = d.socket.get();
        const QPointer<MainWindow> window = window_;
        QObject::connect(socket, &FeedSocket::connected, feed, [window] {
            if (MainWindow* w = window.data()) w->beginLoad();
        });
        QObject::connect(socket, &FeedSocket::receiveProgress, feed,
                         [feed, window](qint64 received, qint64 total) {
                             MainWindow* w = window.data();
                             if (!w) return;
                             feed->showStatus(w, QString::fromLatin1(kDownloadingFile));
                             QProgressBar* bar = w->togo();
                             bar->show();
                             // An unknown total (0 or less) or one too big for an int sets the
                             // range to 0..0, which makes the bar a busy indicator with no value.
                             const bool known = total > 0 && total <= INT_MAX;
                             bar->setRange(0, known ? static_cast<int>(total) : 0);
                             if (known) bar->setValue(static_cast<int>(std::min(received, total)));
                         });
        // completed destroys the Download entry, its socket included, so the result is passed on
        // through the event loop.
        socket->fetch(request.url, file, [feed, file](const Status& status) {
            // Not while the socket is still in its own call.
            QMetaObject::invokeMethod(
                feed, [feed, file, status] { feed->completed(file, status); }, Qt::QueuedConnection);
        });
    }

private:
    HistoryFeed& feed_;
    QPointer<MainWindow> window_;
    ConstChainPtr chain_;
    std::shared_ptr<Chain> read_;
};

HistoryFeed::HistoryFeed(const Preference& prefs, Messenger& messenger, QObject* parent)
    : QObject(parent), prefs_(prefs), messenger_(messenger) {}

HistoryFeed::~HistoryFeed() = default;

// An empty text clears the status line after 1 ms; any other text stays for 15 seconds.
void HistoryFeed::showStatus(MainWindow* window, const QString& text) {
    if (window) window->statusBar()->showMessage(text, text.isEmpty() ? 1 : 15000);
}

void HistoryFeed::request(MainWindow& window, const ConstChainPtr& chain) {
    if (!chain) return;
    // stage is named in the failure message: 1 while copying and reading, 4 when nothing was
    // loaded yet, 5 when loaded history was being delivered.
    int stage = 0;
    try {
        stage = 1;
        // The reading works on a copy; the document takes what it found.
        auto read = std::make_shared<Chain>(*chain);
        Fetcher fetcher(*this, window, chain, read);
        const Result<HistoryState> state = getHistorical(*read, prefs_, window.now(), fetcher, nullptr);
        stage = state.value() == HistoryState::Loaded ? 5 : 4;
        if (state.value() == HistoryState::Loaded)
            deliver({&window, chain}, *read, Status().warn(state.warnings()));
    } catch (const std::exception& e) {
        messenger_.message(
            failedIn("The historical quotes of " + chain->asset + " could not be read: " + e.what(),
                     "chain.getHistorical " + std::to_string(stage)));
    }
}

void HistoryFeed::completed(const QString& file, const Status& status) {
    const auto it = downloads_.find(file);
    // A file with no entry, such as one already completed, is ignored.
    if (it == downloads_.end()) return;
    Download done = std::move(it->second);
    downloads_.erase(it);
    for (const Waiter& w : done.waiters)
        if (MainWindow* window = w.window.data()) window->endLoad();
    if (!status.ok()) {
        // The cached file was kept; say why nothing new arrived.
        for (const Waiter& w : done.waiters)
            showStatus(w.window.data(), QStringLiteral("Historical quotes not updated: ") +
                                            QString::fromStdString(status.message()));
        return;
    }
    Status read;
    // Each entry is created with a waiter, so front() exists; the first waiter's clock dates the
    // reading, or the chain's own date once that window is gone.
    const MainWindow* first = done.waiters.front().window.data();
    try {
        read = writeHistorical(*done.read, first != nullptr ? first->now() : done.read->chainDate);
    } catch (const std::exception& e) {
        messenger_.message(
            failedIn("The historical quotes of " + done.read->asset + " could not be read: " + e.what(),
                     "chain.getHistorical 5"));
        return;
    }
    // Every waiter gets the same copied chain and the same read status.
    for (const Waiter& w : done.waiters) {
        showStatus(w.window.data(), QString());
        deliver(w, *done.read, read);
    }
}

void HistoryFeed::deliver(const Waiter& waiter, const Chain& withHistory, const Status& read) {
    MainWindow* window = waiter.window.data();
    // When the window has closed or setChainHistory refuses the chain, nothing is shown or
    // redrawn.
    if (!window || !window->document().setChainHistory(waiter.chain.get(), withHistory)) return;
    if (!read.warnings().empty())
        // On the status line: the quotes that could be read are shown all the same.
        showStatus(window, QStringLiteral("Historical quotes of %1: %2")
                               .arg(QString::fromStdString(withHistory.asset),
                                    QString::fromStdString(read.warningText())));
    // The window is redrawn only after the history has been set on its document.
    window->doTheUpdateThing();
}

} // namespace vexa
