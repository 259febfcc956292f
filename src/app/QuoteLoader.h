#pragma once

#include "app/DesktopHooks.h"
#include "app/HistoryFeed.h"
#include "marketdata/MarketContext.h"
#include "marketdata/QuoteDays.h"
#include "model/Records.h"

#include <QObject>
#include <QString>
#include <functional>
#include <istream>
#include <set>

namespace vexa {

class MainWindow;

// Reads a quote file into a chain: readAnyQuotes (a delayed-quote snapshot, or the
// exchange's quote file of any layout) unless a test stands in.
using QuoteReader = std::function<ChainResult(std::istream&, const MarketContext&, ProgressSink*)>;

// The ways a chain reaches a window.
enum class QuoteRoad {
    Menu,          // a file chosen in the data-source window or the start-up's file dialog
    Drop,          // a file dropped on the options chain table
    Desktop,       // a file named on the command line or handed over by the desktop
    FolderRefresh, // a file of the quote folder, read when the window comes to the front
    AssetRow,      // a row of the asset table: that underlying's options in the day's option file
    Download,      // a snapshot of the exchange's delayed quotes, just downloaded
};

// What to read: a quote file, or the day's option file for the underlying of an asset row.
struct QuoteSource {
    QuoteRoad road = QuoteRoad::Menu;
    QString path;
    StockQuotePtr assetRow; // AssetRow: the row whose underlying is read from `path`
    DateTime day;           // AssetRow: the trading day of the row
    // One of the exchange's end-of-day option files: the underlying chosen to read from it.
    std::string underlying;
};

// The one road by which chains reach a document, whatever way they come: the same checks
// of the file, the same question when a file is older than the age limit ("Open as of
// Quote Time", the chain then read and the document analysed as of its quote time, in a
// window of its own when this one already holds data), the same messages, and one place
// that merges the chain into the document and fetches its year of daily quotes.
class QuoteLoader : public QObject {
    Q_OBJECT
public:
    // Everything given outlives the loader. `openWindow` opens a new document window
    // without any data action.
    QuoteLoader(Preference& prefs, const std::vector<UnderlyingKindPtr>& kinds,
                const std::vector<ExpirationDatePtr>& calendar, Messenger& messenger,
                const DesktopHooks& hooks, std::function<MainWindow*()> openWindow,
                QObject* parent = nullptr);

    // The reader of quote files.
    QuoteReader readQuotes;

    // Reads `source` into `window`; the window the chain went to, null when none did.
    MainWindow* load(MainWindow& window, const QuoteSource& source);
    // The data refresh: every quote file of the data folder's quote folder, through load().
    // A file that was refused or asked about is not asked about again in this window
    // until it changes. Not started again while it runs.
    void refreshFromFolder(MainWindow& window);
    // The year of daily quotes of the chain the window shows.
    void updateHistory(MainWindow& window);
    // Copies of `from`'s chains, with their daily quotes, into `to` (a strategy opened in a
    // window of its own), the same chain selected; `to` analyses as of the same moment.
    void copyChains(const MainWindow& from, MainWindow& to);

    HistoryFeed& history() { return history_; }

    // Reads a series of quote files for a replay, each as of its own quote time and with the
    // checks of any quote file (a file without a quote time as of `now`). The reader holds
    // copies of what it needs and may run on a thread of its own.
    std::function<QuoteDays(const std::vector<std::string>& files, const std::string& underlying,
                            ProgressSink* progress)>
    dayReader(const DateTime& now) const;

private:
    // load() with the messages going to `tell`; `asked` says whether a question was asked.
    MainWindow* load(MainWindow& window, const QuoteSource& source, Messenger& tell, bool& asked);
    ChainResult read(MainWindow& window, const QuoteSource& source, const MarketContext& market);
    // Merges the chain into the window's document and fetches its daily quotes.
    void deliver(MainWindow& window, const ChainPtr& chain);

    Preference& prefs_;
    const std::vector<UnderlyingKindPtr>& kinds_;
    const std::vector<ExpirationDatePtr>& calendar_;
    Messenger& messenger_;
    const DesktopHooks& hooks_;
    std::function<MainWindow*()> openWindow_;
    HistoryFeed history_;
    std::set<const MainWindow*> refreshing_;

Q_SIGNALS:
    // A quote file the user chose was read into a window.
    void fileOpened(const QString& path);
};

} // namespace vexa
