/*
 * Gathers the menu commands of one document window and runs each against that window and the
 * application. Most commands hand off to App, its data windows, delayed quotes or loader; the rest
 * work on the window's tables, portfolio panel and documents directly. File dialogs go through the
 * desktop hooks, and a missing hook makes the command do nothing. The object is a child of its
 * window, so it lives exactly as long as the window does.
 */
#include "app/WindowCommands.h"

#include "app/App.h"
#include "app/DataWindows.h"
#include "app/QuoteLoader.h"
#include "model/Messages.h"
#include "model/Text.h"
#include "portfolio/Readings.h"
#include "storage/AtomicFile.h"
#include "storage/FileHandling.h"
#include "storage/PortfolioFile.h"
#include "ui/DataMonger.h"
#include "ui/PortfolioPanel.h"
#include "ui/PortfolioTableModel.h"
#include "ui/ReplayWindow.h"
#include "ui/TableViews.h"
#include "ui/WindowExporter.h"
#include "ui/pages/OptionsChainPage.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTabWidget>
#include <algorithm>
#include <new>

namespace vexa {

// Parenting to the window ties the commands' lifetime to it; the object name identifies this
// child.
WindowCommands::WindowCommands(App& app, MainWindow& window) : QObject(&window), app_(app), window_(window) {
    setObjectName(QStringLiteral("WindowCommands"));
}

void WindowCommands::openPortfolio() {
    const DesktopHooks& hooks = app_.hooks();
    // A missing hook or a cancelled dialog gives an empty path, and nothing is opened.
    const QString path = hooks.chooseOpenFile ? hooks.chooseOpenFile(vexaPortfolioType()) : QString();
    if (!path.isEmpty()) app_.openPortfolioFile(window_, path);
}

bool WindowCommands::savePortfolio() {
    return app_.savePortfolio(window_);
}

void WindowCommands::close() {
    window_.close();
}

void WindowCommands::exportGraphics() {
    exportPicture(QStringLiteral("Window.png"),
                  [this](const QString& path) { return WindowExporter(window_).exportWindow(path); });
}

void WindowCommands::exportChart() {
    exportPicture(QStringLiteral("Chart.png"),
                  [this](const QString& path) { return WindowExporter(window_).exportChart(path); });
}

// Offers PNG or SVG under the suggested name, then runs the writer; only std::bad_alloc is turned
// into a message, and other exceptions pass through.
void WindowCommands::exportPicture(const QString& suggested,
                                   const std::function<Status(const QString&)>& write) {
    const DesktopHooks& hooks = app_.hooks();
    if (!hooks.chooseSaveFile) return;
    const QString path = hooks.chooseSaveFile(
        {QStringLiteral("Picture"), {QStringLiteral(".png"), QStringLiteral(".svg")}}, suggested);
    if (path.isEmpty()) return;
    Status exported;
    try {
        exported = write(path);
    } catch (const std::bad_alloc&) {
        exported = Status::failure(kExportNoMemory);
    }
    if (!exported.ok()) app_.messenger().message(exported.message());
}

// The selected rows of the chain table on its page, of the portfolio table otherwise.
void WindowCommands::copy() {
    QString text;
    // On the chain page the chain table is copied; any other page copies the portfolio's selected
    // rows.
    if (window_.shifter()->currentIndex() == MainWindow::OptionsChain) {
        const ChainTableView& view = *window_.dataTable();
        const QAbstractItemModel& model = *view.model();
        std::set<int> rows;
        // selectedIndexes returns one index per cell, and the set makes each row appear once, in
        // ascending order.
        for (const QModelIndex& index : view.selectionModel()->selectedIndexes())
            rows.insert(index.row());
        // The chain's columns always shown; the sensitivities are not copied.
        const int columns = std::min(model.columnCount(), int{ChainTableModel::kBaseColumns});
        // Each cell is followed by a tab, the last included, and each row ends with '\r': two rows
        // of three cells give "a\tb\tc\t\rd\te\tf\t\r".
        for (const int row : rows) {
            for (int column = 0; column < columns; ++column)
                text += model.index(row, column).data().toString() + QLatin1Char('\t');
            text += QLatin1Char('\r');
        }
    } else {
        text = window_.portfolioPanel()->selectedRowsText();
    }
    QGuiApplication::clipboard()->setText(text);
}

void WindowCommands::clear() {
    // The five fields are reset only when the panel reports that it removed something.
    if (!window_.portfolioPanel()->removeSelected()) return;
    for (const int n : {42, 33, 38, 39, 44})
        window_.genText(n)->setText(QStringLiteral(".00"));
}

void WindowCommands::clearAll() {
    window_.portfolioPanel()->clearAll();
}

void WindowCommands::selectAll() {
    // Pages with an index above ExitChart select in the chain table; the others select in the
    // portfolio.
    if (window_.shifter()->currentIndex() > MainWindow::ExitChart)
        window_.dataTable()->selectAll();
    else
        window_.portfolioPanel()->selectAll();
}

void WindowCommands::downloadEod() {
    app_.dataWindows().showDownloadWindow(&window_);
}

void WindowCommands::downloadDelayed() {
    app_.delayedQuotes().showWindow();
}

void WindowCommands::refreshQuotes() {
    app_.delayedQuotes().refresh(window_);
}

void WindowCommands::loadChains() {
    app_.dataWindows().loadSelectedRows(window_);
}

// The data-source window asks which file or folder; the loader or the asset table reads it.
void WindowCommands::loadFromDisk() {
    // exec() runs a nested event loop during which the window can close; the guard is checked
    // before the choice is used.
    const QPointer<MainWindow> window = &window_;
    const DesktopHooks& hooks = app_.hooks();
    Preference& prefs = app_.prifs;
    DataMonger dialog(
        [&hooks] {
            return hooks.chooseOpenFile
                       ? hooks.chooseOpenFile(
                             {QStringLiteral("CBOE File 3"),
                              {QStringLiteral(".dat"), QStringLiteral(".json"), QStringLiteral(".csv")}})
                       : QString();
        },
        [&hooks, &prefs] {
            return hooks.chooseFolder ? hooks.chooseFolder(QString(), QString::fromStdString(prefs.dataPath))
                                      : QString();
        },
        &window_);
    dialog.exec();
    const DataSourceChoice& choice = dialog.choice();
    if (!window) return;
    if (choice.kind == DataSourceChoice::CboeFile) {
        app_.loader().load(window_, {QuoteRoad::Menu, choice.path, nullptr, {}, {}});
    } else if (choice.kind == DataSourceChoice::DayFolder) {
        // The data path becomes the folder that holds the chosen day folder.
        prefs.dataPath = QFileInfo(choice.path).absolutePath().toStdString();
        app_.dataWindows().useDayFolder(window_, choice.path, choice.day);
    } else if (choice.kind == DataSourceChoice::DelayedQuotes) {
        app_.delayedQuotes().showWindow();
    }
}

void WindowCommands::loadHistory() {
    app_.loader().updateHistory(window_);
}

void WindowCommands::trade(OpKind kind) {
    // Without chain rows there is nothing to trade, so the user hears a beep and reads why.
    if (!window_.hasChainRows()) {
        app_.messenger().beep();
        app_.messenger().message(kNoOperationsFeasible);
        return;
    }
    app_.openTrade(&window_, kind, -1);
}

void WindowCommands::reading(int which) {
    Document& doc = window_.document();
    const ConstChainPtr chain = doc.selectedChain();
    // The readings take the asset selector's current text.
    const std::string selector = window_.currentAsset()->currentText().toStdString();
    Messenger& messenger = app_.messenger();
    switch (which) {
    case 0:
        // Market volatility gets no chain when the table has no rows.
        messenger.message(readMarketVolatility(window_.hasChainRows() ? chain.get() : nullptr, selector));
        break;
    case 1:
        messenger.message(doc.readTrend(selector));
        break;
    case 2:
        messenger.message(readTradedVolume(chain.get()));
        break;
    default: {
        // The first selected position in the table's order.
        const std::set<const Asset*> chosen = window_.portfolioPanel()->selectedPositions();
        const Asset* first = nullptr;
        for (int row = 0; row < window_.portfolioModel()->rowCount() && !first; ++row) {
            const AssetPtr position = window_.portfolioModel()->positionAt(row);
            if (position && chosen.count(position.get())) first = position.get();
        }
        // A message is shown only when the reading returns a text.
        if (const auto text = readImpliedVolatility(chain.get(), first, app_.kinds)) messenger.message(*text);
        break;
    }
    }
}

void WindowCommands::strategyMode() {
    window_.setStrategyMode(app_.menus.strategies->isChecked());
}

void WindowCommands::replay() {
    const Document& doc = window_.doc();
    if (!doc.hasPositions()) return;
    // The selected positions, all of them when none is; those of the first one's underlying.
    const std::set<const Asset*>& selected = doc.selection();
    Portfolio positions;
    std::string underlying;
    // The first wanted position fixes the underlying; later ones must share its first word.
    // Options are scanned before assets, so an option sets it when one is wanted.
    auto wanted = [&](const Asset& position, const std::string& asset) {
        if (!selected.empty() && !selected.count(&position)) return false;
        if (underlying.empty()) underlying = asset;
        return text::sameFirstWord(asset, underlying);
    };
    for (const OptionPtr& o : doc.portfolio().options)
        if (o && wanted(*o, o->asset)) positions.options.push_back(o);
    for (const AssetPtr& a : doc.portfolio().assets)
        if (a && wanted(*a, a->Ticker)) positions.assets.push_back(a);
    const DesktopHooks& hooks = app_.hooks();
    ReplayHooks replayHooks;
    if (hooks.chooseOpenFiles)
        replayHooks.chooseFiles = [choose = hooks.chooseOpenFiles] { return choose(cboeFile1()); };
    if (hooks.chooseFolder) {
        const QString start = QString::fromStdString(app_.prifs.dataPath);
        replayHooks.chooseFolder = [choose = hooks.chooseFolder, start] {
            return choose(QStringLiteral("Choose a Folder of Quote Files"), start);
        };
    }
    replayHooks.chooseSaveFile = hooks.chooseSaveFile;
    // The replay reader uses the document's clock for files with no quote time.
    replayHooks.readDays = app_.loader().dayReader(doc.clock().now());
    // The messenger is captured by reference; it belongs to the application.
    replayHooks.tell = [&messenger = app_.messenger()](const QString& message) {
        messenger.message(message.toStdString());
    };
    replayHooks.save = [](const QString& path, const QByteArray& bytes) {
        return writeFileAtomically(path, bytes);
    };
    // Parented to this window, the replay window is destroyed with it; it is shown without
    // blocking.
    auto* replayWindow =
        new ReplayWindow(positions, window_.documentName(), app_.prifs.rfRate,
                         QString::fromStdString(app_.prifs.dataPath), std::move(replayHooks), &window_);
    replayWindow->show();
    replayWindow->raise();
}

void WindowCommands::chainView() {
    const bool absolute = app_.menus.viewChainView->isChecked();
    // The menu item's checked state chooses between the absolute and the relative view.
    window_.updateChainTable(absolute ? ChainTableModel::Absolute : ChainTableModel::Relative);
}

void WindowCommands::zoomIn() {
    window_.zoom(true);
}

void WindowCommands::zoomOut() {
    window_.zoom(false);
}

} // namespace vexa
