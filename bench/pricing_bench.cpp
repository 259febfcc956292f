// The pricing core against its written-out forms: one ten-step tree, one implied-volatility
// search, and a whole chain load (which searches a volatility for every option it reads).
#include "marketdata/CboeReader.h"
#include "marketdata/SampleQuotes.h"
#include "pricing/Binomial.h"
#include "pricing/LiteralForms.h"
#include "pricing/OptionMeasures.h"

#include <benchmark/benchmark.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vexa;

constexpr double kRate = 0.03;

// A generated quote file: ten monthly expirations, 100 strikes around 50, the nearest
// month quoted per exchange (four books) and the others consolidated plus two books.
struct Sample {
    SampleSpec settings;
    std::string file;
    std::int64_t optionsRead = 0; // every call and put the reader builds and searches
    ChainPtr chain;

    Sample() {
        settings.now = DateTime::fromFields(2006, 4, 28, 12, 0);
        settings.expirations = 10;
        settings.strikes = 100;
        settings.price = 50;
        file = makeSampleQuotes(settings);
        std::int64_t lines = 0;
        for (char c : file)
            lines += c == '\n';
        optionsRead = 2 * (lines - 3);
        chain = load();
    }

    ChainPtr load() const {
        Preference prefs;
        prefs.setFirstStartValues({});
        prefs.rfRate = kRate;
        const std::vector<UnderlyingKindPtr> kinds;
        const std::vector<ExpirationDatePtr> calendar;
        FixedClock clock(settings.now);
        SilentMessenger messenger;
        std::istringstream in(file);
        return Globals::writeoptions(in, {prefs, kinds, calendar, clock, messenger}).value();
    }
};

const Sample& sample() {
    static const Sample s;
    return s;
}

// The chain's options as the searches meet them, with the quote's volatility for the trees.
struct TreeInput {
    OptionRight right;
    double S, X, T, v;
};

std::vector<TreeInput> treeInputs() {
    std::vector<TreeInput> out;
    for (const OptionPtr& o : sample().chain->loadedOptions) {
        out.push_back({rightOfType(o->type), o->stockAsk, o->strike,
                       yearsBetween(o->currentDate, o->expiration), o->implied > 0 ? o->implied : 0.3});
    }
    return out;
}

void treeFast(benchmark::State& state) {
    const std::vector<TreeInput> inputs = treeInputs();
    std::size_t i = 0;
    for (auto _ : state) {
        const TreeInput& t = inputs[i++ % inputs.size()];
        benchmark::DoNotOptimize(Globals::CRRBinomial("a", t.right == OptionRight::Call ? "c" : "p", t.S, t.X,
                                                      t.T, kRate, kRate, t.v, 10));
    }
}

void treeLiteral(benchmark::State& state) {
    const std::vector<TreeInput> inputs = treeInputs();
    std::size_t i = 0;
    for (auto _ : state) {
        const TreeInput& t = inputs[i++ % inputs.size()];
        benchmark::DoNotOptimize(
            literal::crrBinomial(Exercise::American, t.right, t.S, t.X, t.T, kRate, kRate, t.v, 10));
    }
}

template <void (*Search)(Option&, double)> void search(benchmark::State& state) {
    std::vector<OptionPtr> options;
    for (const OptionPtr& o : sample().chain->loadedOptions)
        options.push_back(o->cloneOption());
    std::size_t i = 0;
    for (auto _ : state) {
        Option& o = *options[i++ % options.size()];
        Search(o, kRate);
        benchmark::DoNotOptimize(o.implied);
    }
}

void chainLoad(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(sample().load());
    state.counters["options_read"] = static_cast<double>(sample().optionsRead);
    state.counters["options_kept"] = static_cast<double>(sample().chain->loadedOptions.size());
    // Seconds per 1,000 options read (printed with an SI prefix: "5.7m" is 5.7 ms).
    state.counters["per_1000_options_read"] =
        benchmark::Counter(static_cast<double>(sample().optionsRead) / 1000.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(treeFast)->Name("CRRBinomial_n10/fast");
BENCHMARK(treeLiteral)->Name("CRRBinomial_n10/literal");
BENCHMARK(search<vexa::findVolatility>)->Name("findVolatility/fast");
BENCHMARK(search<vexa::literal::findVolatility>)->Name("findVolatility/literal");
BENCHMARK(chainLoad)->Name("chainLoad")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
