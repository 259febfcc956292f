// The whole strategy search with the delivered template library, fast and written out, on
// a liquid generated chain (40 strikes × 6 monthly expirations, calls and puts) and a small
// one (10 strikes × 3 expirations). The target is the first expiration, 30 days out.
#include "marketdata/CboeReader.h"
#include "marketdata/SampleQuotes.h"
#include "portfolio/Combinations.h"
#include "portfolio/Search.h"
#include "portfolio/SearchLiteral.h"
#include "storage/FileHandling.h"
#include "storage/StrategiesFile.h"

#include <benchmark/benchmark.h>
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

    ChainPtr chain(int strikes, int expirations) const {
        SampleSpec sample;
        sample.now = kNow;
        sample.strikes = strikes;
        sample.expirations = expirations;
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

// Combinations the delivered library lists on a chain, over its enabled templates.
std::int64_t combinations(const Chain& chain) {
    std::int64_t n = 0;
    const DateTime target = chain.expirations[0];
    for (const StrategyPtr& t : setup().library) {
        if (!t->enabled) continue;
        for (char c : Globals::getCombinations(t->pre_ops, chain, target))
            n += c == '\r';
    }
    return n;
}

template <bool Fast>
void search(benchmark::State& state, const ChainPtr& chain, SearchCriterion criterion,
            bool lossLimit = true) {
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
    const SearchResult other = Fast ? literal::runStrategies(s.library, in, kBudget)
                                    : Globals::runStrategies(s.library, in, kBudget);
    if (!sameResult(result, other)) state.SkipWithError("the fast and the written-out search disagree");
    state.counters["rows"] = static_cast<double>(result.rows.size());
    state.counters["combinations"] = static_cast<double>(combinations(*chain));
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

} // namespace

BENCHMARK_MAIN();
