#pragma once

#include "model/Records.h"

namespace vexa {

// Implied volatility of the option's quote (bid, or ask when the bid is 0) on the
// ten-step American tree, by false position between 0.001 and 2. Sets `implied`
// (an annual fraction; 0 when none is found). `rfRate` is the annual risk-free rate.
void findVolatility(Option& option, double rfRate);

} // namespace vexa
