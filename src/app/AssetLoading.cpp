// The asset table of a document window, the chains loaded from its rows, the data
// refresh from the quote folder and the end-of-day download window.
#include "app/App.h"
#include "marketdata/CboeReader.h"
#include "marketdata/DataFolder.h"
#include "marketdata/EodReader.h"
#include "marketdata/QuoteFile.h"
#include "storage/DayArchive.h"
#include "ui/FindQuoteWindow.h"
#include "ui/MainWindow.h"
#include "ui/WindowProgress.h"
#include "ui/pages/AssetsPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <exception>
#include <fstream>

namespace vexa {
namespace {

std::string reason(const std::exception& e) {
    return e.what();
}

// A failure inside one of the asset table's routines: its name and what went wrong.
void report(Messenger& messenger, const char* routine, const std::string& what) {
    messenger.message(std::string(routine) + ": " + (what.empty() ? "an unexpected error occurred." : what));
}

std::ifstream openBinary(const QString& path) {
    return std::ifstream(QFile::encodeName(path).toStdString(), std::ios::binary);
}

// A reader's message, naming the file.
std::string aboutFile(const QString& path, const std::string& message) {
    return vexa::aboutFile(QFile::encodeName(path).toStdString(), message);
}

} // namespace

void App::loadFromWebCommand() {
    globals.brindle = true;
    if (FindQuoteWindow* open = findQuote_.data()) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    FindQuoteHooks hooks;
    hooks.unpack = [](const QString& archive, const QString& dayFolder, const QString& stockFile) {
        const Status r = unpackDayArchive(archive, dayFolder, stockFile);
        return r.ok() ? QString() : QString::fromStdString(r.message());
    };
    hooks.loadAssetTable = [this](const QString& dayFolder, const DateTime& day) {
        MainWindow* window = frontWindow();
        if (!window) return;
        window->doc().when = day;
        updateAssetTable(window, dayFolder);
    };
    auto* dialog =
        new FindQuoteWindow(prifs, globals.brindle, clock_, messenger_, std::move(hooks), frontWindow());
    findQuote_ = dialog;
    dialog->show();
}

void App::updateAssetTable(MainWindow* target, const QString& folder) {
    if (!target) return;
    const QPointer<MainWindow> window = target;
    try {
        const DateTime day = target->doc().when;
        const QString stockPath = QDir(folder).filePath(QString::fromStdString(stockFileName(day)));
        std::ifstream in = openBinary(stockPath);
        if (!in.is_open()) return; // no stock file for that day: nothing to list
        target->beginLoad();
        // Nothing here lets events run: the window stays.
        std::vector<StockQuotePtr> rows;
        std::string warning;
        {
            WindowProgress progress(target->togo(), QFileInfo(stockPath).size());
            rows = readStockFile(in, day, &progress, &warning);
        }
        if (!warning.empty()) messenger_.message(aboutFile(stockPath, warning));
        target->state.availables = std::move(rows);
        target->state.assetFolder = QFileInfo(folder).absoluteFilePath();
        target->assetsPage()->reload();
        target->shifter()->setCurrentIndex(MainWindow::Assets);
        target->endLoad();
    } catch (const std::exception& e) {
        report(messenger_, "updateAssetTable", reason(e));
        if (window) window->endLoad();
        return;
    }

    // The chains of the portfolio's underlyings, shown on the download window while it is open.
    const std::vector<std::string> symbols = window->doc().myPortfolio.tickers;
    FindQuoteWindow* progressWindow = findQuote_.data();
    if (progressWindow) progressWindow->showLoading(static_cast<int>(symbols.size()));
    for (const std::string& symbol : symbols) {
        if (!window) break;
        addAssetFromName(window, symbol);
        if ((progressWindow = findQuote_.data()) != nullptr)
            progressWindow->advanceLoading();
        else if (window)
            window->repaint();
    }
    if ((progressWindow = findQuote_.data()) != nullptr) progressWindow->hideLoading();
}

void App::addAssetFromName(MainWindow* window, const std::string& name) {
    if (!window) return;
    const std::optional<std::size_t> row = findAssetRow(window->state.availables, name);
    if (row) loadAssetChain(window, *row);
}

void App::loadAssetChain(MainWindow* target, std::size_t row) {
    if (!target || row >= target->state.availables.size()) return;
    const QPointer<MainWindow> window = target;
    try {
        const StockQuotePtr quote = target->state.availables[row];
        const DateTime day = target->doc().when;
        // The rows' own day folder; a table never filled from one looks in the data folder.
        QString folder = target->state.assetFolder;
        if (folder.isEmpty())
            folder = QDir(QString::fromStdString(prifs.dataPath))
                         .filePath(QString::fromStdString(dayFolderName(day)));
        const QString optionPath = QDir(folder).filePath(QString::fromStdString(optionFileName(day)));
        std::ifstream in = openBinary(optionPath);
        if (!in.is_open()) return; // no option file: nothing to load
        window->beginLoad(QStringLiteral("Loading options from data..."));
        window->repaint();
        ChainResult result = ChainResult::failure({});
        {
            WindowProgress progress(window->togo(), QFileInfo(optionPath).size());
            const AssetPtr underlying = assetFromStockQuote(*quote, day);
            result = Globals::writeEOD(in, *underlying, market(), &progress);
        }
        if (!window) return;
        if (result.ok())
            window->addChain(result.value());
        else if (!result.message().empty())
            messenger_.message(aboutFile(optionPath, result.message()));
        if (result.ok() && !result.warnings().empty())
            messenger_.message(aboutFile(optionPath, result.warningText()));
        window->endLoad();
    } catch (const std::exception& e) {
        report(messenger_, "loadChainFromAsset", reason(e));
        if (window) window->endLoad();
    }
}

void App::loadOptionsChainCommand(MainWindow& target) {
    const QPointer<MainWindow> window = &target;
    const std::vector<std::size_t> rows = target.assetsPage()->selectedRows();
    for (std::size_t i = 0; i < rows.size() && window; ++i) {
        loadAssetChain(window, rows[i]);
        if (!window) break;
        updateHistory(window);
        if (i % 4 == 0) QCoreApplication::processEvents();
    }
}

void App::dayFolderDropped(MainWindow* window, const QString& folder) {
    if (!window) return;
    window->doc().when = dataFolderDay(QFileInfo(folder).fileName().toStdString());
    updateAssetTable(window, folder);
}

void App::bringData(MainWindow* target) {
    const QPointer<MainWindow> window = target;
    if (!window || refreshing_.count(target)) return;
    refreshing_.insert(target);
    struct Done {
        std::set<const MainWindow*>& set;
        const MainWindow* w;
        ~Done() { set.erase(w); }
    } done{refreshing_, target};

    const QDir quotes(
        QDir(QString::fromStdString(prifs.dataPath)).filePath(QString::fromLatin1(kQuoteFolderName)));
    const QStringList items =
        quotes.exists() ? quotes.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)
                        : QStringList();
    window->beginLoad();
    window->togo()->setRange(0, static_cast<int>(items.size()));
    window->togo()->setValue(0);
    window->togo()->show();
    for (qsizetype n = 0; n < items.size(); ++n) {
        const QString path = quotes.filePath(items[n]);
        const QString name = items[n];
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0 && name.mid(dot + 1).compare(QLatin1String("dat"), Qt::CaseInsensitive) == 0 &&
            QFileInfo(path).isFile()) {
            const DateTime now = clock_.now();
            std::ifstream head = openBinary(path);
            const DateTime quoted = Globals::quoteFileTime(head, now);
            if (!quoted.isNull() && hoursBetween(quoted, now) < prifs.maxLapse) {
                std::ifstream in = openBinary(path);
                ChainResult result = ChainResult::failure({});
                try {
                    result = readQuotes(in, market(), nullptr);
                } catch (const std::exception&) {
                    result = ChainResult::failure(kWriteOptionsFailed);
                }
                if (!window) return;
                if (result.ok()) {
                    window->addChain(result.value());
                    updateHistory(window);
                }
            }
        }
        if (!window) return;
        window->togo()->setValue(static_cast<int>(n + 1));
        window->repaint();
        if ((n + 1) % 4 == 0) QCoreApplication::processEvents();
        if (!window) return;
    }
    window->endLoad();
}

} // namespace vexa
