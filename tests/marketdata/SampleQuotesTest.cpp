#include "marketdata/SampleQuotes.h"

#include "ReaderFixture.h"

#include <gtest/gtest.h>
#include <set>

using namespace vexa;

TEST(SampleQuotes, GeneratedFileReadsBackAsAFullChain) {
    ReaderFixture f;
    SampleSpec sample;
    sample.now = f.clock.now();
    sample.expirations = 4;
    sample.strikes = 11;
    const std::string file = makeSampleQuotes(sample);
    const ChainResult r = f.read(file);
    ASSERT_TRUE(r.ok()) << r.message();
    const Chain& c = *r.value();
    EXPECT_EQ(c.asset, "XYZ CORP (XYZ)");
    EXPECT_NEAR((c.bid + c.ask) / 2, 50.0, 0.05);
    EXPECT_EQ(c.expirations.size(), 4u);
    // Nearest month: two exchange codes per option; later months consolidated. Some series
    // have no open interest and are left out.
    EXPECT_LT(c.loadedOptions.size(), 11u * 2 * 2 + 3u * 11 * 2);
    EXPECT_GT(c.loadedOptions.size(), 60u);
    int merged = 0;
    for (const OptionPtr& o : c.loadedOptions) {
        EXPECT_LE(o->bid, o->ask) << o->Ticker;
        EXPECT_GE(o->bid, 0.0);
        merged += o->count == 2;
    }
    EXPECT_GT(merged, 0); // the nearest month comes per exchange
    EXPECT_GT(c.callVolume + c.putVolume, 0);
}

TEST(SampleQuotes, ManySeriesKeepDistinctCodes) {
    ReaderFixture f;
    SampleSpec sample;
    sample.now = f.clock.now();
    sample.expirations = 26;
    sample.strikes = 60;
    sample.price = 400;
    const ChainResult r = f.read(makeSampleQuotes(sample));
    ASSERT_TRUE(r.ok());
    std::set<std::string> codes;
    for (const OptionPtr& o : r.value()->loadedOptions)
        EXPECT_TRUE(codes.insert(o->Ticker).second) << o->Ticker;
    EXPECT_EQ(r.value()->expirations.size(), 26u);
}

// A series of days to replay on: weekdays only, in order, the last on the given day, the
// price a random walk from the one given; the same arguments give the same series.
TEST(SampleWalk, TradingDaysInOrderOnOneRepeatableWalk) {
    const DateTime sunday = DateTime::fromFields(2026, 12, 13, 10, 0);
    const std::vector<SampleDay> walk = sampleWalk(sunday, 12, 50, 7);
    ASSERT_EQ(walk.size(), 12u);
    EXPECT_EQ(walk.back().quoteTime, DateTime::fromFields(2026, 12, 11, 15, 45)); // Friday
    EXPECT_EQ(walk.front().quoteTime, DateTime::fromFields(2026, 11, 26, 15, 45));
    EXPECT_EQ(walk.front().price, 50);
    for (std::size_t i = 0; i < walk.size(); ++i) {
        const int weekday = walk[i].quoteTime.dayOfWeek();
        EXPECT_TRUE(weekday >= 2 && weekday <= 6) << walk[i].quoteTime.toIso();
        EXPECT_GT(walk[i].price, 0);
        if (i > 0) {
            EXPECT_GT(walk[i].quoteTime, walk[i - 1].quoteTime);
        }
    }
    const std::vector<SampleDay> again = sampleWalk(sunday, 12, 50, 7);
    const std::vector<SampleDay> other = sampleWalk(sunday, 12, 50, 8);
    bool moved = false, differs = false;
    for (std::size_t i = 0; i < walk.size(); ++i) {
        EXPECT_EQ(again[i].price, walk[i].price);
        moved = moved || walk[i].price != 50;
        differs = differs || other[i].price != walk[i].price;
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(differs);
    EXPECT_TRUE(sampleWalk(sunday, 0, 50, 7).empty());
}
