/*
 * Runs the delayed-quotes client against a local HTTP server whose routes each answer in a set
 * way: normally, with an error status, cut off, held back, trickled, redirected or without a
 * length. The fixture's fetch starts one request and pumps the Qt event loop until the callback
 * runs, since the client answers asynchronously. The tests cover reuse of fresh answers, the retry
 * in index form, the message of each failure, the rule on secure addresses, and sharing and
 * cancelling a request in flight.
 */
#include "net/DelayedQuotesClient.h"

#include "support/DelayedAnswers.h"
#include "support/LocalHttpServer.h"

#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace vexa;
using Mode = LocalHttpServer::Mode;
using Kind = DelayedQuotesClient::Kind;

namespace {

struct Client : ::testing::Test {
    LocalHttpServer server;
    DelayedQuotesClient client;
    // Tests may point base elsewhere before a fetch. The client adds the path for the symbol and
    // kind, such as /api/options/XYZ.json.
    std::string base = server.url("/api").toStdString();
    QByteArray answer = QByteArray::fromStdString(test::delayedAnswer(test::equity(), test::equityOptions()));

    // Fetches and waits for the one call back.
    Result<DelayedAnswer> fetch(const std::string& symbol, Kind kind = Kind::Chain) {
        // Stays empty until the callback runs, which tells the wait loop when to stop.
        std::optional<Result<DelayedAnswer>> got;
        client.fetch(base, symbol, kind, [&](const Result<DelayedAnswer>& r) { got = r; });
        // Up to 400 × 10 ms, about four seconds. qWait processes events, which is what lets the
        // reply arrive.
        for (int i = 0; i < 400 && !got; ++i)
            QTest::qWait(10);
        EXPECT_TRUE(got.has_value());
        // When no callback came, the expectation above fails and a failure result is returned, so
        // callers never read an empty optional.
        return got.value_or(Result<DelayedAnswer>::failure("no answer"));
    }
};

} // namespace

TEST_F(Client, FetchesTheAnswerAsItCameAndReusesAFreshOne) {
    server.route("/api/options/XYZ.json", {Mode::Normal, 200, answer});
    const Result<DelayedAnswer> got = fetch("XYZ");
    ASSERT_TRUE(got.ok()) << got.message();
    EXPECT_EQ(got.value().bytes, answer);
    EXPECT_EQ(got.value().symbol, "XYZ");
    EXPECT_TRUE(server.lastAgent().startsWith("OptionsVexa/")) << server.lastAgent().toStdString();
    EXPECT_EQ(server.requests(), 1);

    // Under a minute later the same answer is handed out without asking again.
    EXPECT_EQ(fetch("XYZ").value().bytes, answer);
    // Served from the cache: the count stays at 1. With setFreshFor(0) every stored answer is
    // stale, so the next fetch asks again.
    EXPECT_EQ(server.requests(), 1);
    client.setFreshFor(0);
    EXPECT_TRUE(fetch("XYZ").ok());
    EXPECT_EQ(server.requests(), 2);

    // The daily prices come from their own address.
    server.route("/api/charts/historical/XYZ.json", {Mode::Normal, 200, "{\"data\": []}"});
    EXPECT_EQ(fetch("XYZ", Kind::History).value().bytes, QByteArray("{\"data\": []}"));
    EXPECT_EQ(server.lastPath(), "/api/charts/historical/XYZ.json");
}

TEST_F(Client, ASymbolTheServiceDoesNotKnowIsAskedForOnceAsAnIndex) {
    server.route("/api/options/_SPX.json", {Mode::Normal, 200, answer});
    server.route("/api/options/SPX.json", {Mode::Status, 403, "denied"});
    // SPX is refused with 403, so the client asks once more with an underscore in front. The
    // result names the form that answered.
    const Result<DelayedAnswer> got = fetch("SPX");
    ASSERT_TRUE(got.ok()) << got.message();
    EXPECT_EQ(got.value().symbol, "_SPX");
    EXPECT_EQ(server.paths(), (std::vector<QByteArray>{"/api/options/SPX.json", "/api/options/_SPX.json"}));

    // Neither form known: no options listed, after one retry only.
    const Result<DelayedAnswer> none = fetch("NOPE");
    EXPECT_EQ(none.message(), "The exchange lists no options for NOPE.");
    // Both forms are unknown, so requests three and four are spent on NOPE, and the message names
    // the plain symbol.
    EXPECT_EQ(server.requests(), 4);
    EXPECT_EQ(fetch("_NOPE").message(), "The exchange lists no options for NOPE.");
    // A symbol already in index form is asked for once only, and the underscore is dropped from
    // the message.
    EXPECT_EQ(server.requests(), 5);
    EXPECT_EQ(fetch("NOPE", Kind::History).message(), "The exchange has no daily prices of NOPE.");
}

TEST_F(Client, EachFailureSaysWhatFailedAndWhy) {
    // These limits appear in the messages below as 0.3 seconds, 0.8 seconds and 20000 bytes.
    client.setTimeout(300);
    client.setOverallTimeout(800);
    client.setLimit(20000);
    const QByteArray big(50000, ' ');
    server.route("/api/options/BOOM.json", {Mode::Status, 500, "oops"});
    server.route("/api/options/CUT.json", {Mode::Drop, 200, answer.left(100)});
    server.route("/api/options/BIG.json", {Mode::Normal, 200, big});
    server.route("/api/options/ENDLESS.json", {Mode::NoLength, 200, big});
    server.route("/api/options/SILENT.json", {Mode::Held, 200, answer});
    server.route("/api/options/TRICKLE.json", {Mode::Trickle, 200, {}});
    // The same server under the name localhost counts as another server, because the host differs.
    server.route("/api/options/AWAY.json",
                 {Mode::Redirect, 302, server.urlOnLocalhost("/api/options/XYZ.json")});
    server.route("/api/options/MOVED.json", {Mode::Redirect, 302, server.url("/api/options/XYZ.json")});
    server.route("/api/options/LOOP.json", {Mode::Redirect, 302, server.url("/api/options/LOOP.json")});
    server.route("/api/options/XYZ.json", {Mode::Normal, 200, answer});
    struct Case {
        const char* symbol;
        std::string message;
    };
    // BIG is refused on its declared length before any body is read. ENDLESS has no length and
    // fails once the bytes read pass the limit. SILENT runs into the first timeout and TRICKLE
    // into the overall one.
    const Case cases[] = {
        {"BOOM",
         "The exchange's service answered the request for BOOM with an error (HTTP 500); try again later."},
        {"CUT",
         "The delayed quotes of CUT could not be downloaded: the server closed the connection before its "
         "answer was complete."},
        {"LOOP", "The delayed quotes of LOOP could not be downloaded: the server sent the request on again "
                 "and again, in a loop."},
        {"BIG",
         "The exchange's answer for BIG declares 50000 bytes, more than 20000 bytes; it was not read."},
        {"ENDLESS", "The exchange's answer for ENDLESS is larger than 20000 bytes; it was not read."},
        {"SILENT",
         "The exchange's service did not answer within 0.3 seconds; the delayed quotes of SILENT could not "
         "be downloaded."},
        {"TRICKLE",
         "The exchange's service did not finish its answer within 0.8 seconds; the delayed quotes of TRICKLE "
         "could not be downloaded."},
        {"AWAY",
         "The exchange's service sent the request for AWAY on to another server, \u201Clocalhost\u201D; it "
         "was not followed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const Result<DelayedAnswer> got = fetch(c.symbol);
        EXPECT_FALSE(got.ok());
        EXPECT_EQ(got.message(), c.message);
    }
    // A redirection on the same server is followed.
    const Result<DelayedAnswer> moved = fetch("MOVED");
    ASSERT_TRUE(moved.ok()) << moved.message();
    EXPECT_EQ(moved.value().bytes, answer);

    // Nothing listens here.
    base = "http://127.0.0.1:9/api";
    EXPECT_EQ(
        fetch("XYZ").message(),
        "The delayed quotes of XYZ could not be downloaded: the server \u201C127.0.0.1\u201D refused the "
        "connection.");
}

TEST_F(Client, OnlyASecureAddressOrThisComputerIsAsked) {
    // https is accepted for any host, plain http only for the loopback names.
    for (const char* address : {"https://cdn.example/api", "http://127.0.0.1:8080/api",
                                "http://localhost/api", "http://[::1]:80/api"})
        EXPECT_TRUE(checkServiceAddress(QUrl(QString::fromLatin1(address))).ok()) << address;
    EXPECT_EQ(
        checkServiceAddress(QUrl(QStringLiteral("http://cdn.example/api"))).message(),
        "The delayed-quote service's address \u201Chttp://cdn.example/api\u201D is not secure: it must start "
        "with https:// (http:// only for this computer, 127.0.0.1, localhost or ::1).");
    EXPECT_FALSE(checkServiceAddress(QUrl(QStringLiteral("ftp://cdn.example/api"))).ok());
    EXPECT_FALSE(checkServiceAddress(QUrl(QStringLiteral("not an address"))).ok());
    base = "http://cdn.example/api";
    EXPECT_FALSE(fetch("XYZ").ok());
    // The insecure address fails before any request is sent.
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(Client, AskersOfTheSameSymbolShareOneRequestAndCancelStopsIt) {
    // Held keeps the answer back until release, so both fetches below start while the request is
    // still in flight.
    server.route("/api/options/XYZ.json", {Mode::Held, 200, answer});
    std::vector<Result<DelayedAnswer>> got;
    for (int i = 0; i < 2; ++i)
        client.fetch(base, "XYZ", Kind::Chain, [&](const Result<DelayedAnswer>& r) { got.push_back(r); });
    for (int i = 0; i < 200 && server.held() == 0; ++i)
        QTest::qWait(10);
    // Only one request reaches the server: the two askers of the same symbol and kind share it.
    EXPECT_EQ(server.held(), 1);
    EXPECT_TRUE(client.busy());
    server.release("/api/options/XYZ.json");
    for (int i = 0; i < 200 && got.size() < 2; ++i)
        QTest::qWait(10);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].ok() && got[1].ok());
    EXPECT_EQ(server.requests(), 1);

    // Cancelled: a failure without a message, and nothing more.
    client.setFreshFor(0);
    got.clear();
    client.fetch(base, "XYZ", Kind::Chain, [&](const Result<DelayedAnswer>& r) { got.push_back(r); });
    for (int i = 0; i < 200 && server.held() == 0; ++i)
        QTest::qWait(10);
    client.cancel("XYZ", Kind::Chain);
    // Cancel runs the callback at once, before the server answers.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].ok());
    EXPECT_TRUE(got[0].message().empty());
    EXPECT_FALSE(client.busy());
    server.release("/api/options/XYZ.json");
    // After release, this wait shows that the late reply no longer reaches the callback.
    QTest::qWait(50);
    EXPECT_EQ(got.size(), 1u);
}
