#include "portfolio/Replay.h"

#include "model/Numbers.h"
#include "pricing/Payoff.h"
#include "support/Positions.h"

#include <gtest/gtest.h>

using namespace vexa;

namespace {

const std::string kAsset = "XYZ CORP (XYZ)";
const DateTime kNearExpiry = DateTime::fromFields(2024, 3, 20, 23, 59);
const DateTime kFarExpiry = DateTime::fromFields(2024, 6, 21, 23, 59);

DateTime day(int d) {
    return DateTime::fromFields(2024, 3, d, 15, 45);
}

OptionPtr quote(const std::string& ticker, const char* type, double strike, const DateTime& expiry,
                double bid, double ask) {
    OptionPtr o =
        test::heldOption(type, strike).ticker(ticker).asset(kAsset).quoted(bid, ask).expiring(expiry);
    o->op_type.clear();
    return o;
}

// A day's chain: the underlying at `price` (a cent wide), the options it lists.
ChainPtr chainOn(const DateTime& when, double price, std::vector<OptionPtr> options) {
    auto c = std::make_shared<Chain>();
    c->init();
    c->asset = kAsset;
    c->chainDate = when;
    c->bid = price - 0.01;
    c->ask = price + 0.01;
    c->aveVol = 0.3;
    c->loadedOptions = std::move(options);
    return c;
}

// The same positions valued on that day's chain alone, as the portfolio table does.
double tableResultOf(const OptionPtr& position, const ChainPtr& chain, double rf) {
    Portfolio alone;
    alone.options.push_back(position->cloneOption());
    alone.updateData({chain}, rf);
    return alone.earnings;
}

} // namespace

// Four days: a call quoted throughout, one expiring after the second day, one the last two
// days no longer list, and one opened on the third day.
TEST(Replay, EachStepValuesThePositionsAsThatDaysQuotesDo) {
    const double rf = 0.04;
    Portfolio positions;
    auto held = [&](const std::string& ticker, double strike, const DateTime& expiry, double paid,
                    const DateTime& opened) {
        OptionPtr o =
            test::heldOption("Call", strike).ticker(ticker).asset(kAsset).buy(paid).expiring(expiry);
        o->operation = opened;
        positions.options.push_back(o);
        return o;
    };
    const OptionPtr kept = held("XYZ FJ", 50, kFarExpiry, 2.10, day(4));
    const OptionPtr expiring = held("XYZ CJ", 50, kNearExpiry, 0.90, day(4));
    const OptionPtr delisted = held("XYZ FK", 55, kFarExpiry, 0.80, day(4));
    delisted->implied = 0.45; // as it was traded: the model takes the day's chain's volatility instead
    const OptionPtr late = held("XYZ FI", 45, kFarExpiry, 6.00, day(12));

    std::vector<ChainPtr> days;
    const double prices[] = {50, 51.5, 53, 49};
    const int dates[] = {4, 12, 21, 22};
    for (int i = 0; i < 4; ++i) {
        std::vector<OptionPtr> listed{quote("XYZ FJ", "Call", 50, kFarExpiry, 2.0 + i, 2.2 + i),
                                      quote("XYZ FI", "Call", 45, kFarExpiry, 6.0 + i, 6.3 + i)};
        if (i < 2) {
            listed.push_back(quote("XYZ CJ", "Call", 50, kNearExpiry, 0.8 + i, 0.9 + i));
            listed.push_back(quote("XYZ FK", "Call", 55, kFarExpiry, 0.7 + i, 0.85 + i));
        }
        days.push_back(chainOn(day(dates[i]), prices[i], std::move(listed)));
    }

    std::vector<ReplayStep> steps;
    for (const ChainPtr& c : days)
        steps.push_back(replayStep(positions, *c, rf));

    // Day 1: three held and quoted, the fourth not yet opened.
    EXPECT_EQ(steps[0].quoted, 3);
    EXPECT_EQ(steps[0].notYet, 1);
    EXPECT_NEAR(steps[0].result,
                tableResultOf(kept, days[0], rf) + tableResultOf(expiring, days[0], rf) +
                    tableResultOf(delisted, days[0], rf),
                1e-9);
    // Day 2: all four quoted, as the table values them on that day's file alone.
    EXPECT_EQ(steps[1].quoted, 4);
    double table = 0;
    for (const OptionPtr& o : positions.options)
        table += tableResultOf(o, days[1], rf);
    EXPECT_NEAR(steps[1].result, table, 1e-9);
    // Days 3 and 4: the near call has expired (its payoff at the price), the delisted one is
    // valued on the tree at the chain's average volatility.
    for (int i : {2, 3}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].quoted, 2);
        EXPECT_EQ(steps[i].expired, 1);
        EXPECT_EQ(steps[i].modelled, 1);
        const double price = prices[i];
        const double expected = tableResultOf(kept, days[i], rf) + tableResultOf(late, days[i], rf) +
                                round3(Globals::Results2(nullptr, expiring.get(), price, kNetResult)) +
                                round3(Globals::results3(*delisted, price, day(dates[i]), rf, 0.3));
        EXPECT_NEAR(steps[i].result, expected, 1e-6);
    }
    // The payoff of the expired call at 53: 100 × (3 − 0.90) − 12.
    EXPECT_NEAR(Globals::Results2(nullptr, expiring.get(), 53, kNetResult), 198, 1e-9);

    const ReplaySummary s = summarizeReplay(steps, positions);
    EXPECT_DOUBLE_EQ(s.last, steps.back().result);
    double best = steps[0].result, worst = steps[0].result, high = steps[0].result, fall = 0;
    for (const ReplayStep& step : steps) {
        best = std::max(best, step.result);
        worst = std::min(worst, step.result);
        high = std::max(high, step.result);
        fall = std::max(fall, high - step.result);
    }
    EXPECT_DOUBLE_EQ(s.best, best);
    EXPECT_DOUBLE_EQ(s.worst, worst);
    EXPECT_DOUBLE_EQ(s.drawdown, fall);
    EXPECT_DOUBLE_EQ(s.days, 18);
    // A chain of another underlying values nothing.
    Chain other = *days[0];
    other.asset = "ABC INC (ABC)";
    const ReplayStep none = replayStep(positions, other, rf);
    EXPECT_EQ(none.quoted + none.modelled + none.expired + none.notYet, 0);
}
