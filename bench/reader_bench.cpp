// Reading a quote file: the time per 1,000 lines should not grow with the file.
#include "marketdata/CboeReader.h"
#include "marketdata/SampleQuotes.h"
#include "pricing/Sensitivities.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

void readSample(benchmark::State& state) {
    const int series = static_cast<int>(state.range(0));
    vexa::SampleSpec sample;
    sample.now = vexa::DateTime::fromFields(2006, 4, 28, 12, 0);
    sample.expirations = 10;
    sample.strikes = series / sample.expirations;
    sample.price = 500;
    const std::string file = vexa::makeSampleQuotes(sample);
    std::int64_t lines = 0;
    for (char c : file) lines += c == '\n';

    vexa::Preference prefs;
    prefs.setFirstStartValues({});
    std::vector<vexa::UnderlyingKindPtr> kinds;
    std::vector<vexa::ExpirationDatePtr> calendar;
    vexa::FixedClock clock(sample.now);
    vexa::SilentMessenger messenger;
    const vexa::MarketContext ctx{prefs, kinds, calendar, clock, messenger};
    for (auto _ : state) {
        std::istringstream in(file);
        auto result = vexa::Globals::writeoptions(in, ctx);
        benchmark::DoNotOptimize(result.chain);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["per_1000_lines"] = benchmark::Counter(
        static_cast<double>(lines) / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The sensitivities alone, as every load computes them: what a load would cost without
// them is the load less this.
void sensitivitiesOfAChain(benchmark::State& state) {
    const int series = static_cast<int>(state.range(0));
    vexa::SampleSpec sample;
    sample.now = vexa::DateTime::fromFields(2006, 4, 28, 12, 0);
    sample.expirations = 10;
    sample.strikes = series / sample.expirations;
    sample.price = 500;
    const std::string file = vexa::makeSampleQuotes(sample);
    vexa::Preference prefs;
    prefs.setFirstStartValues({});
    std::vector<vexa::UnderlyingKindPtr> kinds;
    std::vector<vexa::ExpirationDatePtr> calendar;
    vexa::FixedClock clock(sample.now);
    vexa::SilentMessenger messenger;
    const vexa::MarketContext ctx{prefs, kinds, calendar, clock, messenger};
    std::istringstream in(file);
    const vexa::ChainPtr chain = vexa::Globals::writeoptions(in, ctx).chain;
    for (auto _ : state) {
        vexa::findSensitivities(*chain, prefs.rfRate);
        benchmark::DoNotOptimize(chain->loadedOptions.data());
    }
    state.counters["options"] = static_cast<double>(chain->loadedOptions.size());
}

} // namespace

BENCHMARK(readSample)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(sensitivitiesOfAChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
