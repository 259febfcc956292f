#include "pricing/Binomial.h"

#include "pricing/LiteralForms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

using namespace vexa;

namespace {

double normalCdf(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// Black-Scholes-Merton with cost of carry b: the limit of the European tree.
double closedForm(OptionRight right, double S, double X, double T, double r, double b, double v) {
    const double d1 = (std::log(S / X) + (b + v * v / 2) * T) / (v * std::sqrt(T));
    const double d2 = d1 - v * std::sqrt(T);
    const double carried = S * std::exp((b - r) * T), discounted = X * std::exp(-r * T);
    if (right == OptionRight::Call) return carried * normalCdf(d1) - discounted * normalCdf(d2);
    return discounted * normalCdf(-d2) - carried * normalCdf(-d1);
}

double american(OptionRight right, double S, double X, double T, double r, double b, double v, int n = 10) {
    return crrBinomial(Exercise::American, right, S, X, T, r, b, v, n);
}
double european(OptionRight right, double S, double X, double T, double r, double b, double v, int n = 10) {
    return crrBinomial(Exercise::European, right, S, X, T, r, b, v, n);
}

} // namespace

// Hull, Options, Futures and Other Derivatives: American put, S = K = 50, r = 10 %,
// sigma = 40 %, five months; 4.49 on five steps, 4.263 / 4.272 / 4.278 on 30 / 50 / 100.
TEST(CrrBinomial, AmericanPutOfTheTextbook) {
    const double T = 5.0 / 12;
    EXPECT_NEAR(american(OptionRight::Put, 50, 50, T, 0.1, 0.1, 0.4, 5), 4.49, 0.005);
    const struct {
        int steps;
        double value;
    } cases[] = {{30, 4.263}, {50, 4.272}, {100, 4.278}};
    for (const auto& c : cases)
        EXPECT_NEAR(american(OptionRight::Put, 50, 50, T, 0.1, 0.1, 0.4, c.steps), c.value, 0.0005)
            << c.steps;
}

TEST(CrrBinomial, ClosedFormOfTheTestIsTheTextbooks) {
    // Hull: S = 42, K = 40, r = 10 %, sigma = 20 %, six months: call 4.76, put 0.81.
    EXPECT_NEAR(closedForm(OptionRight::Call, 42, 40, 0.5, 0.1, 0.1, 0.2), 4.76, 0.005);
    EXPECT_NEAR(closedForm(OptionRight::Put, 42, 40, 0.5, 0.1, 0.1, 0.2), 0.81, 0.005);
}

TEST(CrrBinomial, EuropeanTreeConvergesToTheClosedForm) {
    const struct {
        OptionRight right;
        double S, X, T, r, b, v;
    } cases[] = {
        {OptionRight::Call, 42, 40, 0.5, 0.1, 0.1, 0.2},    {OptionRight::Put, 42, 40, 0.5, 0.1, 0.1, 0.2},
        {OptionRight::Call, 100, 120, 2, 0.03, 0.01, 0.45}, {OptionRight::Put, 100, 80, 0.1, 0.05, 0.0, 0.9},
        {OptionRight::Put, 50, 55, 1, 0.03, 0.03, 0.3},
    };
    for (const auto& c : cases) {
        const double exact = closedForm(c.right, c.S, c.X, c.T, c.r, c.b, c.v);
        double previousBound = 1e9;
        for (int n : {25, 100, 400, 1600}) {
            const double error = std::abs(european(c.right, c.S, c.X, c.T, c.r, c.b, c.v, n) - exact);
            // The tree's error shrinks like 1/n (with an oscillation about it).
            const double bound = 0.5 * c.S * c.v * std::sqrt(c.T) / n;
            EXPECT_LT(error, bound) << c.S << ' ' << c.X << " n=" << n;
            EXPECT_LT(bound, previousBound);
            previousBound = bound;
        }
    }
}

TEST(CrrBinomial, OneStepEuropeanCallIsTheDiscountedExpectation) {
    const double S = 50, X = 48, T = 0.5, r = 0.04, b = 0.02, v = 0.3;
    const double u = std::exp(v * std::sqrt(T)), d = 1 / u;
    const double p = (std::exp(b * T) - d) / (u - d), Df = std::exp(-r * T);
    const double expected = Df * (p * std::max(0.0, S * u - X) + (1 - p) * std::max(0.0, S * d - X));
    EXPECT_NEAR(Globals::CRRBinomial("e", "c", S, X, T, r, b, v, 1), expected, 1e-12);
    EXPECT_EQ(Globals::CRRBinomial("E", "C", S, X, T, r, b, v, 1),
              Globals::CRRBinomial("e", "c", S, X, T, r, b, v, 1));
}

TEST(CrrBinomial, EuropeanPutCallParityHoldsOnTheTree) {
    for (double S : {30.0, 50.0, 75.0})
        for (double T : {0.05, 0.5, 3.0})
            for (double b : {-0.02, 0.0, 0.05})
                for (double v : {0.15, 0.6}) {
                    const double X = 50, r = 0.05;
                    const double call = european(OptionRight::Call, S, X, T, r, b, v, 25);
                    const double put = european(OptionRight::Put, S, X, T, r, b, v, 25);
                    EXPECT_NEAR(call - put, S * std::exp((b - r) * T) - X * std::exp(-r * T), 1e-9)
                        << S << ' ' << T << ' ' << b << ' ' << v;
                }
}

TEST(CrrBinomial, AmericanValuesRespectTheEarlyExerciseBounds) {
    const double X = 50, r = 0.06;
    for (double S : {20.0, 40.0, 50.0, 65.0})
        for (double T : {0.1, 1.0})
            for (double v : {0.1, 0.5}) {
                const double put = american(OptionRight::Put, S, X, T, r, r, v);
                const double call = american(OptionRight::Call, S, X, T, r, r, v);
                EXPECT_GE(put, X - S - 1e-12);
                EXPECT_GE(put, european(OptionRight::Put, S, X, T, r, r, v) - 1e-12);
                EXPECT_LE(put, X);
                // Without dividends (b = r > 0) an early call exercise never pays.
                EXPECT_NEAR(call, european(OptionRight::Call, S, X, T, r, r, v), 1e-9 * S);
                EXPECT_GE(call, std::max(0.0, S - X));
                EXPECT_LE(call, S);
            }
    // Deep in the money the American put is exercised at once; the European one is worth less.
    EXPECT_DOUBLE_EQ(american(OptionRight::Put, 20, X, 1, r, r, 0.2), X - 20);
    EXPECT_LT(european(OptionRight::Put, 20, X, 1, r, r, 0.2), X - 20);
}

TEST(CrrBinomial, TextArgumentsIgnoreCaseAndUnknownOnesAreNeutral) {
    const double S = 45, X = 50, T = 0.5, r = 0.03, v = 0.3;
    EXPECT_EQ(Globals::CRRBinomial("A", "P", S, X, T, r, r, v, 10),
              american(OptionRight::Put, S, X, T, r, r, v));
    EXPECT_EQ(Globals::CRRBinomial("a", "x", S, X, T, r, r, v, 10), 0.0);
    // Another exercise style takes no step back: the lowest terminal node, S·d^n.
    const double d = std::exp(-v * std::sqrt(T / 10));
    EXPECT_NEAR(Globals::CRRBinomial("b", "p", S, X, T, r, r, v, 10), X - S * std::pow(d, 10), 1e-12);
}

TEST(CrrBinomial, WithoutATreeTheValueIsThePayoff) {
    const struct {
        double T, v;
        int n;
        const char* why;
    } cases[] = {
        {0.0, 0.3, 10, "expires now"},
        {-0.2, 0.3, 10, "expired"},
        {0.5, 0.0, 10, "no volatility"},
        {0.5, -0.1, 10, "negative volatility"},
        {0.5, NAN, 10, "volatility not a number"},
        {0.5, 1e-300, 10, "u rounds to 1"},
        {0.5, 0.3, 0, "no steps"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Globals::CRRBinomial("a", "c", 55, 50, c.T, 0.03, 0.03, c.v, c.n), 5.0) << c.why;
        EXPECT_EQ(Globals::CRRBinomial("e", "p", 55, 50, c.T, 0.03, 0.03, c.v, c.n), 0.0) << c.why;
        EXPECT_EQ(Globals::CRRBinomial("a", "p", 45, 50, c.T, 0.03, 0.03, c.v, c.n), 5.0) << c.why;
    }
    EXPECT_EQ(Globals::CRRBinomial("a", "c", NAN, 50, 0.5, 0.03, 0.03, 0.3, 10), 0.0);
}

TEST(CrrBinomial, AnOverflowingTreeAnswersTheValuesBound) {
    // u^10 overflows: v·√(n·T) far beyond 709.
    for (double v : {400.0, 1e6, HUGE_VAL}) {
        const double call = american(OptionRight::Call, 50, 50, 1, 0.03, 0.03, v);
        const double put = american(OptionRight::Put, 50, 50, 1, 0.03, 0.03, v);
        EXPECT_TRUE(std::isfinite(call) && std::isfinite(put)) << v;
        EXPECT_DOUBLE_EQ(call, 50.0) << v;
        EXPECT_LE(put, 50.0) << v;
        EXPECT_TRUE(std::isfinite(european(OptionRight::Put, 50, 50, 1, 0.03, 0.03, v))) << v;
    }
}

// The fast tree multiplies its way to the powers of u and d that the written-out tree takes
// from pow at every node: each value within 1e-12 of the written-out one, relative.
//
// Where v·√dt < r·dt the step's "probability" p is above 1 and 1 − p below 0: a step back
// sums two terms of opposite sign, each larger than the sum, and n steps magnify a
// difference in the last place of a node's price by up to ((|p| + |1 − p|)·e^(−r·dt))^n,
// some 10^12 for n = 10 at v = 0.001 and r = 0.11. The written-out tree rounds as much
// there, so it is no yardstick to twelve digits of its own answer; in that region (and only
// there) the difference is measured against the magnified scale of the tree's prices,
// max(S, X) times that factor.
TEST(CrrBinomial, FastTreeAgreesWithTheWrittenOutTree) {
    const Exercise styles[] = {Exercise::American, Exercise::European, Exercise::None};
    const OptionRight rights[] = {OptionRight::Call, OptionRight::Put, OptionRight::None};
    volatile int runtimeSteps = 0; // steps unknown to the compiler, as in the application
    long compared = 0, magnified = 0;
    for (int n : {1, 2, 10, 37, 128, 129, 160})
        for (Exercise e : styles)
            for (OptionRight right : rights)
                for (double S : {7.3, 100.0})
                    for (double X : {5.0, 100.0, 133.7})
                        for (double T : {0.021, 0.25, 2.0})
                            for (double r : {0.0, 0.03, 0.11})
                                for (double v : {1e-4, 0.001, 0.0123, 0.2, 0.87, 1.999, 250.0}) {
                                    runtimeSteps = n;
                                    const double fast = crrBinomial(e, right, S, X, T, r, r, v, runtimeSteps);
                                    const double slow =
                                        literal::crrBinomial(e, right, S, X, T, r, r, v, runtimeSteps);
                                    double scale = std::abs(slow);
                                    const double dt = T / n;
                                    const double u = std::exp(v * std::sqrt(dt)), d = 1 / u;
                                    const double p = (std::exp(r * dt) - d) / (u - d);
                                    if (p < 0 || p > 1) {
                                        const double step =
                                            (std::abs(p) + std::abs(1 - p)) * std::exp(-r * dt);
                                        scale = std::max(scale, std::max(S, X) * std::pow(step, n));
                                        ++magnified;
                                    }
                                    ASSERT_TRUE(std::isfinite(fast));
                                    ASSERT_LE(std::abs(fast - slow), 1e-12 * scale)
                                        << "n=" << n << " S=" << S << " X=" << X << " T=" << T << " r=" << r
                                        << " v=" << v << " p=" << p << " fast=" << fast << " slow=" << slow;
                                    ++compared;
                                }
    EXPECT_GT(compared, 10000);
    EXPECT_GT(magnified, 1000);
}

// A tree prepared once at a volatility values the option at any price of the underlying
// exactly as a tree built at that price does: the same doubles, degenerate cases included.
TEST(CrrBinomial, APreparedTreeAnswersAsATreeBuiltAtEachPrice) {
    struct Case {
        Exercise exercise;
        OptionRight right;
        double X, T, r, v;
        std::int32_t n;
    };
    const Case cases[] = {
        {Exercise::American, OptionRight::Put, 50, 0.25, 0.04, 0.3, 10},
        {Exercise::American, OptionRight::Call, 105, 1.5, 0.02, 0.45, 10},
        {Exercise::European, OptionRight::Call, 80, 0.1, 0.0, 0.2, 25},
        {Exercise::American, OptionRight::Put, 50, 0.0, 0.04, 0.3, 10},   // expired: the payoff
        {Exercise::American, OptionRight::Call, 50, 0.5, 0.04, 0.0, 10},  // no volatility
        {Exercise::American, OptionRight::Call, 50, 0.5, 0.04, 0.3, 200}, // beyond the stack
        {Exercise::American, OptionRight::Call, 50, 400, 0.04, 40, 10},   // prices beyond a double
    };
    for (const Case& c : cases) {
        const CrrTree shape(c.exercise, c.right, 1.0, c.X, c.T, c.r, c.r, c.n);
        const CrrTree::AtVolatility prepared = shape.prepare(c.v);
        for (const double S : {0.0, 12.5, 49.99, 50.0, 77.7, 1e6}) {
            const double built = CrrTree(c.exercise, c.right, S, c.X, c.T, c.r, c.r, c.n).value(c.v);
            EXPECT_EQ(shape.valueAt(S, prepared), built)
                << c.X << ' ' << c.T << ' ' << c.v << ' ' << c.n << " at " << S;
        }
    }
}
