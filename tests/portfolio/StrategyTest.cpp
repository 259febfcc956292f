#include "portfolio/Strategy.h"

#include "support/Positions.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace vexa;

namespace {

const DateTime kNow = DateTime::fromFields(2006, 12, 15, 10, 0);

OptionPtr call(double strike, const char* op, int q, double price, double commission,
               DateTime expiration = DateTime::fromFields(2007, 1, 19, 23, 59)) {
    return test::heldOption("Call", strike)
        .trade(op, price, q)
        .commission(commission)
        .expiring(expiration)
        .ticker("XYZ " + std::to_string(static_cast<int>(strike)));
}

struct Curves : ::testing::Test {
    Chain chain;
    CurveContext ctx;
    Curves() {
        chain.init();
        chain.bid = 50;
        chain.ask = 50.1;
        chain.aveVol = 0.25;
        ctx.chain = &chain;
        ctx.rfRate = 0.03;
        ctx.flatFee = 10;
        ctx.CperT = 2;
        ctx.now = kNow;
    }
};

} // namespace

TEST_F(Curves, LongCallKeepsOnlyTheCornersOfItsCurve) {
    Strategy s;
    s.options.push_back(call(50, "Buy", 1, 2.0, 12));
    s.findPoints(0, kNow, ctx);
    ASSERT_EQ(s.points.size(), 4u);
    const auto& p = s.points;
    EXPECT_NEAR(p[0].assetValue, 12.5, 1e-9);
    EXPECT_DOUBLE_EQ(p[0].result, -212);
    EXPECT_NEAR(p[1].assetValue, 50.0, 0.011); // the end of the flat part
    EXPECT_DOUBLE_EQ(p[1].result, -212);
    EXPECT_NEAR(p[2].assetValue, 52.11, 0.011); // the last loss
    EXPECT_LT(p[2].result, 0);
    EXPECT_TRUE(p[2].loss());
    EXPECT_NEAR(p[3].assetValue, 87.5, 0.011);
    EXPECT_FALSE(p[3].loss());
    EXPECT_DOUBLE_EQ(s.minValue, -212);
    EXPECT_NEAR(s.maxValue, 100 * (87.5 - 52) - 12, 1.01);
}

TEST_F(Curves, SamplingStepsOfTheTwoModes) {
    Strategy s;
    s.options.push_back(call(50, "Buy", 1, 2.0, 12));
    s.findPoints(2, kNow, ctx); // an unknown mode samples zeros every 0.03: one flat line
    EXPECT_EQ(s.points.size(), 2u);
    EXPECT_GT(s.points.back().assetValue, 87.5 - 0.031);
    // Kept corners lie on the sampling grid: 0.03 dollars on exit, 0.01 at exercise.
    auto onGrid = [](const Strategy& st, double step) {
        for (const curvePoint& p : st.points) {
            const double k = (p.assetValue - 12.5) / step;
            if (std::fabs(k - std::round(k)) > 1e-6) return false;
        }
        return true;
    };
    s.findPoints(1, kNow, ctx);
    EXPECT_GT(s.points.size(), 10u); // the tree's curve bends everywhere
    // The sampled curve is findExitResult's, to the last bit, at every kept corner.
    for (const curvePoint& p : s.points)
        EXPECT_EQ(p.result, s.findExitResult(p.assetValue, kNow, ctx)) << p.assetValue;
    EXPECT_TRUE(onGrid(s, 0.03));
    EXPECT_GT(s.points.back().assetValue, 87.5 - 0.031);
    s.findPoints(0, kNow, ctx);
    EXPECT_TRUE(onGrid(s, 0.01));
    EXPECT_FALSE(onGrid(s, 0.03));
}

TEST_F(Curves, OptionsExpiringByTheDateCountNothing) {
    Strategy s;
    s.options.push_back(call(50, "Buy", 1, 2.0, 12, kNow));
    DateTime later = kNow;
    later.setDay(kNow.day() + 1);
    EXPECT_EQ(s.findResult(60, kNow), 0);
    EXPECT_EQ(s.findExitResult(60, later, ctx), 0);
    EXPECT_FALSE(s.checkValidness(kNow));
    EXPECT_FALSE(Strategy().checkValidness(kNow));
    EXPECT_NE(s.findCost(), 0); // the cost counts every option
    DateTime before = kNow;
    before.setMinute(kNow.minute() - 1);
    EXPECT_TRUE(s.checkValidness(before));
    EXPECT_DOUBLE_EQ(s.findResult(60, before), 100 * (60 - 52) - 12);
    Strategy stock;
    stock.assets.push_back(Asset().clone());
    EXPECT_TRUE(stock.checkValidness(DateTime::fromFields(2100, 1, 1)));
}

TEST_F(Curves, ExitValuesUseTheAverageVolatilityWhereNoneIsKnown) {
    Strategy s;
    auto o = call(50, "Buy", 1, 2.0, 12);
    o->implied = 0;
    s.options.push_back(o);
    Strategy withAverage;
    auto same = call(50, "Buy", 1, 2.0, 12);
    same->implied = 0.25;
    withAverage.options.push_back(same);
    EXPECT_DOUBLE_EQ(s.findExitResult(52, kNow, ctx), withAverage.findExitResult(52, kNow, ctx));
    EXPECT_EQ(o->implied, 0); // the strategy's own option is untouched
    EXPECT_TRUE(s.canDraw(ctx));
    chain.aveVol = 0;
    EXPECT_FALSE(s.canDraw(ctx));
    EXPECT_TRUE(withAverage.canDraw(ctx));
    CurveContext none = ctx;
    none.chain = nullptr;
    EXPECT_FALSE(withAverage.canDraw(none));
}

TEST_F(Curves, BreakEvenSearch) {
    Strategy s;
    s.options.push_back(call(50, "Buy", 1, 2.0, 12));
    // Equal results at both bounds: none found.
    EXPECT_EQ(s.findBreakEven(0, kNow, 20, 30, ctx), -1);
    const double be = s.findBreakEven(0, kNow, 45, 60, ctx);
    EXPECT_GT(be, 45);
    EXPECT_LT(be, 60);
    EXPECT_NEAR(s.findExitResult(be, kNow, ctx), 0, 1.0);
}

TEST_F(Curves, CloneSharesNoPosition) {
    Strategy s;
    s.name = "Bull";
    s.options.push_back(call(50, "Buy", 1, 2.0, 12));
    s.assets.push_back(Asset().clone());
    s.points.push_back({});
    s.breeks.push_back({});
    s.pre_ops.push_back("Buy,Call,1,,,");
    s.ops.push_back({});
    s.bliks.push_back("0 000");
    const auto c = s.clone();
    EXPECT_NE(c->options[0].get(), s.options[0].get());
    EXPECT_NE(c->assets[0].get(), s.assets[0].get());
    EXPECT_TRUE(c->points.empty());
    EXPECT_TRUE(c->breeks.empty());
    EXPECT_TRUE(c->pre_ops.empty());
    EXPECT_EQ(c->ops.size(), 1u);
    EXPECT_EQ(c->bliks.size(), 1u);
    EXPECT_EQ(c->name, "Bull");
}

TEST_F(Curves, BudgetScalesADebitSpreadAndLeavesACreditSpread) {
    Strategy debit;
    debit.options.push_back(call(50, "Buy", 1, 2.0, 12));
    debit.options.push_back(call(55, "Sell", 1, 0.5, 12));
    // Outlay at factor k: 150k plus two commissions of 10 + 2k: 174, 328, 482, 636.
    debit.getMultiple(600, ctx);
    EXPECT_EQ(debit.options[0]->op_amount, 3);
    EXPECT_EQ(debit.options[1]->op_amount, 3);
    EXPECT_DOUBLE_EQ(debit.options[0]->op_commission, 16);
    EXPECT_DOUBLE_EQ(debit.findCost(), -(450 + 32));

    Strategy credit;
    credit.options.push_back(call(50, "Sell", 1, 2.0, 12));
    credit.options.push_back(call(55, "Buy", 1, 0.5, 12));
    credit.getMultiple(600, ctx);
    EXPECT_EQ(credit.options[0]->op_amount, 1);
    EXPECT_DOUBLE_EQ(credit.options[0]->op_commission, 12);

    // Each unit brings money in but the flat fees make the whole a debit: the outlay by
    // factor is -15, -10, -5, 0, +5, and the loop runs on until it leaves the budget's
    // range at factor 5.
    Strategy bearCall;
    bearCall.options.push_back(call(50, "Sell", 1, 0.29, 12));
    bearCall.options.push_back(call(55, "Buy", 1, 0.20, 12));
    EXPECT_DOUBLE_EQ(bearCall.findCost(), -15);
    bearCall.getMultiple(1000, ctx);
    EXPECT_EQ(bearCall.options[0]->op_amount, 5);
    EXPECT_EQ(bearCall.options[1]->op_amount, 5);
    EXPECT_DOUBLE_EQ(bearCall.options[0]->op_commission, 20);
    EXPECT_DOUBLE_EQ(bearCall.findCost(), 5);

    // Nothing to scale but fixed fees: the search still ends.
    Strategy empty;
    empty.options.push_back(call(50, "Buy", 0, 2.0, 12));
    empty.getMultiple(600, ctx);
    EXPECT_EQ(empty.options[0]->op_amount, 0);
}

// The lowest and highest result over a range of prices, every 5 cents, rounded to the tenth of
// a cent: at exercise, and on exit as of now.
TEST_F(Curves, ResultRangeOverThePricesShown) {
    Strategy s;
    const ResultRange none = s.resultRange(0, 10, 90, ctx);
    EXPECT_DOUBLE_EQ(none.lo, 0); // no positions: 0 everywhere
    EXPECT_DOUBLE_EQ(none.hi, 0);
    EXPECT_LT(s.resultRange(0, 90, 10, ctx).hi, s.resultRange(0, 90, 10, ctx).lo); // nothing sampled
    s.options.push_back(call(50, "Buy", 1, 2.0, 12));
    const ResultRange exercise = s.resultRange(0, 10, 90, ctx);
    EXPECT_DOUBLE_EQ(exercise.lo, -212);
    EXPECT_NEAR(exercise.hi, 100 * (90 - 50) - 212, 5.01); // the last price sampled below 90
    const ResultRange exit = s.resultRange(2, 10, 90, ctx);
    EXPECT_DOUBLE_EQ(exit.lo, -212); // far out of the money the call is worth nothing on exit either
    EXPECT_GT(exit.hi, exercise.hi); // time value is left on exit
}

// The worst result at expiration over every price from 0 up, from the strikes and the slope
// above them, against the result read every cent from 0 to 200 (where every strike lies on
// the grid) and, without a bound, far above the strikes.
TEST_F(Curves, WorstResultAtExpirationOverEveryPrice) {
    const DateTime jan = DateTime::fromFields(2007, 1, 19, 23, 59);
    auto put = [&](double strike, const char* op, int q, double price, double commission) -> OptionPtr {
        return test::heldOption("Put", strike).trade(op, price, q).commission(commission).expiring(jan);
    };
    auto stock = [](const char* op, double price) -> AssetPtr {
        return test::heldStock("XYZ").trade(op, price, 100).commission(12);
    };
    const double unlimited = -std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::vector<AssetPtr> assets;
        std::vector<OptionPtr> options;
        double worst;
    } cases[] = {
        {"nothing", {}, {}, 0},
        // The premium and the commission, at any price up to the strike.
        {"long call", {}, {call(50, "Buy", 1, 2.0, 12)}, -212},
        // Between the strikes the sold put loses 512 and the two bought lose their 214.
        {"put backspread", {}, {put(55, "Sell", 1, 5.0, 12), put(45, "Buy", 2, 1.0, 14)}, -726},
        {"short call", {}, {call(55, "Sell", 1, 1.5, 12)}, unlimited},
        {"short stock", {stock("Sell", 50)}, {}, unlimited},
        // Above the call the shares and the call cancel: the worst is the stock at 0.
        {"covered call", {stock("Buy", 50.1)}, {call(55, "Sell", 1, 1.5, 12)}, -5010 - 12 + 150 - 12},
        {"call ratio spread", {}, {call(50, "Buy", 1, 2.0, 12), call(55, "Sell", 2, 1.0, 14)}, unlimited},
        // One contract of 100 shares sold against one of 10 bought.
        {"mini call bought, call sold",
         {},
         {test::heldOption("Call", 50).buy(0.3, 1).commission(12).shares(10).expiring(jan),
          call(55, "Sell", 1, 1.5, 12)},
         unlimited},
        // A call expiring on the date counts nothing, its unbounded loss included.
        {"sold call expired", {}, {call(50, "Buy", 1, 2.0, 12), call(55, "Sell", 1, 1.5, 12, kNow)}, -212},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Strategy s;
        s.assets = c.assets;
        s.options = c.options;
        const double worst = s.worstAtExpiration(kNow);
        EXPECT_EQ(worst, c.worst);
        if (std::isinf(c.worst)) {
            EXPECT_LT(s.findResult(1e6, kNow), -1e6);
            continue;
        }
        double swept = std::numeric_limits<double>::infinity();
        for (int cents = 0; cents <= 20000; ++cents)
            swept = std::min(swept, s.findResult(cents / 100.0, kNow));
        EXPECT_EQ(worst, swept);
        EXPECT_GE(s.findResult(1e6, kNow), worst);
    }
}
