// One chart refresh (scaleX, getScaleY, findPoints) for a four-leg position at a bid of
// 100 on the 564 × 340 canvas, and the time chart's bands over 60 days.
#include "portfolio/Strategy.h"
#include "support/Positions.h"

#include <benchmark/benchmark.h>

namespace {

const vexa::DateTime kNow = vexa::DateTime::fromFields(2026, 12, 14, 10, 0);

vexa::OptionPtr leg(const char* type, double strike, const char* op, double price, int daysOut) {
    vexa::DateTime expiry = kNow;
    expiry.setDay(kNow.day() + daysOut);
    return vexa::test::heldOption(type, strike).trade(op, price).expiring(expiry);
}

struct Setup {
    vexa::Chain chain;
    vexa::Strategy strategy;
    vexa::CurveContext ctx;
    explicit Setup(int daysOut) {
        chain.init();
        chain.bid = 100;
        chain.ask = 100.1;
        chain.aveVol = 0.3;
        vexa::DateTime expiry = kNow;
        expiry.setDay(kNow.day() + daysOut);
        chain.expirations = {expiry};
        ctx.chain = &chain;
        ctx.rfRate = 0.03;
        ctx.now = kNow;
        // An iron condor: four legs.
        strategy.options = {leg("Put", 90, "Buy", 1.0, daysOut), leg("Put", 95, "Sell", 2.2, daysOut),
                            leg("Call", 105, "Sell", 2.4, daysOut), leg("Call", 110, "Buy", 1.1, daysOut)};
    }
};

// What a page does when it refreshes: samples the curve (the result axis is then fitted
// to the sampled points, a pass over them).
void refresh(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    Setup s(45);
    for (auto _ : state) {
        s.strategy.findPoints(mode, kNow, s.ctx);
        benchmark::DoNotOptimize(s.strategy.points.data());
    }
    state.SetLabel(mode == 0 ? "exercise" : "exit");
}

// The result range over the prices a canvas of 564 pixels shows, as its scale takes them.
void resultRange(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    Setup s(45);
    const double scaleX = 0.5 * (564 - 100) / s.chain.bid;
    for (auto _ : state) {
        const vexa::ResultRange range =
            s.strategy.resultRange(mode == 0 ? 0 : 2, 50 / scaleX, 514 / scaleX, s.ctx);
        benchmark::DoNotOptimize(range.hi);
    }
    state.SetLabel(mode == 0 ? "exercise" : "exit");
}

void timeBlocks(benchmark::State& state) {
    Setup s(60);
    const bool exitMode = state.range(0) == 1;
    for (auto _ : state) {
        s.strategy.makeTimeBlocks(s.ctx, 20.0, exitMode); // ±20 dollars around the bid
        benchmark::DoNotOptimize(s.strategy.breeks.data());
    }
    state.SetLabel(exitMode ? "exit" : "exercise");
}

} // namespace

BENCHMARK(refresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(resultRange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(timeBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
