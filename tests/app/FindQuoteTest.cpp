// The end-of-day download window against a data service the test runs on 127.0.0.1.
#include "AppFixture.h"
#include "storage/PasswordStore.h"
#include "support/LocalHttpServer.h"
#include "support/ZipWriter.h"
#include "ui/FindQuoteWindow.h"
#include "ui/pages/AssetsPage.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <map>
#include <optional>
#include <string>

using namespace vexa;

namespace {

// The desktop's credential store, in memory.
class MemoryPasswordStore final : public PasswordStore {
public:
    // Maps each login to the password last written for it; the tests compare the whole map after a
    // quit to see exactly which logins the application kept.
    std::map<std::string, std::string> kept;

    // A login with no entry gives an empty optional rather than an error, so the application sees
    // a missing password as a normal case.
    Result<std::optional<std::string>> readPassword(const std::string& login) override {
        const auto found = kept.find(login);
        return found == kept.end() ? std::optional<std::string>() : std::optional<std::string>(found->second);
    }
    // Writing a login that is already stored replaces its password, so the map never holds two
    // passwords for one login.
    Status writePassword(const std::string& login, const std::string& password) override {
        kept[login] = password;
        return {};
    }
    // Erasing a login that was never stored leaves the map as it was and still reports success.
    Status deletePassword(const std::string& login) override {
        kept.erase(login);
        return {};
    }
};

// The application writes its settings into `settings` at quit, and keeps the data
// service's password in `passwords`.
class FindQuote : public AppFixture {
protected:
    // adjustHooks points the preferences folder here, so what a quit writes goes into a directory
    // that is removed with the fixture.
    QTemporaryDir settings;
    MemoryPasswordStore passwords;
    // Friday 15 March 2024, 12:00: the latest day published is Thursday's.
    const DateTime day = DateTime::fromFields(2024, 3, 14);
    // The archive name the window is expected to request for `day`; each test routes the server's
    // answer on this path.
    const QByteArray path = "/eod/data_20240314.zip";
    LocalHttpServer server;
    QString data;
    MainWindow* w = nullptr;

    // The preferences are filled in before openWindow, so the window that opens already has the
    // data folder, the service's address and the stored login.
    void SetUp() override {
        AppFixture::SetUp();
        // The data folder sits inside the fixture's temporary directory, so whatever is unpacked
        // disappears after each test.
        data = QDir(dir.path()).filePath(QStringLiteral("Data"));
        QDir().mkpath(data);
        app->prifs.dataPath = data.toStdString();
        app->prifs.eodServer = server.url("").toStdString();
        app->prifs.brindle_login = "trader";
        app->prifs.brindle_password = "s3cret";
        w = &openWindow();
    }

    // Builds a real zip holding a stock file and an option file for `day` with two underlyings,
    // and returns its bytes; a different prefix puts the entries outside the day's folder, as the
    // failure cases need.
    QByteArray goodArchive(const std::string& prefix = "data_20240314/") {
        const SampleEodDay files =
            makeSampleEodDay(day, {{"XYZ", "XYZ Corp", 50.0}, {"QQQ", "Nasdaq Trust", 440.0}});
        const QString zip = QDir(dir.path()).filePath(QStringLiteral("made.zip"));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(writeZip(zip, {{prefix + "Equitiesm3d14y24.txt", files.stocks},
                                   {prefix + "Optionsm3d14y24.txt", files.options}}));
        QFile f(zip);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Routes the preferences folder and the password store to the fixture's own objects, so that
    // what a quit saves can be checked afterwards.
    void adjustHooks(DesktopHooks& hooks) override {
        hooks.prefsFolder = settings.path();
        hooks.passwords = &passwords;
    }

    // A window that has been closed or never opened counts as not shown; it is shown only when it
    // exists and is visible.
    bool downloadWindowShown() const {
        const QWidget* open = app->findQuote();
        return open != nullptr && open->isVisible();
    }
    // Opens the download window by running the named command, then fetches the window the
    // application now holds.
    FindQuoteWindow* openDownload() {
        app->runCommand(QStringLiteral("LoadFromWWW"));
        FindQuoteWindow* window = app->findQuote();
        EXPECT_NE(window, nullptr);
        return window;
    }
    // Presses "Download Now" and waits for the download to end one way or the other.
    void download(FindQuoteWindow* window) {
        // Without a Download button nothing is clicked, and the loop below ends at once because
        // the window is not working.
        if (QPushButton* button = control<QPushButton>(*window, "Download")) button->click();
        // The window may delete itself when a download succeeds; the guarded pointer turns null
        // then, so the loop never reads a freed window.
        const QPointer<FindQuoteWindow> guard = window;
        // At most 800 waits of 25 ms, about 20 seconds, before the test goes on regardless of the
        // window's state.
        for (int i = 0; i < 800; ++i) {
            const FindQuoteWindow* open = guard.data();
            if (open == nullptr || !open->isVisible() || !open->working()) break;
            QTest::qWait(25);
        }
        // Runs the deletions that were put off, so a window closed on success is really gone
        // before the test checks it.
        flushDeletes();
    }
    struct Run {
        // -1 stays only if the function returns without filling it in; downloadEod always sets it
        // from the process.
        int exit = -1;
        QString out, err;
    };
    // vexa-cli download-eod of the day into the data folder with the password on its standard
    // input, the test's server answering while it runs.
    Run downloadEod(const QByteArray& serverPrefix = "", const QStringList& more = {}) {
        QProcess p;
        // VEXA_CLI is the path of the command-line program; the password is not among the
        // arguments because --password-stdin makes the program read it from its input.
        p.start(QStringLiteral(VEXA_CLI),
                QStringList{QStringLiteral("download-eod"), QStringLiteral("--day"),
                            QStringLiteral("2024-03-14"), QStringLiteral("--server"),
                            QString::fromLatin1(server.url(serverPrefix)), QStringLiteral("--data"), data,
                            QStringLiteral("--login"), QStringLiteral("trader"),
                            QStringLiteral("--password-stdin")} +
                    more);
        p.write("s3cret\n");
        // Closing the write channel gives the program end of input after the one line, so its read
        // of the password ends.
        p.closeWriteChannel();
        // qWait keeps the test's event loop running, so the server in this process can answer
        // while the program runs; the limit is 3000 waits of 10 ms, about 30 seconds.
        for (int i = 0; i < 3000 && p.state() != QProcess::NotRunning; ++i)
            QTest::qWait(10);
        // A program still running after the limit fails here, but its exit code and output are
        // read all the same.
        EXPECT_EQ(p.state(), QProcess::NotRunning);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Every file below the data folder with its content.
    QStringList dataFolderState() const {
        QStringList out;
        // Hidden entries and subfolders are included, so a stray file left anywhere below the data
        // folder changes the result.
        QDirIterator it(data, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            // Each entry becomes its relative path, an equals sign and its bytes in hex; an entry
            // that cannot be opened gets empty content.
            out << QDir(data).relativeFilePath(file) + QLatin1Char('=') +
                       (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : QString());
        }
        // Sorted so that two snapshots compare equal whatever order the directory walk returns.
        out.sort();
        return out;
    }
};

TEST_F(FindQuote, DownloadsTheLatestDayWithTheLoginUnpacksItAndListsTheAssets) {
    // The server accepts only the login typed below, not the one in the preferences, so a success
    // proves the typed one was sent.
    server.requireLogin(path, "analyst:n3w-pass");
    QPointer<FindQuoteWindow> window = openDownload();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quote Window"));
    EXPECT_EQ(control<QLineEdit>(*window, "NameSlot")->text(), QStringLiteral("trader"));
    EXPECT_EQ(control<QLineEdit>(*window, "PasswordSlot")->echoMode(), QLineEdit::Password);
    control<QLineEdit>(*window, "NameSlot")->setText(QStringLiteral("analyst"));
    control<QLineEdit>(*window, "PasswordSlot")->setText(QStringLiteral("n3w-pass"));

    // The typed login goes to the service, but a download cut off or an archive refused
    // keeps the one of the preferences; nor does a quit keep the typed password.
    struct Failure {
        const char* what;
        LocalHttpServer::Route route;
    };
    // Both failures run in the same window, before the successful download at the end.
    for (const Failure& f :
         {Failure{"cut off", {LocalHttpServer::Mode::Drop, 200, goodArchive().left(100)}},
          Failure{"not an archive", {LocalHttpServer::Mode::Normal, 200, "<html>No</html>"}}}) {
        SCOPED_TRACE(f.what);
        server.route(path, f.route);
        download(window);
        ASSERT_TRUE(downloadWindowShown());
        EXPECT_EQ(server.lastLogin(), "analyst:n3w-pass");
        EXPECT_EQ(app->prifs.brindle_login, "trader");
        EXPECT_EQ(app->prifs.brindle_password, "s3cret");
        // Closing saves the preferences and passwords; after a failed download only the stored
        // login must be kept.
        app->Close();
        EXPECT_EQ(passwords.kept, (std::map<std::string, std::string>{{"trader", "s3cret"}}));
    }
    // Clears the messages from the failures, so the last check sees only what the success
    // reported.
    messenger.seen.clear();

    server.route(path, {LocalHttpServer::Mode::Normal, 200, goodArchive()});
    download(window);

    EXPECT_EQ(server.lastPath(), path);
    EXPECT_EQ(server.lastLogin(), "analyst:n3w-pass");
    // Unpacked: the typed login and password are the preferences', and a quit keeps them.
    EXPECT_EQ(app->prifs.brindle_login, "analyst");
    EXPECT_EQ(app->prifs.brindle_password, "n3w-pass");
    app->Close();
    EXPECT_EQ(passwords.kept["analyst"], "n3w-pass");
    EXPECT_FALSE(downloadWindowShown());
    // A success leaves registry.brindle false, while every failure in the next test leaves it
    // true.
    EXPECT_FALSE(app->registry.brindle);
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/data_20240314/Equitiesm3d14y24.txt")));
    EXPECT_EQ(w->doc().tradingDay().day(), 14);
    EXPECT_EQ(w->shifter()->currentIndex(), MainWindow::Assets);
    // Two rows, one for each underlying that goodArchive packs.
    EXPECT_EQ(w->assetsPage()->table()->model()->rowCount(), 2);
    EXPECT_TRUE(messenger.seen.empty()) << messenger.seen.front();
}

TEST_F(FindQuote, AnAlreadyUnpackedDayIsListedWithoutADownload) {
    writeEodDay(data, day, {{"ABC", "ABC Inc", 20.0}});
    // A file named like the day's archive lies beside the unpacked day; the test expects the
    // window to list that folder without any request.
    writeFile(data + QStringLiteral("/data_20240314.zip"), "zip");
    FindQuoteWindow* window = openDownload();
    download(window);
    EXPECT_EQ(server.requests(), 0);
    EXPECT_EQ(w->assetsPage()->table()->model()->rowCount(), 1);
}

TEST_F(FindQuote, FailuresKeepTheWindowTheLoginAndTheDataFolderAsTheyWere) {
    struct Case {
        const char* what;
        LocalHttpServer::Route route;
        const char* message;
    };
    // Each case pairs the server's answer with a fragment that the single message shown must
    // contain.
    const std::vector<Case> cases = {
        {"not found", {LocalHttpServer::Mode::Status, 404, "gone"}, kNoInternet},
        {"cut off", {LocalHttpServer::Mode::Drop, 200, goodArchive().left(100)}, kNoInternet},
        {"not an archive",
         {LocalHttpServer::Mode::Normal, 200, "<html>Please log in</html>"},
         "is not a zip archive"},
        {"parent folder",
         {LocalHttpServer::Mode::Normal, 200, goodArchive("../")},
         "points outside its folder"},
        {"absolute path",
         {LocalHttpServer::Mode::Normal, 200, goodArchive("/tmp/vexa-test/")},
         "has an absolute path"},
    };
    // A day unpacked earlier, which nothing may touch.
    writeEodDay(data, day, {{"OLD", "Old Corp", 10.0}});
    // Snapshot of the data folder, which every case must leave byte for byte the same.
    const QStringList before = dataFolderState();
    FindQuoteWindow* window = openDownload();
    // A typed login that each failure must leave in place.
    control<QLineEdit>(*window, "NameSlot")->setText(QStringLiteral("typed"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messenger.seen.clear();
        server.route(path, c.route);
        download(window);
        // The same window object, still held by the application, after each failure.
        ASSERT_EQ(app->findQuote(), window);
        EXPECT_TRUE(window->isVisible());
        ASSERT_EQ(messenger.seen.size(), 1u);
        EXPECT_NE(messenger.seen[0].find(c.message), std::string::npos) << messenger.seen[0];
        EXPECT_EQ(dataFolderState(), before);
        EXPECT_EQ(control<QLineEdit>(*window, "NameSlot")->text(), QStringLiteral("typed"));
        EXPECT_TRUE(control<QPushButton>(*window, "Download")->isEnabled());
        EXPECT_TRUE(app->registry.brindle);
    }
    EXPECT_EQ(app->prifs.brindle_login, "trader"); // kept until a download succeeds
    // The window after a refused archive, for a person to look at.
    QDir().mkpath(QStringLiteral(VEXA_SCREENSHOT_DIR));
    // The screenshot is saved under VEXA_SCREENSHOT_DIR; a failed save fails the test.
    EXPECT_TRUE(window->grab().save(
        QDir(QStringLiteral(VEXA_SCREENSHOT_DIR)).filePath(QStringLiteral("download-window.png"))));
    // The absolute-path case must not have created its folder.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/vexa-test")));
}

// A redirection to the same server keeps the login; one to another host name, even on the
// same port, gets none.
TEST_F(FindQuote, ARedirectionCarriesTheLoginOnlyToTheSameServer) {
    // Only the moved path has the archive, and it answers only to the stored login.
    server.requireLogin("/moved/data_20240314.zip", "trader:s3cret");
    server.route("/moved/data_20240314.zip", {LocalHttpServer::Mode::Normal, 200, goodArchive()});
    struct Case {
        const char* what;
        QByteArray to;
        bool login;
    };
    for (const Case& c : {Case{"another host", server.urlOnLocalhost("/moved/data_20240314.zip"), false},
                          Case{"same server", server.url("/moved/data_20240314.zip"), true}}) {
        SCOPED_TRACE(c.what);
        // The original path answers with a 302 to the case's address.
        server.route(path, {LocalHttpServer::Mode::Redirect, 302, c.to});
        const int before = server.requests();
        FindQuoteWindow* window = openDownload();
        download(window);
        // More than one new request shows that the client also asked at the address it was sent
        // to.
        EXPECT_GT(server.requests(), before + 1); // the redirection was followed
        // The login goes out only when the redirection stays on the same server, and only then is
        // the day unpacked.
        EXPECT_EQ(server.lastLogin() == "trader:s3cret", c.login);
        EXPECT_EQ(QFileInfo::exists(data + QStringLiteral("/data_20240314/Equitiesm3d14y24.txt")), c.login);
        if (!c.login) {
            EXPECT_TRUE(downloadWindowShown());
        }
    }
}

// A server that asks for the login again, with a new realm each time, has refused it: the
// download ends after two requests, says so, and stores nothing.
TEST_F(FindQuote, ARefusedLoginEndsTheDownloadAfterTwoRequests) {
    // The archive is routed, but refuseLogins turns the login away, so the archive must never be
    // stored.
    server.route(path, {LocalHttpServer::Mode::Normal, 200, goodArchive()});
    server.refuseLogins(path);
    const QStringList before = dataFolderState();
    FindQuoteWindow* window = openDownload();
    download(window);
    // Two requests at most: a second demand for the login ends the download instead of starting
    // another round.
    EXPECT_LE(server.requests(), 2);
    ASSERT_EQ(messenger.seen.size(), 1u);
    EXPECT_EQ(messenger.seen[0], "The server refused the login.");
    // The status line of the window carries the same text as the message.
    EXPECT_NE(
        control<QLabel>(*window, "Status")->text().indexOf(QStringLiteral("The server refused the login.")),
        -1);
    EXPECT_EQ(dataFolderState(), before);
    EXPECT_TRUE(control<QPushButton>(*window, "Download")->isEnabled());
}

// The unpack runs beside the interface: a timer keeps firing while it writes a large
// archive, and the window says what it does.
TEST_F(FindQuote, TheWindowAnswersWhileItUnpacks) {
    const SampleEodDay files = makeSampleEodDay(day, {{"XYZ", "XYZ Corp", 50.0}});
    const QString zip = QDir(dir.path()).filePath(QStringLiteral("large.zip"));
    // Large, and packed no tighter than a file of quotes may be: two bytes of noise in 256.
    std::string padding(std::size_t{32} << 20, '\0');
    std::uint32_t noise = 12345;
    // In each block of 256 bytes the first two take the top byte of the next noise value; the
    // fixed seed makes the archive the same on every run.
    for (std::size_t i = 0; i < padding.size(); i += 256)
        for (std::size_t k = 0; k < 2; ++k) {
            noise = noise * 1664525u + 1013904223u;
            padding[i + k] = static_cast<char>(noise >> 24);
        }
    ASSERT_TRUE(writeZip(zip, {{"data_20240314/Equitiesm3d14y24.txt", files.stocks},
                               {"data_20240314/Optionsm3d14y24.txt", files.options},
                               {"data_20240314/padding.bin", padding}}));
    QFile f(zip);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    server.route(path, {LocalHttpServer::Mode::Normal, 200, f.readAll()});
    FindQuoteWindow* shown = openDownload();
    // Guarded because the window deletes itself when the unpack succeeds, while the timer may
    // still fire.
    const QPointer<FindQuoteWindow> window = shown;
    int ticksWhileUnpacking = 0;
    bool saidSo = false;
    QTimer ticker;
    ticker.setInterval(5);
    // Ticks count only while the window is working and its socket is idle, that is, once the
    // download is over and the unpack is under way.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        FindQuoteWindow* open = window.data();
        if (open == nullptr || !open->working() || open->socket().busy()) return;
        ++ticksWhileUnpacking;
        const QLabel* status = open->findChild<QLabel*>(QStringLiteral("Status"));
        saidSo = saidSo || (status != nullptr && status->text() == QStringLiteral("Unpacking..."));
    });
    ticker.start();
    download(shown);
    ticker.stop();
    // Two or more ticks show that the event loop kept running while the archive was unpacked.
    EXPECT_GE(ticksWhileUnpacking, 2);
    EXPECT_TRUE(saidSo);
    EXPECT_FALSE(downloadWindowShown());
    EXPECT_EQ(w->assetsPage()->table()->model()->rowCount(), 1);
}

TEST_F(FindQuote, TheLoginTravelsOnlyToAConfiguredSecureService) {
    struct Case {
        std::string address;
        const char* status;
    };
    // An empty address, a plain http address and an ftp address each stop the download, each with
    // its own status text.
    const Case cases[] = {{"", kNoEodServer},
                          {"http://eod.example", kEodServerNotSecure},
                          {"ftp://eod.example", kEodServerNotSecure}};
    FindQuoteWindow* window = openDownload();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        app->prifs.eodServer = c.address;
        download(window);
        EXPECT_EQ(control<QLabel>(*window, "Status")->text(), QString::fromLatin1(c.status));
        EXPECT_TRUE(window->isVisible());
    }
    // None of the three cases reached the server, so the login was never sent anywhere.
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(FindQuote, ANewWindowWithTheDownloadDataOptionOpensIt) {
    // With dataOptions at 2, a new document opens the download window by itself, its password
    // field filled from the preferences.
    app->prifs.dataOptions = 2;
    app->OpenNewDoc();
    ASSERT_NE(app->findQuote(), nullptr);
    EXPECT_TRUE(app->registry.brindle);
    EXPECT_EQ(control<QLineEdit>(*app->findQuote(), "PasswordSlot")->text(), QStringLiteral("s3cret"));
}

// The download from a script: each failure exits non-zero with its message and leaves the
// data folder as it was; a success unpacks the day and says so; a second run finds it.
TEST_F(FindQuote, TheCommandLineDownloadsADayAsTheWindowDoes) {
    // An older day that none of the failures may touch.
    writeEodDay(data, DateTime::fromFields(2024, 3, 13), {{"OLD", "Old Corp", 10.0}});
    const QStringList before = dataFolderState();
    struct Failure {
        const char* what;
        LocalHttpServer::Route route;
        bool refuseLogin;
        QStringList more;
        QString message;
    };
    const std::vector<Failure> failures = {
        {"refused archive",
         {LocalHttpServer::Mode::Normal, 200, "<html>Please log in</html>"},
         false,
         {},
         QStringLiteral(
             "Options Vexa could not unpack \"data_20240314.zip\": the file is not a zip archive.")},
        {"refused login",
         {LocalHttpServer::Mode::Normal, 200, goodArchive()},
         true,
         {},
         QStringLiteral("data_20240314.zip: The server refused the login.")},
        {"endless body",
         {LocalHttpServer::Mode::Endless, 200, QByteArray(16384, 'z')},
         false,
         {QStringLiteral("--max-size"), QString::number(8 << 20)},
         QStringLiteral("data_20240314.zip: The end-of-day server sent more than 8 MiB and was stopped.")},
    };
    int n = 0;
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        // Each case gets its own path on the server, so the routes and login rules of one case
        // cannot answer another.
        const QByteArray prefix = "/case" + QByteArray::number(++n); // a server address of its own
        server.route(prefix + path, f.route);
        if (f.refuseLogin)
            server.refuseLogins(prefix + path);
        else
            server.requireLogin(prefix + path, "trader:s3cret");
        const int asked = server.requests();
        // `more` adds options such as --max-size 8 << 20, that is 8388608 bytes, which the endless
        // body passes after 512 chunks of 16384 bytes.
        const Run run = downloadEod(prefix, f.more);
        // Every failure must exit with 1; the program's output is printed if it does not.
        EXPECT_EQ(run.exit, 1) << run.out.toStdString();
        // Trimmed, so the trailing newline of the error output does not affect the exact
        // comparison.
        EXPECT_EQ(run.err.trimmed(), f.message);
        EXPECT_EQ(dataFolderState(), before);
        if (f.refuseLogin) {
            EXPECT_LE(server.requests() - asked, 2);
        }
    }
}

TEST_F(FindQuote, TheCommandLineDownloadSucceedsAndIsNotRepeated) {
    server.requireLogin(path, "trader:s3cret");
    server.route(path, {LocalHttpServer::Mode::Normal, 200, goodArchive()});
    Run run = downloadEod();
    EXPECT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Downloaded "))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("unpacked the day 2024-03-14 into")))
        << run.out.toStdString();
    EXPECT_EQ(server.lastLogin(), "trader:s3cret");
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/data_20240314/Equitiesm3d14y24.txt")).size() > 0);
    // Requests so far; the second run must find the unpacked day and add none.
    const int asked = server.requests();
    run = downloadEod();
    EXPECT_EQ(run.exit, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("is already unpacked"))) << run.out.toStdString();
    EXPECT_EQ(server.requests(), asked);
}

} // namespace
