#pragma once

#include "app/AppMenus.h"
#include "app/DesktopHooks.h"
#include "app/WindowRegistry.h"
#include "marketdata/MarketContext.h"
#include "model/Clock.h"
#include "model/Messages.h"
#include "model/Platform.h"
#include "model/Records.h"
#include "portfolio/Strategy.h"
#include "portfolio/Trade.h"
#include "storage/PrefsFile.h"
#include "ui/FindQuoteWindow.h"
#include "ui/TradeDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <istream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vexa {

class FindQuoteWindow;
class HistoryFeed;
class MainWindow;

// Reads a CBOE quote file into a chain; Globals::writeoptions unless a test stands in.
using QuoteReader = std::function<ChainResult(std::istream&, const MarketContext&, ProgressSink*)>;

// The application: starts the system in a fixed order, holds the preferences and the
// shared reference data for the whole run, opens, numbers and registers the document
// windows, loads quote files into them and handles the commands that need no document.
class App : public QObject {
    Q_OBJECT

public:
    // `clock` and `messenger` outlive the application object.
    App(const Clock& clock, Messenger& messenger, DesktopHooks hooks, QObject* parent = nullptr);
    ~App() override;

    Preference prifs;
    std::vector<UnderlyingKindPtr> kinds;
    std::vector<ExpirationDatePtr> expirations;
    std::vector<StrategyPtr> stratTypes;
    // Check marks the preferences file keeps ("Use Decimal Notation", exit profits on the time chart).
    MenuMarks marks;
    bool WarnOrNot = true;
    // The last answer of the underlying-kind dialog: type, multiple as typed, description.
    std::string tempUnderlyingInfo;
    // The user declined the disclaimer: the application ends without opening a window.
    bool declined = false;
    QString psetup; // the page-setup settings last accepted, in the platform's form

    AppMenus menus;
    WindowRegistry globals{menus.fileName};
    QuoteReader readQuotes;

    // The start-up sequence. An error in it shows "Error #1" and skips the steps left.
    // With `file` the first window opens on that quote file, without a data action.
    void Open(const QString& file = {});
    // Creates, registers and titles a document window, then performs the data action
    // of prifs.dataOptions.
    void OpenNewDoc();
    // Opens a new document window without any data action and loads `file` into it: a
    // portfolio file as "Open Portfolio" does, anything else as a CBOE quote file.
    void OpenDocument(const QString& file);
    // Loads a CBOE quote file into window OW[index]. `source`: 0 = "QuoteData.dat" in the
    // application's folder, 1 = the user's choice, 2 = `file`.
    void LoadData(int index, int source, const QString& file = {});
    // Writes the preference and settings files at quit.
    void Close();

    // Commands handled by the application.
    void windowListCommand(int k); // FileName item k
    void fontCommand(int k);       // FontName item k
    void quitCommand();            // FileQuit
    void pageSetupCommand();       // FilePageSetup
    void printCommand();           // FilePrint: the front window's portfolio table
    void aboutCommand();           // AppleAbout
    void preferencesCommand();     // ToolsPrefs
    // WebHelp, Theory, CBOEHelp, HelpBrindle, AppleRegister: the page in the browser.
    void webPageCommand(const QString& id);
    // The address a Help command opens; empty when its preference is not set.
    QString webPageOf(const QString& id) const;

    // Runs the command `id` as its route says: on the front window, then on the application.
    void runCommand(const QString& id);
    // Enables the application's commands and those the front window says it can act on.
    void updateMenus();

    // "Open Portfolio": the positions of a portfolio file the user chooses are added to
    // the window's portfolio.
    void openPortfolioCommand(MainWindow& window);
    // Adds the positions of the portfolio file `path` to the window's portfolio and loads
    // the chains of their underlyings from the day the asset table lists.
    void openPortfolioFile(MainWindow& window, const QString& path);
    // Asks the kind of `chain`'s underlying ("DefineUnderlyIng") and adds it to the kinds.
    UnderlyingKindPtr defineKind(const Chain& chain);
    // "Export Graphics": the chart of the front window's page into a PNG or SVG file.
    void exportGraphicsCommand(MainWindow& window);
    // "Show Sensitivities in Chain": the item's check mark is the preference, for every window.
    void sensitivitiesCommand();
    // "Use White Background": the item's check mark is the preference.
    void whiteBackgroundCommand();
    // "Show Exercise Profits/Losses" (0) or "Show Exit Profits/Losses" (1): choosing the
    // marked item marks the other one.
    void timeChartShowCommand(int item);

    // "Save Portfolio": back to the file the portfolio came from, or where the user
    // chooses. False when nothing was saved (cancelled, or the file could not be written).
    bool savePortfolio(MainWindow& window);

    // Commands for the front window, which the application routes to it.
    // Tools ▸ Purchase…/Sell: refused with a beep and a message while the window's
    // options chain table is empty; otherwise the trade dialog opens preset to `kind`.
    void tradeCommand(OpKind kind);
    void decimalCommand(bool checked);   // ViewDecimal, with the item's new check mark
    void chainViewCommand(bool checked); // ViewChainView, with the item's new check mark
    // The document window in front (OW[aw]); null when there is none.
    MainWindow* frontWindow() const;

    // The trade dialog while it is open (also while hidden); null otherwise.
    TradeDialog* tradeDialog() const { return tradeDialog_; }
    // Opens the trade dialog for `window`, bringing the open one forward and binding it anew.
    void openTrade(MainWindow* window, OpKind kind, int optionRow);
    // Loads a quote file dropped on the window's options chain table.
    void loadDroppedFile(MainWindow* window, const QString& path);

    MarketContext market();

    // "Load CBOE Data from Disk": the data-source window for the front window.
    void loadFromDiskCommand();
    // "Load Historical Data": a year of daily quotes for the front window's selected chain.
    void loadHistoricalCommand();
    // Keeps the daily quotes of `window`'s selected chain fresh (after every load).
    void updateHistory(MainWindow* window);

    // "Download EOD Data": the download window, opened (or brought forward) for the
    // latest trading day.
    void loadFromWebCommand();
    // The download window while it is open; null otherwise (`findQuoteThere`).
    FindQuoteWindow* findQuote() const { return findQuote_.data(); }

    // The asset table. Each reports a failure with its name and goes on.
    // Lists the underlyings of the day folder `folder` (the day is the window's `when`),
    // then loads the chains of the portfolio's underlyings.
    void updateAssetTable(MainWindow* window, const QString& folder);
    // Loads the chain of the asset-table row `row` (an index into `availables`).
    void loadAssetChain(MainWindow* window, std::size_t row);
    // Loads the chain of the first row whose symbol is `name`; nothing when none is.
    void addAssetFromName(MainWindow* window, const std::string& name);
    // "Load Options Chain" (also a double click or Return in the table): every selected row.
    void loadOptionsChainCommand(MainWindow& window);
    // A day folder dropped on the asset table.
    void dayFolderDropped(MainWindow* window, const QString& folder);
    // The data refresh on activation: every quote file of the data folder's "Quotedata.dat"
    // younger than the age limit, merged into the window. Not started again while running.
    void bringData(MainWindow* window);
    // A window came to the front: it becomes the active one, the menus follow, and with
    // data option 0 its chains are refreshed from the quote folder.
    void windowActivated(MainWindow* window);

protected:
    // Sets up prifs and WarnOrNot. For now every start is a first start: the first-start
    // values are set in memory and no file is read or written.
    virtual void LoadPrefs();

private:
    void showDisclaimer();
    void LoadWebData();
    QString chooseQuoteFile() const;
    void readInto(const QPointer<MainWindow>& window, const QString& path);
    void windowClosing(MainWindow* window);
    void bringForward(MainWindow* window);
    void setPrintCaption(bool portfolio);
    void connectCommands();

    QPointer<TradeDialog> tradeDialog_;
    QPointer<FindQuoteWindow> findQuote_;
    std::set<const MainWindow*> refreshing_;
    std::string historyAsset_; // the underlying whose daily quotes are being fetched

    HistoryFeed& historyFeed();

    std::unique_ptr<HistoryFeed> historyFeed_;
    const Clock& clock_;
    Messenger& messenger_;
    DesktopHooks hooks_;
};

} // namespace vexa
