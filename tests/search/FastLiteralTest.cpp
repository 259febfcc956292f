// The fast search against the search written out (vexa_search_literal): the same ranked
// list with the same figures, on generated chains with the delivered template library and
// on templates that stretch the leg rules.
#include "SearchFixture.h"
#include "marketdata/CboeReader.h"
#include "marketdata/SampleQuotes.h"
#include "portfolio/Combinations.h"
#include "portfolio/SearchLiteral.h"
#include "storage/FileHandling.h"
#include "storage/StrategiesFile.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

using namespace vexa;

namespace {

void expectSamePosition(const Asset& a, const Asset& b, const std::string& where) {
    EXPECT_EQ(a.Ticker, b.Ticker) << where;
    EXPECT_EQ(a.op_type, b.op_type) << where;
    EXPECT_EQ(a.op_amount, b.op_amount) << where;
    EXPECT_EQ(a.op_ask, b.op_ask) << where;
    EXPECT_EQ(a.op_bid, b.op_bid) << where;
    EXPECT_EQ(a.op_commission, b.op_commission) << where;
    EXPECT_EQ(a.operation, b.operation) << where;
    EXPECT_EQ(a.summary, b.summary) << where;
    EXPECT_EQ(a.description, b.description) << where;
}

void expectSameStrategy(const Strategy& a, const Strategy& b, const std::string& where) {
    EXPECT_EQ(a.name, b.name) << where;
    EXPECT_EQ(a.description, b.description) << where;
    EXPECT_EQ(a.maxValue, b.maxValue) << where;
    EXPECT_EQ(a.minValue, b.minValue) << where;
    EXPECT_EQ(a.average, b.average) << where;
    ASSERT_EQ(a.assets.size(), b.assets.size()) << where;
    ASSERT_EQ(a.options.size(), b.options.size()) << where;
    for (std::size_t i = 0; i < a.assets.size(); ++i)
        expectSamePosition(*a.assets[i], *b.assets[i], where);
    for (std::size_t i = 0; i < a.options.size(); ++i) {
        const Option &x = *a.options[i], &y = *b.options[i];
        expectSamePosition(x, y, where);
        EXPECT_EQ(x.strike, y.strike) << where;
        EXPECT_EQ(x.expiration, y.expiration) << where;
        EXPECT_EQ(x.op_implied, y.op_implied) << where;
        EXPECT_EQ(x.op_intrinsic, y.op_intrinsic) << where;
        EXPECT_EQ(x.op_oi, y.op_oi) << where;
        EXPECT_EQ(x.op_timePremium, y.op_timePremium) << where;
        EXPECT_EQ(x.op_volume, y.op_volume) << where;
    }
}

void expectSameResult(const SearchResult& fast, const SearchResult& literal, const std::string& where) {
    ASSERT_EQ(fast.rows.size(), literal.rows.size()) << where;
    ASSERT_EQ(fast.foundStrategies.size(), literal.foundStrategies.size()) << where;
    for (std::size_t i = 0; i < fast.rows.size(); ++i) {
        EXPECT_EQ(fast.rows[i].text, literal.rows[i].text) << where << " row " << i;
        EXPECT_EQ(fast.rows[i].tag, literal.rows[i].tag) << where << " row " << i;
        expectSameStrategy(*fast.foundStrategies[i], *literal.foundStrategies[i],
                           where + " row " + std::to_string(i));
    }
}

// The delivered library, with every template switched on unless `asDelivered`.
std::vector<StrategyPtr> deliveredLibrary(bool asDelivered = false) {
    std::vector<StrategyPtr> library;
    const QString folder = FileHandling::deliveredDataFolder();
    if (folder.isEmpty()) return library;
    const Status r = FileHandling::readStrategies(
        FileHandling::pathIn(folder, FileHandling::kStrategiesFileName), library);
    if (!r.ok()) library.clear();
    if (!asDelivered)
        for (const StrategyPtr& s : library)
            s->enabled = true;
    return library;
}

// A chain read from a generated quote file: 10 strikes around 50, three monthly
// expirations, the first 30 days out.
struct GeneratedChain {
    Preference prefs;
    std::vector<UnderlyingKindPtr> kinds;
    std::vector<ExpirationDatePtr> calendar;
    DateTime now = DateTime::fromFields(2026, 11, 19, 10, 0);
    FixedClock clock{now};
    SilentMessenger messenger;
    ChainPtr chain;

    GeneratedChain(int strikes, int expirations) {
        prefs.setFirstStartValues({});
        SampleSpec sample;
        sample.now = now;
        sample.strikes = strikes;
        sample.expirations = expirations;
        std::istringstream in(makeSampleQuotes(sample));
        chain = Globals::writeoptions(in, MarketContext{prefs, kinds, calendar, clock, messenger}).value();
    }
};

// What a reader takes, on a clock fixed at `now`.
struct ReadingAt {
    Preference prefs;
    std::vector<UnderlyingKindPtr> kinds;
    std::vector<ExpirationDatePtr> calendar;
    FixedClock clock;
    SilentMessenger messenger;
    explicit ReadingAt(const DateTime& now) : clock(now) { prefs.setFirstStartValues({}); }
    MarketContext context() { return {prefs, kinds, calendar, clock, messenger}; }
};

// Every position of every strategy found is taken at a price above 0: a purchase at its ask,
// a sale at its bid; no option of `unquoted` is among them.
void expectNoLegAtZero(const SearchResult& r, const std::string& where) {
    for (const StrategyPtr& s : r.foundStrategies)
        for (const OptionPtr& o : s->options) {
            SCOPED_TRACE(where + ", " + s->name + ", " + o->Ticker);
            EXPECT_FALSE(o->unquoted());
            if (o->op_type == "Buy") {
                EXPECT_GT(o->op_ask, 0);
            } else if (o->op_type == "Sell") {
                EXPECT_GT(o->op_bid, 0);
            }
        }
}

} // namespace

// A 2016 AAPL file whose mini options no one quotes: taken as written, a straddle of two
// blank 65.00 minis costs nothing and the budget multiplies it into hundreds of contracts.
// Aiming at 120 on 20 Jan 2017 with US$ 3,000, no criterion takes a leg at 0, fast or
// written out, and both rank alike.
TEST(FastSearch, NoCriterionTakesALegAtAPriceOf0) {
    const DateTime now = DateTime::fromFields(2016, 11, 4, 16, 30);
    ReadingAt reading(now);
    Preference& prefs = reading.prefs;
    // Scaled to US$ 3,000 every strategy loses past the maximum loss of 1,000 somewhere at
    // expiration: the list along the path only.
    prefs.maxLossPathOnly = true;
    std::ifstream file(std::string(VEXA_QUOTE_FIXTURES) + "/aapl-2016.dat", std::ios::binary);
    ASSERT_TRUE(file.is_open());
    const ChainResult read = Globals::writeoptions(file, reading.context());
    ASSERT_TRUE(read.ok()) << read.message();
    const Chain& chain = *read.value();
    const std::vector<StrategyPtr> library = deliveredLibrary();
    ASSERT_FALSE(library.empty());
    const Prediction prediction{chain.expirations.back(), 120};
    ASSERT_EQ(prediction.day.toIso(), "2017-01-20 23:59:00");
    for (SearchCriterion criterion : {SearchCriterion::MaximumProfit, SearchCriterion::MinimizeRisk,
                                      SearchCriterion::BestAverageProfits}) {
        const std::string where = criterionName(criterion);
        const SearchInput in{chain, prediction, criterion, prefs, now};
        const SearchResult fast = Globals::runStrategies(library, in, 3000);
        EXPECT_FALSE(fast.rows.empty()) << where;
        expectNoLegAtZero(fast, where);
        // The chain's weeklies share November with the monthly: the positions name their day.
        for (const StrategyPtr& s : fast.foundStrategies)
            for (const OptionPtr& o : s->options)
                EXPECT_NE(o->summary.find(" 20 Jan 17 "), std::string::npos) << where << ": " << o->summary;
        expectSameResult(fast, literal::runStrategies(library, in, 3000), where);
    }
}

// The whole chain of the reader's benchmark, a file like a real day's AAPL quotes (14
// months of 100 strikes around 500, far strikes bid at 0): the strategies found take no leg
// at a price of 0.
TEST(FastSearch, NoLegAtAPriceOf0OnAWholeDaysChain) {
    const DateTime now = DateTime::fromFields(2006, 4, 28, 12, 0);
    ReadingAt reading(now);
    const Preference& prefs = reading.prefs;
    SampleSpec sample;
    sample.now = now;
    sample.price = 500;
    sample.expirations = 14;
    sample.strikes = 100;
    std::istringstream file(makeSampleQuotes(sample));
    const ChainPtr chain = Globals::writeoptions(file, reading.context()).value();
    ASSERT_TRUE(chain);
    const auto bidAt0 = std::count_if(chain->loadedOptions.begin(), chain->loadedOptions.end(),
                                      [](const OptionPtr& o) { return o && !(o->bid > 0); });
    ASSERT_GT(bidAt0, 0); // the far strikes: a sale there would take in nothing
    const std::vector<StrategyPtr> library = deliveredLibrary();
    ASSERT_FALSE(library.empty());
    for (SearchCriterion criterion : {SearchCriterion::MaximumProfit, SearchCriterion::MinimizeRisk,
                                      SearchCriterion::BestAverageProfits}) {
        const SearchInput in{*chain, Prediction{chain->expirations.at(0), 470}, criterion, prefs, now};
        const SearchResult r = Globals::runStrategies(library, in, 5000);
        EXPECT_FALSE(r.rows.empty()) << criterionName(criterion);
        expectNoLegAtZero(r, criterionName(criterion));
    }
}

// A crossed quote (its bid above its ask) is no price to trade at: neither search takes an
// option so quoted, and both rank alike without them.
TEST(FastSearch, NoStrategyTakesACrossedQuote) {
    const DateTime now = DateTime::fromFields(2006, 4, 28, 12, 0);
    ReadingAt reading(now);
    const Preference& prefs = reading.prefs;
    SampleSpec sample;
    sample.now = now;
    sample.price = 500;
    sample.expirations = 3;
    sample.strikes = 30;
    std::istringstream file(makeSampleQuotes(sample));
    const ChainPtr chain = Globals::writeoptions(file, reading.context()).value();
    ASSERT_TRUE(chain);
    const std::vector<StrategyPtr> library = deliveredLibrary();
    const SearchInput in{*chain, Prediction{chain->expirations.at(0), 470},
                         SearchCriterion::BestAverageProfits, prefs, now};
    std::set<std::string> taken;
    for (const StrategyPtr& s : Globals::runStrategies(library, in, 5000).foundStrategies)
        for (const OptionPtr& o : s->options)
            taken.insert(o->Ticker);
    ASSERT_FALSE(taken.empty());
    for (const OptionPtr& o : chain->loadedOptions)
        if (o && taken.count(o->Ticker) > 0) {
            o->bid = o->ask + 0.10;
            o->crossed = true;
        }
    const SearchResult fast = Globals::runStrategies(library, in, 5000);
    EXPECT_FALSE(fast.rows.empty());
    for (const StrategyPtr& s : fast.foundStrategies)
        for (const OptionPtr& o : s->options)
            EXPECT_EQ(taken.count(o->Ticker), 0U) << o->Ticker;
    expectSameResult(fast, literal::runStrategies(library, in, 5000), "crossed quotes");
}

TEST(FastSearch, CombinationListsMatchTheWrittenOutOnes) {
    GeneratedChain g(10, 3);
    ASSERT_TRUE(g.chain);
    const std::vector<StrategyPtr> library = deliveredLibrary();
    ASSERT_EQ(library.size(), 26u);
    for (std::size_t e = 0; e < g.chain->expirations.size(); ++e)
        for (const StrategyPtr& t : library)
            EXPECT_EQ(Globals::getCombinations(t->pre_ops, *g.chain, g.chain->expirations[e]),
                      literal::getCombinations(t->pre_ops, *g.chain, g.chain->expirations[e]))
                << t->name << " to expiration " << e;
}

TEST(FastSearch, RanksTheDeliveredLibraryAsTheWrittenOutSearch) {
    GeneratedChain g(10, 3);
    ASSERT_TRUE(g.chain);
    const std::vector<StrategyPtr> library = deliveredLibrary();
    ASSERT_FALSE(library.empty());
    const struct {
        double price, budget, maxLoss;
        int expiration;
    } scenarios[] = {
        {56, 2000, 1000, 0},  // a rise to the first month, scaled to the budget
        {44, 800, 400, 0},    // a fall, most combinations past the maximum loss
        {50.5, 5000, 1e6, 1}, // flat to the second month, no loss limit
        {61, 1, 1000, 1},     // a budget below every unit
    };
    for (const auto& sc : scenarios) {
        const Prediction prediction{g.chain->expirations.at(static_cast<std::size_t>(sc.expiration)),
                                    sc.price};
        g.prefs.maxLoss = sc.maxLoss;
        for (bool pathOnly : {true, false})
            for (SearchCriterion criterion : {SearchCriterion::MaximumProfit, SearchCriterion::MinimizeRisk,
                                              SearchCriterion::BestAverageProfits}) {
                g.prefs.maxLossPathOnly = pathOnly;
                const SearchInput in{*g.chain, prediction, criterion, g.prefs, g.now};
                const std::string where = std::string(criterionName(criterion)) + " to " +
                                          std::to_string(sc.price) + " budget " + std::to_string(sc.budget) +
                                          (pathOnly ? " along the path" : " at expiration too");
                const SearchResult fast = Globals::runStrategies(library, in, sc.budget);
                const SearchResult slow = literal::runStrategies(library, in, sc.budget);
                EXPECT_GT(fast.rows.size(), pathOnly ? 5u : 2u) << where;
                expectSameResult(fast, slow, where);
            }
    }
}

// Sell the 55 call at its bid of 0.29, buy the 60 at its ask of 0.20, flat fee 10 and 2 a
// contract: each unit brings 5 dollars in, but the fees make one unit a debit of 15; the
// outlay by factor is -15, -10, -5, 0, +5, and the budget's loop runs on to 5 units, a
// credit. On the way down to 45 the spread keeps its 5 dollars every day: the best of the
// delivered library, found alike by both searches under every criterion.
TEST_F(SearchFixture, TwoCallChainFindsTheScaledBearCallSpreadAsTheWrittenOutSearch) {
    chain.loadedOptions.clear();
    add("Call", 55, target, 0.29, 0.35);
    add("Call", 60, target, 0.15, 0.20);
    predictedPrice = 45;
    for (bool asDelivered : {true, false}) {
        const std::vector<StrategyPtr> library = deliveredLibrary(asDelivered);
        ASSERT_EQ(library.size(), 26u);
        for (SearchCriterion criterion : {SearchCriterion::MaximumProfit, SearchCriterion::MinimizeRisk,
                                          SearchCriterion::BestAverageProfits}) {
            const std::string where =
                std::string(criterionName(criterion)) + (asDelivered ? "" : ", every template");
            const SearchResult fast = Globals::runStrategies(library, input(criterion), 1000);
            expectSameResult(fast, literal::runStrategies(library, input(criterion), 1000), where);
            if (!asDelivered) continue;
            ASSERT_FALSE(fast.rows.empty()) << where;
            EXPECT_EQ(fast.rows[0].text, "Bear Call Spread (Best)") << where;
            const Strategy& s = *fast.foundStrategies[0];
            ASSERT_EQ(s.options.size(), 2u) << where;
            EXPECT_EQ(s.options[0]->op_amount, 5) << where;
            EXPECT_EQ(s.options[1]->op_amount, 5) << where;
            EXPECT_DOUBLE_EQ(s.findCost(), 5) << where;
            EXPECT_DOUBLE_EQ(s.maxValue, 5) << where;
        }
    }
}

// Enough combinations (the butterflies alone list some 60,000 on this chain) for the
// search to share the templates with a second thread.
TEST(FastSearch, SearchOnTwoThreadsRanksAsTheWrittenOutSearch) {
    GeneratedChain g(20, 2);
    ASSERT_TRUE(g.chain);
    const std::vector<StrategyPtr> library = deliveredLibrary();
    ASSERT_FALSE(library.empty());
    const Prediction prediction{g.chain->expirations.at(0), 47};
    for (SearchCriterion criterion : {SearchCriterion::MaximumProfit, SearchCriterion::BestAverageProfits}) {
        const SearchInput in{*g.chain, prediction, criterion, g.prefs, g.now};
        const SearchResult fast = Globals::runStrategies(library, in, 3000);
        EXPECT_GT(fast.rows.size(), 5u);
        expectSameResult(fast, literal::runStrategies(library, in, 3000), criterionName(criterion));
    }
}

// Leg texts that stretch the rules: relations to the stock, to later legs, to no leg, to
// the leg itself; words in other letter cases; dates that impose nothing; odd quantities.
TEST_F(SearchFixture, UnusualTemplatesMatchTheWrittenOutSearch) {
    const std::vector<std::vector<std::string>> templates = {
        {"Buy,Call,-1,,,Any 0"},
        {"Buy,Stock,-1,,,", "Sell,Call,-1,Lower 0,,Equal 0"},
        {"Sell,Stock,-1,,,", "Buy,Call,1,,3 0,"},
        {"Buy,Call,-1,Lower 1,,", "Sell,Call,-1,,,"},
        {"Buy,Call,-1,Higher 7,,Equal 9", "Sell,Put,-1,higher 0,,equal 0"},
        {"Buy,Put,-1,,,", "Sell,Put,-1,Lower 0,0.5 0,Equal 0", "Buy,Put,-1,Higher 2,,Equal 1"},
        {"Buy,Call,-1,,,", "Sell,Call,-1,Equal 0,,Other 0", "Buy,Call,-1,Higher 0,2.7 1,"},
        {"Buy,Stock,-1,,,", "Sell,Call,0,,,", "Sell,Call,0,Higher 1,1 1,Equal 2"},
        {"Hold,Call,-1,,,"},
        {"Buy,Call,-1,,2 0,"},
    };
    targetIndex = 1; // January: December options stop counting on the way
    const PricePathSpec p = pathTo(chain, prediction(), now);
    for (double budget : {1.0, 700.0, 4000.0})
        for (SearchCriterion criterion : {SearchCriterion::MaximumProfit, SearchCriterion::MinimizeRisk,
                                          SearchCriterion::BestAverageProfits})
            for (const auto& legs : templates) {
                const SearchInput in = input(criterion);
                const StrategyPtr fast = Globals::getStratFromStrings(legs, p.target, budget, in, p.slope);
                const StrategyPtr slow = literal::getStratFromStrings(legs, p.target, budget, in, p.slope);
                expectSameStrategy(*fast, *slow,
                                   testing::PrintToString(legs) + " budget " + std::to_string(budget));
            }
}

namespace {

// The lowest result at expiration of a found strategy read every cent from 0 to three
// times today's price, and far above it (where a loss without bound shows).
double sweptWorst(const Strategy& s, const DateTime& now, double ask) {
    double worst = s.findResult(1e6, now);
    for (int cents = 0; cents <= static_cast<int>(300 * ask); ++cents)
        worst = std::min(worst, s.findResult(cents / 100.0, now));
    return worst;
}

// No strategy found ends below the maximum loss at expiration, at any price.
void expectNoneBeyondTheMaximumLoss(const SearchResult& r, const DateTime& now, double ask, double maxLoss,
                                    const std::string& where) {
    for (const StrategyPtr& s : r.foundStrategies) {
        EXPECT_GE(s->worstAtExpiration(now), -maxLoss) << where << ": " << s->name;
        EXPECT_GE(sweptWorst(*s, now, ask), -maxLoss) << where << ": " << s->name;
    }
}

// Whether some strategy found ends below the maximum loss at expiration.
bool someBeyondTheMaximumLoss(const SearchResult& r, const DateTime& now, double maxLoss) {
    return std::any_of(r.foundStrategies.begin(), r.foundStrategies.end(),
                       [&](const StrategyPtr& s) { return s->worstAtExpiration(now) < -maxLoss; });
}

} // namespace

// Rising to 60 the puts all expire worthless, and the path (its low prices half today's,
// its high ones half as much again) never comes near 45: a backspread that sells the 55 put
// and buys two 45 puts loses 596 there, past a maximum loss of 500. Along the path only, it
// is the best backspread; at expiration too, the 55/50 one (worst 386) is, fast and written
// out alike. Calls sold on a fall lose without bound above their strike: found along a
// narrow path only, whatever the maximum loss.
TEST_F(SearchFixture, TheMaximumLossAtExpirationRulesOutWhatThePathMisses) {
    const std::vector<std::string> backspread = {"Sell,Put,-1,,,", "Buy,Put,-1,Lower 0,2 0,Equal 0"};
    const std::vector<std::string> shortCall = {"Sell,Call,-1,,,"};
    const struct {
        const std::vector<std::string>& legs;
        double price, maxLoss, width;
        bool pathOnly;
        double sold, bought; // strikes; 0: nothing found
        double worst;
    } cases[] = {
        {backspread, 60, 500, 2.0, true, 55, 45, -596},
        {backspread, 60, 500, 2.0, false, 55, 50, -386},
        {shortCall, 45, 1e9, 0.1, true, 45, 0, -std::numeric_limits<double>::infinity()},
        {shortCall, 45, 1e9, 0.1, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string where =
            testing::PrintToString(c.legs) + (c.pathOnly ? " along the path" : " at expiration too");
        predictedPrice = c.price;
        prefs.maxLoss = c.maxLoss;
        prefs.priceWidth = c.width;
        prefs.maxLossPathOnly = c.pathOnly;
        const StrategyPtr fast = best(c.legs);
        expectSameStrategy(*fast, *literal::getStratFromStrings(c.legs, target, 1, input(), slope()), where);
        if (c.sold == 0) {
            EXPECT_TRUE(fast->options.empty()) << where;
            continue;
        }
        ASSERT_EQ(fast->options.size(), c.bought == 0 ? 1u : 2u) << where;
        EXPECT_EQ(fast->options[0]->strike, c.sold) << where;
        if (c.bought != 0) {
            EXPECT_EQ(fast->options[1]->strike, c.bought) << where;
        }
        EXPECT_EQ(fast->worstAtExpiration(now), c.worst) << where;
    }
}

// The AAPL file of 2016 aiming at 120 for January with US$ 1,000 and a maximum loss of
// 1,000: along the path only, the list holds strategies that lose more at expiration (a
// straddle between its strikes, a backspread at its lower strike); with the loss at
// expiration kept, no strategy found loses more than 1,000 at any price. Both searches list
// the same under every criterion.
TEST(FastSearch, NoStrategyFoundOnTheAaplFileLosesPastTheMaximumAtExpiration) {
    const DateTime now = DateTime::fromFields(2016, 11, 4, 16, 30);
    ReadingAt reading(now);
    Preference& prefs = reading.prefs;
    std::ifstream file(std::string(VEXA_QUOTE_FIXTURES) + "/aapl-2016.dat", std::ios::binary);
    ASSERT_TRUE(file.is_open());
    const ChainResult read = Globals::writeoptions(file, reading.context());
    ASSERT_TRUE(read.ok()) << read.message();
    const Chain& chain = *read.value();
    const std::vector<StrategyPtr> library = deliveredLibrary();
    ASSERT_FALSE(library.empty());
    ASSERT_EQ(prefs.maxLoss, 1000);
    const Prediction prediction{chain.expirations.back(), 120};
    for (bool pathOnly : {true, false})
        for (SearchCriterion criterion : {SearchCriterion::MaximumProfit, SearchCriterion::MinimizeRisk,
                                          SearchCriterion::BestAverageProfits}) {
            prefs.maxLossPathOnly = pathOnly;
            const std::string where =
                std::string(criterionName(criterion)) + (pathOnly ? " along the path" : " at expiration too");
            const SearchInput in{chain, prediction, criterion, prefs, now};
            const SearchResult fast = Globals::runStrategies(library, in, 1000);
            expectSameResult(fast, literal::runStrategies(library, in, 1000), where);
            EXPECT_GT(fast.rows.size(), 3u) << where;
            if (pathOnly) {
                EXPECT_TRUE(someBeyondTheMaximumLoss(fast, now, prefs.maxLoss)) << where;
            } else {
                expectNoneBeyondTheMaximumLoss(fast, now, chain.ask, prefs.maxLoss, where);
            }
        }
}

// A chain the size of an index's month (350 strikes 0.25 apart, some 650 calls and 650 puts
// on the target day), aiming at 55 from 50 with US$ 2,000 and first-start preferences: with
// the loss at expiration kept, no strategy found loses more than the maximum at any price
// under any criterion; along the path only, some do.
TEST(FastSearch, NoStrategyFoundOnAnIndexSizedChainLosesPastTheMaximumAtExpiration) {
    const DateTime now = DateTime::fromFields(2026, 11, 19, 10, 0);
    ReadingAt reading(now);
    Preference& prefs = reading.prefs;
    SampleSpec sample;
    sample.now = now;
    sample.strikes = 350;
    sample.strikeStep = 0.25;
    sample.expirations = 2;
    std::istringstream file(makeSampleQuotes(sample));
    const ChainPtr chain = Globals::writeoptions(file, reading.context()).value();
    ASSERT_TRUE(chain);
    ASSERT_GT(std::count_if(chain->loadedOptions.begin(), chain->loadedOptions.end(),
                            [&](const OptionPtr& o) {
                                return Globals::sameDate(o->expiration, chain->expirations[0]);
                            }),
              1200);
    const std::vector<StrategyPtr> library = deliveredLibrary(true);
    ASSERT_FALSE(library.empty());
    const Prediction prediction{chain->expirations.at(0), 55};
    for (SearchCriterion criterion : {SearchCriterion::MaximumProfit, SearchCriterion::MinimizeRisk,
                                      SearchCriterion::BestAverageProfits}) {
        prefs.maxLossPathOnly = false;
        const SearchInput in{*chain, prediction, criterion, prefs, now};
        const SearchResult r = Globals::runStrategies(library, in, 2000);
        EXPECT_GT(r.rows.size(), 3u) << criterionName(criterion);
        expectNoneBeyondTheMaximumLoss(r, now, chain->ask, prefs.maxLoss, criterionName(criterion));
    }
    prefs.maxLossPathOnly = true;
    const SearchInput in{*chain, prediction, SearchCriterion::MaximumProfit, prefs, now};
    EXPECT_TRUE(someBeyondTheMaximumLoss(Globals::runStrategies(library, in, 2000), now, prefs.maxLoss));
}
