// The whole strategy search with the delivered template library, fast and written out, on
// a liquid generated chain (40 strikes × 6 monthly expirations, calls and puts), a small
// one (10 strikes × 3 expirations) and chains of 40 to 650 strikes spread over the same
// prices (2.5 to 100 around 50), up to the size of an index month. The target is the first
// expiration, 30 days out.
#include "marketdata/CboeReader.h"
#include "marketdata/SampleQuotes.h"
#include "portfolio/Combinations.h"
#include "portfolio/Search.h"
#include "portfolio/SearchEngine.h"
#include "portfolio/SearchLiteral.h"
#include "storage/FileHandling.h"
#include "storage/StrategiesFile.h"

#include <benchmark/benchmark.h>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vexa;

constexpr double kBudget = 2000;         // US$
constexpr double kPredictedPrice = 55.0; // from 50 today
const DateTime kNow = DateTime::fromFields(2026, 11, 19, 10, 0);

struct Setup {
    Preference prefs;
    std::vector<StrategyPtr> library;
    ChainPtr liquid, small;

    Setup() {
        prefs.setFirstStartValues({}); // flat fee 10, 2 per contract, maximum loss 1,000, width 2
        const QString folder = FileHandling::deliveredDataFolder();
        if (!folder.isEmpty() &&
            !FileHandling::readStrategies(FileHandling::pathIn(folder, FileHandling::kStrategiesFileName),
                                          library)
                 .ok())
            library.clear();
        liquid = chain(40, 6);
        small = chain(10, 3);
    }

    ChainPtr chain(int strikes, int expirations, double strikeStep = 0) const {
        SampleSpec sample;
        sample.now = kNow;
        sample.strikes = strikes;
        sample.expirations = expirations;
        sample.strikeStep = strikeStep;
        const std::vector<UnderlyingKindPtr> kinds;
        const std::vector<ExpirationDatePtr> calendar;
        FixedClock clock(kNow);
        SilentMessenger messenger;
        std::istringstream in(makeSampleQuotes(sample));
        return Globals::writeoptions(in, {prefs, kinds, calendar, clock, messenger}).value();
    }
};

const Setup& setup() {
    static const Setup s;
    return s;
}

// Six expirations of `strikes` strikes spread over about the same prices, 2.5 to 100 around
// 50: the 40-strike chain is the liquid one. The nearest month comes in two exchange books,
// so its calls and puts are nearly twice the strikes (those without open interest left out):
// 350 strikes make a month the size of an index's, some 650 calls and 650 puts.
const ChainPtr& spread(int strikes) {
    static std::mutex mutex;
    static std::map<int, ChainPtr> chains;
    const std::lock_guard lock(mutex);
    ChainPtr& c = chains[strikes];
    if (!c) {
        const double step = strikes <= 40    ? 2.5
                            : strikes <= 160 ? 0.6
                            : strikes <= 320 ? 0.3
                            : strikes <= 350 ? 0.25
                                             : 0.15;
        c = setup().chain(strikes, 6, step);
    }
    return c;
}

bool sameResult(const SearchResult& a, const SearchResult& b) {
    if (a.rows.size() != b.rows.size()) return false;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const Strategy &x = *a.foundStrategies[i], &y = *b.foundStrategies[i];
        if (a.rows[i].text != b.rows[i].text || x.maxValue != y.maxValue || x.minValue != y.minValue ||
            x.average != y.average || x.options.size() != y.options.size())
            return false;
        for (std::size_t j = 0; j < x.options.size(); ++j)
            if (x.options[j]->Ticker != y.options[j]->Ticker ||
                x.options[j]->op_amount != y.options[j]->op_amount)
                return false;
    }
    return true;
}

// Combinations the delivered library lists on a chain, over its enabled templates (the
// lines of their combination lists, counted without writing them).
std::int64_t combinations(const Chain& chain) {
    struct Count {
        std::int64_t n = 0;
        bool accept(int, const Combination&) const { return true; }
        void combination(const Combination&) { ++n; }
    } count;
    const DateTime target = chain.expirations[0];
    for (const StrategyPtr& t : setup().library) {
        if (!t->enabled) continue;
        forEachCombination(shapeCombinations(parseLegs(t->pre_ops), chain, target), count);
    }
    return count.n;
}

// The fast search is checked against the written-out one, or, where that would take
// minutes, against every combination tried in turn (search::runEveryCombination).
enum class Check { Literal, EveryCombination };

template <bool Fast>
void search(benchmark::State& state, const ChainPtr& chain, SearchCriterion criterion, bool lossLimit = true,
            Check check = Check::Literal) {
    const Setup& s = setup();
    if (!chain || s.library.empty()) {
        state.SkipWithError("no chain or no delivered library");
        return;
    }
    Preference prefs = s.prefs;
    if (!lossLimit) prefs.maxLoss = 1e12; // every combination runs through every day
    // The price predicted for the nearest expiration.
    const SearchInput in{*chain, Prediction{chain->expirations.at(0), kPredictedPrice}, criterion, prefs,
                         kNow};
    SearchResult result;
    for (auto _ : state) {
        result = Fast ? Globals::runStrategies(s.library, in, kBudget)
                      : literal::runStrategies(s.library, in, kBudget);
        benchmark::DoNotOptimize(result.rows.data());
    }
    // Every run checks once that both searches agree.
    const SearchResult other = !Fast ? Globals::runStrategies(s.library, in, kBudget)
                               : check == Check::Literal
                                   ? literal::runStrategies(s.library, in, kBudget)
                                   : search::runEveryCombination(s.library, in, kBudget);
    if (!sameResult(result, other))
        state.SkipWithError(check == Check::Literal ? "the fast and the written-out search disagree"
                                                    : "the search and every combination in turn disagree");
    state.counters["rows"] = static_cast<double>(result.rows.size());
    state.counters["combinations"] = static_cast<double>(combinations(*chain));
    int calls = 0, puts = 0;
    for (const OptionPtr& o : chain->loadedOptions)
        if (Globals::sameDate(o->expiration, chain->expirations[0])) (o->type == "Call" ? calls : puts) += 1;
    state.counters["calls"] = calls;
    state.counters["puts"] = puts;
}

void fastLiquid(benchmark::State& state) {
    search<true>(state, setup().liquid, static_cast<SearchCriterion>(state.range(0)));
}
void literalLiquid(benchmark::State& state) {
    search<false>(state, setup().liquid, static_cast<SearchCriterion>(state.range(0)));
}
void fastLiquidNoLimit(benchmark::State& state) {
    search<true>(state, setup().liquid, static_cast<SearchCriterion>(state.range(0)), false);
}
void literalLiquidNoLimit(benchmark::State& state) {
    search<false>(state, setup().liquid, static_cast<SearchCriterion>(state.range(0)), false);
}
void fastSmall(benchmark::State& state) {
    search<true>(state, setup().small, static_cast<SearchCriterion>(state.range(0)));
}
void literalSmall(benchmark::State& state) {
    search<false>(state, setup().small, static_cast<SearchCriterion>(state.range(0)));
}
// Arguments: the strikes, the criterion.
void fastStrikes(benchmark::State& state) {
    const int strikes = static_cast<int>(state.range(0));
    search<true>(state, spread(strikes), static_cast<SearchCriterion>(state.range(1)), true,
                 strikes <= 40 ? Check::Literal : Check::EveryCombination);
}
void literalStrikes(benchmark::State& state) {
    search<false>(state, spread(static_cast<int>(state.range(0))),
                  static_cast<SearchCriterion>(state.range(1)));
}

// Argument: the criterion, 0 Maximum Profit, 1 Minimize Risk, 2 Best Average Profits.
BENCHMARK(fastLiquid)->Name("search/liquid/fast")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(literalLiquid)
    ->Name("search/liquid/literal")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(fastLiquidNoLimit)->Name("search/liquid-no-loss-limit/fast")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(literalLiquidNoLimit)
    ->Name("search/liquid-no-loss-limit/literal")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(fastSmall)->Name("search/small/fast")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(literalSmall)->Name("search/small/literal")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(fastStrikes)
    ->Name("search/strikes/fast")
    ->ArgsProduct({{40, 160, 320, 350, 650}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(literalStrikes)
    ->Name("search/strikes/literal")
    ->ArgsProduct({{40, 160}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
