/*
 * Funnels every quote source into a window's document. load() picks the underlying of a
 * many-underlying end-of-day option file, brackets the read with the window's busy state, and
 * calls read(), which chooses the reader by road. When the file is too old, load() may read it a
 * second time with no age limit to learn its quote time, then again as of that time. It reports
 * messages and delivers the chain, which in turn asks the history feed for daily quotes.
 * refreshFromFolder drives load() over the quote folder, guarded against running twice for one
 * window.
 */
#include "app/QuoteLoader.h"

#include "marketdata/CboeReader.h"
#include "marketdata/DataFolder.h"
#include "marketdata/DelayedQuotes.h"
#include "marketdata/EodOptionQuotes.h"
#include "marketdata/EodReader.h"
#include "marketdata/QuoteFile.h"
#include "model/Messages.h"
#include "ui/MainWindow.h"
#include "ui/QuoteBar.h"
#include "ui/WindowProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QTabWidget>
#include <exception>
#include <fstream>
#include <limits>
#include <memory>

namespace vexa {
namespace {

// Roads where a file is opened as such; after a successful load they bring the options chain page
// to the front. FolderRefresh and AssetRow stay on the current page.
bool isFileRoad(QuoteRoad road) {
    return road == QuoteRoad::Menu || road == QuoteRoad::Drop || road == QuoteRoad::Desktop ||
           road == QuoteRoad::Download;
}

// Passes messages on and counts them.
struct CountingMessenger final : Messenger {
    explicit CountingMessenger(Messenger& to) : to_(to) {}
    // refreshFromFolder uses the count to learn whether a load said anything about a file.
    void message(const std::string& text) override {
        ++count;
        to_.message(text);
    }
    void beep() override { to_.beep(); }
    int count = 0;

private:
    Messenger& to_;
};

} // namespace

// `readQuotes` starts as readAnyQuotes and is public, so it can be replaced; the history feed is
// parented to the loader and shares its preferences and messenger.
QuoteLoader::QuoteLoader(Preference& prefs, const std::vector<UnderlyingKindPtr>& kinds,
                         const std::vector<ExpirationDatePtr>& calendar, Messenger& messenger,
                         const DesktopHooks& hooks, std::function<MainWindow*()> openWindow, QObject* parent)
    : QObject(parent), readQuotes([](std::istream& in, const MarketContext& market, ProgressSink* progress) {
          return readAnyQuotes(in, market, progress);
      }),
      prefs_(prefs), kinds_(kinds), calendar_(calendar), messenger_(messenger), hooks_(hooks),
      openWindow_(std::move(openWindow)), history_(prefs, messenger, this) {}

ChainResult QuoteLoader::read(MainWindow& window, const QuoteSource& source, const MarketContext& market) {
    // encodeName gives the platform's file-name encoding, which std streams expect.
    const std::string path = QFile::encodeName(source.path).toStdString();
    // The refresh counts files on the bar, not bytes.
    QProgressBar* bar = source.road == QuoteRoad::FolderRefresh ? nullptr : window.togo();
    // The file's byte size is the total WindowProgress measures against; the bar gets no progress
    // object when it is null.
    const qint64 size = QFileInfo(source.path).size();
    if (!source.underlying.empty()) {
        // One underlying of the exchange's end-of-day option files.
        return readQuoteFile(path, [&](std::istream& in) {
            WindowProgress progress(bar, size);
            return readEodOptionQuotes(in, source.underlying, market, bar ? &progress : nullptr);
        });
    }
    if (source.road != QuoteRoad::AssetRow) {
        // A folder, an unreadable, empty or binary file is reported before any reading.
        return readQuoteFile(path, [&](std::istream& in) {
            WindowProgress progress(bar, size);
            try {
                // Any std::exception the reader throws becomes a failure result, so a bad file
                // never unwinds through load().
                return readQuotes(in, market, bar ? &progress : nullptr);
            } catch (const std::exception&) {
                return ChainResult::failure(kWriteOptionsFailed);
            }
        });
    }
    // An AssetRow source with no row cannot build its underlying.
    if (!source.assetRow) return ChainResult::failure(kWriteEodFailed);
    return readQuoteFile(path, [&](std::istream& in) {
        // A day of end-of-day data is as old as its trading day: the same age limit as for
        // any quote file, checked before the options are read.
        if (!source.day.isNull() && market.prefs.maxLapse < hoursBetween(source.day, market.clock.now()))
            return ChainResult::failure(kQuoteFileTooOld);
        WindowProgress progress(bar, size);
        // The underlying comes from the asset row and its day, and writeEOD reads that
        // underlying's options from the file.
        const AssetPtr underlying = assetFromStockQuote(*source.assetRow, source.day);
        ChainResult read = Globals::writeEOD(in, *underlying, market, &progress);
        // The row's volume is copied onto the chain only after a successful read that produced a
        // chain.
        if (read.ok() && read.value()) read.value()->underlyingVolume = source.assetRow->volume;
        return read;
    });
}

std::function<QuoteDays(const std::vector<std::string>&, const std::string&, ProgressSink*)>
QuoteLoader::dayReader(const DateTime& now) const {
    // The context sits behind a shared pointer captured by value, so it outlives this call and is
    // shared by every copy of the returned function.
    auto context = std::make_shared<const QuoteDayContext>(QuoteDayContext{prefs_, kinds_, calendar_, now});
    return [context](const std::vector<std::string>& files, const std::string& underlying,
                     ProgressSink* progress) { return readQuoteDays(files, underlying, *context, progress); };
}

MainWindow* QuoteLoader::load(MainWindow& window, const QuoteSource& source) {
    // The public overload ignores whether a question was asked.
    bool asked = false;
    return load(window, source, messenger_, asked);
}

MainWindow* QuoteLoader::load(MainWindow& w, const QuoteSource& given, Messenger& tell, bool& asked) {
    QuoteSource source = given;
    // One of the exchange's end-of-day option files holds many underlyings: which one, once.
    if (source.road != QuoteRoad::AssetRow && source.underlying.empty()) {
        // The stream is opened in binary mode, tested for the end-of-day option layout, and then
        // read again to list the underlyings.
        std::ifstream in(QFile::encodeName(source.path).toStdString(), std::ios::binary);
        if (isEodOptionQuoteFile(in)) {
            const Result<std::vector<std::string>> held = eodOptionUnderlyings(in);
            QStringList items;
            if (held.ok())
                for (const std::string& symbol : held.value())
                    items << QString::fromStdString(symbol);
            // An empty list means either the listing failed, and its message is told, or the file
            // holds no options.
            if (items.isEmpty()) {
                tell.message(held.ok() ? std::string("This end-of-day option file holds no options.")
                                       : held.message());
                return nullptr;
            }
            QString chosen = items.front();
            // A single underlying is taken without asking; with no chooseItem hook the choice is
            // empty and is treated as a cancel.
            if (items.size() > 1) {
                asked = true;
                chosen = hooks_.chooseItem
                             ? hooks_.chooseItem(
                                   QStringLiteral("Choose an Underlying"),
                                   QStringLiteral("\"%1\" holds the end-of-day quotes of %2 underlyings. "
                                                  "Which one do you want to read?")
                                       .arg(QFileInfo(source.path).fileName())
                                       .arg(items.size()),
                                   items)
                             : QString();
            }
            if (chosen.isEmpty()) return nullptr; // cancelled: nothing read, nothing to say
            source.underlying = chosen.toStdString();
        }
    }
    // Dialogs can close the window, so every later use goes through this guarded pointer.
    const QPointer<MainWindow> window = &w;
    // The folder refresh brackets the whole folder with beginLoad/endLoad itself.
    if (source.road != QuoteRoad::FolderRefresh) w.beginLoad(QStringLiteral("Loading options from data..."));
    ChainResult result = read(w, source, {prefs_, kinds_, calendar_, w.doc().clock(), tell});
    QPointer<MainWindow> target = window;
    DateTime asOf;
    // A file older than the limit may be analysed as of its quote time instead.
    if (!result.ok() && result.message() == kQuoteFileTooOld && hooks_.confirm && window) {
        Preference anyAge = prefs_;
        // With an infinite limit the age comparison is never true, so the probe reads the file
        // whatever its age.
        anyAge.maxLapse = std::numeric_limits<double>::infinity();
        // Only its quote time is wanted here: what the reader would say as of today is not.
        SilentMessenger quiet;
        // The probe's messages go to a SilentMessenger; only its chainDate is used.
        const ChainResult probe =
            read(*window, source, {anyAge, kinds_, calendar_, window->doc().clock(), quiet});
        if (probe.ok() && !probe.value()->chainDate.isNull()) {
            const DateTime quoted = probe.value()->chainDate;
            const QString name = QFileInfo(source.path).fileName();
            asked = true;
            if (hooks_.confirm(
                    QString::fromLatin1(kQuoteFileTooOld),
                    QStringLiteral("\"%1\" was quoted on %2. Options Vexa can analyse it as of that "
                                   "moment: days to expiration, volatilities, charts and the strategy "
                                   "search then count from its quote time.")
                        .arg(name, quoteTimeText(*probe.value())),
                    QStringLiteral("Open as of Quote Time"))) {
                // A fixed clock at the quote time makes the reader judge the file as fresh and
                // count days from that moment.
                const FixedClock then(quoted);
                // If the window closed during the question, the earlier too-old failure stays as
                // the result.
                if (window) result = read(*window, source, {prefs_, kinds_, calendar_, then, tell});
                if (result.ok()) {
                    asOf = quoted;
                    // A window already holding today's data gets a window of its own for it.
                    if (window && (window->doc().chainCount() > 0 || window->doc().hasPositions()) &&
                        openWindow_)
                        target = openWindow_();
                }
            } else {
                // An empty message makes the reporting step below say nothing.
                result.message().clear(); // Cancel: the question has said why nothing was read
            }
        }
    }
    // A refused file leaves every window's chains as they were; the application goes on.
    if (!result.ok() && !result.message().empty()) tell.message(result.message());
    // The target may have been closed during dialogs or reading.
    if (result.ok() && target) {
        // The document is switched to the quote time before the chain is added.
        if (!asOf.isNull()) target->document().analyseAsOf(asOf);
        deliver(*target, result.value());
    }
    // A chain read with something to say about it (a file cut off, the underlying's quote
    // taken from its last price) is shown first, then said.
    if (result.ok() && !result.warnings().empty()) tell.message(result.warningText());
    if (isFileRoad(source.road) && target && target->shifter()->currentIndex() != MainWindow::OptionsChain)
        target->shifter()->setCurrentIndex(MainWindow::OptionsChain);
    // endLoad goes to the window that began loading, which differs from `target` when a new window
    // was opened.
    if (window && source.road != QuoteRoad::FolderRefresh) window->endLoad();
    // A file the user chose is one to offer again under File ▸ Open Recent.
    const bool chosen =
        source.road == QuoteRoad::Menu || source.road == QuoteRoad::Drop || source.road == QuoteRoad::Desktop;
    // Download and AssetRow reads are not announced for File ▸ Open Recent.
    if (result.ok() && target && chosen) Q_EMIT fileOpened(source.path);
    // A successful read whose target closed still returns null.
    return result.ok() ? target.data() : nullptr;
}

void QuoteLoader::deliver(MainWindow& window, const ChainPtr& chain) {
    // updateHistory asks for the document's selected chain, which is not necessarily the chain
    // just added.
    window.document().addChain(chain);
    updateHistory(window);
}

void QuoteLoader::copyChains(const MainWindow& from, MainWindow& to) {
    // Set before any chain is added, so the copies land in a document already analysed as of
    // `from`'s moment.
    if (from.doc().analysedAsOfQuoteTime()) to.document().analyseAsOf(from.doc().now());
    for (const ConstChainPtr& chain : from.doc().chains()) {
        if (!chain) continue;
        // Options and the underlying are cloned, so positions edited in `to` leave `from`'s
        // objects untouched.
        auto copy = std::make_shared<Chain>(*chain);
        for (OptionPtr& o : copy->loadedOptions)
            if (o) o = o->cloneOption();
        if (chain->underlying) copy->underlying = chain->underlying->clone();
        to.document().addChain(copy);
    }
    // The row is selected only when `from` has a selection; a negative row means none.
    if (from.doc().selectedChainRow() >= 0) to.document().selectChain(from.doc().selectedChainRow());
}

void QuoteLoader::updateHistory(MainWindow& window) {
    // Nothing is requested while no chain is selected.
    if (const ConstChainPtr chain = window.doc().selectedChain()) history_.request(window, chain);
}

void QuoteLoader::refreshFromFolder(MainWindow& target) {
    const QPointer<MainWindow> window = &target;
    // processEvents below can start another refresh of the same window; this set makes it return
    // at once.
    if (refreshing_.count(&target)) return;
    refreshing_.insert(&target);
    // The guard's destructor removes the window from the set on every return, including the early
    // ones.
    struct Done {
        std::set<const MainWindow*>& set;
        const MainWindow* w;
        ~Done() { set.erase(w); }
    } done{refreshing_, &target};

    const QDir quotes(
        QDir(QString::fromStdString(prefs_.dataPath)).filePath(QString::fromLatin1(kQuoteFolderName)));
    // Entries are sorted by name; folders and non-.dat files are skipped but still advance the
    // bar.
    const QStringList items =
        quotes.exists() ? quotes.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)
                        : QStringList();
    target.beginLoad();
    target.togo()->setRange(0, static_cast<int>(items.size()));
    target.togo()->setValue(0);
    target.togo()->show();
    for (qsizetype n = 0; n < items.size(); ++n) {
        const QString& name = items[n];
        const QString path = quotes.filePath(name);
        // The extension is everything after the first dot, so "a.dat" is read while "a.b.dat"
        // (extension "b.dat") is skipped.
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        const QFileInfo info(path);
        if (dot >= 0 && name.mid(dot + 1).compare(QLatin1String("dat"), Qt::CaseInsensitive) == 0 &&
            info.isFile()) {
            // A file is read on every refresh; what it made the loader ask or say, once.
            const QString version = path + QLatin1Char('|') + info.lastModified().toString(Qt::ISODateWithMs);
            MainWindow* w = window.data();
            if (w && !w->state.refreshTold.count(version)) {
                CountingMessenger counted(messenger_);
                bool asked = false;
                // The FolderRefresh road leaves the bar to this loop and keeps the window's busy
                // state as it is.
                load(*w, {QuoteRoad::FolderRefresh, path, nullptr, {}, {}}, counted, asked);
                // load() can close the window, for example through a question; the loop stops when
                // it has.
                w = window.data();
                if (!w) return;
                // Only a load that asked or said something is remembered; a silent load reads the
                // file again on every refresh.
                if (asked || counted.count > 0) w->state.refreshTold.insert(version);
            }
        }
        if (MainWindow* w = window.data()) {
            w->togo()->setValue(static_cast<int>(n + 1));
            w->repaint();
        }
        // Events are processed after every fourth entry: with ten entries, after the fourth and
        // the eighth.
        if ((n + 1) % 4 == 0) QCoreApplication::processEvents();
        if (!window) return;
    }
    // The window may have closed during the last batch of events.
    if (MainWindow* w = window.data()) w->endLoad();
}

} // namespace vexa
