#include "portfolio/Outlook.h"

#include "support/Positions.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vexa;

namespace {

const DateTime kNow = DateTime::fromFields(2024, 3, 15, 12, 0);
const DateTime kExpiry = DateTime::fromFields(2024, 6, 21, 23, 59);

// The chance of profit and the mean result by brute force: the lognormal density summed
// on a fine grid of ln S_T (Simpson's rule over ±12 standard deviations), the strategy's
// result read at each price as the exercise chart reads it.
Outlook integrated(const Strategy& s, double S, double r, double sigma, double T) {
    const double sd = sigma * std::sqrt(T), mu = std::log(S) + (r - 0.5 * sigma * sigma) * T;
    const int n = 400000; // even
    const double lo = -12, h = 24.0 / n;
    Outlook out;
    for (int i = 0; i <= n; ++i) {
        const double z = lo + i * h;
        const double weight = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
        const double density = std::exp(-0.5 * z * z) / std::sqrt(2 * M_PI);
        const double result = s.findResult(std::exp(mu + sd * z), kNow);
        out.expectedResult += weight * density * result;
        if (result > 0) out.chanceOfProfit += weight * density;
    }
    out.expectedResult *= h / 3;
    out.chanceOfProfit *= h / 3;
    return out;
}

Strategy strategyOf(std::vector<OptionPtr> legs) {
    Strategy s;
    s.options = std::move(legs);
    return s;
}

} // namespace

// Four shapes of result against a brute-force integration: the exact break-evens of the
// piecewise-linear result give the same chance within 1e-4 and the same mean within a cent.
TEST(Outlook, MatchesANumericalIntegrationForTheCommonShapes) {
    struct Case {
        const char* name;
        Strategy strategy;
    };
    const Case cases[] = {
        {"long call", strategyOf({test::heldOption("Call", 105).buy(3.10).expiring(kExpiry)})},
        {"short put", strategyOf({test::heldOption("Put", 95).sell(2.40).expiring(kExpiry)})},
        {"straddle", strategyOf({test::heldOption("Call", 100).buy(5.20).expiring(kExpiry),
                                 test::heldOption("Put", 100).buy(4.80).expiring(kExpiry)})},
        {"iron condor", strategyOf({test::heldOption("Put", 85).buy(0.60).expiring(kExpiry),
                                    test::heldOption("Put", 92).sell(1.70).expiring(kExpiry),
                                    test::heldOption("Call", 108).sell(1.80).expiring(kExpiry),
                                    test::heldOption("Call", 115).buy(0.70).expiring(kExpiry)})},
    };
    const double S = 100, r = 0.04, sigma = 0.28, T = yearsBetween(kNow, kExpiry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outlook exact = lognormalOutlook(exerciseCorners(c.strategy, kNow, S), S, r, sigma, T);
        const Outlook brute = integrated(c.strategy, S, r, sigma, T);
        EXPECT_NEAR(exact.chanceOfProfit, brute.chanceOfProfit, 1e-4);
        EXPECT_NEAR(exact.expectedResult, brute.expectedResult, 0.01);
        EXPECT_GT(exact.chanceOfProfit, 0.05);
        EXPECT_LT(exact.chanceOfProfit, 0.95);
    }
}

// Without time or volatility the price is known: the chance is 0 or 1 and the mean is the
// result there; a result above 0 at every price is certain, below 0 everywhere impossible.
TEST(Outlook, DegenerateCasesAreZeroOrOne) {
    const Strategy call = strategyOf({test::heldOption("Call", 95).buy(2.00).expiring(kExpiry)});
    const std::vector<curvePoint> corners = exerciseCorners(call, kNow, 100);
    const Outlook noTime = lognormalOutlook(corners, 100, 0, 0.3, 0);
    EXPECT_EQ(noTime.chanceOfProfit, 1.0);
    EXPECT_DOUBLE_EQ(noTime.expectedResult, call.findResult(100, kNow));
    EXPECT_EQ(lognormalOutlook(exerciseCorners(call, kNow, 90), 90, 0, 0, 1).chanceOfProfit, 0.0);
    const std::vector<curvePoint> alwaysUp{{0, 50}, {200, 50}};
    const std::vector<curvePoint> alwaysDown{{0, -50}, {200, -50}};
    EXPECT_DOUBLE_EQ(lognormalOutlook(alwaysUp, 100, 0.02, 0.3, 0.5).chanceOfProfit, 1.0);
    EXPECT_NEAR(lognormalOutlook(alwaysUp, 100, 0.02, 0.3, 0.5).expectedResult, 50, 1e-9);
    EXPECT_DOUBLE_EQ(lognormalOutlook(alwaysDown, 100, 0.02, 0.3, 0.5).chanceOfProfit, 0.0);
    EXPECT_EQ(lognormalOutlook({}, 100, 0.02, 0.3, 0.5).chanceOfProfit, 0.0);
}
