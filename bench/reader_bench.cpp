// Reading a quote file: the time per 1,000 lines should not grow with the file.
#include "marketdata/CboeReader.h"
#include "marketdata/SampleQuotes.h"
#include "pricing/Sensitivities.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

// A generated file of `series` options (10 expirations) and what the reader takes with it.
struct SampleFile {
    vexa::SampleSpec sample;
    std::string file;
    vexa::Preference prefs;
    std::vector<vexa::UnderlyingKindPtr> kinds;
    std::vector<vexa::ExpirationDatePtr> calendar;
    vexa::FixedClock clock{vexa::DateTime::fromFields(2006, 4, 28, 12, 0)};
    vexa::SilentMessenger messenger;

    explicit SampleFile(int series) {
        sample.now = clock.now();
        sample.expirations = 10;
        sample.strikes = series / sample.expirations;
        sample.price = 500;
        file = vexa::makeSampleQuotes(sample);
        prefs.setFirstStartValues({});
    }
    vexa::MarketContext context() { return {prefs, kinds, calendar, clock, messenger}; }
};

// range(1) 1: the volatility searched for every quote as it is read (the written-out form).
void readSample(benchmark::State& state) {
    SampleFile f(static_cast<int>(state.range(0)));
    const bool everyQuote = state.range(1) == 1;
    std::int64_t lines = 0;
    for (char c : f.file) lines += c == '\n';
    const vexa::MarketContext ctx = f.context();
    for (auto _ : state) {
        std::istringstream in(f.file);
        auto result = everyQuote ? vexa::Globals::writeoptionsSearchingEveryQuote(in, ctx)
                                 : vexa::Globals::writeoptions(in, ctx);
        benchmark::DoNotOptimize(result.chain);
    }
    state.SetLabel(everyQuote ? "every quote searched" : "kept options searched");
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["per_1000_lines"] = benchmark::Counter(
        static_cast<double>(lines) / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The sensitivities alone, as every load computes them: what a load would cost without
// them is the load less this.
void sensitivitiesOfAChain(benchmark::State& state) {
    SampleFile f(static_cast<int>(state.range(0)));
    std::istringstream in(f.file);
    const vexa::ChainPtr chain = vexa::Globals::writeoptions(in, f.context()).chain;
    for (auto _ : state) {
        vexa::findSensitivities(*chain, f.prefs.rfRate);
        benchmark::DoNotOptimize(chain->loadedOptions.data());
    }
    state.counters["options"] = static_cast<double>(chain->loadedOptions.size());
}

} // namespace

BENCHMARK(readSample)->Args({1000, 0})->Args({1000, 1})->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(sensitivitiesOfAChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
