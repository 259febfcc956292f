// The search of one template (quantities, budget, maximum loss, criteria) and the ranked
// list of a whole search.
#include "SearchFixture.h"

#include <cmath>

using namespace vexa;

namespace {

struct BudgetCase {
    const char* leg;
    double budget;
    int amount;
    double commission;
};

class BudgetScaling : public SearchFixture, public ::testing::WithParamInterface<BudgetCase> {};

struct Counting : ProgressSink {
    int advanced = 0, breaths = 0;
    void advance(std::int64_t amount) override { advanced += static_cast<int>(amount); }
    void letEventsRun() override { ++breaths; }
};

} // namespace

// One unit of the 55 call costs 50 + 12 dollars, k units 52k + 10.
TEST_P(BudgetScaling, QuantitiesGrowByTheLargestFactorThatFits) {
    const BudgetCase& c = GetParam();
    const StrategyPtr s = best({c.leg}, c.budget);
    ASSERT_EQ(s->options.size(), 1u);
    EXPECT_EQ(s->options[0]->op_amount, c.amount);
    EXPECT_EQ(s->options[0]->op_commission, c.commission);
    // The texts give the final quantity.
    EXPECT_EQ(
        s->options[0]->summary.rfind((s->options[0]->op_type + " " + std::to_string(c.amount) + " "), 0), 0u)
        << s->options[0]->summary;
}

INSTANTIATE_TEST_SUITE_P(
    Search, BudgetScaling,
    ::testing::Values(BudgetCase{"Buy,Call,0,,,", 50, 1, 12},   // less than one unit: as built
                      BudgetCase{"Buy,Call,0,,,", 62, 1, 12},   // exactly one unit
                      BudgetCase{"Buy,Call,0,,,", 998, 19, 48}, // 19 units to the cent
                      BudgetCase{"Buy,Call,0,,,", 1000, 19, 48}, BudgetCase{"Buy,Call,0,,,", 1050, 20, 50},
                      BudgetCase{"Sell,Put,0,,,", 1e6, 1, 12})); // a credit is never multiplied

TEST_F(SearchFixture, RelativeAmountAgainstTheStockLegCountsItsShares) {
    prefs.maxLossPathOnly = true; // calls sold on twice the shares held lose without bound
    const StrategyPtr s = best({"Buy,Stock,-1,,,", "Sell,Call,-1,,2 0,"});
    ASSERT_EQ(s->options.size(), 1u);
    EXPECT_EQ(s->assets[0]->op_amount, 100);
    EXPECT_EQ(s->options[0]->op_amount, 200);
    EXPECT_EQ(s->options[0]->op_commission, 10 + 2 * 200);
}

TEST_F(SearchFixture, CombinationsPastTheMaximumLossAreNeverChosen) {
    // At the low price of day 0 (half of 50.05) a long call loses its premium and 12
    // dollars: 612 for the 45, 212 for the 50, 62 for the 55. Unbounded, the 45 wins.
    const struct {
        double maxLoss;
        double strike; // 0: nothing qualifies
    } cases[] = {{1e9, 45}, {300, 50}, {100, 55}, {62, 55}, {61.99, 0}};
    for (const auto& c : cases) {
        prefs.maxLoss = c.maxLoss;
        const StrategyPtr s = best({"Buy,Call,-1,,,"});
        if (c.strike == 0) {
            EXPECT_TRUE(s->options.empty()) << c.maxLoss;
        } else {
            ASSERT_EQ(s->options.size(), 1u) << c.maxLoss;
            EXPECT_EQ(s->options[0]->strike, c.strike) << c.maxLoss;
        }
    }
}

TEST_F(SearchFixture, EachCriterionKeepsItsOwnCombination) {
    // Rising to 60: the 45 call gains most at the end and on average; the 55 call loses
    // least on the way (62 dollars, against 107 for the 45 and 207 for the 50).
    const std::vector<std::string> longCall = {"Buy,Call,-1,,,"};
    const StrategyPtr maxProfit = best(longCall, 1, SearchCriterion::MaximumProfit);
    EXPECT_EQ(maxProfit->options.at(0)->strike, 45);
    EXPECT_NEAR(maxProfit->maxValue, 869, 1);
    EXPECT_EQ(maxProfit->minValue, -107);
    const StrategyPtr minRisk = best(longCall, 1, SearchCriterion::MinimizeRisk);
    EXPECT_EQ(minRisk->options.at(0)->strike, 55);
    EXPECT_EQ(minRisk->minValue, -62);
    const StrategyPtr average = best(longCall, 1, SearchCriterion::BestAverageProfits);
    EXPECT_EQ(average->options.at(0)->strike, 45);
    EXPECT_NEAR(average->average, 100 * (50.05 + 9.7605 / 2 - 51) - 12, 1);

    // To January, with a cheap December 45 call that stops counting after its expiration:
    // it reaches the highest profit (903 on 19 December), but the January 50 call earns
    // more on average over the 59 days (385 against 340).
    targetIndex = 1;
    chain.loadedOptions[0]->ask = 1.0;
    chain.loadedOptions[3]->ask = 1.0;
    const std::vector<std::string> anyMonth = {"Buy,Call,-1,,,Any 0"};
    const StrategyPtr highest = Globals::getStratFromStrings(anyMonth, later, 1, input(), slope());
    EXPECT_EQ(highest->options.at(0)->Ticker, chain.loadedOptions[0]->Ticker);
    EXPECT_NEAR(highest->maxValue, 902.5, 1);
    const StrategyPtr steadiest =
        Globals::getStratFromStrings(anyMonth, later, 1, input(SearchCriterion::BestAverageProfits), slope());
    EXPECT_EQ(steadiest->options.at(0)->Ticker, chain.loadedOptions[3]->Ticker);
    EXPECT_NEAR(steadiest->average, 385.5, 1);
}

TEST_F(SearchFixture, TargetLessThanADayAwayAveragesDayZero) {
    const DateTime evening = DateTime::fromFields(2026, 12, 19, 13, 59);
    const SearchInput in{chain, prediction(), SearchCriterion::BestAverageProfits, prefs, evening};
    const double s = pathTo(chain, prediction(), evening).slope;
    const StrategyPtr r = Globals::getStratFromStrings({"Buy,Call,-1,,,"}, target, 1, in, s);
    ASSERT_EQ(r->options.size(), 1u);
    EXPECT_EQ(r->options[0]->strike, 55);
    EXPECT_EQ(r->average, -62); // the day's middle price is today's ask
    EXPECT_EQ(r->minValue, -62);
}

TEST_F(SearchFixture, BestRowComesFirstAndAgainAmongTheRanked) {
    const std::vector<StrategyPtr> library = {
        makeTemplate("Long Put", {"Buy,Put,-1,,,"}),
        makeTemplate("Long Call", {"Buy,Call,-1,,,"}),
        makeTemplate("Four Legs",
                     {"Buy,Call,-1,,,", "Sell,Call,-1,Higher 0,,", "Sell,Put,-1,,,", "Buy,Put,-1,Lower 2,,"}),
        makeTemplate("Switched Off", {"Buy,Call,-1,,,"}, false),
    };
    Counting progress;
    const SearchResult r = Globals::runStrategies(library, input(), 1, &progress);
    EXPECT_EQ(progress.advanced, 4); // every template, enabled or not
    EXPECT_EQ(progress.breaths, 4);
    ASSERT_EQ(r.rows.size(), 3u);
    ASSERT_EQ(r.foundStrategies.size(), 3u);
    EXPECT_EQ(r.rows[0].text, "Long Call (Best)");
    EXPECT_EQ(r.rows[0].tag, "Long Call described");
    EXPECT_EQ(r.rows[1].text, "Long Call");
    EXPECT_EQ(r.rows[1].tag, "Long Call described");
    EXPECT_EQ(r.rows[2].text, "Long Put"); // loses all the way: maxValue stays 0
    EXPECT_NE(r.foundStrategies[0], r.foundStrategies[1]);
    EXPECT_NE(r.foundStrategies[0]->options[0], r.foundStrategies[1]->options[0]);
    EXPECT_EQ(r.foundStrategies[0]->maxValue, r.foundStrategies[1]->maxValue);
    EXPECT_EQ(r.foundStrategies[0]->name, "Long Call");
    EXPECT_EQ(r.foundStrategies[2]->name, "Long Put");
}

TEST_F(SearchFixture, ACancelledSearchTakesNoFurtherTemplateAndFindsNothing) {
    // Cancels once the first template has been reported.
    struct CancelAfterOne : Counting {
        bool cancelled() const override { return advanced >= 1; }
    } progress;
    const std::vector<StrategyPtr> library = {makeTemplate("Long Call", {"Buy,Call,-1,,,"}),
                                              makeTemplate("Long Put", {"Buy,Put,-1,,,"}),
                                              makeTemplate("Long Call Again", {"Buy,Call,-1,,,"})};
    const SearchResult r = Globals::runStrategies(library, input(), 1, &progress);
    EXPECT_EQ(progress.advanced, 1);
    EXPECT_TRUE(r.rows.empty());
    EXPECT_TRUE(r.foundStrategies.empty());
}

// Nothing profitable on the way: a search for the maximum profit lists nothing; one that
// minimizes the risk or seeks the best average lists what it found.
TEST_F(SearchFixture, NothingProfitableListsNothingUnderMaximumProfitOnly) {
    predictedPrice = 40;
    const struct {
        SearchCriterion criterion;
        std::size_t rows;
    } cases[] = {{SearchCriterion::MaximumProfit, 0},
                 {SearchCriterion::MinimizeRisk, 2},
                 {SearchCriterion::BestAverageProfits, 2}};
    for (const auto& c : cases) {
        const SearchResult r =
            Globals::runStrategies({makeTemplate("Long Call", {"Buy,Call,-1,,,"})}, input(c.criterion), 1);
        ASSERT_EQ(r.rows.size(), c.rows) << criterionName(c.criterion);
        EXPECT_EQ(r.foundStrategies.size(), c.rows);
        if (c.rows == 0) continue;
        EXPECT_EQ(r.rows[0].text, "Long Call (Best)");
        EXPECT_EQ(r.foundStrategies[0]->maxValue, 0);
    }
}

// "(Best)" is the best under the criterion, not the largest maximum: rising to 60, the
// in-the-money call (the 45) gains most at the end and on average, while the short 45 put
// never loses on the way (its lowest result is 0, against -57 for the cheapest long put,
// -62 for the out-of-the-money call and -107 for the 45 call).
TEST_F(SearchFixture, TheBestRowIsTheBestUnderTheCriterion) {
    const std::vector<StrategyPtr> library = {
        makeTemplate("Long Put", {"Buy,Put,-1,,,"}),
        makeTemplate("Long Call ITM", {"Buy,Call,1,,,"}),
        makeTemplate("Long Call OTM", {"Buy,Call,0,,,"}),
        makeTemplate("Short Put OTM", {"Sell,Put,0,,,"}),
    };
    const struct {
        SearchCriterion criterion;
        const char* best;
        double (*figure)(const Strategy&);
    } cases[] = {
        {SearchCriterion::MaximumProfit, "Long Call ITM", [](const Strategy& s) { return s.maxValue; }},
        {SearchCriterion::MinimizeRisk, "Short Put OTM", [](const Strategy& s) { return s.minValue; }},
        {SearchCriterion::BestAverageProfits, "Long Call ITM", [](const Strategy& s) { return s.average; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(criterionName(c.criterion));
        const SearchResult r = Globals::runStrategies(library, input(c.criterion), 1);
        ASSERT_EQ(r.rows.size(), library.size() + 1);
        EXPECT_EQ(r.rows[0].text, std::string(c.best) + " (Best)");
        EXPECT_EQ(r.foundStrategies[0]->name, c.best);
        // The best heads the ranked rows too, and no row does better by the criterion.
        EXPECT_EQ(r.rows[1].text, c.best);
        for (const StrategyPtr& s : r.foundStrategies)
            EXPECT_LE(c.figure(*s), c.figure(*r.foundStrategies[0])) << s->name;
    }
}

TEST_F(SearchFixture, TargetMustBeAnExpirationOfTheChain) {
    for (int index : {-1, 2}) {
        targetIndex = index;
        EXPECT_FALSE(pathTo(chain, prediction(), now).ok);
        const SearchResult r =
            Globals::runStrategies({makeTemplate("Long Call", {"Buy,Call,-1,,,"})}, input(), 1);
        EXPECT_TRUE(r.rows.empty()) << index;
    }
    targetIndex = 0;
    const PricePathSpec p = pathTo(chain, prediction(), now);
    ASSERT_TRUE(p.ok);
    EXPECT_DOUBLE_EQ(p.slope, (60 - 50.05) / (target.totalSeconds() - now.totalSeconds()));
    // A target that is not after now keeps the price at the ask.
    EXPECT_EQ(pathTo(chain, prediction(), target).slope, 0);
}

TEST(Ranking, ByNumericValueHighestFirstLaterFirstOnTies) {
    struct Figures {
        const char* name;
        double minValue;
        double maxValue;
    };
    const Figures figures[] = {{"A", -5, 10}, {"B", -123, 0}, {"C", 0, 0}, {"D", -5.4, 0}, {"E", -122.6, 0}};
    std::vector<StrategyPtr> candidates;
    for (const Figures& f : figures) {
        auto s = std::make_shared<Strategy>();
        s->name = f.name;
        s->description = std::string(f.name) + " tag";
        s->minValue = f.minValue;
        s->maxValue = f.maxValue;
        candidates.push_back(s);
    }
    const SearchResult r = rankCandidates(candidates, SearchCriterion::MinimizeRisk);
    std::vector<std::string> rows;
    for (const FoundRow& row : r.rows)
        rows.push_back(row.text);
    // Whole dollars: D and A both lose 5, E and B both 123. C loses nothing: the best, though
    // only A makes a profit.
    EXPECT_EQ(rows, (std::vector<std::string>{"C (Best)", "C", "D", "A", "E", "B"}));
    EXPECT_EQ(r.rows[2].tag, "D tag");
    ASSERT_EQ(r.foundStrategies.size(), 6u);
    EXPECT_EQ(r.foundStrategies[5]->minValue, -123);

    // Under Maximum Profit the same list ranks by maxValue.
    const SearchResult m = rankCandidates(candidates, SearchCriterion::MaximumProfit);
    EXPECT_EQ(m.rows[0].text, "A (Best)");
    EXPECT_EQ(m.rows[1].text, "A");
    EXPECT_EQ(m.rows[2].text, "E");
}

// Each unit of the spread brings 5 dollars in, but two flat fees make one unit a debit of
// 15: the budget's loop runs on to 5 units, a credit, and the spread is found.
TEST_F(SearchFixture, ACreditSpreadWhoseFeesMakeADebitIsScaledAndFound) {
    chain.loadedOptions.clear();
    add("Call", 55, target, 0.29, 0.35);
    add("Call", 60, target, 0.15, 0.20);
    predictedPrice = 45;
    const std::vector<StrategyPtr> library = {
        makeTemplate("Bear Call Spread", {"Sell,Call,-1,,,", "Buy,Call,-1,Higher 0,1 0,Equal 0"})};
    const SearchResult r = Globals::runStrategies(library, input(), 1000);
    ASSERT_FALSE(r.rows.empty());
    EXPECT_EQ(r.rows[0].text, "Bear Call Spread (Best)");
    const Strategy& s = *r.foundStrategies[0];
    ASSERT_EQ(s.options.size(), 2u);
    EXPECT_EQ(s.options[0]->op_amount, 5);
    EXPECT_EQ(s.options[1]->op_amount, 5);
    EXPECT_DOUBLE_EQ(s.findCost(), 5);
}
