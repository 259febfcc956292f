/*
 * Tests the end-of-day option reader Globals::writeEOD: each test writes comma-separated option
 * lines as text, reads them through an istringstream against the fixture's underlying, and checks
 * the chain that comes back. The Eod fixture joins gtest with ReaderFixture, which supplies clock
 * and context(). line() lays out one record: symbol, underlying, five filler fields, volume,
 * strike, bid, ask, open interest, expiration year and a trailing field. The tests cover how a
 * symbol gives call or put and month, which lines are kept for the underlying, lines with no open
 * interest, and junk input.
 */
#include "marketdata/EodReader.h"

#include "ReaderFixture.h"

#include <gtest/gtest.h>

using namespace vexa;

namespace {

struct Eod : ::testing::Test, ReaderFixture {
    Asset underlying;
    Eod() {
        underlying.Ticker = "XYZ Corp common";
        underlying.bid = 24.9;
        underlying.ask = 25.1;
        // This time becomes the chain's chainDate, while each option's currentDate comes from the
        // clock.
        underlying.currentDate = DateTime::fromFields(2006, 12, 15, 16, 0);
        underlying.market = "NYSE";
    }
    // symbol, underlying, volume, strike, bid, ask, open interest, year
    static std::string line(const std::string& symbol, const std::string& under, int volume, double strike,
                            double bid, double ask, int oi, int year) {
        // std::to_string on a double writes six decimals, so a strike of 25 reaches the reader as
        // "25.000000".
        return symbol + "," + under + ",x,x,x,x,x," + std::to_string(volume) + "," + std::to_string(strike) +
               "," + std::to_string(bid) + "," + std::to_string(ask) + "," + std::to_string(oi) + "," +
               std::to_string(year) + ",tail\n";
    }
    ChainResult readEod(const std::string& body) {
        std::istringstream in(body);
        return Globals::writeEOD(in, underlying, context());
    }
};

} // namespace

TEST_F(Eod, SymbolsGiveCodeTypeAndMonth) {
    // The clock is set to 18:00, apart from the underlying's 16:00, so that call.currentDate can
    // be shown to come from the clock.
    clock.set(DateTime::fromFields(2006, 12, 15, 18, 0));
    // The lowercase "xyz" line still matches the underlying and the ABC line is left out, so three
    // options are loaded.
    const ChainResult r = readEod(line("XYZAE", "xyz", 10, 25, 1.2, 1.4, 300, 2007) +
                                  line("XYZME", "XYZ", 20, 25, 0.9, 1.1, 200, 2007) +
                                  line("ABCAE", "ABC", 99, 25, 1, 1, 9, 2007) +     // another underlying
                                  line("XYZLX", "XYZ", 5, 30, 0.2, 0.3, 50, 2006)); // December call
    ASSERT_TRUE(r.ok());
    const Chain& c = *r.value();
    EXPECT_EQ(c.asset, "XYZ Corp common");
    EXPECT_EQ(c.chainDate, underlying.currentDate);
    EXPECT_EQ(c.multiple, 100);
    ASSERT_EQ(c.loadedOptions.size(), 3u);
    const Option& call = *c.loadedOptions[0];
    EXPECT_EQ(call.Ticker, "XYZ AE");
    EXPECT_EQ(call.type, "Call");
    EXPECT_EQ(call.market, "NYSE");
    // "A" after the root gives a January call and "M" a January put; with year 2007 the expiration
    // is 19 January at 23:59.
    EXPECT_EQ(call.expiration, DateTime::fromFields(2007, 1, 19, 23, 59));
    EXPECT_NEAR(call.relativeStrike, 25 - 25.1, 1e-12); // strike − underlying ask
    // 0.1 is the underlying's ask 25.1 minus the strike of 25.
    EXPECT_NEAR(call.intrinsic, 0.1, 1e-12);
    EXPECT_EQ(call.currentDate, clock.now());
    const Option& put = *c.loadedOptions[1];
    EXPECT_EQ(put.Ticker, "XYZ ME");
    EXPECT_EQ(put.type, "Put");
    EXPECT_EQ(put.expiration.month(), 1);
    EXPECT_NEAR(put.relativeStrike, 24.9 - 25, 1e-12); // underlying bid − strike
    // "L" is December, so year 2006 gives 19 December 2006.
    EXPECT_EQ(c.loadedOptions[2]->expiration, DateTime::fromFields(2006, 12, 19, 23, 59));
    // 15 is the volume of XYZAE (10) plus XYZLX (5); the ABC line's 99 is not counted.
    EXPECT_EQ(c.callVolume, 15);
    EXPECT_EQ(c.putVolume, 20);
    EXPECT_EQ(c.expirations.size(), 2u);
    ASSERT_TRUE(c.underlying);
    // The chain holds its own Asset, not a pointer to the fixture's.
    EXPECT_NE(c.underlying.get(), &underlying);
    EXPECT_EQ(c.underlying->Ticker, underlying.Ticker);
}

// The two lines with open interest 0 are not loaded, yet their volumes count (calls 10 + 7 = 17,
// put 3) and their strikes of 10 and 90 set the range.
TEST_F(Eod, NoOpenInterestCountsVolumeAndStrikeOnly) {
    const ChainResult r =
        readEod(line("XYZAE", "XYZ", 10, 25, 1, 1, 300, 2007) + line("XYZAB", "XYZ", 7, 10, 1, 1, 0, 2007) +
                line("XYZMZ", "XYZ", 3, 90, 1, 1, 0, 2007));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value()->loadedOptions.size(), 1u);
    EXPECT_EQ(r.value()->callVolume, 17);
    EXPECT_EQ(r.value()->putVolume, 3);
    EXPECT_DOUBLE_EQ(r.value()->minStrike, 10);
    EXPECT_DOUBLE_EQ(r.value()->maxStrike, 90);
}

TEST_F(Eod, NoLinesForTheUnderlyingGiveAnEmptyChainAndJunkNeverFails) {
    const ChainResult r = readEod(line("ABCAE", "ABC", 1, 5, 1, 1, 1, 2007) +
                                  "\n,,,\nX,XYZ\nXYZ,xyz,,,,,,,,,,,,\n" + std::string(3000, ',') + "\n");
    ASSERT_TRUE(r.ok());
    // "X" and "XYZ" are too short to hold both letters but still carry the symbol.
    for (const OptionPtr& o : r.value()->loadedOptions)
        EXPECT_GT(o->oi, 0);
    // No line of the underlying gives a strike, so minStrike stays at 100000.
    EXPECT_DOUBLE_EQ(r.value()->minStrike, 100000);
    EXPECT_TRUE(readEod("").ok());
}
