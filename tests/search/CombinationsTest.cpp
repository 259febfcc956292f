// Which assignments of listed options to a template's legs the search tries, and which of
// them the leg tests let through.
#include "portfolio/Combinations.h"

#include "SearchFixture.h"

using namespace vexa;

namespace {

using Legs = std::vector<std::string>;

// One parameter set: the leg templates, one string each, and the exact text getCombinations must
// return; what names the case in failure output.
struct CombinationsCase {
    const char* what;
    Legs legs;
    const char* lines; // '\r' ends each line
};

// Each parameter runs against the chain and the target date that SearchFixture provides.
class CombinationLists : public SearchFixture, public ::testing::WithParamInterface<CombinationsCase> {};

// Collects the strategy's option legs in stored order so tests can index them; the strategy keeps
// ownership.
std::vector<const Option*> positionsOf(const Strategy& s) {
    std::vector<const Option*> out;
    for (const OptionPtr& o : s.options)
        out.push_back(o.get());
    return out;
}

} // namespace

TEST_P(CombinationLists, ListTheAssignmentsInOrder) {
    const CombinationsCase& c = GetParam();
    // The whole listing is compared as one string, so both the order of the lines and the
    // separators count.
    EXPECT_EQ(Globals::getCombinations(c.legs, chain, target), c.lines) << c.what;
}

// In these listings calls are numbered 0 to 3 and puts 4 to 7, and s stands for the stock leg.
// Lines run in order of the first leg, then the next. A relation such as Higher 0 thins the pairs:
// of the calls 0 to 2 only 0 1, 0 2 and 1 2 remain. Legs related only to leg 0 are not compared
// with each other, so 0 1 1 and 0 2 2 both appear.
INSTANTIATE_TEST_SUITE_P(
    Templates, CombinationLists,
    ::testing::Values(
        CombinationsCase{"one call leg: every call of any expiration", {"Buy,Call,-1,,,"}, "0\r1\r2\r3\r"},
        CombinationsCase{"one put leg", {"Sell,Put,0,,,"}, "4\r5\r6\r7\r"},
        CombinationsCase{"a lone stock leg, without a line end", {"Buy,Stock,-1,,,"}, "s"},
        CombinationsCase{"stock then a call of any expiration",
                         {"Buy,Stock,-1,,,", "Sell,Call,0,,,"},
                         "s 0\rs 1\rs 2\rs 3\r"},
        CombinationsCase{"two calls on the target day, the second strictly higher",
                         {"Buy,Call,-1,,,", "Sell,Call,-1,Higher 0,,"},
                         "0 1\r0 2\r1 2\r"},
        CombinationsCase{"the leg number of a two-leg relation is not read",
                         {"Buy,Call,-1,,,", "Sell,Call,-1,Higher 5,,"},
                         "0 1\r0 2\r1 2\r"},
        CombinationsCase{
            "a put below the first", {"Buy,Put,-1,,,", "Sell,Put,-1,Lower 0,,"}, "5 4\r6 4\r6 5\r"},
        CombinationsCase{"equal strikes: a straddle",
                         {"Buy,Call,-1,,,", "Buy,Put,-1,Equal 0,,Equal 0"},
                         "0 4\r1 5\r2 6\r"},
        CombinationsCase{"two options without relation",
                         {"Buy,Call,-1,,,", "Buy,Put,-1,,,"},
                         "0 4\r0 5\r0 6\r1 4\r1 5\r1 6\r2 4\r2 5\r2 6\r"},
        CombinationsCase{
            "three calls: leg 1 against leg 0 in the list, leg 2 against leg 1 only in the leg test",
            {"Buy,Call,-1,,,", "Sell,Call,-1,Lower 0,2 0,Equal 0", "Buy,Call,-1,Lower 1,,Equal 0"},
            "1 0 0\r1 0 1\r1 0 2\r2 0 0\r2 0 1\r2 0 2\r2 1 0\r2 1 1\r2 1 2\r"},
        CombinationsCase{"three calls, both later legs against leg 0",
                         {"Buy,Call,-1,,,", "Sell,Call,-1,Higher 0,,", "Sell,Call,-1,Higher 0,,"},
                         "0 1 1\r0 1 2\r0 2 1\r0 2 2\r1 2 2\r"},
        CombinationsCase{"stock, a put and a call above it",
                         {"Buy,Stock,-1,,,", "Buy,Put,0,,,", "Sell,Call,0,Higher 1,,Equal 1"},
                         "s 4 1\rs 4 2\rs 5 2\r"},
        CombinationsCase{"stock and two legs: only a relation to leg 1 filters",
                         {"Buy,Stock,-1,,,", "Buy,Put,0,,,", "Sell,Put,0,Lower 0,,"},
                         "s 4 4\rs 4 5\rs 4 6\rs 5 4\rs 5 5\rs 5 6\rs 6 4\rs 6 5\rs 6 6\r"},
        CombinationsCase{
            "four legs give nothing",
            {"Buy,Call,-1,,,", "Sell,Call,-1,Higher 0,,", "Sell,Put,-1,,,", "Buy,Put,-1,Lower 2,,"},
            ""},
        CombinationsCase{"no legs give nothing", {}, ""},
        CombinationsCase{"a kind that no option has", {"Buy,Future,-1,,,"}, ""},
        CombinationsCase{
            "kinds ignore letter case", {"Buy,cALL,-1,,,", "Sell,call,-1,higher 0,,"}, "0 1\r0 2\r1 2\r"}));

// best returns the strategy the search settles on for a template; the December call struck at 45
// must be its single leg.
TEST_F(SearchFixture, OneLegTemplateKeepsOnlyOptionsOfTheTargetDay) {
    // Four calls are tried; the three of December compete and the best profit wins.
    const StrategyPtr december = best({"Buy,Call,-1,,,"});
    ASSERT_EQ(december->options.size(), 1u);
    EXPECT_EQ(december->options[0]->strike, 45);
    EXPECT_TRUE(Globals::sameDate(december->options[0]->expiration, target));
    // With January as the target its single call is the only candidate left.
    targetIndex = 1;
    const StrategyPtr january = Globals::getStratFromStrings({"Buy,Call,-1,,,"}, later, 1, input(), slope());
    ASSERT_EQ(january->options.size(), 1u);
    // Legs are compared by Ticker against the chain's fourth loaded option.
    EXPECT_EQ(january->options[0].get()->Ticker, chain.loadedOptions[3]->Ticker);
}

TEST_F(SearchFixture, HigherTemplateBuildsOneContractPerLegWithItsCommission) {
    // The spread's legs come from the pairs listed for Higher 0, and 45/55 is the one kept.
    const StrategyPtr s = best({"Buy,Call,-1,,,", "Sell,Call,-1,Higher 0,,"});
    const auto legs = positionsOf(*s);
    ASSERT_EQ(legs.size(), 2u);
    EXPECT_EQ(legs[0]->strike, 45);
    EXPECT_EQ(legs[0]->op_type, "Buy");
    EXPECT_EQ(legs[0]->op_ask, 6.0);
    EXPECT_EQ(legs[1]->strike, 55);
    EXPECT_EQ(legs[1]->op_type, "Sell");
    EXPECT_EQ(legs[1]->op_bid, 0.45);
    for (const Option* o : legs) {
        EXPECT_EQ(o->op_amount, 1);
        EXPECT_EQ(o->op_commission, 12); // flat fee + per-contract fee
        EXPECT_EQ(o->operation, now);
    }
    // On the last day the stock stands at 59.81: 45/55 pays (14.81 − 6) + (0.45 − 4.81) a share.
    EXPECT_NEAR(s->maxValue, 100 * (8.81 - 4.36) - 24, 1.0);
    // No stock leg in the template leaves the strategy without assets.
    EXPECT_EQ(s->assets.size(), 0u);
}

TEST_F(SearchFixture, ThreeLegTemplatesPassTheLegTests) {
    // Of the nine listed butterflies only 55/50/45 has its third strike below the second.
    const StrategyPtr fly =
        best({"Buy,Call,-1,,,", "Sell,Call,-1,Lower 0,2 0,Equal 0", "Buy,Call,-1,Lower 1,,Equal 0"});
    const auto legs = positionsOf(*fly);
    ASSERT_EQ(legs.size(), 3u);
    EXPECT_EQ(legs[0]->strike, 55);
    EXPECT_EQ(legs[1]->strike, 50);
    EXPECT_EQ(legs[2]->strike, 45);
    EXPECT_EQ(legs[0]->op_amount, 1);
    // The quantity field 2 0 makes leg 1 twice leg 0: 2 contracts against 1.
    EXPECT_EQ(legs[1]->op_amount, 2);
    // 14 for two contracts against 12 for one: 2 per contract on a flat 10.
    EXPECT_EQ(legs[1]->op_commission, 14);
    EXPECT_EQ(legs[2]->op_amount, 1);

    // A collar: the out-of-the-money put is the 45, the out-of-the-money call the 55.
    const StrategyPtr collar = best({"Buy,Stock,-1,,,", "Buy,Put,0,,,", "Sell,Call,0,Higher 1,,Equal 1"});
    // The stock leg becomes one asset of 100 shares bought at the ask.
    ASSERT_EQ(collar->assets.size(), 1u);
    EXPECT_EQ(collar->assets[0]->op_amount, 100);
    EXPECT_EQ(collar->assets[0]->op_ask, 50.05);
    EXPECT_EQ(collar->assets[0]->op_commission, 210);
    EXPECT_EQ(collar->assets[0]->Ticker, "XYZ");
    const auto options = positionsOf(*collar);
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0]->type, "Put");
    EXPECT_EQ(options[0]->strike, 45);
    EXPECT_EQ(options[1]->type, "Call");
    EXPECT_EQ(options[1]->strike, 55);
}

TEST_F(SearchFixture, TemplatesThatCannotMatchGiveNoPositions) {
    // Each template below must come back as a strategy with neither options nor assets.
    const std::vector<Legs> none = {
        {"Buy,Call,-1,,,", "Sell,Call,-1,Higher 0,,", "Sell,Put,-1,,,", "Buy,Put,-1,Lower 2,,"}, // four legs
        {},
        {"Buy,Call,1,,,", "Buy,Call,0,Equal 0,,Equal 0"}, // in and out of the money at one strike
        {"Buy,Call,-1,,2 0,"},                            // a quantity from the leg itself
        {"Buy,Call,-1,,2 1,", "Sell,Call,-1,Higher 0,,"}, // … or from a later leg
    };
    // An empty strategy, not a null pointer, marks no match, since s is dereferenced unchecked.
    for (const Legs& legs : none) {
        const StrategyPtr s = best(legs);
        EXPECT_TRUE(s->options.empty() && s->assets.empty()) << testing::PrintToString(legs);
    }
}

TEST_F(SearchFixture, RelativeStrikeAgainstTheStockImposesNothing) {
    // The stock has no strike: "Lower 0" on a leg after a stock leg leaves every call in play.
    const StrategyPtr s = best({"Buy,Stock,-1,,,", "Sell,Call,-1,Lower 0,,"});
    // The stock leg and one call both survive, one option and one asset.
    ASSERT_EQ(s->options.size(), 1u);
    EXPECT_EQ(s->assets.size(), 1u);
}

// Every field of the leg is set before copying and read back afterwards, so a field the copy drops
// shows as a mismatch.
TEST(Combinations, CopyOperationCopiesEveryField) {
    Option_op leg;
    leg.type = 1;
    leg.asset = "Put";
    leg.inTheMoney = -1;
    leg.relativeStrike = "Lower 0";
    leg.relativeAmount = "2 0";
    leg.relativeDate = "Equal 0";
    const Option_op copy = Globals::copyOperation(leg);
    EXPECT_EQ(copy.type, 1);
    EXPECT_EQ(copy.asset, "Put");
    EXPECT_EQ(copy.inTheMoney, -1);
    EXPECT_EQ(copy.relativeStrike, "Lower 0");
    EXPECT_EQ(copy.relativeAmount, "2 0");
    EXPECT_EQ(copy.relativeDate, "Equal 0");
}
