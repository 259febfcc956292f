/*
 * Drives the historical-quote download against a local HTTP server. The fixture uses a fixed
 * clock, a messenger that records text, and a target whose callbacks count busy, idle and redraw
 * calls and collect status lines. update() starts the download, and each test polls until the
 * socket reports Done before checking the chain selected at completion.
 */
#include "ui/HistoryFeed.h"

#include "support/LocalHttpServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vexa;
using Mode = LocalHttpServer::Mode;

namespace {

struct Recorder : Messenger {
    std::vector<std::string> seen;
    void message(const std::string& text) override { seen.push_back(text); }
};

struct Feed : ::testing::Test {
    QTemporaryDir dir;
    LocalHttpServer server;
    // Today is fixed at 15 Dec 2006, which makes the 1-Dec-06 cache in the failure test two weeks
    // old.
    FixedClock clock{DateTime::fromFields(2006, 12, 15, 10, 0)};
    Recorder messenger;
    Preference prefs;
    Chain chain, other;
    Chain* selected = &chain;
    int busy = 0, idle = 0, redraws = 0;
    QStringList statuses;
    std::unique_ptr<HistoryFeed> feed;

    Feed() {
        prefs.dataPath = dir.path().toStdString();
        // The history URL points at the local server, and each test registers its own reply under
        // /table.csv.
        prefs.historical = server.url("/table.csv?").toStdString();
        chain.init();
        chain.asset = "XYZ CORP (XYZ)";
        HistoryTarget t;
        t.showBusy = [this] { ++busy; };
        t.hideBusy = [this] { ++idle; };
        t.status = [this](const QString& s) { statuses << s; };
        t.selectedChain = [this] { return selected; };
        t.redraw = [this] { ++redraws; };
        feed = std::make_unique<HistoryFeed>(clock, messenger, t);
    }
    // Polls at most 200 times at 25 ms each, about five seconds, so a download that never ends
    // fails the checks instead of hanging.
    void waitForDownload() {
        for (int i = 0; i < 200 && !feed->socket().Done; ++i)
            QTest::qWait(25);
    }
};

} // namespace

TEST_F(Feed, DownloadLoadsTheSelectedChainAndShowsProgress) {
    server.route("/table.csv", {Mode::Normal, 200, "Date\n14-Dec-06,1,51,49,50,1\n13-Dec-06,1,53,49,52,1\n"});
    EXPECT_EQ(feed->update(chain, prefs), HistoryState::Downloading);
    waitForDownload();
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(idle, 1);
    EXPECT_TRUE(statuses.contains(QStringLiteral("Downloading file...")));
    EXPECT_EQ(chain.quotes.size(), 2u);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(messenger.seen.empty());
}

TEST_F(Feed, FailedDownloadKeepsTheCacheAndSaysSo) {
    const QString cached = dir.filePath(QStringLiteral("XYZ CORP (XYZ).csv"));
    {
        QFile f(cached);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Date\n1-Dec-06,1,51,49,50,1\n"); // two weeks old: stale
    }
    // The 404 must leave the cached file byte for byte as written and cause no redraw.
    server.route("/table.csv", {Mode::Status, 404, "none"});
    EXPECT_EQ(feed->update(chain, prefs), HistoryState::Downloading);
    waitForDownload();
    QFile f(cached);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Date\n1-Dec-06,1,51,49,50,1\n"));
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_TRUE(statuses.last().startsWith(QStringLiteral("Historical quotes not updated")));
    EXPECT_EQ(redraws, 0);
}

TEST_F(Feed, CompletionGoesToWhicheverChainIsSelectedThen) {
    server.route("/table.csv", {Mode::Normal, 200, "Date\n14-Dec-06,1,51,49,50,1\n"});
    feed->update(chain, prefs);
    other.init();
    // The other chain gets the same historical_item as the first before the switch. The quotes
    // land in it because it is the selected chain when the download ends.
    other.historical_item = chain.historical_item; // the user switched to another underlying
    selected = &other;
    waitForDownload();
    EXPECT_EQ(other.quotes.size(), 1u);
    EXPECT_TRUE(chain.quotes.empty());
}
