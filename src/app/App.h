#pragma once

#include "app/AppMenus.h"
#include "app/DataWindows.h"
#include "app/DelayedQuotesFeed.h"
#include "app/DesktopHooks.h"
#include "app/QuoteLoader.h"
#include "app/WindowRegistry.h"
#include "marketdata/MarketContext.h"
#include "model/Clock.h"
#include "model/Messages.h"
#include "model/Platform.h"
#include "model/Records.h"
#include "portfolio/Strategy.h"
#include "portfolio/Trade.h"
#include "storage/PrefsFile.h"
#include "ui/TradeDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace vexa {

class MainWindow;
class WindowCommands;

// The application: starts the system in a fixed order and ends it, holds the preferences
// and the shared reference data for the whole run, opens, numbers and registers the
// document windows, and handles the commands that need no document. What it lends the
// windows lives in classes of its own: the quote loader (every way a chain arrives), the
// data windows (asset tables, download window), and each window's commands.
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
    WindowRegistry registry{menus.fileName};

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
    void decimalCommand(bool checked); // ViewDecimal, with the item's new check mark
    // "Show Sensitivities in Chain": the item's check mark is the preference, for every window.
    void sensitivitiesCommand();
    // "Use White Background": the item's check mark is the preference.
    void whiteBackgroundCommand();
    // "Show Exercise Profits/Losses" (0) or "Show Exit Profits/Losses" (1): choosing the
    // marked item marks the other one.
    void timeChartShowCommand(int item);

    // Runs the command `id` as its route says: on the front window's commands, or on the
    // application.
    void runCommand(const QString& id);
    // Enables the application's commands and those the front window says it can act on.
    void updateMenus();
    // The texts and states of Undo and Redo.
    void updateHistoryItems();
    // File ▸ Open Recent: `path` first, kept to kRecentFiles; the menu follows.
    void addRecentFile(const QString& path);
    void clearRecentFiles();
    // Opens recent file `index`: a portfolio into the window in front (a new one without
    // any), a quote file as the data-source window's file would be.
    void openRecentFile(int index);
    void rebuildRecentMenu();
    // The user guide: the local copy installed with the application, or the help server's page.
    void helpCommand();
    // The local copy of the user guide; empty when it is not installed.
    QString localHelp() const;
    // A window's title as the Window menu lists it, without the platform's unsaved mark.
    static QString windowCaption(const MainWindow& window);

    // Adds the positions of the portfolio file `path` to the window's portfolio and loads
    // the chains of their underlyings from the day the asset table lists.
    void openPortfolioFile(MainWindow& window, const QString& path);
    // "Save Portfolio": back to the file the portfolio came from, or where the user
    // chooses. False when nothing was saved (cancelled, or the file could not be written).
    bool savePortfolio(MainWindow& window);
    // Asks the kind of `chain`'s underlying ("DefineUnderlyIng") and adds it to the kinds.
    UnderlyingKindPtr defineKind(const Chain& chain);

    // The document window in front (OW[aw]); null when there is none.
    MainWindow* frontWindow() const { return registry.front(); }
    // The commands of `window`.
    static WindowCommands* commandsOf(const MainWindow& window);
    // The trade dialog while it is open (also while hidden); null otherwise.
    TradeDialog* tradeDialog() const { return tradeDialog_; }
    // Opens the trade dialog for `window`, bringing the open one forward and binding it anew.
    void openTrade(MainWindow* window, OpKind kind, int optionRow);
    // A found strategy in a window of its own, on copies of `from`'s chains, its positions
    // selected.
    void openStrategyInNewWindow(MainWindow& from, const Strategy& chosen);

    QuoteLoader& loader() { return loader_; }
    DataWindows& dataWindows() { return dataWindows_; }
    DelayedQuotesFeed& delayedQuotes() { return delayedQuotes_; }
    const DesktopHooks& hooks() const { return hooks_; }
    Messenger& messenger() { return messenger_; }
    // The download window while it is open; null otherwise.
    FindQuoteWindow* findQuote() const { return dataWindows_.findQuote(); }

    // A window came to the front: it becomes the active one, the menus follow, and with
    // data option 0 its chains are refreshed from the quote folder.
    void windowActivated(MainWindow* window);

protected:
    // Sets up prifs and WarnOrNot from the settings folder; without one every start is a
    // first start, with the first-start values set in memory and no file read or written.
    virtual void LoadPrefs();

private:
    void showDisclaimer();
    void LoadWebData();
    QString chooseQuoteFile() const;
    MainWindow* openPlainWindow();
    void windowClosing(MainWindow* window);
    void bringForward(MainWindow* window);
    void setPrintCaption(bool portfolio);
    void connectCommands();

    const Clock& clock_;
    Messenger& messenger_;
    DesktopHooks hooks_;
    QuoteLoader loader_;
    DataWindows dataWindows_;
    DelayedQuotesFeed delayedQuotes_;
    QPointer<TradeDialog> tradeDialog_;
};

} // namespace vexa
