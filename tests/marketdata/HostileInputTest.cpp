// Files that are broken or made to hurt: every reader of text lines answers them with a
// clear message, leaves out what cannot be right and never yields a figure that is not
// finite.
#include "ReaderFixture.h"
#include "marketdata/DataFolder.h"
#include "marketdata/EodReader.h"
#include "marketdata/Historical.h"
#include "marketdata/LineReader.h"
#include "marketdata/QuoteFile.h"
#include "model/FieldCheck.h"
#include "model/Format.h"
#include "model/Months.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vexa;

namespace {

// Adds nothing to ReaderFixture, which supplies read(), header() and context().
struct Hostile : ::testing::Test, ReaderFixture {};

// A 2006 line whose call has the given strike, bid, ask, volume and open interest texts;
// its put is an ordinary one.
std::string classicLine(const std::string& strike, const std::string& bid, const std::string& ask,
                        const std::string& volume, const std::string& oi) {
    // A classic quote line is a call part (description, last sale, net, bid, ask, volume, open
    // interest) followed by a put part with the same fields; the put here is always 25.00 at
    // 0.8/0.9 with volume 5 and open interest 50.
    return "06 Jun " + strike + " (XYZ FE-E),0,0," + bid + "," + ask + "," + volume + "," + oi +
           ",06 Jun 25.00 (XYZ RE-E),0,0,0.8,0.9,5,50,\n";
}

// The call at strike 30 has volume 7, so two of these lines give the call volume of 14 and the
// minimum strike of 30 that the checks below expect.
const std::string kGoodLine =
    "06 Jun 30.00 (XYZ FF-E),0,0,0.40,0.50,7,70,06 Jun 30.00 (XYZ RF-E),0,0,4.8,5.0,3,30,\n";

// Every figure an option or its chain carries is finite.
void expectFinite(const Chain& c) {
    // Checks the chain's bid and ask and every derived figure of each loaded option, not just the
    // ones read from the text.
    EXPECT_TRUE(std::isfinite(c.bid) && std::isfinite(c.ask));
    for (const OptionPtr& o : c.loadedOptions) {
        for (const double v : {o->strike, o->bid, o->ask, o->intrinsic, o->timePremium, o->implied,
                               o->relativeStrike, o->relativeExpiration})
            EXPECT_TRUE(std::isfinite(v)) << o->Ticker;
    }
}

} // namespace

TEST(FieldCheck, NumbersAreWholeFiniteDecimals) {
    // Accepted: surrounding spaces, a sign, a leading or trailing dot and exponents; rejected:
    // empty text, nan and inf, 1e309 (beyond double), hex, trailing letters, a bare exponent, a
    // double sign and a lone dot.
    for (const char* good : {"0", "12.5", " 12.5 ", "-3", "+3", ".5", "5.", "1e3", "2.5E-2"})
        EXPECT_TRUE(fields::number(good).has_value()) << good;
    for (const char* bad : {"", "nan", "NaN", "inf", "-inf", "1e309", "0x1A", "12abc", "1e", "--1", "."})
        EXPECT_FALSE(fields::number(bad).has_value()) << bad;
    // The NUL inside "62\0.50" makes the whole field a non-number even though each side would
    // parse.
    EXPECT_FALSE(fields::number(std::string("62\0.50", 6)).has_value());
    // The parsed value must equal the double literal exactly.
    EXPECT_EQ(*fields::number("2.5E-2"), 0.025);
}

// One line with a figure that cannot be right is left out; the lines around it are read, and
// the warning names the line and the reason.
TEST_F(Hostile, QuoteLinesWithImpossibleFiguresAreSkippedAndSaidSo) {
    struct Case {
        std::string line;
        std::string reason;
    };
    // Reasons fall into three kinds: not a number, negative, and out of range; 4294967296 (2^32)
    // is too large for a volume, the finite 1e308 is too large for a bid, and the NUL shows as "?"
    // in the message.
    const std::vector<Case> cases = {
        {classicLine("25.00", "nan", "1.2", "10", "100"), "the call's bid \u201Cnan\u201D is not a number"},
        {classicLine("25.00", "1.0", "inf", "10", "100"), "the call's ask \u201Cinf\u201D is not a number"},
        {classicLine("25.00", "1.0", "1.2", "1e309", "100"),
         "the call's volume \u201C1e309\u201D is not a number"},
        {classicLine("25.00", "1.0", "1.2", "10", "0x1A"),
         "the call's open interest \u201C0x1A\u201D is not a number"},
        {classicLine("-25.00", "1.0", "1.2", "10", "100"),
         "the call's strike \u201C-25.00\u201D is negative"},
        {classicLine("25.00", "-1.0", "1.2", "10", "100"), "the call's bid \u201C-1.0\u201D is negative"},
        {classicLine("25.00", "1.0", "1.2", "4294967296", "100"),
         "the call's volume \u201C4294967296\u201D is out of range"},
        {classicLine("25.00", "1e308", "1e308", "10", "100"),
         "the call's bid \u201C1e308\u201D is out of range"},
        {classicLine(std::string("62\0.50", 6), "1.0", "1.2", "10", "100"),
         "the call's strike \u201C62?.50\u201D is not a number"},
    };
    for (const Case& c : cases) {
        const ChainResult r = read(header() + kGoodLine + c.line + kGoodLine);
        ASSERT_TRUE(r.ok()) << c.reason << ": " << r.message();
        EXPECT_EQ(r.warningText(), "1 line skipped: line 5 (" + c.reason + ").");
        // Both sides of the line are out, and nothing of it counts in the totals.
        EXPECT_EQ(r.value()->loadedOptions.size(), 2u) << c.reason;
        EXPECT_EQ(r.value()->callVolume, 14) << c.reason;
        EXPECT_DOUBLE_EQ(r.value()->minStrike, 30) << c.reason;
        expectFinite(*r.value());
    }
}

TEST_F(Hostile, ManySkippedLinesAreSummedUpInOneMessage) {
    std::string body = header();
    for (int i = 0; i < 8; ++i)
        body += classicLine("25.00", "nan", "1", "1", "1");
    const ChainResult r = read(body + kGoodLine);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.warningText().find("8 lines skipped: line 4 ("), 0u) << r.warningText();
    EXPECT_NE(r.warningText().find(", line 8 (the call's bid \u201Cnan\u201D is not a number) and 3 more."),
              std::string::npos)
        << r.warningText();
}

TEST_F(Hostile, PerExchangeQuotesAverageWithoutOverflow) {
    // The largest quotes a file may hold, merged: the mean stays what they say.
    const std::string big = "999999999";
    // The two identical lines name one call quoted twice at 999999999, and the merged bid must
    // still be exactly that figure.
    const ChainResult r =
        read(header() + classicLine("25.00", big, big, "1", "1") + classicLine("25.00", big, big, "1", "1"));
    ASSERT_TRUE(r.ok()) << r.message();
    expectFinite(*r.value());
    EXPECT_DOUBLE_EQ(r.value()->loadedOptions.front()->bid, 999999999);
}

TEST_F(Hostile, AnUnderlyingQuoteThatCannotBeRightRefusesTheFile) {
    // The column heading that follows the name line and the time line in a quote file.
    const std::string tail =
        "Calls,Last Sale,Net,Bid,Ask,Vol,Open Int,Puts,Last Sale,Net,Bid,Ask,Vol,Open Int,\n";
    const std::string time = "Apr 28 2006 @ 10:24 ET";
    struct Case {
        std::string first, second, message;
    };
    // A faulty figure for the underlying refuses the whole file instead of skipping a line; 1e400
    // does not fit a double, so it is "not a number" rather than "out of range".
    const std::vector<Case> cases = {
        {"XYZ CORP (XYZ),nan,+0.10,", time + ",Bid,24.9,Ask,25.1,",
         "This file cannot be read: the underlying's last price \u201Cnan\u201D is not a number."},
        {"XYZ CORP (XYZ),25.00,+0.10,", time + ",Bid,-24.9,Ask,25.1,",
         "This file cannot be read: the underlying's bid \u201C-24.9\u201D is negative."},
        {"XYZ CORP (XYZ),25.00,+0.10,", time + ",Bid,24.9,Ask,1e400,",
         "This file cannot be read: the underlying's ask \u201C1e400\u201D is not a number."},
    };
    for (const Case& c : cases) {
        const ChainResult r = read(c.first + "\n" + c.second + "\n" + tail + kGoodLine);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.message(), c.message);
    }
}

// A year no quote file carries is said to be one, not taken for an old file.
TEST_F(Hostile, YearsOutsideTheCalendarAreNamedAsADateThatCannotBeRead) {
    // 2201 and 1899 lie just outside the years 1900 to 2200 named in the end-of-day warning below;
    // the other two do not fit a 32-bit integer.
    for (const auto& [time, year] :
         {std::pair{"Apr 28 2147483647 @ 10:24 ET", "2147483647"},
          std::pair{"Apr 28 2201 @ 10:24 ET", "2201"}, std::pair{"Apr 28 1899 @ 10:24 ET", "1899"},
          std::pair{"Apr 28 99999999999 @ 10:24 ET", "99999999999"}}) {
        const ChainResult r = read(header(time) + kGoodLine);
        EXPECT_FALSE(r.ok()) << time;
        EXPECT_EQ(r.message(), std::string("This file's quote time names the year ") + year +
                                   ", which no quote file carries: its date cannot be read.")
            << time;
    }
}

// The same quotes in every encoding and with every line end give the same chain.
TEST_F(Hostile, ByteOrderMarksUtf16AndLineEndsReadAlike) {
    const std::string utf8 = header() + classicLine("25.00", "1.0", "1.2", "10", "100") + kGoodLine;
    auto utf16 = [&](bool bigEndian) {
        // Each byte becomes a two-byte unit with a zero high byte, which is faithful here because
        // utf8 is plain ASCII.
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char ch : utf8) {
            const char units[2] = {bigEndian ? '\0' : ch, bigEndian ? ch : '\0'};
            out.append(units, 2);
        }
        return out;
    };
    auto withEnds = [&](const std::string& end) {
        std::string out;
        for (const char ch : utf8)
            out += ch == '\n' ? end : std::string(1, ch);
        return out;
    };
    const ChainResult plain = read(utf8);
    ASSERT_TRUE(plain.ok());
    const std::vector<std::pair<const char*, std::string>> forms = {
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-16LE", utf16(false)},
        {"UTF-16BE", utf16(true)},
        {"CR", withEnds("\r")},
        {"CRLF", withEnds("\r\n")},
        {"CR CR LF", withEnds("\r\r\n")},
    };
    for (const auto& [name, bytes] : forms) {
        const ChainResult r = read(bytes);
        ASSERT_TRUE(r.ok()) << name << ": " << r.message();
        const Chain& a = *plain.value();
        const Chain& b = *r.value();
        EXPECT_EQ(b.asset, a.asset) << name;
        EXPECT_EQ(b.chainDate, a.chainDate) << name;
        EXPECT_EQ(b.bid, a.bid) << name;
        ASSERT_EQ(b.loadedOptions.size(), a.loadedOptions.size()) << name;
        for (std::size_t i = 0; i < a.loadedOptions.size(); ++i) {
            EXPECT_EQ(b.loadedOptions[i]->Ticker, a.loadedOptions[i]->Ticker) << name;
            EXPECT_EQ(b.loadedOptions[i]->bid, a.loadedOptions[i]->bid) << name;
            EXPECT_EQ(b.loadedOptions[i]->implied, a.loadedOptions[i]->implied) << name;
        }
    }
    // CR CR LF is one line end also where the reader's pieces of text part it, at each byte.
    for (std::size_t before = 65533; before <= 65536; ++before) {
        // "b\r\rc" shows that two CRs without an LF are two line ends, which gives an empty line,
        // and that "c" with no line end after it is still returned.
        std::istringstream in(std::string(before, 'a') + "\r\r\nb\r\rc");
        LineReader lines(in);
        std::vector<std::string> read;
        for (std::string line; lines.next(line);)
            read.push_back(line);
        EXPECT_EQ(read, (std::vector<std::string>{std::string(before, 'a'), "b", "", "c"})) << before;
    }
    // A UTF-16 text with letters beyond ASCII: the name reads as its UTF-8 form.
    const std::string named = "\xFF\xFE" + std::string("X\0\xE9\0Z\0\n\0", 8);
    std::istringstream in(named);
    LineReader lines(in);
    std::string line;
    ASSERT_TRUE(lines.next(line));
    // The little-endian units X, é, Z and LF give "X", é as its two UTF-8 bytes C3 A9, and "Z".
    EXPECT_EQ(line, "X\xC3\xA9Z");
}

TEST_F(Hostile, OverlongLinesRefuseTheFile) {
    // One byte over the limit; the message calls the limit 1 MiB and counts lines from 1.
    const std::string huge(LineReader::kMaxLineLength + 1, '9');
    const ChainResult first = read(huge + "\n" + header());
    EXPECT_FALSE(first.ok());
    EXPECT_EQ(first.message(),
              "This file is not a CBOE quote file: its line 1 is longer than 1 MiB, far longer "
              "than any line of a quote file.");
    const ChainResult later = read(header() + kGoodLine + "06 Jun 25.00 (XYZ FE-E)," + huge + "\n");
    EXPECT_FALSE(later.ok());
    EXPECT_EQ(later.message().find("This file is not a CBOE quote file: its line 5 is longer than 1 MiB"), 0u)
        << later.message();
    // A line of exactly the limit is still a line.
    std::istringstream in(std::string(LineReader::kMaxLineLength, 'a') + "\nb\n");
    LineReader lines(in);
    std::string line;
    EXPECT_TRUE(lines.next(line));
    EXPECT_TRUE(lines.next(line));
    EXPECT_EQ(line, "b");
    EXPECT_FALSE(lines.overlong());
}

TEST_F(Hostile, EndOfDayLinesWithImpossibleFiguresAreSkipped) {
    Asset underlying;
    underlying.Ticker = "XYZ Corp";
    underlying.bid = 24.9;
    underlying.ask = 25.1;
    underlying.currentDate = DateTime::fromFields(2006, 4, 28, 16, 0);
    auto line = [](const std::string& strike, const std::string& bid, const std::string& oi,
                   const std::string& year) {
        return "XYZFE,XYZ,x,x,x,x,x,10," + strike + "," + bid + ",1.2," + oi + "," + year + ",tail\n";
    };
    const std::string body = line("25", "1.0", "100", "2006") + line("25", "nan", "100", "2006") +
                             line("-25", "1.0", "100", "2006") + line("25", "1.0", "3e9", "2006") +
                             line("25", "1.0", "100", "2147483647") + line("30", "1.0", "100", "2006");
    std::istringstream in(body);
    const ChainResult r = Globals::writeEOD(in, underlying, context());
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r.value()->loadedOptions.size(), 2u);
    EXPECT_EQ(r.warningText(),
              "4 lines skipped: line 2 (the bid \u201Cnan\u201D is not a number), line 3 (the strike "
              "\u201C-25\u201D is negative), line 4 (the open interest \u201C3e9\u201D is out of range), "
              "line 5 (the expiration year \u201C2147483647\u201D is not a year from 1900 to 2200).");
    expectFinite(*r.value());
}

TEST_F(Hostile, HistoryWithImpossibleFiguresOrNothingReadableHasNoSentinels) {
    const DateTime now = DateTime::fromFields(2006, 12, 15, 18, 0);
    auto day = [](int d) { return std::to_string(d) + "-Dec-06"; };
    Chain c;
    std::istringstream bad("Date,Open,High,Low,Close,Volume\n" + day(14) + ",1,1e308,1e308,50,10\n" +
                           day(13) + ",1,nan,49,50,10\n" + day(12) + ",1,51,49,50,10\n" + day(11) +
                           ",1,53,49,51,10\n");
    const std::string warning = readHistorical(c, bad, now).warningText();
    EXPECT_EQ(c.quotes.size(), 2u);
    EXPECT_EQ(warning,
              "2 lines skipped: line 2 (the high \u201C1e308\u201D is out of range), line 3 (the high "
              "\u201Cnan\u201D is not a number).");
    EXPECT_TRUE(std::isfinite(c.histVol));
    EXPECT_GT(c.histVol, 0);

    // A mark before a first line that is a quote does not cost that quote.
    std::istringstream marked("\xEF\xBB\xBF" + day(14) + ",1,51,49,50,10\n" + day(13) + ",1,51,49,50,10\n");
    EXPECT_TRUE(readHistorical(c, marked, now).ok());
    EXPECT_EQ(c.quotes.size(), 2u);

    // Empty text, a UTF-16 byte order mark alone, and a heading alone all read without error and
    // leave no quotes, with the range and histVol at 0.
    for (const std::string& nothing : {std::string(), std::string("\xFF\xFE"), std::string("Date,Open\n")}) {
        std::istringstream in(nothing);
        EXPECT_TRUE(readHistorical(c, in, now).ok());
        EXPECT_TRUE(c.quotes.empty());
        EXPECT_EQ(c.close_min, 0.0);
        EXPECT_EQ(c.close_max, 0.0);
        EXPECT_EQ(c.histVol, 0.0);
    }
}

TEST_F(Hostile, QuoteFilesInUtf16PassTheFileChecksAndNameThemselvesInWarnings) {
    // The process id in the folder name keeps concurrent test runs out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vexa-hostile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string utf8 = header() + classicLine("25.00", "nan", "1.2", "10", "100") + kGoodLine;
    std::string utf16 = "\xFF\xFE";
    for (const char ch : utf8)
        utf16 += std::string(1, ch) + '\0';
    const std::string path = (dir / "QuoteData.dat").string();
    // Binary mode writes the zero bytes and the line ends exactly as built.
    std::ofstream(path, std::ios::binary) << utf16;
    // An empty text from quoteFileProblem means the UTF-16 file passes the file checks.
    EXPECT_EQ(quoteFileProblem(path), "");
    const ChainResult r =
        readQuoteFile(path, [&](std::istream& in) { return Globals::writeoptions(in, context()); });
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r.value()->loadedOptions.size(), 2u);
    EXPECT_EQ(r.warningText().find("In the file \u201CQuoteData.dat\u201D, 1 line skipped: line 4 ("), 0u)
        << r.warningText();
    std::filesystem::remove_all(dir);
}
