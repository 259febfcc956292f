#pragma once

#include "model/Records.h"
#include "pricing/Binomial.h"

#include <cstdint>

// The implied volatility of an option's quote. (Its time premium and texts are the
// record's own: Option::findTimePremium, Option::makeDescription.)

namespace vexa {

// The tree the search prices on: American, ten steps.
inline constexpr std::int32_t kSearchSteps = 10;
// Options this close to expiration (years; about 7.3 days) get no volatility.
inline constexpr double kShortestSearchTime = 0.02;
// The bracket the search starts from, and the estimates it keeps (annual fractions).
inline constexpr double kSearchFloor = 0.001;
inline constexpr double kSearchCeiling = 2.0;
inline constexpr double kLargestVolatility = 4.0; // estimates at or beyond it are no answer
inline constexpr double kPriceTolerance = 0.001;  // US$ per share
inline constexpr std::int32_t kMostIterations = 1000;

// The lower end of the search's bracket for T years to expiration at the risk-free rate
// `rfRate`: kSearchFloor, or, where the tree's up-probability p = (e^(r·dt) − d)/(u − d)
// would leave [0, 1] at that volatility (v·√dt < |r|·dt), the smallest volatility that
// keeps it there, raised by a relative margin of 1e-4. Below it the tree is no
// probability tree and prices an at-the-money option far above its value.
double searchLowerBracket(double T, double rfRate);

// The volatility at which the ten-step American tree (S, X, T, r = b = rfRate) prices the
// option at `target` (US$ per share), by false position between searchLowerBracket and
// kSearchCeiling, until a price within kPriceTolerance or kMostIterations iterations; the
// last estimate is taken either way. 0 when the estimate leaves (0, kLargestVolatility),
// when the target lies below the value at the lower bracket, or when the tree does not
// move with the volatility. Each iteration prices one tree.
double searchVolatility(OptionRight right, double S, double X, double T, double rfRate, double target);

// Sets `implied` from the option's quote (bid, or ask when the bid is 0), underlying
// `stockAsk`, `strike`, and the years from `currentDate` to `expiration`; 0 when the option
// expires within kShortestSearchTime or no volatility is found. `rfRate` is the annual
// risk-free rate. An option with the market's terms (Option::marketModel) is searched on
// them instead: from the middle of its bid and ask, down to a day before its expiration
// (marketImpliedVolatility).
void findVolatility(Option& option, double rfRate);
// The quote findVolatility implies the volatility from: the bid, or the ask when the bid is
// 0; on the market's terms the middle of the two (marketTarget).
double searchTarget(const Option& option);
// The volatility findVolatility would set for a quote of `target`, the option's other
// fields as they are.
double impliedVolatility(const Option& option, double rfRate, double target);

} // namespace vexa
