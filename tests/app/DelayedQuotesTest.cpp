// Today's chains from the exchange's delayed-quote service, here a server on 127.0.0.1
// serving answers the project writes: the window, the snapshot, the daily prices, the
// failures, Refresh Quotes.
#include "marketdata/DelayedQuotes.h"

#include "AppFixture.h"
#include "support/DelayedAnswers.h"
#include "support/LocalHttpServer.h"
#include "ui/DataMonger.h"
#include "ui/DelayedQuotesWindow.h"
#include "ui/QuoteBar.h"
#include "ui/TableViews.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace vexa;
using Mode = LocalHttpServer::Mode;

namespace {

// Fixture for the delayed-quote tests: a local HTTP server with routes for XYZ, the index and
// XYZ's daily prices, plus helpers that drive the download window and run the command-line program
// and wait on each.
class DelayedQuotes : public AppFixture {
protected:
    // Answers each routed path as its route says; tests add or replace routes, hold and release
    // requests, and read back the paths asked for.
    LocalHttpServer server;
    // Folder set as the app's data path in SetUp; snapshots() lists the JSON files written there.
    QString data;
    // Built once per test and served for XYZ, so tests can also compare a saved snapshot byte for
    // byte with it.
    QByteArray xyz = QByteArray::fromStdString(test::delayedAnswer(test::equity(), test::equityOptions()));
    QByteArray spx = QByteArray::fromStdString(test::delayedAnswer(test::spx(), test::indexOptions()));

    void SetUp() override {
        AppFixture::SetUp();
        data = dir.filePath(QStringLiteral("Data"));
        // Points the data path and the delayed-quote service at the test's own folder and server,
        // so downloads in these tests write under the fixture's directory and ask only the local
        // server.
        app->prifs.dataPath = data.toStdString();
        app->prifs.delayedQuotes = server.url("/api").toStdString();
        // Without a service of the user's own, the daily prices are the exchange's.
        app->prifs.historical.clear();
        // The index route's path begins with "_" while the test asks for "SPX"; the test further
        // down expects the plain path to be tried first.
        server.route("/api/options/XYZ.json", {Mode::Normal, 200, xyz});
        server.route("/api/options/_SPX.json", {Mode::Normal, 200, spx});
        server.route("/api/charts/historical/XYZ.json",
                     {Mode::Normal, 200,
                      QByteArray::fromStdString(
                          test::dailyPricesAnswer("XYZ", DateTime::fromFields(2024, 3, 14), 400, 40))});
    }

    // Shows the app's single delayed-quote window and returns it by reference, so the tests can
    // drive its controls directly.
    DelayedQuotesWindow& openDelayedWindow() {
        app->delayedQuotes().showWindow();
        DelayedQuotesWindow* w = app->delayedQuotes().window();
        if (w == nullptr) std::abort(); // showWindow() always makes one
        return *w;
    }

    // Types `symbol` into the window, presses Download and waits for what comes of it.
    void download(DelayedQuotesWindow& w, const QString& symbol) {
        w.symbolBox()->setEditText(symbol);
        QTest::mouseClick(w.downloadButton(), Qt::LeftButton);
        // Polls up to 500 × 10 ms, about 5 s, while the window is busy; the check after it fails
        // the test if the download never ends.
        for (int i = 0; i < 500 && w.busy(); ++i)
            QTest::qWait(10);
        EXPECT_FALSE(w.busy());
        // Then up to 300 × 10 ms, about 3 s more, for history downloads started by the chain to
        // finish, so daily-price checks see the written file.
        for (int i = 0; i < 300 && app->loader().history().downloading() > 0; ++i)
            QTest::qWait(10);
    }

    QStringList snapshots() const {
        // Only files matching *.json in the data folder, sorted by name, so the tests can compare
        // with an exact QStringList.
        return QDir(data).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    }

    struct Run {
        // Stays -1 unless the process exit code replaces it.
        int exit = -1;
        QByteArray out, err;
    };
    // vexa-cli with `words`, the test's server answering while it runs.
    static Run cli(const QStringList& words) {
        QProcess p;
        p.start(QStringLiteral(VEXA_CLI), words);
        // Up to 3000 × 10 ms, about 30 s; a command that hangs makes the following expectation
        // fail instead of blocking the test.
        for (int i = 0; i < 3000 && p.state() != QProcess::NotRunning; ++i)
            QTest::qWait(10);
        EXPECT_EQ(p.state(), QProcess::NotRunning);
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }

    static QByteArray contents(const QString& path) {
        QFile f(path);
        // An unreadable or missing file yields an empty array, which never equals a non-empty
        // answer in the comparisons.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(DelayedQuotes, ADownloadedChainArrivesAsAFileWouldWithItsSnapshotAndDailyPrices) {
    MainWindow& w = openWindow();
    DelayedQuotesWindow& window = openDelayedWindow();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Download Delayed Quotes"));
    download(window, QStringLiteral("xyz"));

    // The chain, merged, selected and shown on the chain page.
    ASSERT_EQ(w.doc().chainCount(), 1u);
    const ConstChainPtr chain = w.doc().selectedChain();
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->asset, "XYZ");
    // The delayed flag marks a chain that came from the service and not from a quote file.
    EXPECT_TRUE(chain->delayed);
    EXPECT_EQ(chain->loadedOptions.size(), 9u);
    EXPECT_EQ(w.chainModel()->rowCount(), 9);
    EXPECT_EQ(control<QTabWidget>(w, "Shifter")->currentIndex(), MainWindow::OptionsChain);
    const QString quoteTime = w.findChild<QuoteBar*>()->timeText();
    // The streamed text is printed only when the expectation fails.
    EXPECT_TRUE(quoteTime.contains(QStringLiteral("delayed"))) << quoteTime.toStdString();

    // The answer kept byte for byte, named by its symbol and quote time.
    EXPECT_EQ(snapshots(), QStringList{QStringLiteral("XYZ_2024-03-15_1145.json")});
    // The snapshot's name is built from the symbol, the date and the HHMM of the quote time: XYZ
    // plus 2024-03-15 plus 11:45 gives XYZ_2024-03-15_1145.json.
    EXPECT_EQ(contents(QDir(data).filePath(QStringLiteral("XYZ_2024-03-15_1145.json"))), xyz);

    // The exchange's daily prices, written as the historical file and read into the chain.
    const ConstChainPtr withHistory = w.doc().selectedChain();
    EXPECT_EQ(withHistory->quotes.size(), 366u);
    EXPECT_DOUBLE_EQ(withHistory->close_max, 139.75);
    EXPECT_TRUE(contents(QDir(data).filePath(QStringLiteral("XYZ.csv")))
                    .startsWith("Date,Open,High,Low,Close,Volume\n14-Mar-24,"));

    // The symbol is offered next time, and the status line says what came.
    EXPECT_EQ(app->prifs.recentSymbols, std::vector<std::string>{"XYZ"});
    // The recent-symbols preference is also offered in the symbol box, here as its first item.
    EXPECT_EQ(window.symbolBox()->itemText(0), QStringLiteral("XYZ"));
    EXPECT_TRUE(window.statusText().contains(QStringLiteral("XYZ_2024-03-15_1145.json")))
        << window.statusText().toStdString();
    // A clean download shows nothing through the messenger; its result goes to the status line.
    EXPECT_TRUE(messenger.seen.empty());

    QDir().mkpath(QStringLiteral(VEXA_SCREENSHOT_DIR));
    EXPECT_TRUE(window.grab().save(
        QDir(QStringLiteral(VEXA_SCREENSHOT_DIR)).filePath(QStringLiteral("delayed-quotes.png"))));
}

TEST_F(DelayedQuotes, AnIndexIsAskedForAsTheServiceNamesIt) {
    MainWindow& w = openWindow();
    DelayedQuotesWindow& window = openDelayedWindow();
    download(window, QStringLiteral("SPX"));
    ASSERT_EQ(w.doc().chainCount(), 1u);
    // Asked for as SPX, the chain's asset carries "^" to mark an index, while recent symbols keep
    // "SPX" as typed.
    EXPECT_EQ(w.doc().selectedChain()->asset, "^SPX");
    EXPECT_EQ(server.paths().front(), "/api/options/SPX.json"); // refused (404), then the index form
    EXPECT_EQ(snapshots(), QStringList{QStringLiteral("SPX_2024-03-15_1145.json")});
    EXPECT_EQ(app->prifs.recentSymbols, std::vector<std::string>{"SPX"});
    // The index answer lacks a bid or ask for its underlying, so the one message shown is the
    // warning that the last price stands for both.
    EXPECT_EQ(messenger.seen,
              std::vector<std::string>{"The underlying's bid or ask is missing from this file; its "
                                       "last price, 5117.94, stands for both."});
}

TEST_F(DelayedQuotes, AFailureSavesAndMergesNothingAndSaysWhy) {
    // A 300 ms timeout and a 20000-byte limit; the SILENT and BIG messages below quote these as
    // "0.3 seconds" and "20000 bytes".
    app->delayedQuotes().client().setTimeout(300);
    app->delayedQuotes().client().setLimit(20000);
    const QByteArray noOptions = QByteArray::fromStdString(test::delayedAnswer(test::equity(), {}));
    const QByteArray noPrice = QByteArray::fromStdString(
        test::delayedAnswer({"XYZ", "0", "null", "null", "2024-03-15 11:45:00", ""}, test::equityOptions()));
    server.route("/api/options/BOOM.json", {Mode::Status, 500, "oops"});
    server.route("/api/options/HTML.json", {Mode::Normal, 200, "<!DOCTYPE html><html>Blocked</html>"});
    // Half the answer sent without a length, so the body ends mid-JSON and is reported as not a
    // delayed-quote answer.
    server.route("/api/options/CUT.json", {Mode::NoLength, 200, xyz.left(xyz.size() / 2)});
    // 50000 spaces against the 20000-byte limit: refused by its declared size, unread.
    server.route("/api/options/BIG.json", {Mode::Normal, 200, QByteArray(50000, ' ')});
    // The server holds this request unanswered, so the 300 ms timeout is what ends it.
    server.route("/api/options/SILENT.json", {Mode::Held, 200, xyz});
    // A 302 to the same server under the name localhost; the expected message names that host and
    // says the redirect was not followed.
    server.route("/api/options/AWAY.json",
                 {Mode::Redirect, 302, server.urlOnLocalhost("/api/options/XYZ.json")});
    // The answer carries XYZ's underlying with no options, so its message names XYZ, not the EMPTY
    // that was asked for.
    server.route("/api/options/EMPTY.json", {Mode::Normal, 200, noOptions});
    server.route("/api/options/NOPRICE.json", {Mode::Normal, 200, noPrice});
    struct Case {
        const char* symbol;
        std::string message;
    };
    const Case cases[] = {
        {"NOPE", "The exchange lists no options for NOPE."},
        {"BOOM",
         "The exchange's service answered the request for BOOM with an error (HTTP 500); try again later."},
        {"HTML", "The exchange's answer for HTML is not a delayed-quote answer."},
        {"CUT", "The exchange's answer for CUT is not a delayed-quote answer."},
        {"BIG",
         "The exchange's answer for BIG declares 50000 bytes, more than 20000 bytes; it was not read."},
        {"SILENT",
         "The exchange's service did not answer within 0.3 seconds; the delayed quotes of SILENT could not "
         "be downloaded."},
        {"AWAY",
         "The exchange's service sent the request for AWAY on to another server, \u201Clocalhost\u201D; it "
         "was not followed."},
        {"EMPTY", "The exchange lists no options for XYZ."},
        {"NOPRICE", "The exchange's answer for NOPRICE gives no usable price of its underlying, XYZ."},
        {"no symbol",
         "\u201Cno symbol\u201D is not a symbol: a letter first, then letters, digits, \u201C.\u201D or "
         "\u201C-\u201D, with \u201C^\u201D before an index (^SPX)."},
    };
    MainWindow& w = openWindow();
    DelayedQuotesWindow& window = openDelayedWindow();
    download(window, QStringLiteral("XYZ")); // a chain the failures must leave alone
    ASSERT_EQ(w.doc().chainCount(), 1u);
    // Kept so each failure can be shown to leave the existing chain with its original quote time.
    const DateTime quoted = w.doc().selectedChain()->chainDate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        download(window, QString::fromLatin1(c.symbol));
        EXPECT_EQ(window.statusText().toStdString(), c.message);
        // After each failure: still one snapshot, one chain with the same quote time, and XYZ the
        // only recent symbol.
        EXPECT_EQ(snapshots(), QStringList{QStringLiteral("XYZ_2024-03-15_1145.json")});
        EXPECT_EQ(w.doc().chainCount(), 1u);
        EXPECT_EQ(w.doc().selectedChain()->chainDate.totalSeconds(), quoted.totalSeconds());
        EXPECT_EQ(app->prifs.recentSymbols, std::vector<std::string>{"XYZ"});
    }
    // Every failure goes only to the status line; none reaches the messenger.
    EXPECT_TRUE(messenger.seen.empty());
}

TEST_F(DelayedQuotes, CancelStopsTheRequestAndLeavesTheWindowAsItWas) {
    server.route("/api/options/SLOW.json", {Mode::Held, 200, xyz});
    MainWindow& w = openWindow();
    DelayedQuotesWindow& window = openDelayedWindow();
    window.symbolBox()->setEditText(QStringLiteral("SLOW"));
    QTest::mouseClick(window.downloadButton(), Qt::LeftButton);
    // Up to 2 s until the server is holding the request, so Cancel is pressed while the download
    // is in flight.
    for (int i = 0; i < 200 && server.held() == 0; ++i)
        QTest::qWait(10);
    EXPECT_TRUE(window.busy());
    // While busy, Download is disabled and Cancel stops the request instead of closing the window.
    EXPECT_FALSE(window.downloadButton()->isEnabled());
    QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(window.busy());
    EXPECT_EQ(window.statusText(), QStringLiteral("Nothing was loaded."));
    // Letting the held answer through after Cancel, then waiting 100 ms, checks that a late answer
    // is not merged or saved.
    server.release("/api/options/SLOW.json");
    QTest::qWait(100);
    EXPECT_EQ(w.doc().chainCount(), 0u);
    EXPECT_TRUE(snapshots().isEmpty());
    EXPECT_TRUE(window.isVisible());
    // Without a download under way Cancel closes the window.
    QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(DelayedQuotes, RefreshQuotesFetchesEveryChainOfTheWindowAgain) {
    MainWindow& w = openWindow();
    // Refresh Quotes is disabled while the window has no chains.
    EXPECT_FALSE(app->menus.refreshQuotes->isEnabled());
    DelayedQuotesWindow& window = openDelayedWindow();
    download(window, QStringLiteral("XYZ"));
    download(window, QStringLiteral("^SPX"));
    ASSERT_EQ(w.doc().chainCount(), 2u);
    // The enabled state is recomputed here; after two downloaded chains it turns on, bound to
    // Ctrl+R.
    app->updateMenus();
    EXPECT_TRUE(app->menus.refreshQuotes->isEnabled());
    EXPECT_EQ(app->menus.refreshQuotes->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));

    // A minute later the exchange has newer quotes of XYZ.
    test::QuotedUnderlying later = test::equity();
    // One minute past the first answer's 11:45, so a refetch shows as a new quote time and a new
    // snapshot name ending _1146.
    later.timestamp = "2024-03-15 11:46:00";
    later.last = "52.6";
    server.route(
        "/api/options/XYZ.json",
        {Mode::Normal, 200, QByteArray::fromStdString(test::delayedAnswer(later, test::equityOptions()))});
    // Fresh-for span set to zero before refetching the same symbol moments after its download.
    app->delayedQuotes().client().setFreshFor(0);
    messenger.seen.clear();
    app->menus.refreshQuotes->trigger();
    // Refresh runs through the client, so the wait is on the client's busy state, up to about 5 s.
    for (int i = 0; i < 500 && app->delayedQuotes().client().busy(); ++i)
        QTest::qWait(10);
    ASSERT_EQ(w.doc().chainCount(), 2u);
    EXPECT_EQ(w.doc().chain(0)->chainDate.toIso(), "2024-03-15 11:46:00");
    // The refreshed chains keep their places: XYZ first, the index second.
    EXPECT_EQ(w.doc().chain(1)->asset, "^SPX");
    EXPECT_TRUE(snapshots().contains(QStringLiteral("XYZ_2024-03-15_1146.json")));

    // What could not be fetched is said once, at the end.
    server.route("/api/options/XYZ.json", {Mode::Status, 500, "oops"});
    server.route("/api/options/_SPX.json", {Mode::Status, 500, "oops"});
    messenger.seen.clear();
    app->menus.refreshQuotes->trigger();
    for (int i = 0; i < 500 && app->delayedQuotes().client().busy(); ++i)
        QTest::qWait(10);
    // A further 20 ms after the client goes idle, for the gathered message to be shown.
    QTest::qWait(20);
    ASSERT_EQ(messenger.seen.size(), 1u);
    EXPECT_NE(messenger.seen[0].find("request for XYZ with an error (HTTP 500)"), std::string::npos);
    EXPECT_NE(messenger.seen[0].find("request for SPX with an error (HTTP 500)"), std::string::npos);
    // The failed refresh leaves XYZ at its 11:46 quote time.
    EXPECT_EQ(w.doc().chain(0)->chainDate.toIso(), "2024-03-15 11:46:00");
}

TEST_F(DelayedQuotes, TheDataMenuAndTheDataSourceWindowOpenIt) {
    openWindow();
    app->updateMenus();
    // The menu item's text ends with an ellipsis character, not three dots.
    EXPECT_EQ(app->menus.loadDelayed->text(), QStringLiteral("Download Delayed Quotes\u2026"));
    EXPECT_TRUE(app->menus.loadDelayed->isEnabled());
    app->menus.loadDelayed->trigger();
    const DelayedQuotesWindow* shown = app->delayedQuotes().window();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
}

TEST_F(DelayedQuotes, TheCommandLineFetchesKeepsAndPrintsTheChain) {
    const QString snapshot = dir.filePath(QStringLiteral("xyz.json"));
    const QString history = dir.filePath(QStringLiteral("XYZ.csv"));
    // The same local service URL is passed to each fetch with --service.
    const QString service = QString::fromLatin1(server.url("/api"));
    const Run fetched =
        cli({QStringLiteral("fetch"), QStringLiteral("xyz"), QStringLiteral("--service"), service,
             QStringLiteral("--out"), snapshot, QStringLiteral("--history"), history, QStringLiteral("--now"),
             QStringLiteral("2024-03-15 12:00"), QStringLiteral("--json")});
    // --now fixes the clock at 2024-03-15 12:00, a quarter hour after the answer's quote time; on
    // failure the child's stderr is printed.
    ASSERT_EQ(fetched.exit, 0) << fetched.err.toStdString();
    EXPECT_TRUE(fetched.out.contains("\"Ticker\":\"XYZ240419C00050000\""))
        << fetched.out.left(300).toStdString();
    EXPECT_TRUE(fetched.out.contains("\"delayed\":true"));
    EXPECT_TRUE(fetched.out.contains("\"quotedTheta\":-0.045"));
    // --out keeps the answer byte for byte and --history writes the daily prices as CSV, as the
    // window does.
    EXPECT_EQ(contents(snapshot), xyz);
    EXPECT_TRUE(contents(history).startsWith("Date,Open,High,Low,Close,Volume\n14-Mar-24,"));

    // The snapshot reads as any quote file does.
    const Run chain = cli({QStringLiteral("chain"), snapshot, QStringLiteral("--now"),
                           QStringLiteral("2024-03-15 12:00"), QStringLiteral("--json")});
    ASSERT_EQ(chain.exit, 0) << chain.err.toStdString();
    EXPECT_TRUE(chain.out.contains("\"Ticker\":\"XYZ240419C00050000\""));

    // Failures: the message on stderr, a non-zero exit, no file written.
    struct Case {
        const char* symbol;
        const char* message;
    };
    // Appended only to messages that start with an opening curly quote, the symbol-rule failures;
    // an exchange failure such as NOPE stands alone.
    const std::string rule =
        " is not a symbol: a letter first, then letters, digits, \u201C.\u201D or \u201C-\u201D, "
        "with \u201C^\u201D before an index (^SPX).";
    for (const Case c :
         {Case{"NOPE", "The exchange lists no options for NOPE."}, Case{"../x", "\u201C../x\u201D"},
          Case{"-v", "\u201C-v\u201D"}, Case{".", "\u201C.\u201D"}}) {
        SCOPED_TRACE(c.symbol);
        const QString out = dir.filePath(QStringLiteral("failed.json"));
        const Run failed = cli({QStringLiteral("fetch"), QString::fromLatin1(c.symbol),
                                QStringLiteral("--service"), service, QStringLiteral("--out"), out});
        EXPECT_EQ(failed.exit, 1);
        EXPECT_EQ(failed.err.trimmed().toStdString(),
                  c.message + (std::string(c.message).starts_with("\u201C") ? rule : std::string()));
        EXPECT_TRUE(failed.out.isEmpty());
        // No output on stdout and no file at --out for any failure.
        EXPECT_FALSE(QFile::exists(out));
    }
    // Unlike the test server's URL used above, this plain-http address on another host is refused
    // as not secure.
    const Run insecure = cli({QStringLiteral("fetch"), QStringLiteral("XYZ"), QStringLiteral("--service"),
                              QStringLiteral("http://cdn.example/api")});
    EXPECT_EQ(insecure.exit, 1);
    EXPECT_TRUE(insecure.err.contains("is not secure")) << insecure.err.toStdString();
}

// An answer of 64 MiB of tiny items takes the command little memory, is refused with a
// failing exit, and leaves no snapshot.
TEST_F(DelayedQuotes, AnAnswerOfMillionsOfTinyItemsIsRefusedInLittleMemory) {
    // Made as it is sent, so that this program stays small while the command runs.
    const QByteArray opening("\"options\": [");
    // Position just after the 12-byte text "options": [ in the answer; the repeated items are
    // served between xyz.left(at) and xyz.mid(at), so they open the options list.
    const qsizetype at = xyz.indexOf(opening) + opening.size();
    // 64 << 20 is 67,108,864; less twice the answer's size, halved, it is the count of two-byte
    // "0," pieces, over 33 million, far above the 4,000,000 items the message names.
    server.route("/api/options/TINY.json", {Mode::Repeated, 200, "0,", xyz.left(at), xyz.mid(at),
                                            ((qint64{64} << 20) - 2 * xyz.size()) / 2});
    const QString out = dir.filePath(QStringLiteral("tiny.json"));
    const Run r = cli({QStringLiteral("fetch"), QStringLiteral("TINY"), QStringLiteral("--service"),
                       QString::fromLatin1(server.url("/api")), QStringLiteral("--out"), out,
                       QStringLiteral("--now"), QStringLiteral("2024-03-15 12:00")});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err.trimmed().toStdString(),
              "The exchange's answer for TINY holds more than 4,000,000 items, far "
              "more than any delayed-quote answer; it was not read.");
    EXPECT_FALSE(QFile::exists(out));
    // The largest any command run by this test program has been (each started as a copy of
    // this program, which is counted too).
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    // On Linux ru_maxrss is in kilobytes, so times 1024 is bytes, checked against 200 << 20, i.e.
    // 209,715,200 bytes.
    EXPECT_LT(children.ru_maxrss * 1024L, 200L << 20);
}

// Codes with a terminal's escape sequences in them are left out and named, and the name
// reaches the terminal with the escape written out; a quote time far ahead is refused and
// names no snapshot.
TEST_F(DelayedQuotes, TextFromTheServiceIsShownEscapedAndAFarQuoteTimeIsRefused) {
    QByteArray hostile = xyz;
    hostile.replace("XYZ240322C00050000", "XYZ\\u001b]0;pwned\\u0007240322C00050000");
    const QString snapshot = writeFile(QStringLiteral("hostile.json"), hostile.toStdString());
    const Run chain =
        cli({QStringLiteral("chain"), snapshot, QStringLiteral("--now"), QStringLiteral("2024-03-15 12:00")});
    ASSERT_EQ(chain.exit, 0) << chain.err.toStdString();
    // Neither raw ESC on either stream nor BEL on stderr may reach the terminal.
    EXPECT_FALSE(chain.err.contains('\x1B') || chain.out.contains('\x1B') || chain.err.contains('\x07'));
    // The bad code is named with ESC and BEL written as the text \x1B and \x07 between curly
    // quotes.
    EXPECT_TRUE(
        chain.err.contains("its code \xE2\x80\x9CXYZ\\x1B]0;pwned\\x07240322C00050000\xE2\x80\x9D is not "
                           "an option code"))
        << chain.err.toStdString();

    QByteArray far = xyz;
    // A quote time in year 9999, far more than a day past any clock.
    far.replace("2024-03-15 11:45:00", "9999-03-15 11:45:00");
    server.route("/api/options/FAR.json", {Mode::Normal, 200, far});
    const QString out = dir.filePath(QStringLiteral("far.json"));
    const Run fetched = cli({QStringLiteral("fetch"), QStringLiteral("FAR"), QStringLiteral("--service"),
                             QString::fromLatin1(server.url("/api")), QStringLiteral("--out"), out,
                             QStringLiteral("--now"), QStringLiteral("2024-03-15 12:00")});
    // The refusal fails the command and writes no snapshot.
    EXPECT_EQ(fetched.exit, 1);
    EXPECT_EQ(
        fetched.err.trimmed().toStdString(),
        "The exchange's answer for FAR gives a quote time, 9999-03-15 11:45, more than a day ahead of this "
        "computer's clock; it cannot be a quote time of the exchange.");
    EXPECT_FALSE(QFile::exists(out));
}

// A named pipe given to a command is refused at once, with a message and a failing exit.
TEST_F(DelayedQuotes, ANamedPipeGivenToACommandIsRefusedAtOnce) {
    const QString pipe = dir.filePath(QStringLiteral("quotes.dat"));
    // A FIFO opened for reading waits for a writer, so a command that opened it would still be
    // running when cli() gives up after about 30 s.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QStringList& words :
         {QStringList{QStringLiteral("chain"), pipe},
          QStringList{QStringLiteral("replay"), pipe, QStringLiteral("--buy"), QStringLiteral("stock")}}) {
        // Both chain and replay must refuse the pipe with the same message and exit code 1.
        SCOPED_TRACE(words.front().toStdString());
        const Run r = cli(words);
        EXPECT_EQ(r.exit, 1);
        EXPECT_TRUE(
            r.err.contains("\u201Cquotes.dat\u201D is a named pipe, not a file; only files are read."))
            << r.err.toStdString();
    }
}

// A link in the data folder where the snapshot belongs is replaced by the snapshot; the file
// it pointed to, outside the folder, is left alone.
TEST_F(DelayedQuotes, ALinkInPlaceOfTheSnapshotIsReplacedAndItsTargetLeftAlone) {
    openWindow();
    const QString outside = writeFile(QStringLiteral("outside.txt"), "mine\n");
    QDir().mkpath(data);
    const QString snapshot = QDir(data).filePath(QStringLiteral("XYZ_2024-03-15_1145.json"));
    // On Unix QFile::link makes a symbolic link; it sits where the download's snapshot name will
    // be.
    ASSERT_TRUE(QFile::link(outside, snapshot));
    download(openDelayedWindow(), QStringLiteral("XYZ"));
    // The snapshot replaced the link itself; writing through it would have changed outside.txt.
    EXPECT_FALSE(QFileInfo(snapshot).isSymLink());
    EXPECT_EQ(contents(snapshot), xyz);
    EXPECT_EQ(contents(outside), QByteArray("mine\n"));
}

TEST_F(DelayedQuotes, ASnapshotOpensOnEveryRoadAFileTakes) {
    const QString snapshot = writeFile(QStringLiteral("XYZ_2024-03-15_1145.json"), xyz.toStdString());
    // Shared by the three scopes below: each road must give one chain, XYZ, marked delayed.
    const auto expectDelayedChain = [](const MainWindow& w) {
        ASSERT_EQ(w.doc().chainCount(), 1u);
        EXPECT_EQ(w.doc().selectedChain()->asset, "XYZ");
        EXPECT_TRUE(w.doc().selectedChain()->delayed);
    };
    {
        SCOPED_TRACE("the data-source window");
        MainWindow& w = openWindow();
        dialogAnswers.push_back(snapshot);
        QTimer::singleShot(0, [] {
            auto* monger = qobject_cast<DataMonger*>(QApplication::activeModalWidget());
            // Returns quietly if no data-source window is showing; the chain checks that follow
            // then fail.
            if (!monger) return;
            monger->whichData()->setCurrentIndex(DataMonger::SingleCboeFile);
            monger->findChild<QPushButton*>(QStringLiteral("Good"))->click();
        });
        app->menus.loadFromDisk->trigger();
        expectDelayedChain(w);
        // Exactly one file dialog was asked for, of the CBOE type.
        EXPECT_TRUE(dialogTypes.size() == 1 && dialogTypes.back() == QStringLiteral("CBOE File 3"));
    }
    {
        SCOPED_TRACE("a drop");
        MainWindow& w = openWindow();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(snapshot)});
        // Dropped on the data table's viewport, where a drop opens a file.
        EXPECT_TRUE(dropMime(w.dataTable()->viewport(), &mime, Qt::NoModifier));
        expectDelayedChain(w);
    }
    {
        SCOPED_TRACE("the command line");
        app->OpenDocument(snapshot);
        // Opening a document makes a window, checked here as the last one in the registry.
        expectDelayedChain(*app->registry.OW.back());
    }
    // The streamed front() is evaluated only when the expectation fails, that is, when seen is not
    // empty.
    EXPECT_TRUE(messenger.seen.empty()) << messenger.seen.front();
}

TEST_F(DelayedQuotes, AnAnswerOlderThanTheLimitAsksAsAnOldFileDoes) {
    test::QuotedUnderlying old = test::equity();
    // A year before the other answers' quote time, so the age check asks before reading.
    old.timestamp = "2023-03-15 11:45:00";
    server.route(
        "/api/options/OLD.json",
        {Mode::Normal, 200, QByteArray::fromStdString(test::delayedAnswer(old, test::equityOptions()))});
    MainWindow& w = openWindow();
    DelayedQuotesWindow& window = openDelayedWindow();
    download(window, QStringLiteral("OLD"));
    // No confirm answer is queued, so the question is declined, and nothing is merged.
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_TRUE(confirmed[0].startsWith(QStringLiteral("\"OLD_2023-03-15_1145.json\" was quoted on ")))
        << confirmed[0].toStdString();
    EXPECT_EQ(w.doc().chainCount(), 0u); // cancelled: nothing read
    EXPECT_EQ(window.statusText(), QStringLiteral("Nothing was loaded."));

    // Answered "Open as of Quote Time": the window analyses as of then.
    confirmAnswers.push_back(true);
    // Fresh-for span set to zero again before the same symbol is downloaded a second time.
    app->delayedQuotes().client().setFreshFor(0);
    download(window, QStringLiteral("OLD"));
    ASSERT_EQ(w.doc().chainCount(), 1u);
    EXPECT_TRUE(w.doc().analysedAsOfQuoteTime());
    // Analysing as of the quote time sets the window's now to the answer's 2023-03-15 11:45:00.
    EXPECT_EQ(w.doc().now().toIso(), "2023-03-15 11:45:00");
}
