// The asset table: a day's underlyings, the chains loaded from its rows, the portfolio's
// underlyings, the data refresh from the quote folder.
#include "AppFixture.h"
#include "storage/PortfolioFile.h"
#include "support/Positions.h"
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
        Portfolio held;
        held.init();
        for (const std::string& symbol : symbols) {
            held.assets.push_back(test::heldStock(symbol).buy(10, 100).commission(0));
        }
        w->document().appendPositions(held, false);
    }
    std::vector<std::string> chainAssets() const {
        std::vector<std::string> out;
        for (const ConstChainPtr& c : w->doc().chains())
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
    EXPECT_EQ(w->doc().tradingDay(), day);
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
    const ConstChainPtr qqq = w->doc().chains()[1];
    EXPECT_DOUBLE_EQ(qqq->bid, 440.0);
    EXPECT_EQ(qqq->chainDate, day);
    EXPECT_FALSE(qqq->loadedOptions.empty());
    EXPECT_EQ(w->currentAsset()->currentText(), QStringLiteral("QQQ"));
    EXPECT_TRUE(w->togo()->isHidden());
    EXPECT_TRUE(messenger.seen.empty()) << messenger.seen.front();
}

TEST_F(AssetTable, LoadingARowTwiceKeepsOneChainAndLoadOptionsChainTakesEverySelectedRow) {
    useDayFolder(*w, writeDay());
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

    // Choosing a chain without daily quotes in the pop-up shows it and asks for its quotes,
    // here from a fresh copy in the data folder.
    const ConstChainPtr abc = w->doc().chains()[0];
    ASSERT_TRUE(abc->quotes.empty());
    writeFile(QDir(data).filePath(QStringLiteral("ABC.csv")), "Date\n13-Mar-24,20,21,19,20.5,1000\n");
    w->currentAsset()->setCurrentIndex(0);
    EXPECT_EQ(w->chainModel()->chain(), abc);
    EXPECT_EQ(abc->quotes.size(), 1u);
}

TEST_F(AssetTable, ADroppedFolderGivesTheDayAndOnlyTheFirstTwoColumnsSort) {
    const QString folder = writeDay();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(folder)});
    ASSERT_TRUE(dropMime(page().table()->viewport(), &mime, Qt::NoModifier));
    EXPECT_EQ(w->doc().tradingDay(), day);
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
    useDayFolder(*w, writeDay());
    holdStocks({"QQQ"});
    const QString file = dir.filePath(QStringLiteral("held.xml"));
    ASSERT_TRUE(FileHandling::savePortfolio(file, w->doc().portfolio(), clock.now()).ok());
    w->document().clearAll();
    w->document().markSaved();
    dialogAnswers.push_back(file);
    App::commandsOf(*w)->openPortfolio();
    EXPECT_EQ(chainAssets(), (std::vector<std::string>{"QQQ"}));
}

TEST_F(AssetTable, ActivationRefreshesFromTheQuoteFolderOnlyWithTheDataOption) {
    const QString quotes = QDir(data).filePath(QStringLiteral("Quotedata.dat"));
    QDir().mkpath(quotes);
    app->prifs.maxLapse = 48;
    writeQuotes(quotes + QStringLiteral("/fresh.dat"), "XYZ CORP (XYZ)", 1);
    writeQuotes(quotes + QStringLiteral("/old.dat"), "OLD CORP (OLD)", 49); // past the limit: asked about
    writeQuotes(quotes + QStringLiteral("/notes.txt"), "TXT CORP (TXT)", 1);
    writeQuotes(quotes + QStringLiteral("/recent.DAT"), "ABC CORP (ABC)", 2);

    app->loader().refreshFromFolder(*w); // dataOptions 3: only a direct call refreshes
    EXPECT_EQ(chainAssets(), (std::vector<std::string>{"XYZ CORP (XYZ)", "ABC CORP (ABC)"}));
    EXPECT_TRUE(w->togo()->isHidden());
    // The old file is asked about as on every other road, once; the fixture cancels.
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_NE(confirmed[0].indexOf(QStringLiteral("\"old.dat\" was quoted on ")), -1);

    // With data option 0 every activation of a window refreshes it.
    app->prifs.dataOptions = 0;
    MainWindow& second = openWindow();
    EXPECT_TRUE(second.doc().chains().empty());
    app->windowActivated(&second);
    EXPECT_EQ(second.doc().chains().size(), 2u);
    // Again: the same files replace nothing, and the old one is not asked about again.
    app->windowActivated(w);
    EXPECT_EQ(w->doc().chains().size(), 2u);
    EXPECT_TRUE(messenger.seen.empty());
    EXPECT_EQ(confirmed.size(), 2u); // once for each window

    // No quote folder at all: the bars only flash.
    QDir(quotes).removeRecursively();
    app->windowActivated(w);
    EXPECT_EQ(w->doc().chains().size(), 2u);
    EXPECT_TRUE(w->togo()->isHidden());
}

TEST_F(AssetTable, ARefreshUnderWayIsNotStartedAgain) {
    const QString quotes = QDir(data).filePath(QStringLiteral("Quotedata.dat"));
    QDir().mkpath(quotes);
    writeQuotes(quotes + QStringLiteral("/a.dat"), "XYZ CORP (XYZ)", 1);
    writeQuotes(quotes + QStringLiteral("/b.dat"), "ABC CORP (ABC)", 1);
    // The window is activated again while the first file is read.
    int reads = 0;
    const QuoteReader real = app->loader().readQuotes;
    app->loader().readQuotes = [&](std::istream& in, const MarketContext& market, ProgressSink* progress) {
        ++reads;
        app->loader().refreshFromFolder(*w);
        return real(in, market, progress);
    };
    app->loader().refreshFromFolder(*w);
    EXPECT_EQ(reads, 2); // each file once
    EXPECT_EQ(w->doc().chains().size(), 2u);
    // Once it ended, the next activation refreshes again.
    app->loader().refreshFromFolder(*w);
    EXPECT_EQ(reads, 4);
}

} // namespace
