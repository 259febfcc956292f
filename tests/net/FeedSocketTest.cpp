#include "net/FeedSocket.h"

#include "marketdata/Historical.h"
#include "support/LocalHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/resource.h>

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

// The largest the process has been, in bytes.
long peakMemory() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// A body beyond the limit, declared or streamed without end, is stopped with its own
// message; the file keeps what it held; memory stays small while the body pours in.
TEST_F(Fetch, ABodyBeyondItsLimitIsStoppedAndNamed) {
    FetchLimits limits = fetchLimits(FetchKind::Archive);
    EXPECT_EQ(limits.maxBytes, qint64{2} << 30);
    EXPECT_EQ(fetchLimits(FetchKind::History).maxBytes, qint64{16} << 20);
    EXPECT_EQ(fetchLimits(FetchKind::DelayedQuotes).maxBytes, qint64{64} << 20);
    limits.maxBytes = qint64{96} << 20;
    socket.setLimits(limits);
    server.route("/endless", {Mode::Endless, 200, QByteArray(16384, 'x')});
    server.route("/declared", {Mode::Normal, 200, QByteArray(2048, 'y')});
    for (const QByteArray& path : {QByteArray("/endless"), QByteArray("/declared")}) {
        SCOPED_TRACE(path.constData());
        if (path == "/declared") {
            limits.maxBytes = 1024;
            socket.setLimits(limits);
        }
        QSignalSpy errors(&socket, &FeedSocket::error);
        EXPECT_FALSE(run(path));
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.first().at(0).toInt(), kFetchTooLarge);
        EXPECT_EQ(
            errors.first().at(1).toString(),
            path == "/endless"
                ? QStringLiteral("The end-of-day server sent more than 96 MiB and was stopped.")
                : QStringLiteral("The end-of-day server declares 2 KiB, more than 1 KiB, and was stopped."));
        EXPECT_EQ(readAll(file), QByteArray("good old quotes\n"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no part left
    }
    EXPECT_LT(peakMemory(), 100L << 20);
}

// A server that starts a body and then says nothing is given up after the silence the
// limits allow, with a message that does not read as the user's cancel.
TEST_F(Fetch, ASilentServerEndsWithItsOwnMessage) {
    FetchLimits limits = fetchLimits(FetchKind::History);
    limits.stallMs = 300;
    socket.setLimits(limits);
    server.route("/slow", {Mode::Stall, 200, "Date,Open\n"});
    QSignalSpy errors(&socket, &FeedSocket::error);
    EXPECT_FALSE(run("/slow"));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().at(0).toInt(), kFetchStalled);
    EXPECT_EQ(errors.first().at(1).toString(),
              QStringLiteral("The historical quotes service stopped answering."));
    EXPECT_EQ(readAll(file), QByteArray("good old quotes\n"));
}

// A login is sent once: a server that asks again, with a new realm each time, has refused
// it, and the download ends after two requests with nothing stored.
TEST_F(Fetch, ALoginIsSentOnceAndARepeatedAskIsARefusal) {
    server.route("/eod/day.zip", {Mode::Normal, 200, "PK"});
    server.refuseLogins("/eod/day.zip");
    int asked = 0;
    QObject::connect(&socket, &FeedSocket::authenticationRequired, &socket,
                     [&](const QUrl&, QString& user, QString& password) {
                         ++asked;
                         user = QStringLiteral("trader");
                         password = QStringLiteral("wrong");
                     });
    QSignalSpy errors(&socket, &FeedSocket::error);
    EXPECT_FALSE(run("/eod/day.zip"));
    EXPECT_LE(server.requests(), 2);
    EXPECT_EQ(server.lastLogin(), "trader:wrong");
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().at(0).toInt(), kFetchLoginRefused);
    EXPECT_EQ(errors.first().at(1).toString(), QStringLiteral("The server refused the login."));
    EXPECT_EQ(readAll(file), QByteArray("good old quotes\n"));
}

// A server that keeps the transfer alive a byte at a time, below the pace the preferences
// ask for over a whole window, is stopped with its own message; the file stays as it was.
TEST_F(Fetch, ADownloadSlowerThanTheLeastPaceIsStopped) {
    FetchLimits limits = fetchLimits(FetchKind::Archive);
    limits.minBytesPerSecond = 1024;
    limits.rateWindowMs = 400;
    socket.setLimits(limits);
    server.route("/drip", {Mode::Trickle, 200, {}});
    QSignalSpy errors(&socket, &FeedSocket::error);
    EXPECT_FALSE(run("/drip"));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().at(0).toInt(), kFetchTooSlow);
    EXPECT_EQ(errors.first().at(1).toString(),
              QStringLiteral(
                  "The end-of-day server sent less than 1 KiB a second for 0.4 seconds and was stopped."));
    EXPECT_EQ(readAll(file), QByteArray("good old quotes\n"));
}

// After the login, the server may send the download on within itself: it is followed with
// the login. Sent on to another server, the login does not follow, and the message says so.
TEST_F(Fetch, ARedirectionAfterTheLoginIsFollowedOnTheSameServerOnly) {
    const auto login = [&](const QUrl&, QString& user, QString& password) {
        user = QStringLiteral("trader");
        password = QStringLiteral("secret");
    };
    QObject::connect(&socket, &FeedSocket::authenticationRequired, &socket, login);
    server.requireLogin("/eod/day.zip", "trader:secret");
    server.requireLogin("/store/day.zip", "trader:secret");
    server.route("/eod/day.zip", {Mode::Redirect, 302, server.url("/store/day.zip")});
    server.route("/store/day.zip", {Mode::Normal, 200, "PK archive"});
    EXPECT_TRUE(run("/eod/day.zip"));
    EXPECT_EQ(readAll(file), QByteArray("PK archive"));
    EXPECT_EQ(server.lastPath(), QByteArray("/store/day.zip"));

    server.route("/eod/day.zip", {Mode::Redirect, 302, server.urlOnLocalhost("/store/day.zip")});
    const int before = server.requests();
    QSignalSpy errors(&socket, &FeedSocket::error);
    EXPECT_FALSE(run("/eod/day.zip"));
    EXPECT_EQ(server.requests() - before, 2); // the ask for a login and the login; nothing after
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().at(0).toInt(), kFetchRedirected);
    EXPECT_EQ(
        errors.first().at(1).toString(),
        QStringLiteral("The end-of-day server sent the download on to another server, \u201Clocalhost\u201D; "
                       "the login is not sent there, and it was not followed."));
    EXPECT_EQ(readAll(file), QByteArray("PK archive"));
}

// Every failure says what happened, in words: an error status with its reason, a loop of
// redirections, a size only declared.
TEST_F(Fetch, EveryFailureSaysWhatHappened) {
    server.route("/busy", {Mode::Status, 503, "later"});
    server.route("/loop", {Mode::Redirect, 302, server.url("/loop")});
    struct Case {
        QByteArray path;
        QString message;
    };
    for (const Case& c :
         {Case{"/busy", QStringLiteral("The end-of-day server answered with an error: HTTP 503 X.")},
          Case{"/loop", QStringLiteral("The end-of-day server sent the download on again and again, "
                                       "in a loop; it was stopped.")}}) {
        SCOPED_TRACE(c.path.constData());
        QSignalSpy errors(&socket, &FeedSocket::error);
        EXPECT_FALSE(run(c.path));
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.first().at(1).toString(), c.message);
        EXPECT_EQ(readAll(file), QByteArray("good old quotes\n"));
    }
}

// A link where the file belongs is replaced by the file; what it points to is left alone.
TEST_F(Fetch, ALinkAtTheTargetIsReplacedAndItsTargetLeftAlone) {
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    QFile::rename(file, outside);
    ASSERT_TRUE(QFile::link(outside, file));
    server.route("/table.csv", {Mode::Normal, 200, "new quotes\n"});
    EXPECT_TRUE(run("/table.csv"));
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(readAll(file), QByteArray("new quotes\n"));
    EXPECT_EQ(readAll(outside), QByteArray("good old quotes\n"));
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
