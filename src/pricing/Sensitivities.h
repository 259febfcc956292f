#pragma once

#include "model/DateTime.h"
#include "model/Records.h"

namespace vexa {

// How an option's value per share moves: with the underlying (delta, per dollar; gamma,
// delta's change per dollar), with time (theta, per calendar day), with the volatility
// (vega, per volatility point: 0.30 to 0.31) and with the rate (rho, per rate point).
struct Sensitivities {
    double delta = 0, gamma = 0, theta = 0, vega = 0, rho = 0;

    Sensitivities& operator+=(const Sensitivities& o) {
        delta += o.delta;
        gamma += o.gamma;
        theta += o.theta;
        vega += o.vega;
        rho += o.rho;
        return *this;
    }
    Sensitivities operator*(double k) const { return {delta * k, gamma * k, theta * k, vega * k, rho * k}; }
};

// On the ten-step American tree the option is valued on: S = stockAsk, X = strike, T the
// years from `from` to the expiration, r = b = rfRate, v = the option's implied volatility,
// or `fallbackVolatility` (the chain's average) where it has none. Delta, gamma and theta
// come from the tree's first two steps; vega and rho from trees one point of volatility
// or rate to either side. An option at or past expiration moves with its payoff alone. An
// option with the market's terms is measured on them (marketSensitivities).
Sensitivities optionSensitivities(const Option& option, double rfRate, double fallbackVolatility,
                                  const DateTime& from);

// The same as of the option's quote (`currentDate`), one at a time.
double findDelta(const Option& option, double rfRate, double fallbackVolatility);
double findGamma(const Option& option, double rfRate, double fallbackVolatility);
double findTheta(const Option& option, double rfRate, double fallbackVolatility);
double findVega(const Option& option, double rfRate, double fallbackVolatility);
double findRho(const Option& option, double rfRate, double fallbackVolatility);

// Sets the option's `delta` … `rho` as of its quote.
void findSensitivities(Option& option, double rfRate, double fallbackVolatility);
// The same for every option of the chain, its average volatility standing in.
void findSensitivities(Chain& chain, double rfRate);

} // namespace vexa
