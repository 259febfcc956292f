#pragma once

#include "portfolio/Strategy.h"

#include <optional>
#include <vector>

namespace vexa {

// What a strategy may be expected to do by a date when the underlying's price then is
// lognormal: ln S_T normal with mean ln S + (r − σ²/2)·T and variance σ²·T.
struct Outlook {
    double chanceOfProfit = 0; // the probability of a result above 0
    double expectedResult = 0; // US$, the mean result
};

// The outlook of a result given as a piecewise-linear function of the price: `curve` holds
// its corners in increasing price, and the function runs on along the end segments' slopes
// beyond them (down to a price of 0, up without end). `S` is the underlying's price now,
// `r` the annual rate, `sigma` the annual volatility, `years` the time to the date. The
// break-even prices are the segments' exact roots. With no time or no volatility left the
// price is S·e^(rT) for certain: a chance of 0 or 1.
Outlook lognormalOutlook(const std::vector<curvePoint>& curve, double S, double r, double sigma,
                         double years);

// The chance, under the same law, that the price ends at or beyond `price` as seen from `S`:
// at or above it when it is at or above S, at or below it otherwise. None with no time or
// no volatility left, or without a price.
std::optional<double> chanceBeyond(double price, double S, double r, double sigma, double years);

// The corners of the strategy's result at exercise (findResult as of `now`): the price 0,
// every strike, and twice the highest of those (or of `S`).
std::vector<curvePoint> exerciseCorners(const Strategy& strategy, const DateTime& now, double S);

} // namespace vexa
