/*
 * Exercises the start-and-quit cycle of the settings folder. loadPrefs fills a Preference,
 * MenuMarks and the warning flag from the folder, writing first-start values when the folder is
 * empty. saveOnQuit writes those values back along with strategies, asset kinds and expiration
 * calendars. The fixture holds the state both calls share, so a test sets its fields, calls
 * quit(), then loads into fresh objects to check the round trip. Either call may take a
 * PasswordStore; the in-memory one here lets tests check that a password read from an older
 * clear-text file ends up in the store and in no file.
 */
#include "storage/AppFiles.h"

#include "StorageFixture.h"
#include "storage/FileHandling.h"
#include "storage/SharedData.h"
#include "storage/StrategiesFile.h"

#include <map>
#include <optional>

using namespace vexa;
using namespace vexa::FileHandling;

namespace {

// A credential store in memory; `broken` makes it refuse everything.
class MemoryPasswordStore final : public PasswordStore {
public:
    // Keyed by login; a second write for the same login overwrites the first.
    std::map<std::string, std::string> entries;
    bool broken = false;

    // A login with no entry gives an empty optional rather than a failure, so a caller can tell
    // "nothing stored" from "store refused".
    Result<std::optional<std::string>> readPassword(const std::string& login) override {
        if (broken) return Result<std::optional<std::string>>::failure("locked");
        const auto it = entries.find(login);
        if (it == entries.end()) return std::optional<std::string>();
        return std::optional<std::string>(it->second);
    }
    Status writePassword(const std::string& login, const std::string& password) override {
        if (broken) return Status::failure("locked");
        entries[login] = password;
        return {};
    }
    // Ignores broken, so deleting succeeds even while reads and writes are refused; erasing an
    // absent login does nothing.
    Status deletePassword(const std::string& login) override {
        entries.erase(login);
        return {};
    }
};

// Distinctive text that is searched for in every file of the folder, so any copy of the password
// left on disk shows up as a match.
const QByteArray kCanary = "canary-Pa55word";

class AppFilesTest : public StorageTest {
protected:
    // These fields are the live state that quit() and loadPrefs both receive by reference.
    Preference prefs;
    MenuMarks marks;
    bool warnOrNot = true;
    std::vector<StrategyPtr> stratTypes;
    std::vector<UnderlyingKindPtr> kinds;
    std::vector<ExpirationDatePtr> expirations;

    // The settings folder sits under the fixture's temporary directory; the empty-folder test
    // shows loadPrefs creates its contents as needed.
    QString folder() const { return path("Options Vexa Folder"); }

    // The quit date is fixed at 2 January 2026, and the calendar check in the quit test expects no
    // 2025 expiration in the saved file.
    Status quit(PasswordStore* store = nullptr) {
        return saveOnQuit(folder(), QuitState{prefs, marks, warnOrNot, stratTypes, kinds, expirations,
                                              DateTime::fromFields(2026, 1, 2), store});
    }

    // "General.xml" as an older version wrote it, with the password in clear text.
    void olderPrefsFile() {
        // flatFee 7 is a non-default value, so a later load can show that the file's own settings
        // survived the password being moved out.
        write(pathIn(folder(), kPrefsFileName),
              "<?xml version='1.0' encoding='UTF-8'?>\n<preferences version='2.0' autorun='False'>\n"
              "\t<flatFee>7</flatFee>\n\t<brindle login=\"trader\" password=\"" +
                  kCanary.toStdString() + "\"></brindle>\n</preferences>\n");
    }
};

} // namespace

// An empty folder gives FirstStart with no warnings, creates an additional-data subfolder that
// dataPath points at, and applies the built-in defaults checked below.
TEST_F(AppFilesTest, FirstStartWithAnEmptySettingsFolder) {
    const Result<PrefsStart> r = loadPrefs(folder(), prefs, marks, warnOrNot);
    EXPECT_EQ(r.value(), PrefsStart::FirstStart);
    EXPECT_TRUE(r.warnings().empty());
    const QString additional = pathIn(folder(), kAdditionalDataFolder);
    EXPECT_TRUE(QFileInfo(additional).isDir());
    EXPECT_EQ(prefs.dataPath, QDir(additional).absolutePath().toStdString());
    EXPECT_EQ(prefs.flatFee, 10.0);
    EXPECT_EQ(prefs.CperT, 2.0);
    EXPECT_EQ(prefs.maxLoss, 1000.0);
    EXPECT_EQ(prefs.rfRate, 0.03);
    EXPECT_EQ(prefs.maxLapse, 200.0);
    EXPECT_EQ(prefs.dataOptions, 2);
    EXPECT_EQ(prefs.graphSpeed, 2);
    EXPECT_EQ(prefs.defaultAsset, "(enter ticker name)");
    EXPECT_TRUE(prefs.CBOEURL.ends_with("/delayedQuote/QuoteData.dat"));
    EXPECT_TRUE(marks.viewDecimal);
    EXPECT_TRUE(warnOrNot);

    // Written at once, and read back the same at the next start.
    const std::vector<std::string> written = lines(pathIn(folder(), kPrefsFileName));
    // The line count and the positions of flatFee and viewDecimal pin the exact layout of the
    // written General.xml, so reordering its elements fails here.
    ASSERT_EQ(written.size(), 27U);
    EXPECT_EQ(written[3], "\t<flatFee>10</flatFee>");
    EXPECT_EQ(written[13], "\t<viewDecimal>1</viewDecimal>");
    Preference again;
    MenuMarks againMarks;
    // The second load finds the file just written, so it reports Read rather than FirstStart.
    const Result<PrefsStart> second = loadPrefs(folder(), again, againMarks, warnOrNot);
    EXPECT_EQ(second.value(), PrefsStart::Read);
    EXPECT_EQ(again.dataPath, prefs.dataPath);
    EXPECT_EQ(again.maxLapse, 200.0);
    // viewDecimal is kept both in Preference and in MenuMarks, and loading sets both.
    EXPECT_TRUE(again.viewDecimal && againMarks.viewDecimal);
}

// For an existing file, only a first line reading false in any letter case gives false; the other
// texts shown, the empty one included, give true.
TEST_F(AppFilesTest, WarningFlag) {
    const std::vector<std::pair<QByteArray, bool>> cases = {
        {"False\n", false}, {"false", false}, {"FALSE\r\nTrue\n", false}, {"True\n", true}, {"\n", true},
        {"", true},         {"no", true},
    };
    const QString file = path("Warning");
    for (const auto& [content, expected] : cases) {
        write(file, content);
        EXPECT_EQ(readWarning(file, true), expected) << content.toStdString();
    }
    // A missing file returned the false passed as the second argument.
    EXPECT_FALSE(readWarning(path("missing"), false));
    // writeWarning writes "False\n" with its newline, a form readWarning reads as false.
    ASSERT_TRUE(writeWarning(file, false).ok());
    EXPECT_EQ(read(file), QByteArray("False\n"));
}

// One value of each kind is moved away from its default so the round trip through quit and
// loadPrefs can be seen.
TEST_F(AppFilesTest, QuitWritesEverythingThatStartReadsBack) {
    prefs.setFirstStartValues("/data");
    // The ampersand has to be escaped in the XML and unescaped on load for the equality check
    // below to hold.
    prefs.userFont = "Mono & Sons";
    marks.showExitProfits = true;
    warnOrNot = false;
    auto s = std::make_shared<Strategy>();
    s->name = "Long Call";
    s->enabled = true;
    s->ops = {Option_op{1, "Call", -1, "", "", ""}};
    stratTypes = {s};
    auto k = std::make_shared<UnderlyingKind>();
    k->asset = "SPX";
    kinds = {k};
    auto e = std::make_shared<ExpirationDate>();
    e->type = "equity";
    // One date falls before the quit date of 2 January 2026 and one after it.
    e->fechas = {DateTime::fromFields(2025, 12, 19, 23, 59), DateTime::fromFields(2026, 1, 16, 23, 59)};
    expirations = {e};

    const Status r = quit();
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.texts().empty());
    const QString settings = settingsSubfolder(folder());
    // quit writes the preferences and warning files to the folder itself, and the strategies,
    // calendar and asset list to its settings subfolder.
    for (const QString& f : {pathIn(folder(), kPrefsFileName), pathIn(folder(), kWarningFileName),
                             pathIn(settings, kStrategiesFileName), pathIn(settings, kCalendarFileName),
                             pathIn(settings, kAssetListFileName)})
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    // The 19 December 2025 expiration falls before the quit date, and it is not expected in the
    // saved calendar.
    EXPECT_FALSE(read(pathIn(settings, kCalendarFileName)).contains("year=\"2025\""));

    Preference back;
    MenuMarks backMarks;
    bool backWarn = true;
    // A fresh Preference and MenuMarks, with backWarn starting at true, ensure the values checked
    // below come from the files.
    ASSERT_TRUE(loadPrefs(folder(), back, backMarks, backWarn).warnings().empty());
    EXPECT_EQ(back.userFont, "Mono & Sons");
    EXPECT_EQ(back.dataPath, "/data");
    EXPECT_TRUE(backMarks.showExitProfits);
    EXPECT_FALSE(backWarn);
}

// A directory at the preferences path makes that one write fail. The status carries an "Error 304:
// " prefix and the file name, yet the other files are still written.
TEST_F(AppFilesTest, PreferencesThatCannotBeSavedGiveError304AndTheRestIsWritten) {
    QDir().mkpath(pathIn(folder(), kPrefsFileName)); // a folder stands where the file should be
    const Status r = quit();
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message().rfind("Error 304: ", 0), 0U) << r.message();
    EXPECT_NE(r.message().find("General.xml"), std::string::npos);
    EXPECT_TRUE(QFileInfo::exists(pathIn(settingsSubfolder(folder()), kStrategiesFileName)));
    EXPECT_TRUE(QFileInfo::exists(pathIn(folder(), kWarningFileName)));
}

// When the new preferences cannot be fully written, the old file stays byte for byte and no
// partial or temporary file is left beside it.
TEST_F(AppFilesTest, ASaveThatFailsMidwayLeavesTheOldFileIntact) {
    prefs.setFirstStartValues("/data");
    ASSERT_TRUE(quit().texts().empty());
    const QString general = pathIn(folder(), kPrefsFileName);
    const QByteArray before = read(general);
    // 4000 characters push the new file far past the old size, while the limit below allows only
    // 100 bytes more.
    prefs.userFont = std::string(4000, 'x');
    Status r;
    {
        // The limit object lives only inside this block, around this one quit call.
        const FileSizeLimit limit(static_cast<rlim_t>(before.size()) + 100);
        r = quit();
    }
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message().rfind("Error 304", 0), 0U);
    EXPECT_EQ(read(general), before);
    // Only the two files of the folder itself remain; a leftover partial copy would add a third
    // entry.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files),
              (QStringList{QString::fromUtf8(kPrefsFileName), QString::fromUtf8(kWarningFileName)}));
}

TEST_F(AppFilesTest, AnUnreadablePreferencesFileIsReportedAndNotOverwrittenAtStart) {
    // flatFee is never closed, so the file is not well-formed XML.
    write(pathIn(folder(), kPrefsFileName), QByteArray("<preferences><flatFee>3</preferences>"));
    const QByteArray before = read(pathIn(folder(), kPrefsFileName));
    const Result<PrefsStart> r = loadPrefs(folder(), prefs, marks, warnOrNot);
    // The result is still Read, not FirstStart, since a file exists; the single warning names
    // General.xml.
    EXPECT_EQ(r.value(), PrefsStart::Read);
    ASSERT_EQ(r.warnings().size(), 1U);
    EXPECT_NE(r.warnings()[0].find("General.xml"), std::string::npos);
    EXPECT_EQ(prefs.maxLapse, 200.0); // the first-start values stand in
    // The unreadable file is not replaced at start, so its content is kept.
    EXPECT_EQ(read(pathIn(folder(), kPrefsFileName)), before);
}

// Loading an older clear-text file with a store moves the password into the store under its login.
// General.xml is rewritten with an empty password attribute, and no file keeps the canary.
TEST_F(AppFilesTest, AClearTextPasswordMovesToTheStore) {
    olderPrefsFile();
    MemoryPasswordStore store;
    const Result<PrefsStart> r = loadPrefs(folder(), prefs, marks, warnOrNot, &store);
    EXPECT_TRUE(r.warnings().empty());
    EXPECT_EQ(prefs.brindle_password, kCanary.toStdString());
    EXPECT_EQ(store.entries["trader"], kCanary.toStdString());
    EXPECT_TRUE(filesContaining(folder(), kCanary).empty());
    EXPECT_TRUE(read(pathIn(folder(), kPrefsFileName)).contains("login=\"trader\" password=\"\""));

    // The next start takes it from the store.
    Preference next;
    // On the next start the same store supplies the password, and flatFee 7 from the older file
    // has survived the rewrite.
    ASSERT_TRUE(loadPrefs(folder(), next, marks, warnOrNot, &store).warnings().empty());
    EXPECT_EQ(next.brindle_login, "trader");
    EXPECT_EQ(next.brindle_password, kCanary.toStdString());
    EXPECT_EQ(next.flatFee, 7);
}

// Without a store, the password is kept in memory for this run and removed from the file, with a
// warning that it will be asked for again.
TEST_F(AppFilesTest, WithoutAStoreThePasswordLastsOneRun) {
    olderPrefsFile();
    const Result<PrefsStart> r = loadPrefs(folder(), prefs, marks, warnOrNot, nullptr);
    ASSERT_EQ(r.warnings().size(), 1U);
    EXPECT_NE(r.warnings()[0].find("asked for it again"), std::string::npos);
    EXPECT_EQ(prefs.brindle_password, kCanary.toStdString());
    EXPECT_TRUE(filesContaining(folder(), kCanary).empty());

    // A store that refuses writes makes quit report one text containing the store's "locked"
    // message, and still no file holds the password.
    MemoryPasswordStore locked;
    locked.broken = true;
    const Status q = quit(&locked);
    ASSERT_EQ(q.texts().size(), 1U);
    EXPECT_NE(q.texts()[0].find("locked"), std::string::npos);
    EXPECT_TRUE(filesContaining(folder(), kCanary).empty());
}
