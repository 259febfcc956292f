/*
 * Tests the reader of end-of-day option quote files, CSV files that hold the options of several
 * underlyings. The reader is fed a fixture file from VEXA_QUOTE_FIXTURES. The EodOptions fixture
 * fixes the clock and reads one named underlying from text, and find looks an option up by ticker
 * prefix, type, strike and expiry day. The tests cover each underlying's chain, columns read by
 * name in any order or without the calculated columns, and the messages for other files and absent
 * underlyings.
 */
#include "marketdata/EodOptionQuotes.h"

#include "ReaderFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace vexa;

namespace {

// Reads the whole fixture in binary mode so line ends reach the reader unchanged. If the file
// cannot be opened, the text is empty.
std::string fixture() {
    std::ifstream in(VEXA_QUOTE_FIXTURES "/eod-options-calcs-2024-03-15.csv", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file with its columns in another order: the last column first, the rest reversed.
std::string shuffled(const std::string& text, const std::vector<std::string>& drop = {}) {
    std::istringstream in(text);
    std::string line, out;
    std::vector<std::size_t> keep;
    bool heading = true;
    while (std::getline(in, line)) {
        // Drops a carriage return so rows ending in CRLF split the same as LF rows.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Splits at every comma without any quoting, so empty fields, including a trailing one,
        // are kept.
        for (;;) {
            const std::size_t comma = line.find(',', start);
            fields.push_back(
                line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (heading) {
            // The heading fixes which columns are kept and in which order: from last to first,
            // leaving out any whose name is in drop. Every row after it is rebuilt in that order.
            for (std::size_t i = fields.size(); i-- > 0;)
                if (std::find(drop.begin(), drop.end(), fields[i]) == drop.end()) keep.push_back(i);
            heading = false;
        }
        std::string joined;
        for (std::size_t k = 0; k < keep.size(); ++k)
            joined += (k ? "," : "") + (keep[k] < fields.size() ? fields[keep[k]] : std::string());
        out += joined + "\n";
    }
    return out;
}

struct EodOptions : ::testing::Test {
    ReaderFixture f;
    // The clock is fixed at 16:00 of the quote date, after the 15:45 figures.
    EodOptions() { f.clock = FixedClock(DateTime::fromFields(2024, 3, 15, 16, 0)); }
    ChainResult read(const std::string& text, const std::string& underlying) {
        std::istringstream in(text);
        return readEodOptionQuotes(in, underlying, f.context());
    }
    // Compares the expiration by year, month and day only, ignoring time of day, and returns the
    // first match or nullptr.
    static const Option* find(const Chain& c, const std::string& prefix, const char* type, double strike,
                              const DateTime& expiry) {
        for (const OptionPtr& o : c.loadedOptions)
            if (o->Ticker.rfind(prefix, 0) == 0 && o->type == type && o->strike == strike &&
                o->expiration.year() == expiry.year() && o->expiration.month() == expiry.month() &&
                o->expiration.day() == expiry.day())
                return o.get();
        return nullptr;
    }
};

} // namespace

// One file, a day of two underlyings: each read on its own, at 15:45 of the quote date,
// weeklies beside monthlies, an index's two roots, the exchange's figures kept as quoted.
TEST_F(EodOptions, EachUnderlyingReadsIntoItsChain) {
    const std::string text = fixture();
    std::istringstream listing(text);
    // The underlyings are listed from the file itself, without naming one.
    const Result<std::vector<std::string>> held = eodOptionUnderlyings(listing);
    ASSERT_TRUE(held.ok()) << held.message();
    EXPECT_EQ(held.value(), (std::vector<std::string>{"AAPL", "^SPX"}));

    // The underlying is asked for in lower case, yet the chain names it AAPL.
    const ChainResult aapl = read(text, "aapl");
    ASSERT_TRUE(aapl.ok()) << aapl.message();
    const Chain& a = *aapl.value();
    EXPECT_EQ(a.asset, "AAPL");
    EXPECT_DOUBLE_EQ(a.bid, 172.55);
    EXPECT_DOUBLE_EQ(a.ask, 172.65);
    // The chain time is 15:45 of the quote date.
    EXPECT_EQ(a.chainDate.hour(), 15);
    EXPECT_EQ(a.chainDate.minute(), 45);
    EXPECT_EQ(a.chainDate.day(), 15);
    const Option* call = find(a, "AAPL", "Call", 170, DateTime::fromFields(2024, 4, 19));
    ASSERT_NE(call, nullptr);
    EXPECT_DOUBLE_EQ(call->bid, 4.1);
    EXPECT_DOUBLE_EQ(call->ask, 4.25);
    EXPECT_EQ(call->volume, 120);
    EXPECT_DOUBLE_EQ(call->quotedImplied, 0.24);
    EXPECT_DOUBLE_EQ(call->quotedDelta, 0.55);
    EXPECT_DOUBLE_EQ(call->quotedTheta, -0.08);
    EXPECT_NE(find(a, "AAPL", "Put", 175, DateTime::fromFields(2024, 3, 22)), nullptr); // the weekly
    EXPECT_NE(find(a, "AAPL", "Call", 175, DateTime::fromFields(2024, 5, 17)), nullptr);
    // The blank quote need not load. If it does, it must count as unquoted.
    const Option* blank = find(a, "AAPL", "Call", 165, DateTime::fromFields(2024, 5, 17));
    if (blank != nullptr) {
        EXPECT_TRUE(blank->unquoted());
    }

    const ChainResult spx = read(text, "^SPX");
    ASSERT_TRUE(spx.ok()) << spx.message();
    const Chain& s = *spx.value();
    EXPECT_EQ(s.asset, "^SPX");
    EXPECT_NE(find(s, "SPXW", "Call", 5125, DateTime::fromFields(2024, 4, 5)), nullptr);
    EXPECT_NE(find(s, "SPX", "Put", 5150, DateTime::fromFields(2024, 4, 19)), nullptr);
    // No AAPL option may leak into the index chain read from the same file.
    for (const OptionPtr& o : s.loadedOptions)
        EXPECT_EQ(o->Ticker.find("AAPL"), std::string::npos) << o->Ticker;
}

// The columns are found by their names: in another order the file gives the same chain;
// without the "Calcs" columns the exchange's figures are simply not there.
TEST_F(EodOptions, ColumnsAreReadByNameInAnyOrder) {
    const std::string text = fixture();
    const ChainResult plain = read(text, "AAPL");
    const ChainResult moved = read(shuffled(text), "AAPL");
    ASSERT_TRUE(plain.ok() && moved.ok()) << moved.message();
    ASSERT_EQ(plain.value()->loadedOptions.size(), moved.value()->loadedOptions.size());
    // Options come out in the same order whatever the column order, so they can be paired by
    // position.
    for (std::size_t i = 0; i < plain.value()->loadedOptions.size(); ++i) {
        const Option& p = *plain.value()->loadedOptions[i];
        const Option& m = *moved.value()->loadedOptions[i];
        EXPECT_EQ(p.Ticker, m.Ticker);
        EXPECT_EQ(p.bid, m.bid);
        EXPECT_EQ(p.ask, m.ask);
        EXPECT_EQ(p.implied, m.implied);
        EXPECT_EQ(p.quotedImplied, m.quotedImplied);
    }
    const ChainResult noCalcs =
        read(shuffled(text, {"implied_underlying_price_1545", "active_underlying_price_1545",
                             "implied_volatility_1545", "delta_1545", "gamma_1545", "theta_1545", "vega_1545",
                             "rho_1545"}),
             "AAPL");
    ASSERT_TRUE(noCalcs.ok()) << noCalcs.message();
    EXPECT_EQ(noCalcs.value()->loadedOptions.size(), plain.value()->loadedOptions.size());
    // Without the calculated columns, quoted figures are NaN, while the underlying's bid still
    // comes from the remaining columns.
    EXPECT_TRUE(std::isnan(noCalcs.value()->loadedOptions.front()->quotedImplied));
    EXPECT_DOUBLE_EQ(noCalcs.value()->bid, 172.55);
}

TEST_F(EodOptions, OtherFilesAndMissingUnderlyingsAreNamed) {
    // The header from ReaderFixture, a file of another layout, gives kNotAnEodOptionFile, and so
    // does empty text.
    EXPECT_EQ(read(ReaderFixture::header(), "XYZ").message(), kNotAnEodOptionFile);
    EXPECT_EQ(read("", "XYZ").message(), kNotAnEodOptionFile);
    EXPECT_EQ(read(fixture(), "MSFT").message(), "The file holds no options of MSFT.");
    // A heading with only three of the columns is not taken as this layout; the fixture's full
    // first line is.
    EXPECT_FALSE(looksLikeEodOptionQuotes("underlying_symbol,quote_date,root"));
    std::istringstream head(fixture());
    std::string first;
    std::getline(head, first);
    EXPECT_TRUE(looksLikeEodOptionQuotes(first));
}
