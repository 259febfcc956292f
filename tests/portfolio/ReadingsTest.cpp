/*
 * Checks the text readings built from an option chain: the open-interest-weighted average
 * volatility, the market trend read from the time premiums of calls against puts, and the
 * volatility, trend and volume messages. Builders make options with a type, implied volatility and
 * open interest, or with an intrinsic value and time premium, all expiring in June 2006 unless
 * told otherwise, and chains for asset XYZ that hold them. getAverageVol and getTrend write their
 * results into the chain. The read functions return text, or nothing for a position that is not an
 * option, and those tested with no chain or an empty one ask for data.
 */
#include "portfolio/Readings.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace vexa;

namespace {

// Collects every message passed to it, so tests can count and read what was reported.
struct RecordingMessenger : Messenger {
    std::vector<std::string> seen;
    void message(const std::string& text) override { seen.push_back(text); }
};

const DateTime kJune = DateTime::fromFields(2006, 6, 16, 23, 59);
const DateTime kJuly = DateTime::fromFields(2006, 7, 21, 23, 59);

OptionPtr option(const std::string& type, double implied, int oi) {
    auto o = std::make_shared<Option>();
    o->type = type;
    o->implied = implied;
    o->oi = oi;
    o->expiration = kJune;
    return o;
}

OptionPtr priced(const std::string& type, double intrinsic, double timePremium, DateTime expiration = kJune) {
    auto o = option(type, 0.3, 10);
    o->intrinsic = intrinsic;
    o->timePremium = timePremium;
    o->expiration = expiration;
    return o;
}

Chain chainOf(std::vector<OptionPtr> options) {
    Chain c;
    c.init();
    c.asset = "XYZ";
    c.loadedOptions = std::move(options);
    return c;
}

// Runs getTrend on a fresh chain of the given options and returns the text it stored in the chain.
std::string trendOf(std::vector<OptionPtr> options) {
    Chain c = chainOf(std::move(options));
    getTrend(c, "XYZ");
    return c.trend;
}

} // namespace

TEST(AverageVolatility, OpenInterestWeightedMeanOfTheVolatilitiesFound) {
    RecordingMessenger messenger;
    Chain c =
        chainOf({option("Call", 0.20, 100), option("Put", 0.40, 300), option("Call", 0, 5000), nullptr});
    getAverageVol(c, messenger);
    // (0.20 × 100 + 0.40 × 300) / 400 = 0.35: the option with no volatility is left out despite
    // its open interest of 5,000, and the null entry is skipped.
    EXPECT_NEAR(c.aveVol, 0.35, 1e-12);
    EXPECT_TRUE(messenger.seen.empty());
}

TEST(AverageVolatility, NoVolatilityFoundIsReportedAndGivesZero) {
    RecordingMessenger messenger;
    Chain c = chainOf({option("Call", 0, 100), option("Put", 0, 300)});
    c.aveVol = 0.5;
    getAverageVol(c, messenger);
    // A stale average of 0.5 is overwritten with 0 when no option has a volatility, and the
    // shortfall is reported once.
    EXPECT_EQ(c.aveVol, 0.0);
    ASSERT_EQ(messenger.seen.size(), 1u);
    EXPECT_EQ(
        messenger.seen.front(),
        "Data is insufficient to calculate stock volatility. Advanced functions will not work properly.");

    // Volatilities without open interest leave the average as it was.
    Chain unopened = chainOf({option("Call", 0.25, 0)});
    unopened.aveVol = 0.5;
    getAverageVol(unopened, messenger);
    EXPECT_EQ(unopened.aveVol, 0.5);
    // No second message is sent in that case.
    EXPECT_EQ(messenger.seen.size(), 1u);
}

// Each in-the-money call meets every put of the same expiry and even-dollar level; a richer call
// time premium counts bullish and a richer put bearish. Levels as the cases show: 1.20, 1.10 and
// 1.00 give 2, while 0.90 gives 0. The larger count names the side, with both counts given,
// bullish first; a tie above 0 gives the short no-conclusion text, and when both counts are 0 the
// advice about liquidity is added.
TEST(Trend, ComparesTimePremiumsOfCallsAndPutsAtTheSameEvenDollarLevel) {
    const std::string noConclusionIlliquid =
        "Comparison of Time Premiums did not lead to any conclusion. Using an underlying asset with a higher "
        "liquidity (i.e. volume) will probably allow you to read the market predictions.";
    const struct {
        const char* what;
        std::vector<OptionPtr> options;
        std::string expected;
    } cases[] = {
        {"richer call (1.20 and 1.10 both at 2)",
         {priced("Call", 1.2, 0.5), priced("Put", 1.1, 0.3)},
         "Options Market is bullish on XYZ 1 to 0"},
        {"richer puts, bullish count first",
         {priced("Call", 3.9, 0.2), priced("Put", 4.6, 0.3), priced("Put", 3.1, 0.4),
          priced("Put", 4.2, 0.1)},
         "Options Market is bearish on XYZ 1 to 2"},
        {"0.90 rounds to 0 and meets the puts out of the money",
         {priced("Call", 0.9, 0.6), priced("Put", 0, 0.4), priced("Put", 0, 0.5), priced("Put", 0, 0.7)},
         "Options Market is bullish on XYZ 2 to 1"},
        {"an even split",
         {priced("Call", 2.0, 0.6), priced("Put", 2.2, 0.7), priced("Call", 2.1, 0.8)},
         "Comparison of Time Premiums did not lead to any conclusion."},
        {"equal premiums count for neither",
         {priced("Call", 2.0, 0.5), priced("Put", 2.0, 0.5)},
         noConclusionIlliquid},
        {"other expirations and levels do not meet",
         {priced("Call", 2.0, 0.9), priced("Put", 2.0, 0.1, kJuly), priced("Put", 4.0, 0.1)},
         noConclusionIlliquid},
        {"no call in the money", {priced("Call", 0, 0.9), priced("Put", 0, 0.1)}, noConclusionIlliquid},
        // A half goes up: intrinsic 1.00 is level 2, so it meets the put at 1.50, not the one at 0.
        {"halves go up",
         {priced("Call", 1.0, 0.9), priced("Put", 1.5, 0.1), priced("Put", 0, 1.5)},
         "Options Market is bullish on XYZ 1 to 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trendOf(c.options), c.expected) << c.what;
}

TEST(Trend, StoresEachOptionsLevelAndPremium) {
    // tempVar[0] holds the level, 2.99 going down to 2 and 0.40 to 0, and tempVar[1] holds the
    // time premium as given.
    Chain c = chainOf({priced("Call", 2.99, 0.25), priced("Put", 0.4, 1.5)});
    getTrend(c, "XYZ");
    EXPECT_EQ(c.loadedOptions[0]->tempVar[0], 2.0);
    EXPECT_EQ(c.loadedOptions[0]->tempVar[1], 0.25);
    EXPECT_EQ(c.loadedOptions[1]->tempVar[0], 0.0);
    EXPECT_EQ(c.loadedOptions[1]->tempVar[1], 1.5);
}

// Each reading given no chain, or a chain with nothing but its empty slot, returns the same
// request for data.
TEST(Readings, ChainWithoutOptionsAsksForData) {
    const std::string loadData =
        "Please load some stock data to execute this operation. Options Vexa would like "
        "to guess your preferred stock, but for 50 bucks, this is all you get.";
    Chain fresh; // one empty slot, as a new chain holds
    EXPECT_EQ(readMarketVolatility(&fresh, "XYZ"), loadData);
    EXPECT_EQ(readMarketVolatility(nullptr, "XYZ"), loadData);
    EXPECT_EQ(readStockTrend(&fresh, "XYZ"), loadData);
    EXPECT_EQ(readStockTrend(nullptr, "XYZ"), loadData);
    EXPECT_EQ(readTradedVolume(nullptr), loadData);
    EXPECT_EQ(readImpliedVolatility(&fresh, nullptr, {}), loadData);
    EXPECT_EQ(readImpliedVolatility(nullptr, nullptr, {}), loadData);
}

TEST(Readings, MarketVolatilityAddsTheHistoricalOneWithTwoQuotes) {
    Chain c = chainOf({option("Call", 0.3, 1)});
    c.aveVol = 0.315;
    c.histVol = 0.2;
    // The average volatility of 0.315 prints as 31.50%; with no quotes the historical figure is
    // left out.
    EXPECT_EQ(readMarketVolatility(&c, "XYZ"), "Annualized implied volatility for XYZ is 31.50%. ");
    c.quotes = {std::make_shared<stockQuote>(), nullptr};
    // A quote and a null entry are still not enough for the historical sentence.
    EXPECT_EQ(readMarketVolatility(&c, "XYZ"), "Annualized implied volatility for XYZ is 31.50%. ");
    c.quotes.push_back(std::make_shared<stockQuote>());
    // With a second quote it follows, 0.2 printed as 20.00%.
    EXPECT_EQ(readMarketVolatility(&c, "XYZ"), "Annualized implied volatility for XYZ is 31.50%. Annualized "
                                               "historical volatility for XYZ is 20.00%.");
}

TEST(Readings, StockTrendIsComputedOnce) {
    Chain c = chainOf({priced("Call", 1.2, 0.5), priced("Put", 1.1, 0.3)});
    EXPECT_EQ(readStockTrend(&c, "XYZ"), "Options Market is bullish on XYZ 1 to 0");
    c.loadedOptions[0]->timePremium = 0.1; // would now read bearish
    // The second read gives the first text although the call's premium changed, so a trend the
    // chain already holds is not recomputed.
    EXPECT_EQ(readStockTrend(&c, "XYZ"), "Options Market is bullish on XYZ 1 to 0");
}

TEST(Readings, TradedVolume) {
    Chain c = chainOf({});
    c.callVolume = 1500;
    c.putVolume = 2147483647;
    // The total, 2,147,485,147, is past the largest 32-bit int, so the two counts are summed
    // without wrapping.
    EXPECT_EQ(readTradedVolume(&c),
              "Trading volume for this stock (including Calls and Puts) is 2147485147 options. "
              "1500 Calls, 2147483647 Puts");
}

TEST(Readings, ImpliedVolatilityOfTheSelectedPosition) {
    Chain c = chainOf({option("Call", 0.3, 1)});
    auto kind = std::make_shared<UnderlyingKind>();
    kind->asset = "xyz";
    kind->description = "Stock";
    const std::vector<UnderlyingKindPtr> kinds = {nullptr, kind};
    const OptionPtr held = option("Put", 0.315, 0);
    // The kind whose asset matches XYZ ignoring case supplies the word Stock, passing over the
    // null entry; the percentage is the held option's own implied volatility, 0.315.
    EXPECT_EQ(readImpliedVolatility(&c, held.get(), kinds),
              "Implied three-month volatility for this Stock option is 31.50%");
    // With no kinds the word is left empty, which leaves two spaces.
    EXPECT_EQ(readImpliedVolatility(&c, held.get(), {}),
              "Implied three-month volatility for this  option is 31.50%");
    EXPECT_EQ(readImpliedVolatility(&c, nullptr, kinds),
              "Please select a Call or a Put option to calculate volatility.");
    Asset stock;
    // A stock position is not an option, so there is no reading at all.
    EXPECT_EQ(readImpliedVolatility(&c, &stock, kinds), std::nullopt);
}
