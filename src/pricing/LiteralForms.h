#pragma once

#include "model/Records.h"
#include "pricing/Binomial.h"

#include <cstdint>

// The tree and the implied-volatility search written out step by step, as they read on
// paper: every node's price from two calls of pow, and both ends of the bracket priced
// again on every iteration. They are the yardsticks of the fast forms (CrrTree,
// searchVolatility), which must answer the same doubles bit for bit; tests and benchmarks
// link them, the application does not.

namespace vexa::literal {

// CrrTree::value written out, with the same answers where there is no tree or it
// overflows.
double crrBinomial(Exercise exercise, OptionRight right, double S, double X, double T, double r, double b,
                   double v, std::int32_t n);

// findVolatility with the search written out (three trees per iteration).
void findVolatility(Option& option, double rfRate);

} // namespace vexa::literal
