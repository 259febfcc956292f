#include "app/DataWindows.h"

#include "app/WindowRegistry.h"
#include "marketdata/DataFolder.h"
#include "marketdata/QuoteFile.h"
#include "model/Messages.h"
#include "storage/DayArchive.h"
#include "ui/FindQuoteWindow.h"
#include "ui/MainWindow.h"
#include "ui/WindowProgress.h"
#include "ui/pages/AssetsPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <exception>
#include <fstream>

namespace vexa {

DataWindows::DataWindows(Preference& prefs, WindowRegistry& registry, QuoteLoader& loader, const Clock& clock,
                         Messenger& messenger, QObject* parent)
    : QObject(parent), prefs_(prefs), registry_(registry), loader_(loader), clock_(clock),
      messenger_(messenger) {}

void DataWindows::showDownloadWindow(MainWindow* front) {
    registry_.brindle = true;
    if (FindQuoteWindow* open = findQuote_.data()) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    FindQuoteHooks hooks;
    hooks.unpack = [&prefs = prefs_](const QString& archive, const QString& dayFolder,
                                     const QString& stockFile, const UnpackProgress& progress) {
        return unpackDayArchive(archive, dayFolder, stockFile, unpackLimits(prefs.maxUnpackedMiB), progress);
    };
    hooks.loadAssetTable = [this](const QString& dayFolder, const DateTime& day) {
        if (MainWindow* window = registry_.front()) useDayFolder(*window, dayFolder, day);
    };
    auto* dialog =
        new FindQuoteWindow(prefs_, registry_.brindle, clock_, messenger_, std::move(hooks), front);
    findQuote_ = dialog;
    dialog->show();
}

void DataWindows::useDayFolder(MainWindow& window, const QString& folder, const DateTime& day) {
    window.document().setTradingDay(day);
    updateAssetTable(window, folder);
}

void DataWindows::updateAssetTable(MainWindow& target, const QString& folder) {
    const QPointer<MainWindow> window = &target;
    const DateTime day = target.doc().tradingDay();
    const QString stockPath = QDir(folder).filePath(QString::fromStdString(stockFileName(day)));
    try {
        const std::string local = QFile::encodeName(stockPath).toStdString();
        if (std::string problem = notAFileProblem(local); !problem.empty()) {
            messenger_.message(problem);
            return;
        }
        std::ifstream in(local, std::ios::binary);
        if (!in.is_open()) return; // no stock file for that day: nothing to list
        target.beginLoad();
        // Nothing here lets events run: the window stays.
        Result<std::vector<StockQuotePtr>> rows = std::vector<StockQuotePtr>();
        {
            WindowProgress progress(target.togo(), QFileInfo(stockPath).size());
            rows = readStockFile(in, day, &progress);
        }
        for (const std::string& warning : rows.warnings())
            messenger_.message(aboutFile(QFile::encodeName(stockPath).toStdString(), warning));
        target.state.availables = std::move(rows.value());
        target.state.assetFolder = QFileInfo(folder).absoluteFilePath();
        target.assetsPage()->reload();
        target.shifter()->setCurrentIndex(MainWindow::Assets);
        target.endLoad();
    } catch (const std::exception& e) {
        messenger_.message(failedIn("The asset table could not be filled from \u201C" +
                                        QDir::toNativeSeparators(stockPath).toStdString() +
                                        "\u201D: " + e.what(),
                                    "updateAssetTable"));
        if (window) window->endLoad();
        return;
    }

    // The chains of the portfolio's underlyings, shown on the download window while it is open.
    const std::vector<std::string> symbols = window->doc().portfolio().tickers;
    FindQuoteWindow* progressWindow = findQuote_.data();
    if (progressWindow) progressWindow->showLoading(static_cast<int>(symbols.size()));
    for (const std::string& symbol : symbols) {
        if (!window) break;
        addAssetFromName(*window, symbol);
        if ((progressWindow = findQuote_.data()) != nullptr)
            progressWindow->advanceLoading();
        else if (window)
            window->repaint();
    }
    if ((progressWindow = findQuote_.data()) != nullptr) progressWindow->hideLoading();
}

void DataWindows::addAssetFromName(MainWindow& window, const std::string& name) {
    const std::optional<std::size_t> row = findAssetRow(window.state.availables, name);
    if (row) loadAssetChain(window, *row);
}

void DataWindows::loadAssetChain(MainWindow& window, std::size_t row) {
    if (row >= window.state.availables.size()) return;
    const DateTime day = window.doc().tradingDay();
    // The rows' own day folder; a table never filled from one looks in the data folder.
    QString folder = window.state.assetFolder;
    if (folder.isEmpty())
        folder = QDir(QString::fromStdString(prefs_.dataPath))
                     .filePath(QString::fromStdString(dayFolderName(day)));
    const QString optionPath = QDir(folder).filePath(QString::fromStdString(optionFileName(day)));
    try {
        loader_.load(window, {QuoteRoad::AssetRow, optionPath, window.state.availables[row], day, {}});
    } catch (const std::exception& e) {
        messenger_.message(failedIn("The options of " + window.state.availables[row]->asset +
                                        " could not be loaded: " + e.what(),
                                    "loadChainFromAsset"));
    }
}

void DataWindows::loadSelectedRows(MainWindow& target) {
    const QPointer<MainWindow> window = &target;
    const std::vector<std::size_t> rows = target.assetsPage()->selectedRows();
    for (std::size_t i = 0; i < rows.size() && window; ++i) {
        loadAssetChain(*window, rows[i]);
        if (i % 4 == 0) QCoreApplication::processEvents();
    }
}

} // namespace vexa
