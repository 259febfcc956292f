// The data service's password in the platform's credential store. Run through
// run_secrets_tests.sh, which sets VEXA_SECRET_SERVICE to "running" (a real keyring in a
// private D-Bus session) or "none" (no secret service) and points HOME at a scratch folder.
#include "StorageFixture.h"
#include "storage/AppFiles.h"
#include "storage/FileHandling.h"
#include "storage/KeychainPasswordStore.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdlib>

using namespace vexa;
using namespace vexa::FileHandling;

namespace {

// An unset VEXA_SECRET_SERVICE gives an empty string, which SetUp takes as a run outside the
// script and so skips every test.
std::string secretService() {
    const char* mode = std::getenv("VEXA_SECRET_SERVICE");
    return mode ? mode : "";
}

class Secrets : public StorageTest {
protected:
    // The application object is made once for the whole suite, and only when none exists yet. Its
    // argc and argv are static because QCoreApplication keeps referring to them for as long as it
    // lives.
    static void SetUpTestSuite() {
        if (QCoreApplication::instance()) return;
        static int argc = 1;
        static char name[] = "secrets_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }

    // The base SetUp runs first, so the temporary folder is checked even for a test that is then
    // skipped.
    void SetUp() override {
        StorageTest::SetUp();
        if (secretService().empty()) GTEST_SKIP() << "run through tests/storage/run_secrets_tests.sh";
    }

    // A password no file of the test run could hold by chance.
    const std::string canary = "vexa-canary-" + std::to_string(QRandomGenerator::global()->generate64());
    // The store and the lists below start empty and are the state that loadPrefs fills and that
    // quit() saves.
    KeychainPasswordStore store;
    Preference prefs;
    MenuMarks marks;
    bool warnOrNot = true;
    std::vector<StrategyPtr> stratTypes;
    std::vector<UnderlyingKindPtr> kinds;
    std::vector<ExpirationDatePtr> expirations;

    QString folder() const { return path("Options Vexa Folder"); }

    // Writes a preferences file in the older layout, where the password sits in clear text in an
    // attribute of the brindle element, and uses the canary as that password.
    void olderPrefsFile() {
        write(pathIn(folder(), kPrefsFileName),
              "<?xml version='1.0' encoding='UTF-8'?>\n<preferences version='2.0' autorun='False'>\n"
              "\t<brindle login=\"tester\" password=\"" +
                  canary + "\"></brindle>\n</preferences>\n");
    }

    // Saves everything the application saves on quit, with the fixture's lists and the keychain
    // store, into the same folder that olderPrefsFile writes to.
    Status quit() {
        return saveOnQuit(folder(), QuitState{prefs, marks, warnOrNot, stratTypes, kinds, expirations,
                                              DateTime::fromFields(2026, 1, 2), &store});
    }

    // Scans the preferences folder and HOME, which the script points at a scratch folder. The
    // message after the second expectation is built only when that expectation fails, so front()
    // is called only on a non-empty list.
    void expectCanaryNowhere() {
        const QByteArray needle = QByteArray::fromStdString(canary);
        EXPECT_TRUE(filesContaining(folder(), needle).empty());
        const std::vector<QString> inHome = filesContaining(QDir::homePath(), needle);
        EXPECT_TRUE(inHome.empty()) << inHome.front().toStdString();
    }
};

} // namespace

// A missing password is not an error: reading another account, or reading after the delete, gives
// ok with no value.
TEST_F(Secrets, KeyringKeepsThePassword) {
    if (secretService() != "running") GTEST_SKIP() << "needs the keyring";
    const Status written = store.writePassword("tester", canary);
    ASSERT_TRUE(written.ok()) << written.message();
    const Result<std::optional<std::string>> back = store.readPassword("tester");
    ASSERT_TRUE(back.ok()) << back.message();
    ASSERT_TRUE(back.value().has_value());
    EXPECT_EQ(*back.value(), canary);
    const Result<std::optional<std::string>> other = store.readPassword("someone else");
    EXPECT_TRUE(other.ok() && !other.value());
    EXPECT_TRUE(store.deletePassword("tester").ok());
    const Result<std::optional<std::string>> gone = store.readPassword("tester");
    EXPECT_TRUE(gone.ok() && !gone.value());
}

// Loading moves the clear-text password into the keyring, and the files hold it neither after the
// load nor after the save. A second load gets it back from the keyring. The final delete keeps the
// keyring free of it for later runs.
TEST_F(Secrets, KeyringTakesOverTheClearTextPasswordAndTheFilesNeverHoldIt) {
    if (secretService() != "running") GTEST_SKIP() << "needs the keyring";
    olderPrefsFile();
    const Result<PrefsStart> start = loadPrefs(folder(), prefs, marks, warnOrNot, &store);
    EXPECT_TRUE(start.warnings().empty()) << start.warningText();
    EXPECT_EQ(prefs.brindle_password, canary);
    expectCanaryNowhere();

    const Status q = quit();
    EXPECT_TRUE(q.texts().empty()) << q.message() << q.warningText();
    expectCanaryNowhere();

    Preference next;
    ASSERT_TRUE(loadPrefs(folder(), next, marks, warnOrNot, &store).warnings().empty());
    EXPECT_EQ(next.brindle_login, "tester");
    EXPECT_EQ(next.brindle_password, canary);
    EXPECT_TRUE(store.deletePassword("tester").ok());
}

// With no secret service, the password is kept in memory for this run only. Loading and quitting
// each report the loss once, nothing on disk holds it, and the next start keeps the login but has
// an empty password.
TEST_F(Secrets, WithoutASecretServiceThePasswordIsNotKeptAnywhere) {
    if (secretService() != "none") GTEST_SKIP() << "needs a session without a secret service";
    const Status written = store.writePassword("tester", canary);
    EXPECT_FALSE(written.ok());
    EXPECT_FALSE(written.message().empty());
    EXPECT_FALSE(store.readPassword("tester").ok());

    olderPrefsFile();
    const Result<PrefsStart> start = loadPrefs(folder(), prefs, marks, warnOrNot, &store);
    ASSERT_EQ(start.warnings().size(), 1U);
    EXPECT_NE(start.warnings()[0].find("asked for it again"), std::string::npos) << start.warnings()[0];
    EXPECT_EQ(prefs.brindle_password, canary); // for this run only
    const Status q = quit();
    ASSERT_EQ(q.texts().size(), 1U);
    EXPECT_NE(q.texts()[0].find("asked for it again"), std::string::npos);
    expectCanaryNowhere();

    Preference next;
    (void)loadPrefs(folder(), next, marks, warnOrNot, &store); // the store's failure is said above
    EXPECT_EQ(next.brindle_login, "tester");
    EXPECT_EQ(next.brindle_password, "");
}
