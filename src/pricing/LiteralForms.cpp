/*
 * Prices a CRR tree the long way, with every node's price from pow, and searches a quote's implied
 * volatility by false position on it. crrBinomial fills the terminal payoffs, then rolls back step
 * by step, discounting each pair of nodes; an American node also keeps immediate exercise if that
 * is worth more. findVolatility prices a three-tree iteration of the bracket and writes the
 * answer, or 0, to option.implied.
 */
#include "pricing/LiteralForms.h"

#include "pricing/OptionMeasures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace vexa::literal {

double crrBinomial(Exercise exercise, OptionRight right, double S, double X, double T, double r, double b,
                   double v, std::int32_t n) {
    const bool finiteInputs =
        std::isfinite(S) && std::isfinite(X) && std::isfinite(T) && std::isfinite(r) && std::isfinite(b);
    const double payoff = payoffAtExpiration(right, S, X);
    const double atExpiration = std::isfinite(payoff) ? payoff : 0.0;
    if (!(T > 0) || n < 1 || !finiteInputs || !(v > 0)) return atExpiration;

    auto overflowed = [&] {
        const double bound = valueBound(right, S, X, T, r, b);
        return std::isfinite(bound) ? bound : 0.0;
    };
    const double z = right == OptionRight::Call ? 1.0 : right == OptionRight::Put ? -1.0 : 0.0;
    const double dt = T / n;
    const double u = std::exp(v * std::sqrt(dt));
    const double d = 1 / u;
    // A v so small that u rounds to 1 leaves no tree to build.
    if (!(u > d)) return atExpiration;
    const double p = (std::exp(b * dt) - d) / (u - d);
    const double Df = std::exp(-r * dt);

    // Checks the highest and lowest terminal prices before anything is allocated.
    if (!(std::isfinite(S * std::pow(u, n)) && std::pow(d, n) > 0)) return overflowed();
    std::vector<double> V(static_cast<std::size_t>(n) + 1);
    for (std::int32_t i = 0; i <= n; ++i)
        V[i] = std::max(0.0, z * (S * std::pow(u, i) * std::pow(d, n - i) - X));
    for (std::int32_t j = n - 1; j >= 0; --j) {
        for (std::int32_t i = 0; i <= j; ++i) {
            const double C = (p * V[i + 1] + (1 - p) * V[i]) * Df;
            // Neither style leaves V at its terminal values, so V[0] is then the lowest node.
            if (exercise == Exercise::European)
                V[i] = C;
            else if (exercise == Exercise::American)
                V[i] = std::max(z * (S * std::pow(u, i) * std::pow(d, std::abs(i - j)) - X), C);
        }
    }
    return std::isfinite(V[0]) ? V[0] : overflowed();
}

void findVolatility(Option& option, double rfRate) {
    findVolatility(option, rfRate, literal::crrBinomial);
}

void findVolatility(Option& option, double rfRate, TreeValue tree) {
    const double T = yearsBetween(option.currentDate, option.expiration);
    if (T <= kShortestSearchTime) {
        option.implied = 0;
        return;
    }
    // A bid of 0 falls back on the ask.
    const double target = option.bid == 0 ? option.ask : option.bid;
    // Mends: no bid and no ask, no price to imply a volatility from.
    if (!(target > 0)) {
        option.implied = 0;
        return;
    }
    const OptionRight right = rightOfType(option.type);
    auto price = [&](double v) {
        return tree(Exercise::American, right, option.stockAsk, option.strike, T, rfRate, rfRate, v,
                    kSearchSteps);
    };
    double vLow = searchLowerBracket(T, rfRate), vHigh = kSearchCeiling;
    double estimate = 0;
    bool matched = false;
    std::int32_t iterations = 0;
    while (!matched && iterations < kMostIterations) {
        const double cLow = price(vLow), cHigh = price(vHigh);
        // Interpolates linearly: vLow 0.1 at 1, vHigh 0.5 at 3, target 2 gives 0.3.
        if (std::abs(cHigh - cLow) > 0)
            estimate = vLow + (target - cLow) * (vHigh - vLow) / (cHigh - cLow);
        else
            estimate = -1;
        // Equal prices at both ends give −1, which ends the search.
        if (estimate < 0) break;
        const double c = price(estimate);
        if (c < target)
            vLow = estimate;
        else
            vHigh = estimate;
        if (std::abs(c - target) <= kPriceTolerance) matched = true;
        iterations += 1;
    }
    // Only an estimate strictly between 0 and kLargestVolatility is kept.
    option.implied = estimate > 0 && estimate < kLargestVolatility ? estimate : 0;
}

} // namespace vexa::literal
