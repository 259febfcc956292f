#include "AppFixture.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QTabWidget>

using namespace vexa;

namespace {

struct Item {
    const char* menu; // the menu's identifier
    const char* id;
    const char* caption;
    const char* keys; // empty: none
    bool withWindow;  // enabled with a window in front holding a chain on its chain page
    bool alone;       // enabled with no window open
};

// Every command of the menu bar in its menu's order ("Cmd" is Ctrl here).
const Item kItems[] = {
    {"UntitledMenu14", "NewPort", "New Portfolio", "Ctrl+N", true, true},
    {"UntitledMenu14", "OpenPort", "Open Portfolio", "Ctrl+O", true, false},
    {"UntitledMenu14", "SavePort", "Save Portfolio", "Ctrl+S", true, false},
    {"UntitledMenu14", "FileClose", "Close Portfolio", "Ctrl+W", true, false},
    {"UntitledMenu14", "ExportGraphics", "Export Graphics", "Ctrl+E", true, false},
    {"UntitledMenu14", "ExportChart", "Export Chart", "", false, false},
    {"UntitledMenu14", "FilePageSetup", "Page Setup", "Ctrl+Shift+P", true, true},
    {"UntitledMenu14", "FilePrint", "Print Position", "Ctrl+P", true, true},
    {"UntitledMenu14", "FileQuit", "Quit", "Ctrl+Q", true, true},
    // Nothing to take back or do again in a new window.
    {"UntitledMenu11", "EditUndo", "Undo", "Ctrl+Z", false, false},
    {"UntitledMenu11", "EditRedo", "Redo", "Ctrl+Shift+Z", false, false},
    {"UntitledMenu11", "EditCut", "Cut", "Ctrl+X", true, true},
    {"UntitledMenu11", "EditCopy", "Copy", "Ctrl+C", false, false},
    {"UntitledMenu11", "EditPaste", "Paste", "Ctrl+V", true, true},
    {"UntitledMenu11", "EditClear", "Clear", "", false, false},
    {"UntitledMenu11", "EditClearAll", "Clear All", "Ctrl+Shift+C", false, false},
    {"UntitledMenu11", "EditSelectAll", "Select All", "Ctrl+A", true, false},
    {"DataMenu", "DataDelayedQuotes", "Download Delayed Quotes\u2026", "", true, false},
    {"DataMenu", "DataRefreshQuotes", "Refresh Quotes", "Ctrl+R", true, false},
    {"DataMenu", "LoadFromWWW", "Download EOD Data", "Ctrl+Shift+W", true, false},
    {"DataMenu", "LoadFromDIsk", "Load CBOE Data from Disk", "Ctrl+L", true, false},
    {"DataMenu", "DataLoadChain", "Load Options Chain", "", false, false},
    {"DataMenu", "ToolsLoadHistorical", "Load Historical Data", "", true, false},
    {"ToolsMenu", "ToolsPurchase", "Purchase...", "", true, false},
    {"ToolsMenu", "PurchaseStocks", "Stocks", "Ctrl+1", true, false},
    {"ToolsMenu", "PurchaseCalls", "Calls", "Ctrl+3", true, false},
    {"ToolsMenu", "PurchasePuts", "Puts", "Ctrl+5", true, false},
    {"ToolsMenu", "ToolsSell", "Sell", "", true, false},
    {"ToolsMenu", "SellStocks", "Stocks", "Ctrl+2", true, false},
    {"ToolsMenu", "SellCalls", "Calls", "Ctrl+4", true, false},
    {"ToolsMenu", "SellPuts", "Puts", "Ctrl+6", true, false},
    {"ToolsMenu", "ReadMarketVolatility", "Read Market Volatility", "Ctrl+7", true, false},
    {"ToolsMenu", "ToolsReadTrend", "Read Stock Trend", "Ctrl+8", true, false},
    {"ToolsMenu", "ToolsVolume", "Read Traded Volume", "Ctrl+9", true, false},
    {"ToolsMenu", "ReadImpliedV", "Read Implied Volatility", "Ctrl+Shift+V", true, false},
    {"ToolsMenu", "Strategies", "Strategy Maker", "Ctrl+Shift+S", true, false},
    {"ToolsMenu", "ToolsPrefs", "Preferences", "Ctrl+;", true, true},
    {"View", "ViewDecimal", "Use Decimal Notation", "Ctrl+,", true, true},
    {"View", "ViewFont", "Font", "", true, true},
    {"View", "ViewChainView", "Show Absolutes in Chain", "", true, false},
    {"View", "ViewSensitivities", "Show Sensitivities in Chain", "", true, true},
    {"View", "ViewTimeZone", "Time Chart", "", true, true},
    {"View", "TimeChartShow0", "Show Exercise Profits/Losses", "", true, false},
    {"View", "TimeChartShow1", "Show Exit Profits/Losses", "", true, false},
    {"View", "ViewZoomIn", "Zoom In", "Ctrl+=", false, false},
    {"View", "ViewZoomOut", "Zoom Out", "Ctrl++", false, false},
    {"View", "ViewShowReport", "Synchronize Portfolio", "Ctrl+Shift+R", false, false},
    {"View", "ViewWhiteBackground", "Use White Background", "", true, false},
    {"Help", "WebHelp", "Options Vexa Online Help", "Ctrl+Shift+H", false, false},
    {"Help", "Theory", "Basic Options Theory", "", false, false},
    {"Help", "HelpBrindle", "Brindle Data Web Site", "", false, false},
    {"Help", "CBOEHelp", "CBOE Options Education", "", false, false},
    {"Help", "AppleAbout", "About Options Vexa", "", true, true},
    {"Help", "AppleRegister", "Subscribe to EOD Data", "", false, false},
};

} // namespace

TEST_F(AppFixture, EveryMenuCommandWithItsCaptionShortcutAndState) {
    // Menus in their order, and each menu's commands in theirs.
    QStringList bar;
    for (QMenu* menu :
         {app->menus.file.get(), app->menus.edit.get(), app->menus.data.get(), app->menus.tools.get(),
          app->menus.view.get(), app->menus.window.get(), app->menus.help.get()})
        bar << menu->objectName();
    EXPECT_EQ(bar,
              (QStringList{QStringLiteral("UntitledMenu14"), QStringLiteral("UntitledMenu11"),
                           QStringLiteral("DataMenu"), QStringLiteral("ToolsMenu"), QStringLiteral("View"),
                           QStringLiteral("WindowMenu"), QStringLiteral("Help")}));

    MainWindow& w = openWindow();
    app->LoadData(w.myIndex, 2, writeQuotes(QStringLiteral("XYZ.dat"), "XYZ CORP (XYZ)"));
    w.shifter()->setCurrentIndex(MainWindow::OptionsChain);
    app->updateMenus();
    for (const bool alone : {false, true}) {
        if (alone) {
            w.close();
            flushDeletes();
            app->updateMenus();
        }
        std::map<QString, int> order; // position of the last command found in each menu
        for (const Item& item : kItems) {
            SCOPED_TRACE(item.id);
            QAction* action = app->menus.action(QString::fromLatin1(item.id));
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->text(), QString::fromUtf8(item.caption));
            EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(item.keys)));
            EXPECT_EQ(action->isEnabled(), alone ? item.alone : item.withWindow)
                << (alone ? "alone" : "with a window");
            // Listed in its own menu (or a submenu of it), after the command before it.
            QObject* owner = action->parent();
            while (owner && owner->objectName() != QLatin1String(item.menu))
                owner = owner->parent();
            EXPECT_NE(owner, nullptr) << item.menu;
            const auto* top = qobject_cast<QMenu*>(owner);
            if (!top) continue;
            QList<QAction*> flat;
            for (QAction* a : top->actions()) {
                flat << a;
                if (a->menu()) flat << a->menu()->actions();
            }
            const int at = static_cast<int>(flat.indexOf(action));
            EXPECT_GT(at, order.count(QString::fromLatin1(item.menu)) ? order[QString::fromLatin1(item.menu)]
                                                                      : -1);
            order[QString::fromLatin1(item.menu)] = at;
        }
    }
}
