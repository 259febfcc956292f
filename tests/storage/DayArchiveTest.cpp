/*
 * Tests unpackDayArchive, which extracts a day's zip into a staging folder beside the day folder
 * and replaces the day folder whole only when the unpack succeeds. A refused or stopped unpack
 * leaves the old day folder and the data folder's listing as they were. Entries may sit at the
 * archive's top or under a folder named like the day. Entries are refused for paths leading
 * outside, absolute paths, backslashes, symbolic links, sizes or ratios past the limits, or a
 * missing or bad stock file. A progress callback can stop the unpack, and staging folders left by
 * earlier cut-off runs are cleared once old enough.
 */
#include "storage/DayArchive.h"

#include "marketdata/DataFolder.h"
#include "model/Records.h"
#include "storage/StorageFixture.h"
#include "support/ZipWriter.h"

#include <chrono>
#include <filesystem>

using namespace vexa;

namespace {

class DayArchiveTest : public StorageTest {
public:
    // The day folder and its archive share the day's name, data_20061013, inside the data folder.
    QString day = path("data/data_20061013");
    QString archive = path("data/data_20061013.zip");
    // The unpacked day must contain this file to count as a day.
    const QString stockFile = QStringLiteral("Equitiesm10d13y06.txt");

    void SetUp() override {
        StorageTest::SetUp();
        // Every test lays its archive and day folder in data, so SetUp creates it first.
        QDir().mkpath(path("data"));
    }
    // A day folder from an earlier unpacking, which a refused archive must leave alone.
    void layOldDay() {
        // The OLD line is what every refusal case expects to find afterwards.
        write(day + QStringLiteral("/Equitiesm10d13y06.txt"), std::string("OLD,Old Corp,,1,1,1,1,1\n"));
    }
    // Hidden entries are listed too, so a leftover ".unpacking-" staging folder would show up.
    QStringList dataFolderListing() const {
        return QDir(path("data"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
};

TEST_F(DayArchiveTest, UnpacksFilesAtTheTopOrInTheDayFolderIntoTheDayFolder) {
    // Runs once with entries at the archive's top and once under a folder of the day's name; both
    // land directly in the day folder, and the "sub/" directory entry does not stop the unpack.
    for (const std::string prefix : {"", "data_20061013/"}) {
        SCOPED_TRACE(prefix);
        ASSERT_TRUE(
            writeZip(archive, {{prefix + "Equitiesm10d13y06.txt", "XYZ,XYZ Corp,,1,2,0.5,1.5,100\n"},
                               {prefix + "Optionsm10d13y06.txt", "XYZAE,XYZ,,,,,,3,50,1,1.1,20,2007\n"},
                               {prefix + "sub/", ""}}));
        const Status r = unpackDayArchive(archive, day, stockFile);
        ASSERT_TRUE(r.ok()) << r.message();
        EXPECT_EQ(read(day + QStringLiteral("/Equitiesm10d13y06.txt")), "XYZ,XYZ Corp,,1,2,0.5,1.5,100\n");
        EXPECT_TRUE(QFileInfo::exists(day + QStringLiteral("/Optionsm10d13y06.txt")));
        // Nothing is left behind beside the day folder but the archive.
        EXPECT_EQ(dataFolderListing(),
                  (QStringList{QStringLiteral("data_20061013"), QStringLiteral("data_20061013.zip")}));
    }
}

// Each case lays an old day and must leave it, the data folder's listing and any file outside
// untouched, with a message naming the archive and the reason.
TEST_F(DayArchiveTest, AHostileOrBrokenArchiveLeavesTheDayFolderAsItWas) {
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        const char* reason;
    };
    // An absolute path into the temporary directory, so a file written there would be caught by
    // the last check of the loop.
    const std::string absolute = path("evil.txt").toStdString();
    const std::vector<Case> cases = {
        {"parent folder",
         {{"Equitiesm10d13y06.txt", "A"}, {"../evil.txt", "x"}},
         "points outside its folder"},
        {"nested parent",
         {{"Equitiesm10d13y06.txt", "A"}, {"data_20061013/../../evil.txt", "x"}},
         "points outside"},
        {"absolute path", {{"Equitiesm10d13y06.txt", "A"}, {absolute, "x"}}, "has an absolute path"},
        {"backslash", {{"Equitiesm10d13y06.txt", "A"}, {"..\\evil.txt", "x"}}, "has a backslash"},
        {"symbolic link",
         {{"Equitiesm10d13y06.txt", "A"}, {"link", "/etc/passwd", true}},
         "is a symbolic link"},
        {"no stock file", {{"readme.txt", "A"}}, "does not hold the day's file \"Equitiesm10d13y06.txt\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layOldDay();
        ASSERT_TRUE(writeZip(archive, c.entries));
        const Status r = unpackDayArchive(archive, day, stockFile);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.message().find("could not unpack \"data_20061013.zip\": "), std::string::npos)
            << r.message();
        EXPECT_NE(r.message().find(c.reason), std::string::npos) << r.message();
        EXPECT_EQ(read(day + QStringLiteral("/Equitiesm10d13y06.txt")), "OLD,Old Corp,,1,1,1,1,1\n");
        EXPECT_EQ(dataFolderListing(),
                  (QStringList{QStringLiteral("data_20061013"), QStringLiteral("data_20061013.zip")}));
        EXPECT_FALSE(QFileInfo::exists(path("evil.txt")));
    }
}

// Three failures are checked: an HTML page saved as the archive, an entry over maxEntryBytes, and
// an archive that does not exist; the old day remains through all of them.
TEST_F(DayArchiveTest, AFileThatIsNotAnArchiveOrTooLargeIsReported) {
    layOldDay();
    write(archive, std::string("<html>Please log in</html>"));
    Status r = unpackDayArchive(archive, day, stockFile);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message().find("\"data_20061013.zip\": the file is not a zip archive."), std::string::npos)
        << r.message();

    // 5000 bytes exceeds the 4096-byte entry limit set below.
    ASSERT_TRUE(writeZip(archive, {{"Equitiesm10d13y06.txt", std::string(5000, 'x')}}));
    UnpackLimits small;
    small.maxEntryBytes = 4096;
    r = unpackDayArchive(archive, day, stockFile, small);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(
        r.message().find("the entry \"Equitiesm10d13y06.txt\" is larger than 4096 bytes, more than any file "
                         "of a day."),
        std::string::npos)
        << r.message();

    // The message for a missing archive quotes its file name.
    r = unpackDayArchive(path("data/missing.zip"), day, stockFile);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message().find("\"missing.zip\""), std::string::npos) << r.message();
    EXPECT_EQ(read(day + QStringLiteral("/Equitiesm10d13y06.txt")), "OLD,Old Corp,,1,1,1,1,1\n");
}

// A successful unpack replaces the whole folder, so stale.txt, which is absent from the archive,
// is gone afterwards.
TEST_F(DayArchiveTest, AGoodArchiveReplacesAnEarlierDayFolderWhole) {
    layOldDay();
    write(day + QStringLiteral("/stale.txt"), std::string("stale"));
    ASSERT_TRUE(writeZip(archive, {{"Equitiesm10d13y06.txt", "NEW,New Corp,,1,1,1,1,1\n"}}));
    ASSERT_TRUE(unpackDayArchive(archive, day, stockFile).ok());
    EXPECT_EQ(read(day + QStringLiteral("/Equitiesm10d13y06.txt")), "NEW,New Corp,,1,1,1,1,1\n");
    EXPECT_FALSE(QFileInfo::exists(day + QStringLiteral("/stale.txt")));
}

// An unpack cut off midway leaves its staging folder; the next unpack clears those an hour
// old and any link of a staging name (the link alone, not its target), and leaves a
// younger folder (perhaps an unpack still running) alone.
TEST_F(DayArchiveTest, StagingFoldersOfUnpacksCutOffLongAgoAreCleared) {
    // Both carry the staging prefix; old is aged 48 hours below, while young keeps its fresh time.
    const QString old = path("data/.unpacking-Abc123"), young = path("data/.unpacking-Def456");
    write(old + QStringLiteral("/Equitiesm10d13y06.txt"), std::string("half"));
    write(young + QStringLiteral("/Equitiesm10d13y06.txt"), std::string("half"));
    const std::filesystem::path oldPath(old.toStdString());
    std::filesystem::last_write_time(oldPath,
                                     std::filesystem::last_write_time(oldPath) - std::chrono::hours(48));
    const QString outside = path("outside");
    write(outside + QStringLiteral("/keep.txt"), std::string("mine"));
    // A link with a staging name that points at a folder outside data; the check on keep.txt below
    // shows its target is left as it was.
    ASSERT_TRUE(QFile::link(outside, path("data/.unpacking-Lnk789")));
    ASSERT_TRUE(writeZip(archive, {{"Equitiesm10d13y06.txt", "NEW,New Corp,,1,1,1,1,1\n"}}));
    ASSERT_TRUE(unpackDayArchive(archive, day, stockFile).ok());
    // Only the young staging folder remains beside the day folder and the archive.
    EXPECT_EQ(dataFolderListing(),
              (QStringList{QStringLiteral(".unpacking-Def456"), QStringLiteral("data_20061013"),
                           QStringLiteral("data_20061013.zip")}));
    EXPECT_EQ(read(outside + QStringLiteral("/keep.txt")), "mine");
}

// A day folder that is a symbolic link to a folder elsewhere: the unpack puts a real
// folder in its place and leaves the link's target and its files alone.
TEST_F(DayArchiveTest, ADayFolderThatIsALinkIsReplacedAndItsTargetLeftAlone) {
    const QString outside = path("elsewhere");
    write(outside + QStringLiteral("/precious.txt"), std::string("do not touch"));
    // The day folder starts out as a symbolic link to the outside folder.
    ASSERT_TRUE(QFile::link(outside, day));
    ASSERT_TRUE(writeZip(archive, {{"Equitiesm10d13y06.txt", "NEW,New Corp,,1,1,1,1,1\n"}}));
    const Status r = unpackDayArchive(archive, day, stockFile);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_FALSE(QFileInfo(day).isSymLink());
    EXPECT_TRUE(QFileInfo(day).isDir());
    EXPECT_EQ(read(day + QStringLiteral("/Equitiesm10d13y06.txt")), "NEW,New Corp,,1,1,1,1,1\n");
    EXPECT_EQ(read(outside + QStringLiteral("/precious.txt")), "do not touch");
    // The outside folder gains no file from the unpack.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("precious.txt")});
    EXPECT_EQ(dataFolderListing(),
              (QStringList{QStringLiteral("data_20061013"), QStringLiteral("data_20061013.zip")}));
}

// The day's stock file must be a regular file of one byte to a day's sensible size: an
// empty one, a folder of its name or one beyond the limit refuses the archive, and the day
// folder stays as it was; a folder holding an empty stock file is no unpacked day.
TEST_F(DayArchiveTest, AStockFileThatIsEmptyAFolderOrTooLargeRefusesTheArchive) {
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"empty", {{"Equitiesm10d13y06.txt", ""}}, "is empty or not a file"},
        {"folder",
         {{"Equitiesm10d13y06.txt/", ""}, {"Equitiesm10d13y06.txt/x", "1"}},
         "is empty or not a file"},
        {"too large", {{"Equitiesm10d13y06.txt", std::string(3000, 'x')}}, "is larger than"},
    };
    layOldDay();
    UnpackLimits limits;
    // 2048 bytes makes a 3000-byte stock file too large without building a big archive.
    limits.maxDayFileBytes = 2048;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeZip(archive, c.entries));
        const Status r = unpackDayArchive(archive, day, stockFile, limits);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.message().find(c.reason), std::string::npos) << r.message();
        EXPECT_EQ(read(day + QStringLiteral("/Equitiesm10d13y06.txt")), "OLD,Old Corp,,1,1,1,1,1\n");
    }
    // The default day-file limit is 256 MiB, 256 shifted left by 20 bits.
    EXPECT_EQ(UnpackLimits().maxDayFileBytes, std::uint64_t{256} << 20);
    // holdsDayFile takes the folder path in the file system's encoding, as a std::string.
    const std::string folder = QFile::encodeName(day).toStdString();
    // The old day laid earlier still holds a non-empty stock file.
    EXPECT_TRUE(holdsDayFile(folder, "Equitiesm10d13y06.txt"));
    write(day + QStringLiteral("/Equitiesm10d13y06.txt"), std::string());
    EXPECT_FALSE(holdsDayFile(folder, "Equitiesm10d13y06.txt"));
    QFile::remove(day + QStringLiteral("/Equitiesm10d13y06.txt"));
    QDir().mkpath(day + QStringLiteral("/Equitiesm10d13y06.txt"));
    EXPECT_FALSE(holdsDayFile(folder, "Equitiesm10d13y06.txt"));
}

// The unpack tells its progress and stops when told to, the day folder as it was.
TEST_F(DayArchiveTest, ProgressIsToldAndAStopLeavesTheDayAsItWas) {
    layOldDay();
    ASSERT_TRUE(writeZip(archive, {{"Equitiesm10d13y06.txt", std::string(300000, 'x')}}));
    std::uint64_t seenTotal = 0;
    int calls = 0;
    // The empty braces take the default limits. Returning true lets the unpack go on, and
    // returning false stops it.
    const Status r = unpackDayArchive(archive, day, stockFile, {}, [&](std::uint64_t, std::uint64_t total) {
        seenTotal = total;
        // The first call sees 1 < 2 and continues; the second sees 2 < 2, returns false and stops
        // the unpack.
        return ++calls < 2;
    });
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message().find("cancelled"), std::string::npos) << r.message();
    // total carries the entry's unpacked size, 300000 bytes.
    EXPECT_EQ(seenTotal, 300000u);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(read(day + QStringLiteral("/Equitiesm10d13y06.txt")), "OLD,Old Corp,,1,1,1,1,1\n");
    EXPECT_EQ(dataFolderListing(),
              (QStringList{QStringLiteral("data_20061013"), QStringLiteral("data_20061013.zip")}));
}

} // namespace

// An archive made to fill the disk is refused before a byte is written, whichever way it
// goes about it: a file that unpacks to a thousand times its packed size, or files that
// together pass the preferences' most; the message names the entry and the limit, and
// nothing is left beside the old day.
TEST_F(DayArchiveTest, AnArchiveThatWouldFillTheDiskIsRefusedAndLeavesNothing) {
    // Two copies of this text come to more than 1 MiB; the lines vary so that, as the expected
    // message shows, the case trips the total limit and not the ratio.
    std::string quotes;
    for (int i = 0; quotes.size() < 700 * 1024; ++i)
        quotes += "XYZ" + std::to_string(i) + ",Corp " + std::to_string(i * 7919 % 10007) + ",," +
                  std::to_string(i % 97) + "." + std::to_string(i % 13) + ",1,1,1," + std::to_string(i * 31) +
                  "\n";
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        UnpackLimits limits;
        QString message;
    };
    // 16 MiB of zero bytes packs very small, so with the default total limit the entry trips the
    // packed-to-unpacked ratio check.
    const std::vector<Case> cases = {
        {"a bomb",
         {{"Equitiesm10d13y06.txt", "NEW,New Corp,,1,1,1,1,1\n"},
          {"options.csv", std::string(16 << 20, '\0')}},
         unpackLimits(kDefaultMaxUnpackedMiB),
         QStringLiteral("the entry \"options.csv\" unpacks to more than 200 times its packed size, which no "
                        "file of quotes does.")},
        {"more than the preferences let a day unpack to",
         {{"Equitiesm10d13y06.txt", quotes}, {"more.csv", quotes}},
         unpackLimits(1),
         QStringLiteral("its files come to more than 1 MiB with the entry \"more.csv\", the most the "
                        "preferences let a day unpack to.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layOldDay();
        ASSERT_TRUE(writeZip(archive, c.entries));
        const Status r = unpackDayArchive(archive, day, stockFile, c.limits);
        EXPECT_FALSE(r.ok());
        // The whole message is compared: a fixed prefix naming the archive, followed by the
        // reason.
        EXPECT_EQ(QString::fromStdString(r.message()),
                  QStringLiteral("Options Vexa could not unpack \"data_20061013.zip\": ") + c.message);
        EXPECT_EQ(dataFolderListing(),
                  (QStringList{QStringLiteral("data_20061013"), QStringLiteral("data_20061013.zip")}));
        EXPECT_EQ(read(day + QStringLiteral("/Equitiesm10d13y06.txt")), "OLD,Old Corp,,1,1,1,1,1\n");
    }
    // unpackLimits(0) gives the same total as the defaults, so zero does not mean a zero limit.
    EXPECT_EQ(unpackLimits(0).maxTotalBytes, UnpackLimits().maxTotalBytes);
}
