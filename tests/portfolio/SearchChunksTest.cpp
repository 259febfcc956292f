// The search as it runs, cut into chunks on several threads and skipping what its bounds
// rule out, against every combination tried one after the other: the same ranked list with
// the same figures, on chains large enough for both.
#include "portfolio/Search.h"
#include "portfolio/SearchEngine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vexa;

namespace {

const DateTime kNow = DateTime::fromFields(2026, 11, 19, 10, 0);
const DateTime kTarget = DateTime::fromFields(2026, 12, 18, 23, 59);
const DateTime kLater = DateTime::fromFields(2027, 1, 15, 23, 59);

// A chain around 50: `strikes` strikes 2.5 apart for the target day and the month after,
// calls first, every option quoted twice alike (two books, as exchanges list them), so that
// many combinations tie. Far strikes are bid at 0. `ascending` false lists the strikes
// from the top down.
Chain makeChain(int strikes, bool ascending = true) {
    Chain chain;
    chain.init();
    chain.asset = "XYZ CORP (XYZ)";
    chain.bid = 49.95;
    chain.ask = 50.05;
    chain.aveVol = 0.25;
    chain.multiple = 100;
    auto u = std::make_shared<Asset>();
    u->Ticker = "XYZ";
    u->asset = chain.asset;
    u->bid = chain.bid;
    u->ask = chain.ask;
    chain.underlying = u;
    chain.expirations = {kTarget, kLater};
    for (const char* type : {"Call", "Put"})
        for (const DateTime& expiration : chain.expirations)
            for (int i = 0; i < strikes; ++i) {
                const int k = ascending ? i : strikes - 1 - i;
                const double strike =
                    50 +
                    2.5 * (k - strikes / 2); // NOLINT(bugprone-integer-division): whole steps from the middle
                const bool call = type[0] == 'C';
                const double months = expiration == kTarget ? 1 : 2;
                const double intrinsic = std::max(0.0, call ? 50 - strike : strike - 50);
                const double value = intrinsic + 2.2 * std::sqrt(months) *
                                                     std::exp(-std::pow((strike - 50) / (7 * months), 2));
                const double bid = std::floor((value - 0.05) * 20) / 20,
                             ask = std::ceil((value + 0.05) * 20) / 20;
                for (const char* book : {"A", "B"}) {
                    auto o = std::make_shared<Option>();
                    o->type = type;
                    o->strike = strike;
                    o->expiration = expiration;
                    o->bid = std::max(0.0, bid);
                    o->ask = ask;
                    o->multiple = 100;
                    o->implied = 0.25;
                    o->asset = "XYZ";
                    o->Ticker = std::string("XYZ ") + type + " " + std::to_string(strike) + " " +
                                std::to_string(expiration.month()) + book;
                    chain.loadedOptions.push_back(o);
                }
            }
    return chain;
}

StrategyPtr makeTemplate(const std::string& name, std::vector<std::string> legs) {
    auto t = std::make_shared<Strategy>();
    t->name = name;
    t->description = name + " described";
    t->enabled = true;
    t->pre_ops = std::move(legs);
    return t;
}

// Templates of every form, the butterflies the largest; the last one relates legs to later
// legs and to the stock.
std::vector<StrategyPtr> library() {
    return {
        makeTemplate("Long Call", {"Buy,Call,-1,,,"}),
        makeTemplate("Short Put", {"Sell,Put,0,,,"}),
        makeTemplate("Covered Call", {"Buy,Stock,-1,,,", "Sell,Call,0,,,"}),
        makeTemplate("Collar", {"Buy,Stock,-1,,,", "Buy,Put,0,,,", "Sell,Call,0,Higher 1,,Equal 1"}),
        makeTemplate("Bull Call Spread", {"Buy,Call,-1,,,", "Sell,Call,-1,Higher 0,1 0,Equal 0"}),
        makeTemplate("Bull Put Spread", {"Sell,Put,-1,,,", "Buy,Put,-1,Lower 0,1 0,Equal 0"}),
        makeTemplate("Short Straddle", {"Sell,Call,-1,,,", "Sell,Put,-1,Equal 0,1 0,Equal 0"}),
        makeTemplate("Call Ratio Spread", {"Buy,Call,-1,,,", "Sell,Call,-1,Higher 0,2 0,Equal 0"}),
        makeTemplate("Put Backspread", {"Sell,Put,-1,,,", "Buy,Put,-1,Lower 0,2 0,Equal 0"}),
        makeTemplate("Call Butterfly", {"Buy,Call,-1,,,", "Sell,Call,-1,Lower 0,2 0,Equal 0",
                                        "Buy,Call,-1,Lower 1,1 0,Equal 0"}),
        makeTemplate("Put Butterfly",
                     {"Buy,Put,-1,,,", "Sell,Put,-1,Lower 0,2 0,Equal 0", "Buy,Put,-1,Lower 1,1 0,Equal 0"}),
        makeTemplate("Tangle", {"Buy,Put,-1,Lower 2,,", "Sell,Call,-1,Higher 2,2 0,Equal 0",
                                "Buy,Call,-1,Higher 0,1 1,Equal 0"}),
    };
}

void expectSameResult(const SearchResult& a, const SearchResult& b, const std::string& where) {
    ASSERT_EQ(a.rows.size(), b.rows.size()) << where;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const std::string row = where + ", row " + std::to_string(i);
        EXPECT_EQ(a.rows[i].text, b.rows[i].text) << row;
        const Strategy &x = *a.foundStrategies[i], &y = *b.foundStrategies[i];
        EXPECT_EQ(x.maxValue, y.maxValue) << row;
        EXPECT_EQ(x.minValue, y.minValue) << row;
        EXPECT_EQ(x.average, y.average) << row;
        ASSERT_EQ(x.options.size(), y.options.size()) << row;
        ASSERT_EQ(x.assets.size(), y.assets.size()) << row;
        for (std::size_t j = 0; j < x.options.size(); ++j) {
            EXPECT_EQ(x.options[j]->Ticker, y.options[j]->Ticker) << row;
            EXPECT_EQ(x.options[j]->op_amount, y.options[j]->op_amount) << row;
        }
        for (std::size_t j = 0; j < x.assets.size(); ++j)
            EXPECT_EQ(x.assets[j]->op_amount, y.assets[j]->op_amount) << row;
    }
}

void expectSameOutcome(const search::Outcome& a, const search::Outcome& b, const std::string& where) {
    EXPECT_EQ(a.found, b.found) << where;
    EXPECT_EQ(a.combination, b.combination) << where;
    EXPECT_EQ(a.factor, b.factor) << where;
    EXPECT_EQ(a.maxValue, b.maxValue) << where;
    EXPECT_EQ(a.minValue, b.minValue) << where;
    EXPECT_EQ(a.average, b.average) << where;
}

struct Counting : ProgressSink {
    std::atomic<int> advanced{0};
    void advance(std::int64_t amount) override { advanced += static_cast<int>(amount); }
};

} // namespace

// Up, down and flat; budgets that fill many units or hardly one; maximum losses that rule
// out most combinations or none; fees, none (ties everywhere), or a flat fee that pays (no
// bounds, the chunks alone); the maximum loss along the path only, or at expiration too.
TEST(SearchChunks, FindTheSameBestAsEveryCombinationInTurn) {
    const struct {
        double price, budget, maxLoss, flatFee, perContract;
        bool ascending;
    } scenarios[] = {
        {56, 2000, 1000, 10, 2, true}, {44, 800, 400, 10, 2, true}, {50.5, 5000, 1e6, 10, 2, true},
        {58, 900, 1e12, -1, 2, true},  {47, 1500, 800, 0, 0, true}, {53, 2500, 1200, 10, 2, false},
    };
    const std::vector<StrategyPtr> templates = library();
    for (const auto& sc : scenarios) {
        const Chain chain = makeChain(40, sc.ascending);
        Preference prefs;
        prefs.flatFee = sc.flatFee;
        prefs.CperT = sc.perContract;
        prefs.maxLoss = sc.maxLoss;
        prefs.priceWidth = 0.4;
        for (bool pathOnly : {true, false})
            for (SearchCriterion criterion : {SearchCriterion::MaximumProfit, SearchCriterion::MinimizeRisk,
                                              SearchCriterion::BestAverageProfits}) {
                prefs.maxLossPathOnly = pathOnly;
                const std::string where = std::string(criterionName(criterion)) + " to " +
                                          std::to_string(sc.price) + ", budget " + std::to_string(sc.budget) +
                                          ", loss " + std::to_string(sc.maxLoss) +
                                          (pathOnly ? " along the path" : " at expiration too") +
                                          (sc.ascending ? "" : ", strikes falling");
                const SearchInput in{chain, Prediction{kTarget, sc.price}, criterion, prefs, kNow};
                Counting progress;
                const SearchResult fast = Globals::runStrategies(templates, in, sc.budget, &progress);
                EXPECT_EQ(progress.advanced, static_cast<int>(templates.size())) << where;
                EXPECT_GT(fast.rows.size(), pathOnly ? 6u : 2u) << where;
                expectSameResult(fast, search::runEveryCombination(templates, in, sc.budget), where);
            }
    }
}

// Cancelling stops a search within a template: the butterfly's chunks left are not taken,
// it is never reported done, and nothing is found.
TEST(SearchChunks, CancellingStopsWithinATemplate) {
    struct CancelSoon : Counting {
        mutable std::atomic<int> asked{0};
        bool cancelled() const override { return ++asked > 2; }
    } progress;
    const Chain chain = makeChain(40);
    Preference prefs;
    prefs.flatFee = 10;
    prefs.CperT = 2;
    prefs.maxLoss = 1e6;
    prefs.priceWidth = 0.4;
    const SearchInput in{chain, Prediction{kTarget, 55}, SearchCriterion::MaximumProfit, prefs, kNow};
    const std::vector<StrategyPtr> butterfly = {library()[9]};
    const SearchResult r = Globals::runStrategies(butterfly, in, 2000, &progress);
    EXPECT_EQ(progress.advanced, 0);
    EXPECT_TRUE(r.rows.empty());
    // Not cancelled, the same search finds the butterfly.
    EXPECT_FALSE(Globals::runStrategies(butterfly, in, 2000).rows.empty());
}

// One template at a time, its chunks taken last first, so that every chunk is measured
// against bests found later in the list; then with the maximum loss set to exactly what
// the best loses (one price a day: the loss at the middle price is the worst), which keeps
// it in. A budget of 1 leaves every factor at 1, where the bounds are closest.
TEST(SearchChunks, ChunksTakenLastFirstAndABestRightAtTheMaximumLoss) {
    const Chain chain = makeChain(40);
    Preference prefs;
    prefs.flatFee = 10;
    prefs.CperT = 2;
    prefs.priceWidth = 0;
    prefs.maxLossPathOnly = true; // the bounds of the path, at its own maximum loss
    for (double budget : {1.0, 2000.0})
        for (SearchCriterion criterion : {SearchCriterion::MaximumProfit, SearchCriterion::MinimizeRisk,
                                          SearchCriterion::BestAverageProfits})
            for (const StrategyPtr& t : library()) {
                const std::string where =
                    t->name + ", " + criterionName(criterion) + ", budget " + std::to_string(budget);
                prefs.maxLoss = 1e12;
                const SearchInput in{chain, Prediction{kTarget, 55}, criterion, prefs, kNow};
                search::PricePath path(chain, in, kTarget, pathTo(chain, in.prediction, kNow).slope);
                auto searched = [&](bool everyCombination) {
                    search::TemplateSearch s(parseLegs(t->pre_ops), in, kTarget, budget, path);
                    s.prepare();
                    if (everyCombination) return s.runEveryCombination();
                    for (int i = s.chunks(); i-- > 0;)
                        s.runChunk(i);
                    return s.outcome();
                };
                const search::Outcome free = searched(true);
                ASSERT_TRUE(free.found) << where;
                expectSameOutcome(searched(false), free, where);
                if (!(free.minValue < 0)) continue;
                prefs.maxLoss = -free.minValue;
                expectSameOutcome(searched(true), free, where + ", at the maximum loss");
                expectSameOutcome(searched(false), free, where + ", at the maximum loss");
            }
}
