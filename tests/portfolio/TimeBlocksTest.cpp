/*
 * Checks how a strategy's profit bands over time are built and tidied. makeTimeBlocks fills bliks
 * with one text line per day. Each line holds a crossing count, a zero-padded seconds stamp and a
 * price&&&code field for every colour crossing. It then turns those lines into TimeBreak bands in
 * breeks. The DayLines tests drive the two helpers on their own: smoothDayLines rewrites days
 * whose crossing count stands alone, and buildBands groups lines into segments of equal count with
 * one band per crossing.
 */
#include "portfolio/TimeBlocks.h"

#include "model/Text.h"
#include "support/Positions.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vexa;

namespace {

const DateTime kNow = DateTime::fromFields(2006, 12, 15, 10, 0);
const DateTime kExpiry = DateTime::fromFields(2007, 1, 14, 23, 59); // 30 days and 14 hours ahead

// Builds one held call on the shared expiry, passing op and price to the helper's trade step.
OptionPtr call(double strike, const char* op, double price) {
    return test::heldOption("Call", strike).trade(op, price).expiring(kExpiry);
}

// Fixture: a chain bid at 50 with 30 % average volatility, a 3 % rate and the 50/55 spread; tests
// change bid, exitMode or expirations before calling makeTimeBlocks.
struct Bands : ::testing::Test {
    Chain chain;
    CurveContext ctx;
    double halfRange = 12; // prices within 12 dollars of the bid
    bool exitMode = false;
    Strategy spread; // bull call spread 50/55: break-even 51.74 at exercise
    Bands() {
        chain.init();
        chain.bid = 50;
        chain.aveVol = 0.3;
        chain.expirations = {kExpiry};
        ctx.chain = &chain;
        ctx.rfRate = 0.03;
        ctx.now = kNow;
        spread.options = {call(50, "Buy", 2.0), call(55, "Sell", 0.5)};
    }
    // Reads the price of crossing number crossing, counted from 1. It takes field crossing+2 of
    // the space-separated line, since fields 1 and 2 are the count and the date, then the text
    // before the '&' run, so "51.8&&&r_g" gives 51.8.
    static double price(const std::string& line, int crossing) {
        return text::val(text::field(text::field(line, ' ', crossing + 2), '&', 1));
    }
    // Reads the colour code of the same field: what follows its last '&', such as "r_g".
    static std::string code(const std::string& line, int crossing) {
        const std::string_view f = text::field(line, ' ', crossing + 2);
        return std::string(f.substr(f.rfind('&') + 1));
    }
};

} // namespace

TEST_F(Bands, BullCallSpreadAtExercise) {
    spread.makeTimeBlocks(ctx, halfRange, exitMode);
    // One line for kNow and one for each of the next 30 days, all before the expiry.
    ASSERT_EQ(spread.bliks.size(), 31u);
    for (std::size_t k = 0; k < 31; ++k) {
        const std::string& line = spread.bliks[k];
        EXPECT_EQ(text::field(line, ' ', 1), "3") << line;
        DateTime day = kNow;
        day.setDay(kNow.day() + static_cast<int>(k));
        // The date field is the day's total seconds with five zeros put in front.
        EXPECT_EQ(text::field(line, ' ', 2), std::to_string(day.totalSeconds()).insert(0, 5, '0')) << line;
        EXPECT_EQ(code(line, 1), "b_r");
        // The lowest crossing sits at bid minus halfRange, 50 − 12 = 38, where the band turns from
        // black to red.
        EXPECT_NEAR(price(line, 1), 38, 1e-9);
        EXPECT_EQ(code(line, 2), "r_g");
        EXPECT_NEAR(price(line, 2), 51.8, 1e-6); // first sample past 51.74 on the 0.1 grid
        EXPECT_EQ(code(line, 3), "g_b");
        EXPECT_NEAR(price(line, 3), 62, 1e-9); // the top of the range
    }
    ASSERT_EQ(spread.breeks.size(), 3u);
    const Rgb red = 0xD90000, green = 0x00A900, black = 0;
    // Each crossing's band runs from its lower colour to its upper one, in the order of the codes
    // b_r, r_g and g_b.
    const Rgb colours[3][2] = {{black, red}, {red, green}, {green, black}};
    for (int j = 0; j < 3; ++j) {
        const TimeBreak& br = spread.breeks[static_cast<std::size_t>(j)];
        // All three bands lie in one segment spanning kNow to the 30th day, with a dot for each of
        // the 31 days.
        EXPECT_EQ(br.segment, 1);
        EXPECT_EQ(br.dot.size(), 31u);
        EXPECT_EQ(br.lowColor, colours[j][0]);
        EXPECT_EQ(br.highColor, colours[j][1]);
        EXPECT_EQ(br.firstdate, kNow);
        DateTime lastDay = kNow;
        lastDay.setDay(kNow.day() + 30);
        EXPECT_EQ(br.secondDate, lastDay);
    }
}

// In exit mode the break-even is searched for rather than read off the sample grid. The found
// price leaves findExitResult within 0.6 of zero, and it is no 38 + k·0.1 sample.
TEST_F(Bands, BullCallSpreadOnExitUsesTheBreakEvenSearch) {
    exitMode = true;
    spread.makeTimeBlocks(ctx, halfRange, exitMode);
    ASSERT_EQ(spread.bliks.size(), 31u);
    for (const std::string& line : spread.bliks) {
        ASSERT_EQ(text::field(line, ' ', 1), "3") << line;
        EXPECT_EQ(code(line, 2), "r_g");
        const double be = price(line, 2);
        const DateTime day =
            DateTime::fromTotalSeconds(static_cast<std::int64_t>(text::val(text::field(line, ' ', 2))));
        EXPECT_NEAR(spread.findExitResult(be, day, ctx), 0, 0.6) << line;
        // k counts 0.1 steps up from 38; a fractional part shows the price came off the grid.
        const double k = (be - 38) / 0.1;
        EXPECT_GT(std::fabs(k - std::round(k)), 1e-6) << "not a sample price: " << line;
    }
    EXPECT_EQ(spread.breeks.size(), 3u);
}

// At bid 50.01 the first crossing is 50.01 − 12 = 38.01, and the break-even lands on 38.01 +
// 28·0.5 = 52.01, the first half-dollar sample past 51.74.
TEST_F(Bands, PriceStepTurnsAtABidAboveFifty) {
    chain.bid = 50.01;
    spread.makeTimeBlocks(ctx, halfRange, exitMode);
    ASSERT_FALSE(spread.bliks.empty());
    EXPECT_NEAR(price(spread.bliks[0], 1), 38.01, 1e-9);
    EXPECT_NEAR(price(spread.bliks[0], 2), 52.01, 1e-6); // 0.5 dollars a step
    chain.bid = 50;
    spread.makeTimeBlocks(ctx, halfRange, exitMode);
    EXPECT_NEAR(price(spread.bliks[0], 2), 51.8, 1e-6); // 0.1 dollars a step
}

// With the only expiration at now and no options, makeTimeBlocks returns without touching the
// vectors filled beforehand.
TEST_F(Bands, NothingOpenAfterTodayLeavesTheBandsAlone) {
    spread.breeks.push_back(TimeBreak{});
    spread.bliks = {"kept"};
    chain.expirations = {kNow};
    spread.options = {};
    spread.makeTimeBlocks(ctx, halfRange, exitMode);
    EXPECT_EQ(spread.breeks.size(), 1u);
    EXPECT_EQ(spread.bliks.front(), "kept");
}

// Days 1, 4 and 7 have a crossing count unlike each neighbour they have. Each is overwritten by a
// whole neighbouring line, date included.
TEST(DayLines, SmoothingReplacesLoneDays) {
    std::vector<std::string> lines = {"1 1 a",   "2 2 a b", "2 3 a b", "3 4 a b c",
                                      "2 5 a b", "2 6 a b", "1 7 a"};
    smoothDayLines(lines);
    EXPECT_EQ(lines[0], "2 2 a b"); // the first day follows its neighbours
    EXPECT_EQ(lines[3], "2 3 a b"); // a lone day takes the day before
    EXPECT_EQ(lines[6], "2 6 a b"); // and so does the last
    // A list of two lines is left as it is.
    std::vector<std::string> shortList = {"1 1 a", "2 2 a b"};
    smoothDayLines(shortList);
    EXPECT_EQ(shortList[0], "1 1 a");
}

// Four days with counts 1, 1, 2, 2 make two segments: one band for the one-crossing days, then one
// band per crossing of the two-crossing days.
TEST(DayLines, SegmentsAndTheirBreaks) {
    const std::vector<std::string> lines = {"1 000000000086400 40&&&b_r", "1 000000000172800 41&&&b_r",
                                            "2 000000000259200 40&&&b_r 50&&&r_g",
                                            "2 000000000345600 40.5&&&b_r 51&&&r_g"};
    const std::vector<TimeBreak> b = buildBands(lines);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].segment, 1);
    // Each dot is price&&&date, the date copied from its line's stamp.
    EXPECT_EQ(b[0].dot, (std::vector<std::string>{"40&&&000000000086400", "41&&&000000000172800"}));
    EXPECT_EQ(b[0].secondDate.totalSeconds(), 172800);
    EXPECT_EQ(b[1].segment, 2);
    EXPECT_EQ(b[2].segment, 2);
    // Later segments start one day early and with their first point twice.
    EXPECT_EQ(b[1].firstdate.totalSeconds(), 259200 - 86400);
    EXPECT_EQ(b[2].dot, (std::vector<std::string>{"50&&&000000000259200", "50&&&000000000259200",
                                                  "51&&&000000000345600"}));
    // The r_g code of the second crossing gives its red and green colours.
    EXPECT_EQ(b[2].lowColor, 0xD90000u);
    EXPECT_EQ(b[2].highColor, 0x00A900u);
}
