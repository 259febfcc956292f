#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The Cox-Ross-Rubinstein binomial tree in its cost-of-carry form. Prices are per share;
// times are in years of 365 days; rates, the cost of carry and volatilities are annual
// fractions (0.25 = 25 %).

namespace vexa {

// Exercise style of the tree: "a" American, "e" European. With any other style the tree
// takes no step back and answers the value of its lowest terminal node.
enum class Exercise { American, European, None };

// Call, put, or neither: the sign z of the payoff max(0, z·(S − X)); neither gives 0.
enum class OptionRight { Call, Put, None };

// "a" / "e", ignoring case; anything else is Exercise::None.
Exercise exerciseOfStyle(std::string_view style);
// "c" / "p", ignoring case; anything else is OptionRight::None.
OptionRight rightOfFlag(std::string_view flag);
// An option record's type, "Call" / "Put", ignoring case.
OptionRight rightOfType(std::string_view type);

// What the option pays at expiration, per share: max(0, z·(S − X)).
double payoffAtExpiration(OptionRight right, double S, double X);

// The most the option can be worth per share, the value the tree tends to as the
// volatility grows without bound: S·max(1, e^((b−r)T)) for a call, X·max(1, e^(−rT)) for
// a put. Answered where the tree's numbers overflow.
double valueBound(OptionRight right, double S, double X, double T, double r, double b);

// One contract on one market, priced on an n-step tree at any volatility. The search for
// an implied volatility prices the same tree again and again; what does not depend on the
// volatility is worked out once here.
//
// Node i of step j stands for the price (S·u^i)·d^(j−i); the powers are tabulated once
// per valuation as running products of u and of d, each product's rounding error carried
// along, so every power is within one unit in the last place of what pow gives (nearly
// always the same double). The valuation allocates nothing for n up to kStackSteps.
//
// Every answer is finite: T ≤ 0, v ≤ 0 (or a v too small to move u off 1), n < 1 and
// inputs that are not finite answer the payoff at expiration (0 if that is not finite
// either); a tree whose prices overflow (v·√(n·T) beyond about 709) answers valueBound.
class CrrTree {
public:
    static constexpr std::int32_t kStackSteps = 128;

    CrrTree(Exercise exercise, OptionRight right, double S, double X, double T, double r, double b,
            std::int32_t n);

    // The option's value per share at the annual volatility v.
    double value(double v) const;

    // The value and what the tree's first two steps say of it: delta (per dollar of the
    // underlying), gamma (per dollar, per dollar) and theta (per calendar day of 365 to a
    // year), per share.
    struct Steps {
        double value = 0, delta = 0, gamma = 0, theta = 0;
    };
    Steps steps(double v) const;

    // What a tree at the volatility v has the same at every price of the underlying: the
    // step factors and the powers of u and d, worked out once by prepare().
    struct AtVolatility {
        double v = 0, u = 0, d = 0, p = 0;
        bool tree = false; // false: no tree to roll back (the payoff answers)
        std::array<double, kStackSteps + 1> up{}, down{};
    };
    AtVolatility prepare(double v) const;
    // value(v) of this option with the underlying at S instead: what a tree built at S
    // answers, bit for bit, from prepared = prepare(v). The curves of the charts value one
    // option at thousands of prices this way.
    double valueAt(double S, const AtVolatility& prepared) const;

private:
    // Rolls the tree back from the underlying at S with the given factors.
    double rollBackAt(double S, double p, const double* up, const double* down, double* node,
                      double* early = nullptr) const;
    // Rolls the tree back to its root; with `early` the nodes of steps 1 and 2 are kept
    // there (2 and 3 values, lowest price first).
    double rollBack(double u, double d, double* node, double* up, double* down,
                    double* early = nullptr) const;

    Exercise exercise_;
    OptionRight right_;
    double S_, X_, T_, r_, b_;
    std::int32_t n_;
    bool degenerate_; // no tree to build: the payoff is the answer
    double z_ = 0;    // +1 call, −1 put, 0 neither
    double dt_ = 0;   // years per step
    double sqrtDt_ = 0;
    double growth_ = 0;   // e^(b·dt), the carry of one step
    double discount_ = 0; // e^(−r·dt)
};

// The tree's value for one volatility.
double crrBinomial(Exercise exercise, OptionRight right, double S, double X, double T, double r, double b,
                   double v, std::int32_t n);

namespace Globals {

// The value per share of a call ("c") or put ("p"), American ("a") or European ("e"),
// on an n-step tree: S the underlying price, X the strike, T years to expiration, r the
// risk-free rate, b the cost of carry (b = r without dividends), v the volatility.
double CRRBinomial(std::string_view exerciseStyle, std::string_view callPutFlag, double S, double X, double T,
                   double r, double b, double v, std::int32_t n);

} // namespace Globals
} // namespace vexa
