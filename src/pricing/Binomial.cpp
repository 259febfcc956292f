#include "pricing/Binomial.h"

#include "model/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace vexa {
namespace {

double finiteOrZero(double x) {
    return std::isfinite(x) ? x : 0.0;
}

double signOf(OptionRight right) {
    switch (right) {
    case OptionRight::Call:
        return 1.0;
    case OptionRight::Put:
        return -1.0;
    case OptionRight::None:
        break;
    }
    return 0.0;
}

// Error-free products (Dekker): a double split into two halves of 26 bits, whose products
// with the halves of another are exact.
struct Split {
    double hi, lo;
};

Split split(double a) {
    const double c = 134217729.0 * a; // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// a·b − p exactly, for p the rounded product of a and b (|a| up to 2^995).
double smallProductError(double a, Split b, double p) {
    const Split x = split(a);
    return x.lo * b.lo - (((p - x.hi * b.hi) - x.lo * b.hi) - x.hi * b.lo);
}

double productError(double a, Split b, double p) {
    if (std::fabs(a) <= 0x1p995) return smallProductError(a, b, p);
    // Beyond, the split itself would overflow: work 2^64 lower (exact, a power of 2). An
    // infinite a gives NaN, and the tree answers its bound.
    return 0x1p64 * smallProductError(a * 0x1p-64, b, p * 0x1p-64);
}

// base^0 … base^n into power[], each the running product base·base·…·base with the
// rounding error of every product carried along and added back once: the powers come out
// as pow gives them (pow is nearly always correctly rounded; these are within one unit
// in the last place), without its cost.
void powers(double base, std::int32_t n, double* power) {
    power[0] = 1;
    if (n < 1) return;
    power[1] = base;
    const Split b = split(base);
    double hi = base, lo = 0; // the exact power is hi + lo, to some 100 bits
    for (std::int32_t k = 2; k <= n; ++k) {
        const double next = hi * base;
        lo = lo * base + productError(hi, b, next);
        hi = next;
        power[k] = hi + lo;
    }
}

} // namespace

Exercise exerciseOfStyle(std::string_view style) {
    if (text::equalsIgnoreCase(style, "a")) return Exercise::American;
    if (text::equalsIgnoreCase(style, "e")) return Exercise::European;
    return Exercise::None;
}

OptionRight rightOfFlag(std::string_view flag) {
    if (text::equalsIgnoreCase(flag, "c")) return OptionRight::Call;
    if (text::equalsIgnoreCase(flag, "p")) return OptionRight::Put;
    return OptionRight::None;
}

OptionRight rightOfType(std::string_view type) {
    if (text::equalsIgnoreCase(type, "Call")) return OptionRight::Call;
    if (text::equalsIgnoreCase(type, "Put")) return OptionRight::Put;
    return OptionRight::None;
}

double payoffAtExpiration(OptionRight right, double S, double X) {
    return std::max(0.0, signOf(right) * (S - X));
}

double valueBound(OptionRight right, double S, double X, double T, double r, double b) {
    switch (right) {
    case OptionRight::Call:
        return S * std::max(1.0, std::exp((b - r) * T));
    case OptionRight::Put:
        return X * std::max(1.0, std::exp(-r * T));
    case OptionRight::None:
        break;
    }
    return 0.0;
}

CrrTree::CrrTree(Exercise exercise, OptionRight right, double S, double X, double T, double r, double b,
                 std::int32_t n)
    : exercise_(exercise), right_(right), S_(S), X_(X), T_(T), r_(r), b_(b), n_(n),
      degenerate_(!(T > 0) || n < 1 || !std::isfinite(S) || !std::isfinite(X) || !std::isfinite(T) ||
                  !std::isfinite(r) || !std::isfinite(b)) {
    if (degenerate_) return;
    z_ = signOf(right);
    dt_ = T / n;
    sqrtDt_ = std::sqrt(dt_);
    growth_ = std::exp(b * dt_);
    discount_ = std::exp(-r * dt_);
}

double CrrTree::value(double v) const {
    if (degenerate_ || !(v > 0)) return finiteOrZero(payoffAtExpiration(right_, S_, X_));
    const double u = std::exp(v * sqrtDt_);
    const double d = 1 / u;
    // A volatility so small that u rounds to 1 leaves no tree (p would divide by zero).
    if (!(u > d)) return finiteOrZero(payoffAtExpiration(right_, S_, X_));

    double result = 0;
    if (n_ <= kStackSteps) {
        std::array<double, kStackSteps + 1> node, up, down; // filled before they are read
        result = rollBack(u, d, node.data(), up.data(), down.data());
    } else {
        const std::size_t row = static_cast<std::size_t>(n_) + 1;
        std::vector<double> scratch(3 * row);
        result = rollBack(u, d, scratch.data(), scratch.data() + row, scratch.data() + 2 * row);
    }
    if (std::isfinite(result)) return result;
    return finiteOrZero(valueBound(right_, S_, X_, T_, r_, b_));
}

CrrTree::Steps CrrTree::steps(double v) const {
    Steps out;
    // Without a tree the option is worth its payoff, which moves one for one with the
    // underlying on its paying side.
    const auto payoffOnly = [&] {
        out.value = finiteOrZero(payoffAtExpiration(right_, S_, X_));
        out.delta = out.value > 0 ? signOf(right_) : 0.0;
        return out;
    };
    if (degenerate_ || !(v > 0) || n_ < 2) return payoffOnly();
    const double u = std::exp(v * sqrtDt_);
    const double d = 1 / u;
    if (!(u > d)) return payoffOnly();
    std::array<double, 5> early{};
    double root = 0;
    if (n_ <= kStackSteps) {
        std::array<double, kStackSteps + 1> node, up, down;
        root = rollBack(u, d, node.data(), up.data(), down.data(), early.data());
    } else {
        const std::size_t row = static_cast<std::size_t>(n_) + 1;
        std::vector<double> scratch(3 * row);
        root = rollBack(u, d, scratch.data(), scratch.data() + row, scratch.data() + 2 * row, early.data());
    }
    if (!std::isfinite(root)) {
        out.value = finiteOrZero(valueBound(right_, S_, X_, T_, r_, b_));
        return out;
    }
    const double f10 = early[0], f11 = early[1], f20 = early[2], f21 = early[3], f22 = early[4];
    const double S = S_;
    out.value = root;
    out.delta = (f11 - f10) / (S * u - S * d);
    out.gamma =
        ((f22 - f21) / (S * u * u - S) - (f21 - f20) / (S - S * d * d)) / (0.5 * (S * u * u - S * d * d));
    // Node (2, 1) stands at today's price two steps on.
    out.theta = (f21 - root) / (2 * dt_) / 365.0;
    for (double* x : {&out.delta, &out.gamma, &out.theta})
        *x = finiteOrZero(*x);
    return out;
}

double CrrTree::rollBack(double u, double d, double* node, double* up, double* down, double* early) const {
    const double p = (growth_ - d) / (u - d);
    // up[k] = u^k, down[k] = d^k, built by multiplying (x^0 is exactly 1).
    powers(u, n_, up);
    powers(d, n_, down);
    return rollBackAt(S_, p, up, down, node, early);
}

double CrrTree::rollBackAt(double S, double p, const double* up, const double* down, double* node,
                           double* early) const {
    const std::int32_t n = n_;
    const double X = X_, z = z_, df = discount_;
    // Prices beyond the range of a double would turn into infinities and NaNs that the
    // max() of the payoff hides; the caller answers the bound instead.
    if (!(std::isfinite(S * up[n]) && down[n] > 0)) return std::numeric_limits<double>::quiet_NaN();
    for (std::int32_t i = 0; i <= n; ++i)
        node[i] = std::max(0.0, z * (S * up[i] * down[n - i] - X));

    const auto keep = [&](std::int32_t j) {
        if (!early) return;
        if (j == 2) std::copy(node, node + 3, early + 2);
        if (j == 1) std::copy(node, node + 2, early);
    };
    if (early && n == 2) keep(2);
    if (exercise_ == Exercise::European) {
        for (std::int32_t j = n - 1; j >= 0; --j) {
            for (std::int32_t i = 0; i <= j; ++i)
                node[i] = (p * node[i + 1] + (1 - p) * node[i]) * df;
            keep(j);
        }
    } else if (exercise_ == Exercise::American) {
        for (std::int32_t j = n - 1; j >= 0; --j) {
            for (std::int32_t i = 0; i <= j; ++i) {
                const double hold = (p * node[i + 1] + (1 - p) * node[i]) * df;
                node[i] =
                    std::max(z * (S * up[i] * down[j - i] - X), hold); // exercise early where it pays more
            }
            keep(j);
        }
    }
    return node[0];
}

CrrTree::AtVolatility CrrTree::prepare(double v) const {
    AtVolatility a;
    a.v = v;
    if (degenerate_ || !(v > 0) || n_ > kStackSteps) return a;
    a.u = std::exp(v * sqrtDt_);
    a.d = 1 / a.u;
    if (!(a.u > a.d)) return a;
    a.p = (growth_ - a.d) / (a.u - a.d);
    powers(a.u, n_, a.up.data());
    powers(a.d, n_, a.down.data());
    a.tree = true;
    return a;
}

double CrrTree::valueAt(double S, const AtVolatility& a) const {
    // The cases value() answers without the prepared tree.
    if (!a.tree || !std::isfinite(S)) {
        CrrTree at(exercise_, right_, S, X_, T_, r_, b_, n_);
        return at.value(a.v);
    }
    std::array<double, kStackSteps + 1> node; // filled before it is read
    const double result = rollBackAt(S, a.p, a.up.data(), a.down.data(), node.data());
    if (std::isfinite(result)) return result;
    return finiteOrZero(valueBound(right_, S, X_, T_, r_, b_));
}

double crrBinomial(Exercise exercise, OptionRight right, double S, double X, double T, double r, double b,
                   double v, std::int32_t n) {
    return CrrTree(exercise, right, S, X, T, r, b, n).value(v);
}

namespace Globals {

double CRRBinomial(std::string_view exerciseStyle, std::string_view callPutFlag, double S, double X, double T,
                   double r, double b, double v, std::int32_t n) {
    return crrBinomial(exerciseOfStyle(exerciseStyle), rightOfFlag(callPutFlag), S, X, T, r, b, v, n);
}

} // namespace Globals
} // namespace vexa
