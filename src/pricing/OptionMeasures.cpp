#include "pricing/OptionMeasures.h"

#include "pricing/MarketModel.h"

#include <algorithm>
#include <cmath>

namespace vexa {

double searchLowerBracket(double T, double rfRate) {
    const double validFrom = std::abs(rfRate) * std::sqrt(T / kSearchSteps) * (1 + 1e-4);
    return std::max(kSearchFloor, validFrom);
}

double searchVolatility(OptionRight right, double S, double X, double T, double rfRate, double target) {
    const CrrTree tree(Exercise::American, right, S, X, T, rfRate, rfRate, kSearchSteps);
    double vLow = searchLowerBracket(T, rfRate), vHigh = kSearchCeiling;
    // The prices at the bracket ends are kept: a moved end takes the price just computed.
    double cLow = tree.value(vLow), cHigh = tree.value(vHigh);
    double estimate = 0;
    bool matched = false;
    for (std::int32_t iteration = 0; !matched && iteration < kMostIterations; ++iteration) {
        estimate = std::abs(cHigh - cLow) > 0 ? vLow + (target - cLow) * (vHigh - vLow) / (cHigh - cLow) : -1;
        if (estimate < 0) break;
        const double price = tree.value(estimate);
        if (price < target) {
            vLow = estimate;
            cLow = price;
        } else {
            vHigh = estimate;
            cHigh = price;
        }
        matched = std::abs(price - target) <= kPriceTolerance;
    }
    return estimate > 0 && estimate < kLargestVolatility ? estimate : 0;
}

void findVolatility(Option& option, double rfRate) {
    option.implied = impliedVolatility(option, rfRate, searchTarget(option));
}

double searchTarget(const Option& option) {
    if (option.marketModel()) return marketTarget(option);
    return option.bid == 0 ? option.ask : option.bid;
}

double impliedVolatility(const Option& option, double rfRate, double target) {
    const double T = yearsBetween(option.currentDate, option.expiration);
    if (option.marketModel()) {
        // Mends: a crossed quote (a bid above its ask) says nothing of the volatility.
        if (option.crossed) return 0;
        const MarketPricer pricer(rightOfType(option.type), option.european, option.strike, T,
                                  option.modelRate, option.modelCarry);
        return marketImpliedVolatility(pricer, option.stockAsk, T, target);
    }
    if (T <= kShortestSearchTime) return 0;
    // Mends: without a bid or an ask there is no price to imply a volatility from; the
    // search would settle on a figure near its lower bracket all the same.
    if (!(target > 0)) return 0;
    return searchVolatility(rightOfType(option.type), option.stockAsk, option.strike, T, rfRate, target);
}

} // namespace vexa
