// Reading a portfolio file and merging its positions for the portfolio table: the time per
// position should be the same for 2,000 positions and for 20,000.
#include "storage/PortfolioFile.h"
#include "storage/XmlDocument.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const vexa::DateTime kNow = vexa::DateTime::fromFields(2026, 3, 2, 14, 30);

// A portfolio file as the program saves it: one stock position in ten, the rest options on
// 50 underlyings (strikes, expirations, buys and sells of every kind), no two alike.
struct PortfolioOnDisk {
    QTemporaryDir folder;
    QString path;
    std::int64_t positions = 0;

    explicit PortfolioOnDisk(int count) : path(folder.filePath(QStringLiteral("Positions.xml"))) {
        vexa::Portfolio p;
        for (int i = 0; i < count; ++i) {
            const std::string root = "U" + std::to_string(i % 50);
            const std::string asset = "UNDERLYING " + std::to_string(i % 50) + " (" + root + ")";
            const bool buy = i % 3 != 0;
            if (i % 10 == 0) {
                auto a = std::make_shared<vexa::Asset>();
                a->market = "cboe";
                a->asset = a->Ticker = asset;
                a->assetType = "equity";
                a->currentDate = a->operation = kNow;
                a->bid = 50 + i % 7;
                a->ask = a->bid + 0.05;
                a->op_type = buy ? "Buy" : "Sell";
                a->op_amount = 100 * (1 + i % 5);
                a->op_ask = 40 + i * 0.01;
                a->op_bid = a->op_ask - 0.05;
                a->op_commission = 10;
                p.assets.push_back(a);
                continue;
            }
            auto o = vexa::Globals::copyOption(vexa::Option());
            o->market = "cboe";
            o->asset = asset;
            o->Ticker = root + " " + std::to_string(i);
            o->type = i % 2 ? "Call" : "Put";
            o->strike = 30 + (i % 40) * 2.5;
            o->multiple = 100;
            o->expiration = vexa::DateTime::fromFields(2026, 3 + i % 9, 20, 23, 59);
            o->currentDate = o->operation = kNow;
            o->bid = 1 + (i % 30) * 0.1;
            o->ask = o->bid + 0.1;
            o->intrinsic = 0.5;
            o->timePremium = o->ask - 0.5;
            o->implied = 0.25;
            o->volume = 100 + i % 900;
            o->oi = 1000 + i;
            o->op_type = buy ? "Buy" : "Sell";
            o->op_amount = 1 + i % 20;
            o->op_ask = o->ask + i * 0.0001;
            o->op_bid = o->bid + i * 0.0001;
            o->op_commission = 10 + 2.0 * o->op_amount;
            p.options.push_back(o);
        }
        positions = count;
        if (!vexa::FileHandling::savePortfolio(path, p, kNow).ok()) std::abort();
    }
};

PortfolioOnDisk& file(int positions) {
    if (positions == 2000) {
        static PortfolioOnDisk small(2000);
        return small;
    }
    static PortfolioOnDisk large(20000);
    return large;
}

vexa::Status read(const QString& path, vexa::Portfolio& into) {
    static const vexa::FixedClock clock(kNow);
    vexa::DataParser::Targets t;
    t.portfolio = &into;
    t.clock = &clock;
    return vexa::FileHandling::openPortfolio(path, t);
}

void perPosition(benchmark::State& state, std::int64_t positions) {
    state.SetItemsProcessed(state.iterations() * positions);
    state.counters["positions"] = static_cast<double>(positions);
    state.counters["per_position"] =
        benchmark::Counter(static_cast<double>(positions),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// "Open Portfolio": the file read, checked against the readers' limits and parsed into
// positions.
void readPortfolio(benchmark::State& state) {
    PortfolioOnDisk& f = file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        vexa::Portfolio p;
        const vexa::Status r = read(f.path, p);
        if (!r.ok() || static_cast<std::int64_t>(p.assets.size() + p.options.size()) != f.positions) {
            state.SkipWithError("the portfolio was not read whole");
            return;
        }
        benchmark::DoNotOptimize(p.options.data());
    }
    perPosition(state, f.positions);
}

// The readers' limit check alone, on the same text: what it adds to every read.
void limitCheck(benchmark::State& state) {
    PortfolioOnDisk& f = file(static_cast<int>(state.range(0)));
    vexa::xmlfile::XmlText text;
    if (!vexa::xmlfile::readText(f.path, text).ok()) std::abort();
    for (auto _ : state) {
        const std::string problem = vexa::xmlfile::limitProblem(text.bytes);
        benchmark::DoNotOptimize(problem.data());
    }
    perPosition(state, f.positions);
}

// What the portfolio table does with the positions on every refresh: duplicates merged
// and every position's texts rebuilt (none of these merge, so each run does the same).
void summarize(benchmark::State& state) {
    PortfolioOnDisk& f = file(static_cast<int>(state.range(0)));
    vexa::Portfolio p;
    if (!read(f.path, p).ok()) std::abort();
    for (auto _ : state) {
        p.summarize();
        benchmark::DoNotOptimize(p.options.data());
    }
    perPosition(state, f.positions);
}

} // namespace

BENCHMARK(readPortfolio)->Name("portfolio/read")->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(limitCheck)->Name("portfolio/limitCheck")->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(summarize)->Name("portfolio/summarize")->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
