#include "app/CommandRoutes.h"

#include "app/App.h"
#include "app/WindowCommands.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QUndoStack>

namespace vexa {
namespace {

using WindowCommand = std::function<void(WindowCommands&)>;
using AppCommand = std::function<void(App&)>;

CommandRoute toWindow(const char* id, WindowCommand command) {
    return {QString::fromLatin1(id), std::move(command), {}, false};
}

CommandRoute toApp(const char* id, AppCommand command) {
    return {QString::fromLatin1(id), {}, std::move(command), false};
}

// An application command enabled only while a window in front can use it.
CommandRoute toAppForWindow(const char* id, AppCommand command) {
    return {QString::fromLatin1(id), {}, std::move(command), true};
}

// Cut and Paste are the text fields' own.
AppCommand toTextField(void (QLineEdit::*command)()) {
    return [command](App&) {
        if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) (field->*command)();
    };
}

// Undo and Redo: a text field's own while it has the focus, the positions' otherwise.
AppCommand history(void (QLineEdit::*fieldCommand)(), void (QUndoStack::*windowCommand)()) {
    return [fieldCommand, windowCommand](App& app) {
        if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            (field->*fieldCommand)();
        } else if (MainWindow* window = app.frontWindow()) {
            (window->history()->*windowCommand)();
        }
    };
}

WindowCommand trade(OpKind kind) {
    return [kind](WindowCommands& w) { w.trade(kind); };
}

WindowCommand reading(int which) {
    return [which](WindowCommands& w) { w.reading(which); };
}

std::vector<CommandRoute> makeRoutes() {
    return {
        // File
        toApp("NewPort", [](App& app) { app.OpenNewDoc(); }),
        toWindow("OpenPort", [](WindowCommands& w) { w.openPortfolio(); }),
        toWindow("SavePort", [](WindowCommands& w) { w.savePortfolio(); }),
        toApp("FileClearRecent", [](App& app) { app.clearRecentFiles(); }),
        toWindow("FileClose", [](WindowCommands& w) { w.close(); }),
        toWindow("ExportGraphics", [](WindowCommands& w) { w.exportGraphics(); }),
        toWindow("ExportChart", [](WindowCommands& w) { w.exportChart(); }),
        toApp("FilePageSetup", [](App& app) { app.pageSetupCommand(); }),
        toApp("FilePrint", [](App& app) { app.printCommand(); }),
        toApp("FileQuit", [](App& app) { app.quitCommand(); }),
        // Edit
        toApp("EditUndo", history(&QLineEdit::undo, &QUndoStack::undo)),
        toApp("EditRedo", history(&QLineEdit::redo, &QUndoStack::redo)),
        toApp("EditCut", toTextField(&QLineEdit::cut)),
        toWindow("EditCopy", [](WindowCommands& w) { w.copy(); }),
        toApp("EditPaste", toTextField(&QLineEdit::paste)),
        toWindow("EditClear", [](WindowCommands& w) { w.clear(); }),
        toWindow("EditClearAll", [](WindowCommands& w) { w.clearAll(); }),
        toWindow("EditSelectAll", [](WindowCommands& w) { w.selectAll(); }),
        // Data
        toWindow("DataDelayedQuotes", [](WindowCommands& w) { w.downloadDelayed(); }),
        toWindow("DataRefreshQuotes", [](WindowCommands& w) { w.refreshQuotes(); }),
        toWindow("LoadFromWWW", [](WindowCommands& w) { w.downloadEod(); }),
        toWindow("DataLoadChain", [](WindowCommands& w) { w.loadChains(); }),
        toWindow("LoadFromDIsk", [](WindowCommands& w) { w.loadFromDisk(); }),
        toWindow("ToolsLoadHistorical", [](WindowCommands& w) { w.loadHistory(); }),
        // Tools
        toWindow("PurchaseStocks", trade(OpKind::BuyStock)),
        toWindow("SellStocks", trade(OpKind::SellStock)),
        toWindow("PurchaseCalls", trade(OpKind::BuyCalls)),
        toWindow("SellCalls", trade(OpKind::SellCalls)),
        toWindow("PurchasePuts", trade(OpKind::BuyPuts)),
        toWindow("SellPuts", trade(OpKind::SellPuts)),
        toWindow("ReadMarketVolatility", reading(0)),
        toWindow("ToolsReadTrend", reading(1)),
        toWindow("ToolsVolume", reading(2)),
        toWindow("ReadImpliedV", reading(3)),
        toWindow("Strategies", [](WindowCommands& w) { w.strategyMode(); }),
        toWindow("ToolsReplay", [](WindowCommands& w) { w.replay(); }),
        toApp("ToolsPrefs", [](App& app) { app.preferencesCommand(); }),
        // View
        toApp("ViewDecimal", [](App& app) { app.decimalCommand(app.menus.viewDecimal->isChecked()); }),
        toWindow("ViewChainView", [](WindowCommands& w) { w.chainView(); }),
        toApp("ViewSensitivities", [](App& app) { app.sensitivitiesCommand(); }),
        toAppForWindow("TimeChartShow0", [](App& app) { app.timeChartShowCommand(0); }),
        toAppForWindow("TimeChartShow1", [](App& app) { app.timeChartShowCommand(1); }),
        toWindow("ViewZoomIn", [](WindowCommands& w) { w.zoomIn(); }),
        toWindow("ViewZoomOut", [](WindowCommands& w) { w.zoomOut(); }),
        toAppForWindow("ViewWhiteBackground", [](App& app) { app.whiteBackgroundCommand(); }),
        toApp("ViewShowReport", [](App&) {}),
        // Help
        toApp("WebHelp", [](App& app) { app.helpCommand(); }),
        toApp("Theory", [](App& app) { app.webPageCommand(QStringLiteral("Theory")); }),
        toApp("HelpBrindle", [](App& app) { app.webPageCommand(QStringLiteral("HelpBrindle")); }),
        toApp("CBOEHelp", [](App& app) { app.webPageCommand(QStringLiteral("CBOEHelp")); }),
        toApp("AppleAbout", [](App& app) { app.aboutCommand(); }),
        toApp("AppleRegister", [](App& app) { app.webPageCommand(QStringLiteral("AppleRegister")); }),
    };
}

} // namespace

const std::vector<CommandRoute>& commandRoutes() {
    static const std::vector<CommandRoute> routes = makeRoutes();
    return routes;
}

const CommandRoute* findRoute(const QString& id) {
    for (const CommandRoute& route : commandRoutes())
        if (route.id == id) return &route;
    return nullptr;
}

} // namespace vexa
