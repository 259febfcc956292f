/*
 * Measures an option's delta, gamma, theta, vega and rho on the ten-step American tree, or on the
 * market model where the option has its terms. It also stores these figures on single options and
 * on a whole chain. Each find* accessor works out the whole set, building several trees, only to
 * return one figure. findSensitivities works the set out once and writes all five.
 */
#include "pricing/Sensitivities.h"

#include "pricing/Binomial.h"
#include "pricing/MarketModel.h"
#include "pricing/OptionMeasures.h"

namespace vexa {
namespace {

constexpr double kPoint = 0.01; // one point of volatility or rate

} // namespace

Sensitivities optionSensitivities(const Option& option, double rfRate, double fallbackVolatility,
                                  const DateTime& from) {
    // An implied volatility that is zero, negative or NaN fails the test, so the fallback is used.
    const double v = option.implied > 0 ? option.implied : fallbackVolatility;
    if (option.marketModel()) return marketSensitivities(option, v, from);
    const OptionRight right = rightOfType(option.type);
    const double S = option.stockAsk, X = option.strike;
    const double T = yearsBetween(from, option.expiration);
    const CrrTree tree(Exercise::American, right, S, X, T, rfRate, rfRate, kSearchSteps);
    const CrrTree::Steps first = tree.steps(v);
    Sensitivities s{first.delta, first.gamma, first.theta, 0, 0};
    // Without positive time or volatility (NaN included), vega and rho stay 0 and only the
    // first-step figures come back.
    if (!(T > 0) || !(v > 0)) return s;
    // A volatility below one point has no point beneath it: the difference is taken upwards.
    s.vega = v > kPoint ? (tree.value(v + kPoint) - tree.value(v - kPoint)) / 2
                        : tree.value(v + kPoint) - first.value;
    // Vega above halves a two-point difference to give the change for one point: at v 0.30 it is
    // (value at 0.31 − value at 0.29) / 2. Rho does the same with r and b shifted together, so the
    // carry moves with the rate.
    const CrrTree higher(Exercise::American, right, S, X, T, rfRate + kPoint, rfRate + kPoint, kSearchSteps);
    const CrrTree lower(Exercise::American, right, S, X, T, rfRate - kPoint, rfRate - kPoint, kSearchSteps);
    s.rho = (higher.value(v) - lower.value(v)) / 2;
    return s;
}

double findDelta(const Option& o, double r, double fallback) {
    return optionSensitivities(o, r, fallback, o.currentDate).delta;
}
double findGamma(const Option& o, double r, double fallback) {
    return optionSensitivities(o, r, fallback, o.currentDate).gamma;
}
double findTheta(const Option& o, double r, double fallback) {
    return optionSensitivities(o, r, fallback, o.currentDate).theta;
}
double findVega(const Option& o, double r, double fallback) {
    return optionSensitivities(o, r, fallback, o.currentDate).vega;
}
double findRho(const Option& o, double r, double fallback) {
    return optionSensitivities(o, r, fallback, o.currentDate).rho;
}

void findSensitivities(Option& option, double rfRate, double fallbackVolatility) {
    const Sensitivities s = optionSensitivities(option, rfRate, fallbackVolatility, option.currentDate);
    option.delta = s.delta;
    option.gamma = s.gamma;
    option.theta = s.theta;
    option.vega = s.vega;
    option.rho = s.rho;
}

void findSensitivities(Chain& chain, double rfRate) {
    // Null entries in loadedOptions are skipped. Every option gets the chain's aveVol as its
    // fallback volatility.
    for (const OptionPtr& o : chain.loadedOptions)
        if (o) findSensitivities(*o, rfRate, chain.aveVol);
}

} // namespace vexa
