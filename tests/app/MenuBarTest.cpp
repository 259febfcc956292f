#include "AppFixture.h"
#include "model/Messages.h"
#include "ui/ChainTableModel.h"
#include "ui/DelayedQuotesWindow.h"
#include "ui/FindQuoteWindow.h"
#include "ui/StrategyMakerPanel.h"
#include "ui/TableViews.h"
#include "ui/TradeDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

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
    {"ToolsMenu", "ToolsReplay", "Replay…", "", false, false}, // needs positions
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

namespace {

// The page setup and print dialogs answered for the user: cancelled, and counted.
class MenuCommands : public AppFixture {
protected:
    int pageSetups = 0;
    int printDialogs = 0;

    void adjustHooks(DesktopHooks& hooks) override {
        hooks.pageSetup = [this](const QString&) {
            ++pageSetups;
            return QString();
        };
        hooks.choosePrinter = [this](QPrinter&) {
            ++printDialogs;
            return false;
        };
    }
};

} // namespace

// Every command enabled in a window holding a chain, triggered once, with what it visibly
// does: a page or window shown, a dialog asked, a message told, a mark and what it stands
// for changed. Dialogs and file choosers are answered with Cancel.
TEST_F(MenuCommands, EachCommandDoesWhatItSays) {
    MainWindow& w = openWindow();
    app->LoadData(w.myIndex, 2, writeQuotes(QStringLiteral("XYZ.dat"), "XYZ CORP (XYZ)"));
    w.shifter()->setCurrentIndex(MainWindow::OptionsChain);
    app->updateMenus();
    const int options = w.chainModel()->rowCount();
    ASSERT_GT(options, 0);

    // Modal dialogs, whether run through the desktop's hook or by the command itself, are
    // cancelled as soon as they show; their classes are kept.
    QStringList modals;
    modal = [&](QDialog& dialog) {
        modals << QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    };
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            modals << QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        }
    });
    closer.start();
    // Cut and Paste act on the text field that has the focus.
    QLineEdit field;
    auto focusField = [&] {
        field.show();
        field.activateWindow();
        field.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
        ASSERT_EQ(QApplication::focusWidget(), &field);
    };

    std::size_t asked = 0, told = 0;
    auto chosenFrom = [&](const char* type) {
        ASSERT_EQ(dialogTypes.size(), asked + 1);
        EXPECT_EQ(dialogTypes.back(), QString::fromLatin1(type));
    };
    auto awaitMessage = [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return messenger.seen.size() > told; }, 5000));
    };
    auto tradeDialogFor = [&](OpKind kind) {
        const TradeDialog* trade = app->tradeDialog();
        ASSERT_NE(trade, nullptr);
        EXPECT_TRUE(trade->isVisible());
        EXPECT_EQ(trade->kind(), kind);
    };
    auto topLevelShown = [](const char* name) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String(name) && top->isVisible()) return top;
        return static_cast<QWidget*>(nullptr);
    };

    struct Effect {
        const char* id;
        std::function<void()> check;
        std::function<void()> prepare = {};
    };
    const std::vector<Effect> effects = {
        {"NewPort",
         [&] {
             ASSERT_EQ(app->registry.OW.size(), 2u);
             EXPECT_TRUE(window(1).isVisible());
             window(1).close();
             flushDeletes();
             ASSERT_EQ(app->frontWindow(), &w);
         }},
        {"OpenPort", [&] { chosenFrom("Vexa Portfolio"); }},
        {"SavePort", [&] { chosenFrom("Vexa Portfolio"); }},
        {"ExportGraphics", [&] { chosenFrom("Picture"); }},
        {"FilePageSetup", [&] { EXPECT_EQ(pageSetups, 1); }},
        {"FilePrint", [&] { EXPECT_EQ(printDialogs, 1); }},
        {"EditSelectAll",
         [&] { EXPECT_EQ(w.dataTable()->selectionModel()->selectedRows().size(), options); }},
        {"DataDelayedQuotes",
         [&] {
             QWidget* delayed = app->delayedQuotes().window();
             ASSERT_NE(delayed, nullptr);
             EXPECT_TRUE(delayed->isVisible());
             delayed->close();
         }},
        {"DataRefreshQuotes", awaitMessage}, // nothing listens where the quotes are asked for
        {"LoadFromWWW",
         [&] {
             FindQuoteWindow* download = app->findQuote();
             ASSERT_NE(download, nullptr);
             EXPECT_TRUE(download->isVisible());
             download->reject();
             flushDeletes();
         }},
        {"LoadFromDIsk",
         [&] {
             EXPECT_EQ(modals, QStringList{QStringLiteral("vexa::DataMonger")});
             EXPECT_EQ(w.doc().chains().size(), 1u);
         }},
        {"ToolsLoadHistorical", // nor where the daily prices are
         [&] {
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] {
                     return w.statusBar()->currentMessage().startsWith(
                         QStringLiteral("Historical quotes not updated"));
                 },
                 5000));
         },
         [&] { // a folder to keep them in; without one none were asked for
             app->prifs.dataPath = dir.filePath(QStringLiteral("Data")).toStdString();
             QDir().mkpath(dir.filePath(QStringLiteral("Data")));
         }},
        {"PurchaseStocks", [&] { tradeDialogFor(OpKind::BuyStock); }},
        {"SellStocks", [&] { tradeDialogFor(OpKind::SellStock); }},
        {"PurchaseCalls", [&] { tradeDialogFor(OpKind::BuyCalls); }},
        {"SellCalls", [&] { tradeDialogFor(OpKind::SellCalls); }},
        {"PurchasePuts", [&] { tradeDialogFor(OpKind::BuyPuts); }},
        {"SellPuts",
         [&] {
             tradeDialogFor(OpKind::SellPuts);
             if (TradeDialog* trade = app->tradeDialog()) trade->close();
             flushDeletes();
         }},
        {"ReadMarketVolatility", awaitMessage},
        {"ToolsReadTrend", awaitMessage},
        {"ToolsVolume", awaitMessage},
        {"ReadImpliedV",
         [&] {
             ASSERT_EQ(messenger.seen.size(), told + 1);
             EXPECT_EQ(messenger.seen.back(), kSelectAnOption); // no position selected
         }},
        {"Strategies", [&] { EXPECT_TRUE(w.strategyMaker()->isVisible()); }},
        {"ToolsPrefs", [&] { EXPECT_EQ(modals.back(), QStringLiteral("vexa::PreferencesDialog")); }},
        {"ViewDecimal", [&] { EXPECT_EQ(app->prifs.viewDecimal, app->menus.viewDecimal->isChecked()); }},
        {"ViewChainView", [&] { EXPECT_EQ(w.chainModel()->form(), ChainTableModel::Relative); }},
        {"ViewSensitivities", [&] { EXPECT_FALSE(w.dataTable()->isColumnHidden(ChainTableModel::Delta)); }},
        {"TimeChartShow1", [&] { EXPECT_TRUE(w.state.exitBands); }},
        {"TimeChartShow0", [&] { EXPECT_FALSE(w.state.exitBands); }},
        {"ViewWhiteBackground", [&] { EXPECT_FALSE(app->prifs.background); }},
        {"AppleAbout",
         [&] {
             QWidget* about = topLevelShown("AboutWindow");
             ASSERT_NE(about, nullptr);
             about->close();
         }},
        {"EditCut",
         [&] {
             EXPECT_EQ(field.text(), QString());
             EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("XYZ 55 Call"));
         },
         [&] {
             focusField();
             field.setText(QStringLiteral("XYZ 55 Call"));
             field.selectAll();
         }},
        {"EditPaste", [&] { EXPECT_EQ(field.text(), QStringLiteral("XYZ 55 Call")); }},
        {"FileClose",
         [&] {
             flushDeletes();
             EXPECT_TRUE(app->registry.OW.empty());
         },
         [&] { field.hide(); }},
        {"FileQuit", [&] { EXPECT_EQ(quits, 1); }},
    };

    // Each command enabled in such a window is here, but for the titles of submenus.
    const QStringList submenus = {QStringLiteral("ToolsPurchase"), QStringLiteral("ToolsSell"),
                                  QStringLiteral("ViewFont"), QStringLiteral("ViewTimeZone")};
    for (const Item& item : kItems) {
        const bool listed = std::any_of(effects.begin(), effects.end(),
                                        [&](const Effect& e) { return qstrcmp(e.id, item.id) == 0; });
        EXPECT_EQ(listed, item.withWindow && !submenus.contains(QString::fromLatin1(item.id))) << item.id;
    }

    for (const Effect& e : effects) {
        SCOPED_TRACE(e.id);
        if (e.prepare) e.prepare();
        app->updateMenus();
        QAction* action = app->menus.action(QString::fromLatin1(e.id));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        const bool checked = action->isChecked();
        asked = dialogTypes.size();
        told = messenger.seen.size();
        modals.clear();
        action->trigger();
        // A check mark turns over with its command.
        if (action->isCheckable()) {
            EXPECT_NE(action->isChecked(), checked);
        }
        e.check();
    }
}
