// The asset table: a day's underlyings, the chains loaded from its rows, the portfolio's
// underlyings, the data refresh from the quote folder.
#include "AppFixture.h"
#include "storage/PortfolioFile.h"
#include "ui/DataMonger.h"
#include "ui/pages/AssetsPage.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace vexa;

namespace {

class AssetTable : public AppFixture {
protected:
    DateTime day = DateTime::fromFields(2024, 3, 14);
    QString data;
    MainWindow* w = nullptr;

    void SetUp() override {
        AppFixture::SetUp();
        data = dir.filePath(QStringLiteral("Data"));
        app->prifs.dataPath = data.toStdString();
        w = &openWindow();
    }
    QString writeDay() {
        return writeEodDay(
            data, day, {{"XYZ", "XYZ Corp", 50.0}, {"ABC", "ABC Inc", 20.0}, {"QQQ", "Nasdaq Trust", 440.0}});
    }
    void holdStocks(const std::vector<std::string>& symbols) {
        for (const std::string& symbol : symbols) {
            auto stock = std::make_shared<Asset>();
            stock->Ticker = symbol;
            stock->asset = symbol;
            stock->op_type = "Buy";
            stock->op_amount = 100;
            stock->op_ask = 10;
            w->doc().myPortfolio.assets.push_back(stock);
        }
        w->updatePortfolioTable(false);
    }
    std::vector<std::string> chainAssets() const {
        std::vector<std::string> out;
        for (const ChainPtr& c : w->doc().montages)
            out.push_back(c->asset);
        return out;
    }
    AssetsPage& page() const { return *w->assetsPage(); }
    void selectRows(std::initializer_list<int> rows) {
        QItemSelectionModel* selection = page().table()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(page().table()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(AssetTable, TheDataSourceFolderFillsTheTableAndLoadsThePortfoliosUnderlyings) {
    holdStocks({"XYZ", "QQQ", "NOPE"});
    const QString folder = writeDay();
    folderAnswers.push_back(folder);
    // The data-source window is modal: choose "Brindle data folder" and press OK.
    QTimer::singleShot(0, [] {
        auto* monger = qobject_cast<DataMonger*>(QApplication::activeModalWidget());
        ASSERT_TRUE(monger);
        monger->whichData()->setCurrentIndex(DataMonger::DataFolder);
        monger->findChild<QPushButton*>(QStringLiteral("Good"))->click();
    });
    app->menus.loadFromDisk->trigger();
    EXPECT_EQ(w->doc().when, day);
    EXPECT_EQ(app->prifs.dataPath, QFileInfo(data).absoluteFilePath().toStdString());
    EXPECT_EQ(w->shifter()->currentIndex(), MainWindow::Assets);

    QAbstractItemModel* model = page().table()->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("XYZ"));
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("XYZ Corp"));
    EXPECT_EQ(model->index(0, 5).data().toString(), QStringLiteral("50.00"));
    EXPECT_EQ(model->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Volume"));
    EXPECT_EQ(page().table()->toolTip(), QStringLiteral("Double-click here to load an underlying asset."));

    // XYZ and QQQ load; NOPE is not listed that day and loads nothing.
    EXPECT_EQ(chainAssets(), (std::vector<std::string>{"XYZ", "QQQ"}));
    const ChainPtr qqq = w->doc().montages[1];
    EXPECT_DOUBLE_EQ(qqq->bid, 440.0);
    EXPECT_EQ(qqq->chainDate, day);
    EXPECT_FALSE(qqq->loadedOptions.empty());
    EXPECT_EQ(w->currentAsset()->currentText(), QStringLiteral("QQQ"));
    EXPECT_TRUE(w->togo()->isHidden());
    EXPECT_TRUE(messenger.seen.empty()) << messenger.seen.front();
}

TEST_F(AssetTable, LoadingARowTwiceKeepsOneChainAndLoadOptionsChainTakesEverySelectedRow) {
    app->dayFolderDropped(w, writeDay());
    ASSERT_EQ(page().table()->model()->rowCount(), 3);
    EXPECT_FALSE(app->menus.loadChain->isEnabled());

    selectRows({1});
    QTest::keyClick(page().table(), Qt::Key_Return);
    QTest::keyClick(page().table(), Qt::Key_Return);
    EXPECT_EQ(chainAssets(), (std::vector<std::string>{"ABC"}));

    selectRows({0, 1, 2});
    app->updateMenus();
    EXPECT_TRUE(app->menus.loadChain->isEnabled());
    app->runCommand(QStringLiteral("DataLoadChain"));
    EXPECT_EQ(chainAssets(), (std::vector<std::string>{"ABC", "XYZ", "QQQ"}));
    EXPECT_EQ(w->currentAsset()->count(), 3);
    EXPECT_EQ(w->currentAsset()->currentIndex(), 2);

    // Choosing a chain without daily quotes in the pop-up shows it and asks for its quotes.
    const ChainPtr abc = w->doc().montages[0];
    abc->historical_item.clear();
    w->currentAsset()->setCurrentIndex(0);
    EXPECT_EQ(w->chainModel()->chain(), abc);
    EXPECT_FALSE(abc->historical_item.empty());
}

TEST_F(AssetTable, ADroppedFolderGivesTheDayAndOnlyTheFirstTwoColumnsSort) {
    const QString folder = writeDay();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(folder)});
    ASSERT_TRUE(dropMime(page().table()->viewport(), &mime, Qt::NoModifier));
    EXPECT_EQ(w->doc().when, day);
    QAbstractItemModel* model = page().table()->model();
    ASSERT_EQ(model->rowCount(), 3);

    page().table()->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("ABC"));
    page().table()->sortByColumn(5, Qt::DescendingOrder); // the close: no sorting
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("ABC"));
    // The row's own index stays with it whatever the order.
    selectRows({0});
    EXPECT_EQ(page().selectedRows(), (std::vector<std::size_t>{1}));

    // A file, or a folder of another day, is not taken.
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(writeQuotes(QStringLiteral("q.dat"), "XYZ CORP (XYZ)"))});
    EXPECT_FALSE(dropMime(page().table()->viewport(), &file, Qt::NoModifier));
    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(dir.path())});
    ASSERT_TRUE(dropMime(page().table()->viewport(), &other, Qt::NoModifier));
    EXPECT_EQ(model->rowCount(), 3); // no stock file there: the table stays
}

TEST_F(AssetTable, OpeningAPortfolioLoadsTheChainsOfItsUnderlyingsFromTheListedDay) {
    app->dayFolderDropped(w, writeDay());
    holdStocks({"QQQ"});
    const QString file = dir.filePath(QStringLiteral("held.xml"));
    ASSERT_TRUE(FileHandling::savePortfolio(file, w->doc().myPortfolio, clock.now()).ok());
    w->doc().clearAll();
    w->doc().markSaved();
    dialogAnswers.push_back(file);
    app->openPortfolioCommand(*w);
    EXPECT_EQ(chainAssets(), (std::vector<std::string>{"QQQ"}));
}

TEST_F(AssetTable, ActivationRefreshesFromTheQuoteFolderOnlyWithTheDataOption) {
    const QString quotes = QDir(data).filePath(QStringLiteral("Quotedata.dat"));
    QDir().mkpath(quotes);
    app->prifs.maxLapse = 48;
    writeQuotes(quotes + QStringLiteral("/fresh.dat"), "XYZ CORP (XYZ)", 1);
    writeQuotes(quotes + QStringLiteral("/old.dat"), "OLD CORP (OLD)", 48); // exactly the limit: skipped
    writeQuotes(quotes + QStringLiteral("/notes.txt"), "TXT CORP (TXT)", 1);
    writeQuotes(quotes + QStringLiteral("/recent.DAT"), "ABC CORP (ABC)", 2);

    app->bringData(w); // dataOptions 3: only a direct call refreshes
    EXPECT_EQ(chainAssets(), (std::vector<std::string>{"XYZ CORP (XYZ)", "ABC CORP (ABC)"}));
    EXPECT_TRUE(w->togo()->isHidden());

    // With data option 0 every activation of a window refreshes it.
    app->prifs.dataOptions = 0;
    MainWindow& second = openWindow();
    EXPECT_TRUE(second.doc().montages.empty());
    app->windowActivated(&second);
    EXPECT_EQ(second.doc().montages.size(), 2u);
    // Again: the same files replace nothing.
    app->windowActivated(w);
    EXPECT_EQ(w->doc().montages.size(), 2u);
    EXPECT_TRUE(messenger.seen.empty());

    // No quote folder at all: the bars only flash.
    QDir(quotes).removeRecursively();
    app->windowActivated(w);
    EXPECT_EQ(w->doc().montages.size(), 2u);
    EXPECT_TRUE(w->togo()->isHidden());
}

TEST_F(AssetTable, ARefreshUnderWayIsNotStartedAgain) {
    const QString quotes = QDir(data).filePath(QStringLiteral("Quotedata.dat"));
    QDir().mkpath(quotes);
    writeQuotes(quotes + QStringLiteral("/a.dat"), "XYZ CORP (XYZ)", 1);
    writeQuotes(quotes + QStringLiteral("/b.dat"), "ABC CORP (ABC)", 1);
    // The window is activated again while the first file is read.
    int reads = 0;
    const QuoteReader real = app->readQuotes;
    app->readQuotes = [&](std::istream& in, const MarketContext& market, ProgressSink* progress) {
        ++reads;
        app->bringData(w);
        return real(in, market, progress);
    };
    app->bringData(w);
    EXPECT_EQ(reads, 2); // each file once
    EXPECT_EQ(w->doc().montages.size(), 2u);
    // Once it ended, the next activation refreshes again.
    app->bringData(w);
    EXPECT_EQ(reads, 4);
}

} // namespace
