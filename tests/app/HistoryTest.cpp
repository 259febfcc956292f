// The year of daily quotes of a chain: read from the data folder or fetched from a server
// on 127.0.0.1, and always delivered to the chain that asked for it.
#include "AppFixture.h"
#include "support/LocalHttpServer.h"

#include <QComboBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>

using namespace vexa;
using Mode = LocalHttpServer::Mode;

namespace {

// Two closes of each underlying within the year before the clock (2024-03-15).
const QByteArray kXyzCloses = "Date\n14-Mar-24,1,51,49,50,1000\n13-Mar-24,1,53,49,52,1000\n";
const QByteArray kAbcCloses =
    "Date\n14-Mar-24,1,21,19,20,500\n13-Mar-24,1,22,18,21,500\n12-Mar-24,1,20,18,19,500\n";

class History : public AppFixture {
protected:
    LocalHttpServer server;

    void SetUp() override {
        AppFixture::SetUp();
        app->prifs.dataPath = dir.filePath(QStringLiteral("Data")).toStdString();
        QDir().mkpath(dir.filePath(QStringLiteral("Data")));
        app->prifs.historical = server.url("/table.csv?").toStdString();
    }

    // Lets the downloads under way run to their end.
    void waitForDownloads() {
        for (int i = 0; i < 400 && app->loader().history().downloading() > 0; ++i)
            QTest::qWait(10);
        ASSERT_EQ(app->loader().history().downloading(), 0u);
    }

    static std::vector<double> closes(const Chain& chain) {
        std::vector<double> out;
        for (const StockQuotePtr& q : chain.quotes)
            out.push_back(q->close);
        return out;
    }
};

} // namespace

TEST_F(History, ADownloadLoadsTheChainThatAskedAndShowsItsProgressThere) {
    server.route("/table.csv", {Mode::Normal, 200, kXyzCloses});
    MainWindow& w = openWindow();
    dropFile(w, writeQuotes(QStringLiteral("xyz.dat"), "XYZ CORP (XYZ)"));
    ASSERT_EQ(app->loader().history().downloading(), 1u);
    waitForDownloads();
    EXPECT_EQ(closes(*w.selectedChain()), (std::vector<double>{50, 52}));
    EXPECT_TRUE(w.arrows()->isHidden());
    EXPECT_TRUE(messenger.seen.empty()) << messenger.seen.front();
    EXPECT_TRUE(server.lastPath().startsWith("/table.csv?s=XYZ&"));
    // Fresh now: the next look reads the file without asking the server again.
    const int asked = server.requests();
    app->menus.loadHistorical->trigger();
    EXPECT_EQ(server.requests(), asked);
    EXPECT_EQ(app->loader().history().downloading(), 0u);
}

TEST_F(History, AFailedDownloadKeepsTheCachedFileAndSaysWhy) {
    const QString cached = dir.filePath(QStringLiteral("Data/XYZ.csv"));
    writeFile(cached, "Date\n1-Mar-24,1,51,49,50,1\n"); // two weeks old: stale
    server.route("/table.csv", {Mode::Status, 404, "none"});
    MainWindow& w = openWindow();
    dropFile(w, writeQuotes(QStringLiteral("xyz.dat"), "XYZ CORP (XYZ)"));
    waitForDownloads();
    QFile f(cached);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Date\n1-Mar-24,1,51,49,50,1\n"));
    EXPECT_TRUE(w.statusBar()->currentMessage().startsWith(QStringLiteral("Historical quotes not updated")))
        << w.statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(w.selectedChain()->quotes.empty());
}

// The user switches to another underlying, and to another window, while both downloads
// are under way: each chain ends with its own year of quotes, whatever is in front.
TEST_F(History, EachChainGetsItsOwnHistoryWhateverIsSelectedWhenItArrives) {
    server.route("/table.csv?s=XYZ", {Mode::Held, 200, kXyzCloses});
    server.route("/table.csv?s=ABC", {Mode::Held, 200, kAbcCloses});
    MainWindow& w = openWindow();
    dropFile(w, writeQuotes(QStringLiteral("xyz.dat"), "XYZ CORP (XYZ)"));
    dropFile(w, writeQuotes(QStringLiteral("abc.dat"), "ABC INC (ABC)", 0, 2, 5));
    ASSERT_EQ(w.doc().chainCount(), 2u);
    for (int i = 0; i < 200 && server.held() < 2; ++i)
        QTest::qWait(10);
    ASSERT_EQ(server.held(), 2);

    w.currentAsset()->setCurrentIndex(0); // back to XYZ, which asks again: it waits for its file
    EXPECT_EQ(app->loader().history().downloading(), 2u);
    MainWindow& other = openWindow(); // and another window comes to the front
    dropFile(other, writeQuotes(QStringLiteral("qqq.dat"), "QQQ TRUST (QQQ)"));

    server.release("/table.csv?s=ABC");
    server.release("/table.csv?s=XYZ");
    waitForDownloads();
    const ConstChainPtr xyz = w.doc().chain(0), abc = w.doc().chain(1);
    EXPECT_EQ(xyz->asset, "XYZ CORP (XYZ)");
    EXPECT_EQ(closes(*xyz), (std::vector<double>{50, 52}));
    EXPECT_EQ(closes(*abc), (std::vector<double>{20, 21, 19}));
    EXPECT_TRUE(other.selectedChain()->quotes.empty()); // its server answers 404
}
