/*
 * Tests how the exchange's quote files are recognised and read. There are two headings, one of
 * fourteen columns and one of twenty-two with OSI tickers, and option codes either of the 2006
 * form or carrying the expiration day. Free tests check one part at a time: quoteLayout on a
 * heading, parseDayCode and parseOsiTicker on codes, underlyingSymbol and isMiniRoot on names, and
 * expirationOnDay on dates. The Layouts fixture reads whole texts through ReaderFixture's read,
 * whose results depend on the clock and the expiration calendar. Each use* method sets both for
 * one fixture file and must run before that file is read.
 */
#include "ReaderFixture.h"
#include "marketdata/OptionQuote.h"
#include "marketdata/QuoteLayout.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

using namespace vexa;

namespace {

// A quote file of tests/marketdata/quotes, written for these tests.
std::string fixture(const std::string& name) {
    // Binary mode gives back the line ends as written. EXPECT rather than ASSERT lets a missing
    // file yield an empty text, which then fails the reading checks that follow.
    std::ifstream in(std::string(VEXA_QUOTE_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << name;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A calendar of one entry of type "equity", whose fechas hold the standard expirations of the
// months a test needs.
ExpirationDatePtr equityCalendar(std::vector<DateTime> days) {
    auto entry = std::make_shared<ExpirationDate>();
    entry->type = "equity";
    entry->fechas = std::move(days);
    return entry;
}

// Calendar dates are given at 23:59, the time of day the read expirations show throughout these
// tests.
DateTime at2359(int year, int month, int day) {
    return DateTime::fromFields(year, month, day, 23, 59);
}

// Searches the options one by one by ticker. nullptr marks an option the reader left out, which
// several tests expect.
const Option* find(const Chain& c, const std::string& ticker) {
    for (const OptionPtr& o : c.loadedOptions)
        if (o->Ticker == ticker) return o.get();
    return nullptr;
}

// Turns dates into ISO text so that whole lists compare and print readably.
std::vector<std::string> isoDays(const std::vector<DateTime>& dates) {
    std::vector<std::string> out;
    for (const DateTime& d : dates)
        out.push_back(d.toIso());
    return out;
}

// The text without its last line end.
std::string withoutLastLineEnd(std::string s) {
    // Strips every trailing CR and LF, so a CRLF ending goes too.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// The text with its last line cut in the middle.
std::string cutInLastLine(const std::string& s) {
    const std::string body = withoutLastLineEnd(s);
    // On a one-line text rfind gives npos, and npos + 1 wraps to 0, so the whole text counts as
    // the last line.
    const std::size_t start = body.rfind('\n') + 1;
    // Keeps the first half of the last line. For "ab\ncdef", start is 3 and (7 - 3) / 2 is 2,
    // which leaves "ab\ncd".
    return body.substr(0, start + (body.size() - start) / 2);
}

class Layouts : public ::testing::Test, public ReaderFixture {
protected:
    // The AAPL file of October 2013, with the calendar of those months: October's and
    // December's standard expirations on the Saturday, November's given as the Friday.
    void useAapl2013() {
        // The chain's quote time checked below, 15:59:05, takes its seconds from this clock.
        clock.set(DateTime::fromFields(2013, 10, 18, 16, 30, 5));
        calendar = {equityCalendar({at2359(2013, 10, 19), at2359(2013, 11, 15), at2359(2013, 12, 21)})};
    }
    void useAapl2016() {
        clock.set(DateTime::fromFields(2016, 11, 4, 16, 30, 5));
        // Three monthly dates for the 2016 file, the last of them in January 2017.
        calendar = {equityCalendar({at2359(2016, 11, 18), at2359(2016, 12, 16), at2359(2017, 1, 20)})};
    }
    void useSpx2020() {
        // The clock stands after the close on the day of March's standard expiration.
        clock.set(DateTime::fromFields(2020, 3, 20, 16, 30, 5));
        calendar = {equityCalendar({at2359(2020, 3, 20), at2359(2020, 4, 17)})};
    }
};

// Fourteen columns: seven for calls and seven for puts.
const std::string kClassicHeading =
    "Calls,Last Sale,Net,Bid,Ask,Vol,Open Int,Puts,Last Sale,Net,Bid,Ask,Vol,Open Int";
// Twenty-two columns: the expiration date and the strike have columns of their own, and each side
// adds IV, Delta and Gamma.
const std::string kOsiHeading =
    "Expiration Date,Calls,Last Sale,Net,Bid,Ask,Vol,IV,Delta,Gamma,Open Int,Strike,"
    "Puts,Last Sale,Net,Bid,Ask,Vol,IV,Delta,Gamma,Open Int";

} // namespace

TEST(QuoteLayouts, HeadingLineTellsTheLayout) {
    struct Case {
        std::string heading;
        QuoteLayout layout;
    };
    // Trailing commas, surrounding spaces and letter case do not matter, and Volume and Open
    // Interest stand in for Vol and Open Int. Each of these gives Unknown: a missing column, an
    // extra named column, another separator, a data row, or an empty line.
    const Case cases[] = {
        {kClassicHeading + ",", QuoteLayout::Classic},
        {kClassicHeading, QuoteLayout::Classic},
        {" calls , LAST SALE,Net,Bid,Ask,Vol,Open Int,Puts,Last Sale,Net,Bid,Ask,Vol,Open Int,,",
         QuoteLayout::Classic},
        {kOsiHeading, QuoteLayout::Osi},
        {kOsiHeading + ",", QuoteLayout::Osi},
        {"Expiration Date,Calls,Last Sale,Net,Bid,Ask,Volume,IV,Delta,Gamma,Open Interest,Strike,Puts,Last "
         "Sale,Net,"
         "Bid,Ask,Volume,IV,Delta,Gamma,Open Interest",
         QuoteLayout::Osi},
        {"Calls,Last Sale,Net,Bid,Ask,Vol,Open Int,Puts,Last Sale,Net,Bid,Ask,Vol", QuoteLayout::Unknown},
        {kClassicHeading + ",Extra", QuoteLayout::Unknown},
        {"Expiration Date,Calls,Last Sale,Net,Bid,Ask,Vol,IV,Delta,Gamma,Open Int,Puts,Last "
         "Sale,Net,Bid,Ask,Vol,IV,"
         "Delta,Gamma,Open Int",
         QuoteLayout::Unknown}, // no strike
        {"Calls;Last Sale;Net;Bid;Ask;Vol;Open Int;Puts;Last Sale;Net;Bid;Ask;Vol;Open Int",
         QuoteLayout::Unknown},
        {"XYZ AE,XYZ,N,0,0,0,0,10,25.00,1.10,1.20,100,2006", QuoteLayout::Unknown},
        {"", QuoteLayout::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quoteLayout(c.heading), c.layout) << c.heading;
}

TEST(QuoteLayouts, CodesCarryingTheDayAreToldFrom2006Codes) {
    struct Case {
        const char* code;
        bool dayCode;
        const char* root;
        int year, month, day;
        bool put;
        double strike;
    };
    // A code is a root, a two-digit year, a two-digit day, one month letter and a strike, with an
    // optional suffix after a dash. The cases show J, K and L as the calls of October to December,
    // V, W and X as their puts, and A as a January call. In AAPL71316W505 the four digits before
    // the letter are 1316, so the root keeps its 7: a 2013 November put expiring on the 16th at
    // strike 505. A code fails on an impossible day, an unknown letter, a bad or missing strike,
    // no root, or a space.
    const Case cases[] = {
        {"AAPL1325J355", true, "AAPL", 2013, 10, 25, false, 355},
        {"AAPL1325J355-8", true, "AAPL", 2013, 10, 25, false, 355},
        {"AAPL71316W505", true, "AAPL7", 2013, 11, 16, true, 505},
        {"SPY1231L142.5-E", true, "SPY", 2012, 12, 31, false, 142.5},
        {"A1101A5", true, "A", 2011, 1, 1, false, 5},
        // 2006 codes and what is not a code at all.
        {"XYZ FE", false, "", 0, 0, 0, false, 0},
        {"XYZ FE-E", false, "", 0, 0, 0, false, 0},
        {"AAPL 1325J355", false, "", 0, 0, 0, false, 0},
        {"AAPL1331K355", false, "", 0, 0, 0, false, 0}, // 31 November
        {"AAPL1300J355", false, "", 0, 0, 0, false, 0},
        {"AAPL1325Y355", false, "", 0, 0, 0, false, 0}, // no month letter
        {"AAPL1325J", false, "", 0, 0, 0, false, 0},
        {"AAPL1325J3.5.5", false, "", 0, 0, 0, false, 0},
        {"1325J355", false, "", 0, 0, 0, false, 0}, // no root
        {"", false, "", 0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::optional<DayCode> code = parseDayCode(c.code);
        ASSERT_EQ(code.has_value(), c.dayCode);
        if (!code) continue;
        EXPECT_EQ(code->root, c.root);
        EXPECT_EQ(code->year, c.year);
        EXPECT_EQ(code->month, c.month);
        EXPECT_EQ(code->day, c.day);
        EXPECT_EQ(code->put, c.put);
        EXPECT_DOUBLE_EQ(code->strike, c.strike);
    }
}

TEST(QuoteLayouts, OsiTickers) {
    struct Case {
        const char* ticker;
        bool valid;
        const char* root;
        int year, month, day;
        bool put;
        double strike;
    };
    // A ticker is a root, a yymmdd date, C or P, and eight digits of strike in thousandths:
    // 02312500 is 2312.5 and 00000500 is 0.5. The root may be padded with spaces, and a dash
    // suffix is allowed. A ticker fails with no root, another type letter, 31 April, or a
    // five-digit date.
    const Case cases[] = {
        {"SPXW200323C01500000", true, "SPXW", 2020, 3, 23, false, 1500},
        {"SPX200417P02312500-E", true, "SPX", 2020, 4, 17, true, 2312.5},
        {"SPX   200417P00000500", true, "SPX", 2020, 4, 17, true, 0.5},
        {"200417P02312500", false, "", 0, 0, 0, false, 0},
        {"SPX200417X02312500", false, "", 0, 0, 0, false, 0},
        {"SPX200431C02312500", false, "", 0, 0, 0, false, 0}, // 31 April
        {"SPX20041C02312500", false, "", 0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticker);
        const std::optional<OsiTicker> t = parseOsiTicker(c.ticker);
        ASSERT_EQ(t.has_value(), c.valid);
        if (!t) continue;
        EXPECT_EQ(t->root, c.root);
        EXPECT_EQ(t->year, c.year);
        EXPECT_EQ(t->month, c.month);
        EXPECT_EQ(t->day, c.day);
        EXPECT_EQ(t->put, c.put);
        EXPECT_DOUBLE_EQ(t->strike, c.strike);
    }
}

TEST(QuoteLayouts, UnderlyingSymbolAndMiniRoots) {
    // The symbol is found whether it stands inside or before the parentheses, and a leading caret
    // is dropped.
    const std::pair<const char*, const char*> names[] = {{"XYZ CORP (XYZ)", "XYZ"},
                                                         {"APPLE INC (AAPL)", "AAPL"},
                                                         {"AAPL (APPLE INC)", "AAPL"},
                                                         {"^SPX (S&P 500 INDEX)", "SPX"},
                                                         {"S&P 500 INDEX (^SPX)", "SPX"},
                                                         {"^VIX", "VIX"},
                                                         {"", ""}};
    for (const auto& [name, symbol] : names)
        EXPECT_EQ(underlyingSymbol(name), symbol) << name;

    struct Mini {
        const char* root;
        const char* symbol;
        bool mini;
    };
    // A mini root is the symbol with 7 added, in any letter case. None of these count: another
    // digit, letters before the 7, another symbol, or an empty symbol.
    const Mini minis[] = {{"AAPL7", "AAPL", true},  {"aapl7", "AAPL", true},   {"AAPL", "AAPL", false},
                          {"AAPL8", "AAPL", false}, {"AAPLW7", "AAPL", false}, {"SPY7", "AAPL", false},
                          {"7", "", false}};
    for (const Mini& m : minis)
        EXPECT_EQ(isMiniRoot(m.root, m.symbol), m.mini) << m.root << " of " << m.symbol;
}

TEST(QuoteLayouts, StandardMonthlyDayTakesTheCalendarsDateOtherDaysTheirOwn) {
    struct Case {
        const char* name;
        int day;           // of October 2013
        DateTime standard; // the calendar's date for the month
        const char* expected;
    };
    const DateTime saturday = DateTime::fromFields(2013, 10, 19, 23, 59);
    const DateTime friday = DateTime::fromFields(2013, 10, 18, 23, 59);
    const DateTime noon = DateTime::fromFields(2013, 10, 18, 12, 0);
    // Only the calendar's day and the day right after it take the calendar's date and time: day 19
    // against Friday the 18th gives the 18th. Day 18 against Saturday the 19th and day 20 keep
    // their own day. Every other day keeps the calendar's time of day, so the weekly on the 25th,
    // set against a noon entry, expires at noon.
    const Case cases[] = {
        {"the calendar's day", 19, saturday, "2013-10-19 23:59:00"},
        {"the Saturday after the calendar's Friday", 19, friday, "2013-10-18 23:59:00"},
        {"the calendar's own time stands", 19, noon, "2013-10-18 12:00:00"},
        {"the Friday before the calendar's Saturday is a day of its own", 18, saturday,
         "2013-10-18 23:59:00"},
        {"a weekly, at the calendar's time of day", 25, noon, "2013-10-25 12:00:00"},
        {"a Sunday after the calendar's Saturday", 20, saturday, "2013-10-20 23:59:00"},
        {"the end of the month", 31, saturday, "2013-10-31 23:59:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expirationOnDay(2013, 10, c.day, c.standard).toIso(), c.expected) << c.name;
}

TEST_F(Layouts, File2010To2019GivesWeekliesQuarterliesAndMinisTheirOwnExpirations) {
    useAapl2013();
    const ChainResult r = read(fixture("aapl-2013.dat"));
    ASSERT_TRUE(r.ok()) << r.message();
    // This file must read without any warning, so the underlying's bid and ask below come straight
    // from its second line.
    EXPECT_TRUE(r.warnings().empty()) << r.warningText();
    const Chain& c = *r.value();
    EXPECT_EQ(c.asset, "APPLE INC (AAPL)");
    EXPECT_DOUBLE_EQ(c.bid, 508.55);
    EXPECT_DOUBLE_EQ(c.ask, 508.65);
    EXPECT_EQ(c.chainDate.toIso(), "2013-10-18 15:59:05");

    struct Expected {
        const char* ticker;
        const char* type;
        const char* expiration;
        double strike, multiple;
        int count;
    };
    // A count of 2 marks a code whose quotes from two books were merged. No option of this file
    // has a quoted implied volatility, so each one's quotedImplied is NaN.
    const Expected expected[] = {
        // Per-exchange books before the first consolidated quote, merged by code.
        {"AAPL1325J505-8", "Call", "2013-10-25 23:59:00", 505, 100, 2},
        {"AAPL1325J505-C", "Call", "2013-10-25 23:59:00", 505, 100, 1},
        {"AAPL1325V505-8", "Put", "2013-10-25 23:59:00", 505, 100, 2},
        {"AAPL1319J505", "Call", "2013-10-19 23:59:00", 505, 100, 1}, // the month's standard expiration
        {"AAPL1319V510", "Put", "2013-10-19 23:59:00", 510, 100, 1},
        {"AAPL1325J505", "Call", "2013-10-25 23:59:00", 505, 100, 1}, // a weekly of the same month and strike
        {"AAPL1325V510", "Put", "2013-10-25 23:59:00", 510, 100, 1},
        {"AAPL1301K505", "Call", "2013-11-01 23:59:00", 505, 100, 1}, // November's weekly
        {"AAPL1316K505", "Call", "2013-11-15 23:59:00", 505, 100,
         1}, // the Saturday after the calendar's Friday
        {"AAPL71316K505", "Call", "2013-11-15 23:59:00", 505, 10, 1}, // minis
        {"AAPL71316W505", "Put", "2013-11-15 23:59:00", 505, 10, 1},
        {"AAPL1331L505", "Call", "2013-12-31 23:59:00", 505, 100, 1}, // the quarterly
        {"AAPL1321X500", "Put", "2013-12-21 23:59:00", 500, 100, 1},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.ticker);
        const Option* o = find(c, e.ticker);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->type, e.type);
        EXPECT_EQ(o->expiration.toIso(), e.expiration);
        EXPECT_DOUBLE_EQ(o->strike, e.strike);
        EXPECT_DOUBLE_EQ(o->multiple, e.multiple);
        EXPECT_EQ(o->count, e.count);
        EXPECT_FALSE(o->expired);
        EXPECT_TRUE(std::isnan(o->quotedImplied));
    }
    const Option& merged = *find(c, "AAPL1325J505-8");
    EXPECT_DOUBLE_EQ(merged.bid, 7.10);
    EXPECT_DOUBLE_EQ(merged.ask, 7.30);
    EXPECT_EQ(merged.volume, 16);
    // No open interest, and an exchange's quote after the consolidated ones.
    EXPECT_EQ(find(c, "AAPL1325J510"), nullptr);
    EXPECT_EQ(find(c, "AAPL1325J505-X"), nullptr);
    // The chain holds 21 options in all, more than the table lists.
    EXPECT_EQ(c.loadedOptions.size(), 21u);
    EXPECT_EQ(c.callVolume, 5593);
    EXPECT_EQ(c.putVolume, 5452);
    EXPECT_DOUBLE_EQ(c.minStrike, 500);
    EXPECT_DOUBLE_EQ(c.maxStrike, 510);
    // Expirations come sorted, each day once, from October's standard Saturday to the quarterly of
    // 31 December; November's Saturday code was folded into the calendar's Friday.
    EXPECT_EQ(
        isoDays(c.expirations),
        (std::vector<std::string>{"2013-10-19 23:59:00", "2013-10-25 23:59:00", "2013-11-01 23:59:00",
                                  "2013-11-15 23:59:00", "2013-12-21 23:59:00", "2013-12-31 23:59:00"}));
}

// November 2016: two weeklies beside the monthly, and mini options (10 shares) that no one
// quotes beside the quoted standard ones. The minis are unquoted and keep their size; every
// option names its expiration's day, since the month alone no longer tells them apart.
TEST_F(Layouts, File2016MinisWithoutQuotesAndWeekliesThatNameTheirDay) {
    useAapl2016();
    const ChainResult r = read(fixture("aapl-2016.dat"));
    ASSERT_TRUE(r.ok()) << r.message();
    const Chain& c = *r.value();
    // Several expirations fall in one month, such as November's 11th, 18th and 25th, so the chain
    // shares months.
    EXPECT_TRUE(c.sharesMonths());
    struct Expected {
        const char* ticker;
        double multiple;
        bool unquoted;
        const char* summary;
    };
    const Expected expected[] = {
        {"AAPL1618K110", 100, false, "18 Nov 16 110.00 Call"},
        {"AAPL71618K110", 10, true, "18 Nov 16 110.00 Call \u00D710"},
        {"AAPL1611K110", 100, false, "11 Nov 16 110.00 Call"},
        {"AAPL1625W110", 100, false, "25 Nov 16 110.00 Put"},
        {"AAPL71720A100", 10, false, "20 Jan 17 100.00 Call \u00D710"}, // a mini with a quote
        {"AAPL71720M100", 10, true, "20 Jan 17 100.00 Put \u00D710"},
        {"AAPL1720A120", 100, false, "20 Jan 17 120.00 Call"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.ticker);
        const Option* o = find(c, e.ticker);
        ASSERT_NE(o, nullptr);
        EXPECT_DOUBLE_EQ(o->multiple, e.multiple);
        EXPECT_EQ(o->unquoted(), e.unquoted);
        // Because months are shared, every option names its day in its summary, and minis add ×10.
        EXPECT_TRUE(o->namesDay);
        EXPECT_EQ(o->summary, e.summary);
    }
    EXPECT_EQ(isoDays(c.expirations),
              (std::vector<std::string>{"2016-11-11 23:59:00", "2016-11-18 23:59:00", "2016-11-25 23:59:00",
                                        "2017-01-20 23:59:00"}));

    // A chain of one expiration a month reads as it always has.
    clock.set(DateTime::fromFields(2006, 4, 28, 12, 0, 37));
    // With the calendar cleared, the 2006 chain is read without one.
    calendar.clear();
    const ChainResult monthly =
        read(header("Apr 28 2006 @ 10:24 ET") + line("XYZ FE", 1.1, 1.2, 5, 10, "XYZ RE", 0.9, 1.0, 5, 10) +
             line("XYZ GE", 1.1, 1.2, 5, 10, "", 0, 0, 0, 0, "06 Jul 25.00"));
    ASSERT_TRUE(monthly.ok()) << monthly.message();
    EXPECT_FALSE(monthly.value()->sharesMonths());
    // With one expiration a month, the summary gives month and year only (Jun 06), with no day.
    EXPECT_EQ(find(*monthly.value(), "XYZ FE")->summary, "Jun 06 25.00 Call");
}

TEST_F(Layouts, File2019OnReadsSeveralRootsIntoOneChainWithTheExchangesFigures) {
    useSpx2020();
    const ChainResult r = read(fixture("spx-2020.dat"));
    ASSERT_TRUE(r.ok()) << r.message();
    const Chain& c = *r.value();
    EXPECT_EQ(c.asset, "^SPX (S&P 500 INDEX)");
    EXPECT_EQ(c.underlying->market, "SPX");
    EXPECT_EQ(c.chainDate.toIso(), "2020-03-20 16:15:05");
    // Line 2 quotes neither bid nor ask: the last price stands for both, and the user is told.
    EXPECT_DOUBLE_EQ(c.bid, 2304.92);
    EXPECT_DOUBLE_EQ(c.ask, 2304.92);
    // The warning names the last price that stands for the missing bid and ask.
    EXPECT_NE(r.warningText().find("last price, 2304.92, stands for both"), std::string::npos)
        << r.warningText();
    EXPECT_FALSE(r.value()->incomplete);

    struct Expected {
        const char* ticker;
        const char* type;
        const char* expiration;
        double strike, bid, ask;
        int volume, oi;
        double iv, delta, gamma;
    };
    const Expected expected[] = {
        {"SPXW200323C02300000", "Call", "2020-03-23 23:59:00", 2300, 70.20, 80.40, 1250, 3120, 0.7712, 0.5311,
         0.0031},
        {"SPXW200323P02350000", "Put", "2020-03-23 23:59:00", 2350, 90.40, 100.20, 640, 1980, 0.7810, -0.5790,
         0.0030},
        {"SPXW200325C02300000", "Call", "2020-03-25 23:59:00", 2300, 92.50, 103.70, 410, 1530, 0.7501, 0.5402,
         0.0022},
        {"SPX200417C02300000", "Call", "2020-04-17 23:59:00", 2300, 152.10, 167.90, 3310, 21500, 0.6912,
         0.5588, 0.0011},
        {"SPXW200417P02300000", "Put", "2020-04-17 23:59:00", 2300, 143.00, 158.90, 980, 5100, 0.7206,
         -0.4413, 0.0011},
        {"SPX200417P02400000", "Put", "2020-04-17 23:59:00", 2400, 190.10, 206.30, 900, 12800, 0.7010,
         -0.5487, 0.0012},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.ticker);
        const Option* o = find(c, e.ticker);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->type, e.type);
        EXPECT_EQ(o->expiration.toIso(), e.expiration);
        EXPECT_DOUBLE_EQ(o->strike, e.strike);
        EXPECT_DOUBLE_EQ(o->bid, e.bid);
        EXPECT_DOUBLE_EQ(o->ask, e.ask);
        EXPECT_EQ(o->volume, e.volume);
        EXPECT_EQ(o->oi, e.oi);
        EXPECT_DOUBLE_EQ(o->quotedImplied, e.iv);
        EXPECT_DOUBLE_EQ(o->quotedDelta, e.delta);
        EXPECT_DOUBLE_EQ(o->quotedGamma, e.gamma);
        // SPX and SPXW options alike get a multiple of 100 and the market cboe.
        EXPECT_DOUBLE_EQ(o->multiple, 100);
        EXPECT_EQ(o->market, "cboe");
    }
    // Computed beside the exchange's figure (a week or more before expiration).
    const double implied = find(c, "SPX200417C02300000")->implied;
    EXPECT_GT(implied, 0.4);
    EXPECT_LT(implied, 0.8);
    EXPECT_EQ(find(c, "SPX200417C02400000"), nullptr); // no open interest
    // Eleven options remain once those without open interest are left out.
    EXPECT_EQ(c.loadedOptions.size(), 11u);
    EXPECT_EQ(c.callVolume, 8060);
    EXPECT_EQ(c.putVolume, 8000);
    EXPECT_DOUBLE_EQ(c.minStrike, 2300);
    EXPECT_DOUBLE_EQ(c.maxStrike, 2400);
    EXPECT_EQ(isoDays(c.expirations), (std::vector<std::string>{"2020-03-23 23:59:00", "2020-03-25 23:59:00",
                                                                "2020-04-17 23:59:00"}));
}

TEST_F(Layouts, UnderlyingQuoteOfTheLaterFilesFallsBackToTheLastPrice) {
    useSpx2020();
    const std::string spx = fixture("spx-2020.dat");
    // second and third are where the second and third lines start. Each case replaces the second
    // line and keeps the first line and everything after it.
    const std::size_t second = spx.find('\n') + 1, third = spx.find('\n', second) + 1;
    const std::string line1 = spx.substr(0, second), rest = spx.substr(third);
    struct Case {
        const char* name;
        std::string first, second;
        double bid, ask;
        bool warned;
        const char* time;
    };
    // With a last price of 2304.92, 5 % is about 115.25. A bid of 2250.10 and an ask of 2370.00
    // are 119.90 apart, so both fall back to the last price, while 2300 and 2410 are 110 apart and
    // stand.
    const Case cases[] = {
        {"bid and ask 0", line1, "Mar 20 2020 @ 16:15 ET,Bid,0,Ask,0,Size,0x0,Vol,0,", 2304.92, 2304.92, true,
         "16:15:05"},
        {"bid and ask missing", line1, "Mar 20 2020 @ 16:15 ET", 2304.92, 2304.92, true, "16:15:05"},
        {"ask only", line1, "Mar 20 2020 @ 16:15 ET,Bid,,Ask,2305.00", 2304.92, 2304.92, true, "16:15:05"},
        {"more than 5 % of the last price apart", line1, "Mar 20 2020 @ 16:15 ET,Bid,2250.10,Ask,2370.00",
         2304.92, 2304.92, true, "16:15:05"},
        {"within 5 %", line1, "Mar 20 2020 @ 16:15 ET,Bid,2300.00,Ask,2410.00", 2300, 2410, false,
         "16:15:05"},
        {"labelled, with the long date", line1,
         "Date: March 20, 2020 at 4:15 PM EDT,Bid: 2304.50,Ask: 2305.50,Size: 1*1", 2304.5, 2305.5, false,
         "16:15:05"},
        {"labelled last price", "^SPX (S&P 500 INDEX),Last: 2304.92,Change: -104.47\n",
         "Date: March 20, 2020 at 11:05 AM EDT,Bid: 0,Ask: 0", 2304.92, 2304.92, true, "11:05:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The replacement second line needs its line end back before the rest follows.
        const ChainResult r = read(c.first + c.second + "\n" + rest);
        ASSERT_TRUE(r.ok()) << r.message();
        EXPECT_DOUBLE_EQ(r.value()->bid, c.bid);
        EXPECT_DOUBLE_EQ(r.value()->ask, c.ask);
        EXPECT_DOUBLE_EQ(r.value()->underlying->bid, c.bid);
        // The fallback reaches the underlying and each option's stockAsk, not only the chain's own
        // bid and ask.
        EXPECT_DOUBLE_EQ(r.value()->loadedOptions.front()->stockAsk, c.ask);
        EXPECT_EQ(!r.warnings().empty(), c.warned) << r.warningText();
        // Each time takes its seconds, 05, from the clock; the last case's hour comes from the
        // long form's 11:05 AM.
        EXPECT_EQ(r.value()->chainDate.toIso(), std::string("2020-03-20 ") + c.time);
    }
    // The files of 2006 keep their own rule: any bid and ask above 0 stand.
    clock.set(DateTime::fromFields(2006, 4, 28, 12, 0, 37));
    const ChainResult classic =
        read(header("Apr 28 2006 @ 10:24 ET", 20.0, 30.0) + line("XYZ FE", 1, 1, 1, 1, "", 0, 0, 0, 0));
    ASSERT_TRUE(classic.ok());
    // 20 and 30 are far more than 5 % apart, yet they stand with no warning.
    EXPECT_DOUBLE_EQ(classic.value()->bid, 20.0);
    EXPECT_DOUBLE_EQ(classic.value()->ask, 30.0);
    EXPECT_TRUE(classic.warnings().empty());
}

TEST_F(Layouts, AnyOtherHeadingIsNotAQuoteFile) {
    const std::string lines12 = "XYZ CORP (XYZ),25.00,+0.10,\nApr 28 2006 @ 10:24 ET,Bid,24.9,Ask,25.1,\n";
    // Only a known heading on the third line makes a quote file, so even the first two lines of a
    // real one are refused.
    const std::pair<const char*, std::string> cases[] = {
        {"one line of text", "Dear investor, thank you for your order.\n"},
        {"two lines of a quote file", lines12},
        {"a heading with a column missing",
         lines12 + "Calls,Last Sale,Net,Bid,Ask,Vol,Open Int,Puts,Last Sale,Net,Bid,Ask,Vol,\n"},
        {"an end-of-day option file", "XYZAE,XYZ,N,0,0,0,0,10,25.00,1.10,1.20,100,2006\r\nXYZME,XYZ,N,0,0,0,"
                                      "0,5,25.00,0.90,1.00,80,2006\r\n"
                                      "XYZAF,XYZ,N,0,0,0,0,2,30.00,0.20,0.30,50,2006\r\n"},
        {"a heading on the wrong line", kClassicHeading + "\n" + lines12},
    };
    for (const auto& [name, body] : cases)
        EXPECT_EQ(read(body).message(), kNotAQuoteFile) << name;
}

TEST_F(Layouts, CutOffLastLineIsLeftOutAndReported) {
    struct Case {
        const char* name;
        std::string body;
        DateTime now;
        std::size_t options;         // when whole
        std::size_t lastLineOptions; // that its last line gives
    };
    // Each classic line gives a call and a put, so two lines give four options.
    const std::string classic = header() + line("XYZ FE", 1, 1, 1, 10, "XYZ RE", 1, 1, 1, 10) +
                                line("XYZ FF", 1, 1, 1, 10, "XYZ RF", 1, 1, 1, 10, "06 Jun 30.00");
    // A cut last line costs 2 options in the classic and 2013 files but 1 in the SPX file, whose
    // last line has one side with open interest.
    const Case cases[] = {
        {"2006", classic, clock.now(), 4, 2},
        {"2010-2019", fixture("aapl-2013.dat"), DateTime::fromFields(2013, 10, 18, 16, 30), 21, 2},
        {"2019 on", fixture("spx-2020.dat"), DateTime::fromFields(2020, 3, 20, 16, 30), 11, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(c.now);
        // A last line without a line end but with all its fields is whole.
        for (const std::string& whole : {c.body, withoutLastLineEnd(c.body)}) {
            const ChainResult r = read(whole);
            ASSERT_TRUE(r.ok()) << r.message();
            EXPECT_EQ(r.value()->loadedOptions.size(), c.options);
            EXPECT_FALSE(r.value()->incomplete);
        }
        const ChainResult cut = read(cutInLastLine(c.body));
        ASSERT_TRUE(cut.ok()) << cut.message();
        // In the classic case, for example, 4 - 2 = 2 options are kept, and that count appears in
        // the warning.
        const std::size_t kept = c.options - c.lastLineOptions;
        EXPECT_EQ(cut.value()->loadedOptions.size(), kept);
        EXPECT_TRUE(cut.value()->incomplete);
        EXPECT_NE(cut.warningText().find("This quote file is incomplete: its last line is cut off. " +
                                         std::to_string(kept) +
                                         " options were read from its complete lines."),
                  std::string::npos)
            << cut.warningText();
    }
}

TEST_F(Layouts, QuoteFileTimeReadsEachLayoutsForms) {
    const DateTime now = DateTime::fromFields(2020, 3, 21, 9, 0, 7);
    const std::string longForm = "Date: March 20, 2020 at 4:15 PM EDT,Bid: 0,Ask: 0\n";
    // The OSI layout reads both the long form and the short form of the date. A classic heading's
    // file reads only the short form, and the long one gives an empty time. Every time found takes
    // its seconds, 07, from now.
    const std::pair<std::string, const char*> cases[] = {
        {"^SPX,2304.92\n" + longForm + kOsiHeading + "\n", "2020-03-20 16:15:07"},
        {"^SPX,2304.92\nMar 20 2020 @ 16:15 ET,Bid,0\n" + kOsiHeading + "\n", "2020-03-20 16:15:07"},
        // The files of the fourteen headings know only their own form.
        {"XYZ,25\n" + longForm + kClassicHeading + "\n", ""},
        {header("Apr 28 2006 @ 10:24 ET"), "2006-04-28 10:24:07"},
    };
    for (const auto& [body, expected] : cases) {
        std::istringstream in(body);
        EXPECT_EQ(Globals::quoteFileTime(in, now).toIso(), expected) << body;
    }
}

TEST_F(Layouts, DateAndTimeFieldsBeyondThirtyTwoBitsNameNoDay) {
    const DateTime now = DateTime::fromFields(2020, 3, 21, 9, 0, 7);
    const std::string osiStart = "^SPX,2304.92\n";
    const std::string osiEnd = ",Bid: 0,Ask: 0\n" + kOsiHeading + "\n";
    // Each case puts a number too big for 32 bits in an hour, minute, day or year, and every one
    // must give an empty time.
    const std::string cases[] = {
        header("Apr 28 2006 @ 77777777777777777777714:24 ET"),
        header("Apr 28 2006 @ 10:1e30 ET"),
        header("Apr 99999999999 2006 @ 10:24 ET"),
        header("Apr 28 1e40 @ 10:24 ET"),
        osiStart + "Date: March 20, 1e40 at 4:15 PM EDT" + osiEnd,
        osiStart + "Date: March 77777777777777777777777, 2020 at 4:15 PM EDT" + osiEnd,
        osiStart + "Date: March 20, 2020 at 4:1e20 PM EDT" + osiEnd,
    };
    for (const std::string& body : cases) {
        std::istringstream in(body);
        EXPECT_EQ(Globals::quoteFileTime(in, now).toIso(), "") << body;
    }
    // An expiration field beyond 32 bits gives way to the ticker's date.
    useSpx2020();
    // The expiration field 03/1e40/2020 cannot be read, so the date in the ticker SPXW200323 gives
    // 2020-03-23.
    const ChainResult r = read(
        "^SPX (S&P 500 INDEX),2304.92,-104.47,\nMar 20 2020 @ 16:15 ET,Bid,2304,Ask,2305,\n" + kOsiHeading +
        "\n03/1e40/2020,SPXW200323C02300000,75,0,70.20,80.40,1250,,,,3120,2300.00,,,,,,,,,,\n");
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(r.value()->loadedOptions.size(), 1u);
    EXPECT_EQ(r.value()->loadedOptions[0]->expiration.toIso(), "2020-03-23 23:59:00");
}

// The underlying's shares traded and the zone of the quote time, as line 2 of each layout
// states them: the index file's "Vol,0" and a line without a zone give none.
TEST_F(Layouts, LineTwoGivesTheUnderlyingsVolumeAndTheZoneOfTheQuoteTime) {
    struct Case {
        const char* name;
        std::string body;
        DateTime now;
        std::int64_t volume;
        const char* zone;
    };
    // One OSI row with both sides quoted and with open interest, so the long-form text reads as a
    // chain.
    const std::string osiRow =
        "03/23/2020,SPXW200323C02300000,75.00,-40.10,70.20,80.40,1250,0.7712,0.5311,0.0031,"
        "3120,2300.00,SPXW200323P02300000,69.80,35.00,65.10,74.90,980,0.7920,-0.4688,0.0031,"
        "4110\n";
    // The long-form second line states its volume as Volume: 1234567 and its zone as EDT.
    const std::string longForm =
        "^SPX (S&P 500 INDEX),Last: 2304.92,\n"
        "Date: March 20, 2020 at 4:15 PM EDT,Bid: 2304.50,Ask: 2305.10,Volume: 1234567\n" +
        kOsiHeading + "\n" + osiRow;
    // A 2006 header whose time has no zone after it, which must give an empty quoteZone.
    const std::string noZone =
        header("Apr 28 2006 @ 10:24") + line("XYZ FE", 1, 1, 1, 10, "XYZ RE", 1, 1, 1, 10);
    const Case cases[] = {
        {"2006", header() + line("XYZ FE", 1, 1, 1, 10, "XYZ RE", 1, 1, 1, 10), clock.now(), 1000, "ET"},
        {"2010-2019", fixture("aapl-2013.dat"), DateTime::fromFields(2013, 10, 18, 16, 30), 11320500, "ET"},
        {"2016", fixture("aapl-2016.dat"), DateTime::fromFields(2016, 11, 4, 16, 30), 32500100, "ET"},
        {"2019 on, an index", fixture("spx-2020.dat"), DateTime::fromFields(2020, 3, 20, 16, 30), 0, "ET"},
        {"long form", longForm, DateTime::fromFields(2020, 3, 20, 16, 30), 1234567, "EDT"},
        {"no zone", noZone, clock.now(), 1000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(c.now);
        const ChainResult r = read(c.body);
        ASSERT_TRUE(r.ok()) << r.message();
        EXPECT_EQ(r.value()->underlyingVolume, c.volume);
        EXPECT_EQ(r.value()->quoteZone, c.zone);
        // None of these texts is read as an end-of-day file.
        EXPECT_FALSE(r.value()->endOfDay);
    }
}

// A quote file is never from tomorrow: a quote time more than a day ahead of the clock is
// refused with its date; an hour ahead (a clock a little slow) is read.
TEST_F(Layouts, AQuoteTimeMoreThanADayAheadIsRefused) {
    clock.set(DateTime::fromFields(2006, 4, 28, 9, 30, 0));
    const std::string row = line("XYZ FE", 1, 1, 1, 10, "XYZ RE", 1, 1, 1, 10);
    // With the clock at 09:30 on 28 April, 10:24 the same day is 54 minutes ahead and is read.
    const ChainResult soon = read(header("Apr 28 2006 @ 10:24 ET") + row);
    EXPECT_TRUE(soon.ok()) << soon.message();
    // 10:24 on 30 April is two days and 54 minutes ahead, so the file is refused, and the message
    // gives that time to the minute.
    const ChainResult later = read(header("Apr 30 2006 @ 10:24 ET") + row);
    ASSERT_FALSE(later.ok());
    EXPECT_EQ(later.message(),
              "This file gives a quote time, 2006-04-30 10:24, more than a day ahead of this "
              "computer's clock; it cannot be a quote time of the exchange.");
}
