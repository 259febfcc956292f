#include "app/CommandRoutes.h"

#include "app/App.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QLineEdit>

namespace vexa {
namespace {

using WindowCommand = std::function<void(App&, MainWindow&)>;
using AppCommand = std::function<void(App&)>;

CommandRoute toWindow(const char* id, WindowCommand command) {
    return {QString::fromLatin1(id), std::move(command), {}};
}

CommandRoute toApp(const char* id, AppCommand command) {
    return {QString::fromLatin1(id), {}, std::move(command)};
}

// Undo, Cut and Paste are the text fields' own.
AppCommand toTextField(void (QLineEdit::*command)()) {
    return [command](App&) {
        if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) (field->*command)();
    };
}

WindowCommand trade(OpKind kind) {
    return [kind](App& app, MainWindow&) { app.tradeCommand(kind); };
}

std::vector<CommandRoute> makeRoutes() {
    return {
        // File
        toApp("NewPort", [](App& app) { app.OpenNewDoc(); }),
        toWindow("OpenPort", [](App& app, MainWindow& w) { app.openPortfolioCommand(w); }),
        toWindow("SavePort", [](App& app, MainWindow& w) { app.savePortfolio(w); }),
        toWindow("FileClose", [](App&, MainWindow& w) { w.close(); }),
        toWindow("ExportGraphics", [](App& app, MainWindow& w) { app.exportGraphicsCommand(w); }),
        toApp("FilePageSetup", [](App& app) { app.pageSetupCommand(); }),
        toApp("FilePrint", [](App& app) { app.printCommand(); }),
        toApp("FileQuit", [](App& app) { app.quitCommand(); }),
        // Edit
        toApp("EditUndo", toTextField(&QLineEdit::undo)),
        toApp("EditCut", toTextField(&QLineEdit::cut)),
        toWindow("EditCopy", [](App&, MainWindow& w) { w.copyCommand(); }),
        toApp("EditPaste", toTextField(&QLineEdit::paste)),
        toWindow("EditClear", [](App&, MainWindow& w) { w.clearCommand(); }),
        toWindow("EditClearAll", [](App&, MainWindow& w) { w.clearAllCommand(); }),
        toWindow("EditSelectAll", [](App&, MainWindow& w) { w.selectAllCommand(); }),
        // Data
        toWindow("LoadFromWWW", [](App& app, MainWindow&) { app.loadFromWebCommand(); }),
        toWindow("DataLoadChain", [](App& app, MainWindow& w) { app.loadOptionsChainCommand(w); }),
        toWindow("LoadFromDIsk", [](App& app, MainWindow&) { app.loadFromDiskCommand(); }),
        toWindow("ToolsLoadHistorical", [](App& app, MainWindow& w) { app.updateHistory(&w); }),
        // Tools
        toWindow("PurchaseStocks", trade(OpKind::BuyStock)),
        toWindow("SellStocks", trade(OpKind::SellStock)),
        toWindow("PurchaseCalls", trade(OpKind::BuyCalls)),
        toWindow("SellCalls", trade(OpKind::SellCalls)),
        toWindow("PurchasePuts", trade(OpKind::BuyPuts)),
        toWindow("SellPuts", trade(OpKind::SellPuts)),
        toWindow("ReadMarketVolatility", [](App&, MainWindow& w) { w.readingCommand(0); }),
        toWindow("ToolsReadTrend", [](App&, MainWindow& w) { w.readingCommand(1); }),
        toWindow("ToolsVolume", [](App&, MainWindow& w) { w.readingCommand(2); }),
        toWindow("ReadImpliedV", [](App&, MainWindow& w) { w.readingCommand(3); }),
        toWindow("Strategies",
                 [](App& app, MainWindow& w) { w.setStrategyMode(app.menus.strategies->isChecked()); }),
        toApp("ToolsPrefs", [](App& app) { app.preferencesCommand(); }),
        // View
        toApp("ViewDecimal", [](App& app) { app.decimalCommand(app.menus.viewDecimal->isChecked()); }),
        toWindow("ViewChainView",
                 [](App& app, MainWindow&) { app.chainViewCommand(app.menus.viewChainView->isChecked()); }),
        toApp("ViewSensitivities", [](App& app) { app.sensitivitiesCommand(); }),
        toWindow("TimeChartShow0", [](App& app, MainWindow&) { app.timeChartShowCommand(0); }),
        toWindow("TimeChartShow1", [](App& app, MainWindow&) { app.timeChartShowCommand(1); }),
        toWindow("ViewZoomIn", [](App&, MainWindow& w) { w.zoomIn(); }),
        toWindow("ViewZoomOut", [](App&, MainWindow& w) { w.zoomOut(); }),
        toWindow("ViewWhiteBackground", [](App& app, MainWindow&) { app.whiteBackgroundCommand(); }),
        toApp("ViewShowReport", [](App&) {}),
        // Help
        toApp("WebHelp", [](App& app) { app.webPageCommand(QStringLiteral("WebHelp")); }),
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
