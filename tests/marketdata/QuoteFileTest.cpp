/*
 * Checks how a quote file on disk is vetted before it is parsed. readQuoteFile gets a path and a
 * reader callback, and each test looks at the message of the returned ChainResult and at whether
 * the callback ran. The fixture makes a directory for the process and writes test files into it
 * with write. It counts callback calls in reads, so a refusal made before the stream is handed
 * over shows as zero reads. Pipes and devices also go through quoteFileProblem, notAFileProblem
 * and readQuoteDay, and each must refuse them with the same message.
 */
#include "marketdata/QuoteFile.h"

#include "ReaderFixture.h"
#include "marketdata/QuoteDays.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vexa;
namespace fs = std::filesystem;

namespace {

class QuoteFile : public ::testing::Test, public ReaderFixture {
protected:
    // The process id keeps test runs in separate processes from sharing one directory.
    fs::path dir = fs::temp_directory_path() / ("vexa-quotefile-" + std::to_string(::getpid()));
    // Only the callback in readFile raises this count, and each case sets it back to 0 before
    // reading.
    int reads = 0;

    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        std::error_code ignored;
        // FileThatCannotBeOpenedSaysWhy leaves locked.dat with no permissions, so its owner's
        // permissions are given back before the directory is removed. Both calls take an error
        // code, so a missing file or directory does not throw during teardown.
        fs::permissions(dir / "locked.dat", fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }

    std::string write(const std::string& name, const std::string& bytes) {
        // Binary mode writes the bytes unchanged, NULs and control bytes included. The stream is a
        // temporary, so the file is closed before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }

    ChainResult readFile(const std::string& path) {
        // The callback counts each call, then parses the stream with Globals::writeoptions in the
        // fixture's context.
        return readQuoteFile(path, [&](std::istream& in) {
            ++reads;
            return Globals::writeoptions(in, context());
        });
    }
};

} // namespace

TEST_F(QuoteFile, EachFileThatIsNoQuoteFileHasItsOwnMessage) {
    struct Case {
        const char* name;
        std::string path;
        std::string message;
        bool read; // whether the reader was given the file
    };
    // A directory with a quote file's name, so the folder message can be checked.
    fs::create_directories(dir / "Quotes.dat");
    // The length is given so the embedded NUL bytes stay in the string; built from the literal
    // alone, the string would end at the first NUL.
    std::string zip("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10);
    zip += std::string(200, 'x');
    const std::string notes = "Dear investor,\nthank you for your order.\nYours, the broker\n";
    const std::vector<Case> cases = {
        {"folder", (dir / "Quotes.dat").string(),
         "\u201CQuotes.dat\u201D is a folder, not a CBOE quote file. Please select a quote file.", false},
        {"empty", write("empty.dat", ""),
         "The file \u201C"
         "empty.dat\u201D is empty: it holds no quotes.",
         false},
        {"binary", write("day.zip", zip),
         "The file \u201C"
         "day.zip\u201D is not a CBOE quote file: it holds binary data, not text.",
         false},
        {"control characters without a NUL", write("ctl.dat", std::string(60, '\x01') + "abc\n"),
         "The file \u201C"
         "ctl.dat\u201D is not a CBOE quote file: it holds binary data, not text.",
         false},
        {"missing", (dir / "gone.dat").string(),
         "The file \u201C"
         "gone.dat\u201D does not exist.",
         false},
        // Opened, but every read fails.
        {"unreadable", "/proc/self/mem", "The file \u201Cmem\u201D cannot be read (input/output error).",
         false},
        {"text of another kind", write("notes.txt", notes),
         std::string(kNotAQuoteFile) +
             "\n\nFile: \u201Cnotes.txt\u201D. Its third line is not the column heading "
             "of any layout of the exchange's quote files.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reads = 0;
        const ChainResult r = readFile(c.path);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.message(), c.message);
        // Only the plain text of another kind reaches the reader; every other case is refused
        // before its stream is handed over.
        EXPECT_EQ(reads, c.read ? 1 : 0);
    }
}

TEST_F(QuoteFile, FileThatCannotBeOpenedSaysWhy) {
    const std::string path = write("locked.dat", header());
    // With every permission removed, opening the file should fail with permission denied.
    fs::permissions(path, fs::perms::none);
    // A user such as root can still open the file, and then no refusal can be seen, so the test is
    // skipped.
    if (std::ifstream(path).is_open()) GTEST_SKIP() << "permissions do not bind this user";
    const ChainResult r = readFile(path);
    EXPECT_EQ(r.message(), "The file \u201C"
                           "locked.dat\u201D cannot be read (permission denied).");
    EXPECT_EQ(reads, 0);
}

TEST_F(QuoteFile, QuoteFileIsReadWithItsWarnings) {
    // A stray control byte and a Latin-1 letter do not make a text binary.
    const std::string body = "X\xe9Z\x01 CORP (XYZ),25.00,+0.10,\n" +
                             header().substr(header().find('\n') + 1) +
                             line("XYZ FE", 1, 1, 1, 10, "XYZ RE", 1, 1, 1, 10) +
                             line("XYZ FF", 1, 1, 1, 10, "XYZ RF", 1, 1, 1, 10);
    // Dropping the last ten bytes cuts the last line in the middle. Its call and put are left out,
    // so 2 of the 4 options remain and a warning is given.
    const std::string cut = body.substr(0, body.size() - 10);
    for (const auto& [path, incomplete] :
         {std::pair{write("whole.dat", body), false}, {write("cut.dat", cut), true}}) {
        SCOPED_TRACE(path);
        const ChainResult r = readFile(path);
        ASSERT_TRUE(r.ok()) << r.message();
        // The Latin-1 byte comes back in its two-byte UTF-8 form, while the control byte stays as
        // it is.
        EXPECT_EQ(r.value()->asset, "X\xc3\xa9Z\x01 CORP (XYZ)");
        EXPECT_EQ(r.value()->incomplete, incomplete);
        EXPECT_EQ(r.warnings().empty(), !incomplete);
        EXPECT_EQ(r.value()->loadedOptions.size(), incomplete ? 2u : 4u);
    }
}

// A named pipe, which would keep a reader waiting for a writer that never comes, or a
// device, which never ends, is refused before it is opened, by the quote file checks and by
// the replay's reading of a day.
TEST_F(QuoteFile, APipeOrADeviceIsRefusedWithoutOpeningIt) {
    const std::string pipe = (dir / "quotes.dat").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string message;
    };
    for (const Case& c :
         {Case{pipe, "\u201Cquotes.dat\u201D is a named pipe, not a file; only files are read."},
          Case{"/dev/zero", "\u201Czero\u201D is a device, not a file; only files are read."}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(quoteFileProblem(c.path), c.message);
        EXPECT_EQ(readFile(c.path).message(), c.message);
        // The day reader gets the same path and must give no chain, with the refusal quoted inside
        // its longer message.
        const QuoteDay day = readQuoteDay(c.path, {}, {prefs, kinds, calendar, clock.now()});
        EXPECT_FALSE(day.chain);
        EXPECT_NE(day.message.find(c.message), std::string::npos) << day.message;
    }
    // Across both paths and all three readers, the callback never ran.
    EXPECT_EQ(reads, 0);
    // An ordinary file and a missing path both give an empty message; as these cases show,
    // notAFileProblem speaks only of paths that exist and are not files.
    EXPECT_EQ(notAFileProblem(write("plain.dat", "text")), "");
    EXPECT_EQ(notAFileProblem((dir / "missing.dat").string()), "");
}
