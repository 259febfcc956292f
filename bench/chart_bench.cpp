// The charts as a user sees them refresh: the time chart's picture built for a 60-day
// two-leg strategy (a bull call spread at a bid of 100) on the 580 × 325 canvas, bands
// included, and the exit and exercise charts sampled and painted on the 564 × 340 canvas.
#include "charts/ProfitLossChart.h"
#include "charts/TimeChart.h"
#include "support/Positions.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

const vexa::DateTime kNow = vexa::DateTime::fromFields(2026, 12, 14, 10, 0);

vexa::OptionPtr call(double strike, const char* op, double price, const vexa::DateTime& expiry) {
    return vexa::test::heldOption("Call", strike).trade(op, price).expiring(expiry).asset("XYZ CORP (XYZ)");
}

struct Spread {
    vexa::Chain chain;
    vexa::Strategy strategy;
    vexa::CurveContext ctx;
    Spread() {
        chain.init();
        chain.asset = "XYZ CORP (XYZ)";
        chain.bid = 100;
        chain.ask = 100.1;
        chain.aveVol = 0.3;
        chain.span = 730;
        vexa::DateTime expiry = kNow;
        expiry.setDay(kNow.day() + 60);
        chain.expirations = {expiry};
        ctx.chain = &chain;
        ctx.rfRate = 0.03;
        ctx.flatFee = 10;
        ctx.CperT = 2;
        ctx.now = kNow;
        strategy.options = {call(95, "Buy", 7.2, expiry), call(105, "Sell", 2.6, expiry)};
    }
};

void timeChart(benchmark::State& state) {
    Spread s;
    vexa::Drafting::TimeChartInput in;
    in.strategy = &s.strategy;
    in.chain = &s.chain;
    in.curve = s.ctx;
    in.exitMode = state.range(0) == 1;
    for (auto _ : state) {
        s.strategy.breeks.clear(); // every refresh computes its bands
        const QImage picture = vexa::Drafting::t_chart(3 * 580, 325, in);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetLabel(in.exitMode ? "exit bands" : "exercise bands");
}

void profitLossChart(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    Spread s;
    QImage canvas(564, 340, QImage::Format_RGB32);
    vexa::Drafting::ChartInput in;
    in.strategy = &s.strategy;
    in.bid = s.chain.bid;
    in.aveVol = s.chain.aveVol;
    const vexa::Drafting::ExitCanvas exit{&s.ctx, {}};
    for (auto _ : state) {
        s.strategy.findPoints(mode, kNow, s.ctx);
        in.plot = vexa::Drafting::PlotTransform::forCurve(s.strategy, s.chain.bid, canvas.width(),
                                                          canvas.height(), {});
        QPainter p(&canvas);
        vexa::Drafting::paintCanvas(p, canvas.rect(), in, true, kNow, mode == 0 ? nullptr : &exit);
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.SetLabel(mode == 0 ? "exercise" : "exit");
}

} // namespace

BENCHMARK(timeChart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(profitLossChart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Text needs a GUI application; the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
