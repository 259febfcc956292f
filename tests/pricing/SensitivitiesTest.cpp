#include "pricing/Sensitivities.h"

#include "pricing/Binomial.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vexa;

namespace {

double N(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}
double n(double x) {
    return std::exp(-0.5 * x * x) / std::sqrt(2 * M_PI);
}

// Black–Scholes for a European call without dividends: value, delta, gamma, theta per
// calendar day.
struct BlackScholes {
    double value, delta, gamma, theta;
    BlackScholes(double S, double X, double T, double r, double v) {
        const double d1 = (std::log(S / X) + (r + v * v / 2) * T) / (v * std::sqrt(T)),
                     d2 = d1 - v * std::sqrt(T);
        value = S * N(d1) - X * std::exp(-r * T) * N(d2);
        delta = N(d1);
        gamma = n(d1) / (S * v * std::sqrt(T));
        theta = (-S * n(d1) * v / (2 * std::sqrt(T)) - r * X * std::exp(-r * T) * N(d2)) / 365;
    }
};

OptionPtr makeOption(const char* type, double S, double X, double days, double v) {
    auto p = std::make_shared<Option>();
    Option& o = *p;
    o.type = type;
    o.stockAsk = S;
    o.strike = X;
    o.implied = v;
    o.currentDate = DateTime::fromFields(2024, 3, 15, 12, 0, 0);
    o.expiration = o.currentDate;
    o.expiration.setTotalSeconds(o.currentDate.totalSeconds() + static_cast<std::int64_t>(days * 86400));
    o.multiple = 100;
    return p;
}

} // namespace

TEST(TreeSensitivities, EuropeanCallTendsToBlackScholesAsStepsGrow) {
    const double S = 100, X = 95, T = 0.5, r = 0.05, v = 0.25;
    const BlackScholes bs(S, X, T, r, v);
    struct Case {
        int steps;
        double delta, gamma, theta; // largest errors allowed
    };
    for (const Case c :
         {Case{10, 0.02, 0.15, 0.15}, Case{100, 0.003, 0.03, 0.03}, Case{1000, 0.0005, 0.005, 0.005}}) {
        SCOPED_TRACE(c.steps);
        const CrrTree::Steps t =
            CrrTree(Exercise::European, OptionRight::Call, S, X, T, r, r, c.steps).steps(v);
        EXPECT_NEAR(t.delta, bs.delta, c.delta);
        EXPECT_NEAR(t.gamma, bs.gamma, c.gamma * bs.gamma);
        EXPECT_NEAR(t.theta, bs.theta, c.theta * std::fabs(bs.theta));
        EXPECT_NEAR(t.value, bs.value, 2.0 / c.steps * 5);
    }
}

TEST(TreeSensitivities, PutCallRelationsOnTheEuropeanTree) {
    // Without dividends (b = r): delta of the call less that of the put is 1, the gammas agree.
    for (const double X : {80.0, 100.0, 120.0}) {
        SCOPED_TRACE(X);
        const CrrTree::Steps call =
            CrrTree(Exercise::European, OptionRight::Call, 100, X, 0.3, 0.04, 0.04, 10).steps(0.3);
        const CrrTree::Steps put =
            CrrTree(Exercise::European, OptionRight::Put, 100, X, 0.3, 0.04, 0.04, 10).steps(0.3);
        EXPECT_NEAR(call.delta - put.delta, 1.0, 1e-12);
        EXPECT_NEAR(call.gamma, put.gamma, 1e-12);
    }
}

TEST(TreeSensitivities, AmericanPutsExercisedEarly) {
    // Deep in the money the put is exercised at once at every node near today: delta −1.
    const CrrTree::Steps deep =
        CrrTree(Exercise::American, OptionRight::Put, 50, 100, 0.5, 0.05, 0.05, 10).steps(0.25);
    EXPECT_NEAR(deep.delta, -1.0, 1e-12);
    EXPECT_NEAR(deep.gamma, 0.0, 1e-12);
    // Near the boundary early exercise makes the American put fall faster than the European.
    const CrrTree::Steps american =
        CrrTree(Exercise::American, OptionRight::Put, 88, 100, 0.5, 0.08, 0.08, 10).steps(0.2);
    const CrrTree::Steps european =
        CrrTree(Exercise::European, OptionRight::Put, 88, 100, 0.5, 0.08, 0.08, 10).steps(0.2);
    EXPECT_LT(american.delta, european.delta);
    EXPECT_GE(american.delta, -1.0);
    EXPECT_GT(american.value, european.value);
}

TEST(OptionSensitivities, VegaRhoAndTheStandInVolatility) {
    const OptionPtr held = makeOption("Call", 100, 100, 91, 0.3);
    const Option& call = *held;
    const Sensitivities s = optionSensitivities(call, 0.03, 0, call.currentDate);
    // About S·n(d1)·√T per volatility point for an at-the-money call: 100·0.396·0.5/100.
    EXPECT_NEAR(s.vega, 0.198, 0.02);
    EXPECT_GT(s.rho, 0);
    EXPECT_LT(s.theta, 0);
    EXPECT_NEAR(s.delta, 0.55, 0.05);
    EXPECT_DOUBLE_EQ(findDelta(call, 0.03, 0), s.delta);
    EXPECT_DOUBLE_EQ(findVega(call, 0.03, 0), s.vega);
    EXPECT_LT(findRho(*makeOption("Put", 100, 100, 91, 0.3), 0.03, 0), 0);

    // Without an implied volatility the chain's average stands in; with neither, only the payoff moves.
    const OptionPtr unquoted = makeOption("Call", 100, 100, 91, 0);
    EXPECT_DOUBLE_EQ(findGamma(*unquoted, 0.03, 0.3), findGamma(call, 0.03, 0));
    EXPECT_DOUBLE_EQ(findGamma(*unquoted, 0.03, 0), 0);
    // Expired in the money: a delta of one, nothing else.
    const OptionPtr expired = makeOption("Call", 110, 100, -1, 0.3);
    findSensitivities(*expired, 0.03, 0.3);
    EXPECT_DOUBLE_EQ(expired->delta, 1);
    EXPECT_DOUBLE_EQ(expired->gamma + expired->theta + expired->vega + expired->rho, 0);
}
