// A replay of a year: 250 daily quote files of a 40-strike, 6-expiration chain read as of
// their quote times, and the positions valued on each.
#include "marketdata/DelayedQuotes.h"
#include "marketdata/SampleQuotes.h"
#include "portfolio/Replay.h"

#include <benchmark/benchmark.h>
#include <sstream>

namespace {

struct Year {
    std::vector<std::string> files;
    std::vector<vexa::SampleDay> days;
    Year() {
        days = vexa::sampleWalk(vexa::DateTime::fromFields(2026, 12, 11, 16, 0), 250, 50, 11);
        for (const vexa::SampleDay& d : days) {
            vexa::SampleSpec sample;
            sample.now = d.quoteTime;
            sample.price = d.price;
            sample.strikes = 40;
            sample.expirations = 6;
            files.push_back(vexa::makeSampleQuotes(sample));
        }
    }
};

void replayYear(benchmark::State& state) {
    static const Year year;
    vexa::Preference prefs;
    prefs.setFirstStartValues({});
    const std::vector<vexa::UnderlyingKindPtr> kinds;
    const std::vector<vexa::ExpirationDatePtr> calendar;
    vexa::SilentMessenger quiet;
    // Positions from the first day: two calls and a put of its chain.
    vexa::Portfolio positions;
    {
        vexa::FixedClock clock(year.days.front().quoteTime);
        std::istringstream in(year.files.front());
        const vexa::ChainResult first = vexa::readAnyQuotes(in, {prefs, kinds, calendar, clock, quiet});
        for (std::size_t i = 0; i < first.value()->loadedOptions.size() && positions.options.size() < 3;
             i += 7) {
            vexa::OptionPtr o = first.value()->loadedOptions[i]->cloneOption();
            o->op_type = "Buy";
            o->op_ask = o->ask;
            o->op_amount = 1;
            o->operation = year.days.front().quoteTime;
            positions.options.push_back(o);
        }
    }
    for (auto _ : state) {
        double last = 0;
        for (std::size_t k = 0; k < year.files.size(); ++k) {
            vexa::FixedClock clock(year.days[k].quoteTime);
            std::istringstream in(year.files[k]);
            const vexa::ChainResult chain = vexa::readAnyQuotes(in, {prefs, kinds, calendar, clock, quiet});
            if (chain.ok()) last = vexa::replayStep(positions, *chain.value(), prefs.rfRate).result;
        }
        benchmark::DoNotOptimize(last);
    }
    state.SetLabel("250 days");
}

} // namespace

BENCHMARK(replayYear)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
