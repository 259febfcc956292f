#include "net/FeedSocket.h"

#include "marketdata/Historical.h"
#include "support/LocalHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace vexa;
using Mode = LocalHttpServer::Mode;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Fetch : ::testing::Test {
    QTemporaryDir dir;
    LocalHttpServer server;
    FeedSocket socket;
    QString file;
    void SetUp() override {
        file = dir.filePath(QStringLiteral("XYZ.csv"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("good old quotes\n");
    }
    // Runs one download to its end and returns whether it succeeded.
    bool run(const QByteArray& path) {
        QSignalSpy done(&socket, &FeedSocket::downloadComplete);
        socket.get(QUrl(QString::fromLatin1(server.url(path))), file);
        if (done.isEmpty() && !done.wait(10000)) return false;
        return done.takeFirst().at(0).toBool();
    }
};

} // namespace

TEST_F(Fetch, CompleteAnswerReplacesTheFileWithEvents) {
    const QByteArray csv = "Date,Open,High,Low,Close,Volume\n15-Dec-06,1,2,3,4,5\n";
    server.route("/table.csv", {Mode::Normal, 200, csv});
    QSignalSpy connected(&socket, &FeedSocket::connected);
    QSignalSpy progress(&socket, &FeedSocket::receiveProgress);
    EXPECT_TRUE(run("/table.csv?s=XYZ&g=d"));
    EXPECT_EQ(readAll(file), csv);
    EXPECT_EQ(connected.count(), 1);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().at(0).toLongLong(), csv.size());
    EXPECT_EQ(progress.last().at(1).toLongLong(), csv.size());
    EXPECT_TRUE(socket.Done);
    EXPECT_EQ(server.lastPath(), QByteArray("/table.csv?s=XYZ&g=d"));
}

TEST_F(Fetch, FailuresKeepTheCachedFileAndAreReported) {
    server.route("/missing", {Mode::Status, 404, "no such symbol"});
    server.route("/refused", {Mode::Status, 500, "server trouble"});
    server.route("/cut", {Mode::Drop, 200, "15-Dec-06,1,2,3,4,5\n"});
    for (const QByteArray& path : {QByteArray("/missing"), QByteArray("/refused"), QByteArray("/cut")}) {
        QSignalSpy errors(&socket, &FeedSocket::error);
        EXPECT_FALSE(run(path)) << path.constData();
        EXPECT_EQ(readAll(file), QByteArray("good old quotes\n")) << path.constData();
        ASSERT_EQ(errors.count(), 1) << path.constData();
        EXPECT_NE(errors.first().at(0).toInt(), 0);
        EXPECT_FALSE(errors.first().at(1).toString().isEmpty());
    }
    // Nothing listens on port 1: a connection error.
    QSignalSpy done(&socket, &FeedSocket::downloadComplete);
    socket.get(QUrl(QStringLiteral("http://127.0.0.1:1/x")), file);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_FALSE(done.first().at(0).toBool());
    EXPECT_EQ(readAll(file), QByteArray("good old quotes\n"));
}

TEST_F(Fetch, BodyWithoutLengthReportsTotalZero) {
    const QByteArray body(50000, 'q');
    server.route("/stream", {Mode::NoLength, 200, body});
    QSignalSpy progress(&socket, &FeedSocket::receiveProgress);
    EXPECT_TRUE(run("/stream"));
    EXPECT_EQ(readAll(file), body);
    ASSERT_FALSE(progress.isEmpty());
    // While the body streams its length is unknown; Qt reports the full size at the end.
    EXPECT_EQ(progress.first().at(1).toLongLong(), 0);
    for (const auto& p : progress)
        EXPECT_GE(p.at(1).toLongLong(), 0);
}

// The user's own historical-quotes service, fetched by the socket behind getHistorical.
struct SocketDownloader final : Downloader {
    explicit SocketDownloader(FeedSocket& s) : socket(s) {}
    void fetch(const HistoryRequest& r, const QString& file,
               std::function<void(const Status&)> done) override {
        socket.fetch(r.url, file, std::move(done));
    }
    FeedSocket& socket;
};

TEST_F(Fetch, HistoricalDownloadThroughTheDownloaderInterface) {
    QTemporaryDir data;
    SocketDownloader downloader(socket);
    server.route("/table.csv",
                 {Mode::Normal, 200, "Date\n14-Dec-06,1,51,49,50,1000\n13-Dec-06,1,53,49,52,1000\n"});
    Preference prefs;
    prefs.dataPath = data.path().toStdString();
    prefs.historical = server.url("/table.csv?").toStdString();
    const DateTime now = DateTime::fromFields(2006, 12, 15, 10, 0);
    Chain chain;
    chain.init();
    chain.asset = "XYZ CORP (XYZ)";
    bool finished = false, succeeded = false;
    const Result<HistoryState> state = getHistorical(chain, prefs, now, downloader, [&](const Status& done) {
        finished = true;
        succeeded = done.ok();
        EXPECT_TRUE(writeHistorical(chain, now).ok());
    });
    EXPECT_EQ(state.value(), HistoryState::Downloading);
    for (int i = 0; i < 200 && !finished; ++i)
        QTest::qWait(25);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(chain.quotes.size(), 2u);
    EXPECT_NEAR(chain.histVol, std::sqrt(0.5) / 50.5, 1e-12);
    EXPECT_TRUE(server.lastPath().startsWith("/table.csv?s=XYZ&a=12&b=15&c=2005"));

    // A second look within three days reads the cache without asking the server.
    const int asked = server.requests();
    Chain again;
    again.init();
    again.asset = "XYZ CORP (XYZ)";
    EXPECT_EQ(getHistorical(again, prefs, now, downloader, nullptr).value(), HistoryState::Loaded);
    EXPECT_EQ(server.requests(), asked);
    EXPECT_EQ(again.quotes.size(), 2u);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
