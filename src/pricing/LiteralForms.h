#pragma once

#include "model/Records.h"
#include "pricing/Binomial.h"

#include <cstdint>

// The tree and the implied-volatility search written out step by step, as they read on
// paper: every node's price from two calls of pow, and both ends of the bracket priced
// again on every iteration. They are the yardsticks of the fast forms: CrrTree, which
// builds its powers by multiplying, answers within 1e-12 of the written-out tree, relative
// (where a step's probability leaves [0, 1], relative to the magnified scale of the tree's
// prices); findVolatility, on the same tree, answers the same doubles bit for bit as the
// written-out search. Tests and benchmarks link them, the application does not.

namespace vexa::literal {

// CrrTree::value written out, with the same answers where there is no tree or it
// overflows.
double crrBinomial(Exercise exercise, OptionRight right, double S, double X, double T, double r, double b,
                   double v, std::int32_t n);

// A tree of the signature of crrBinomial: the written-out one or the fast one.
using TreeValue = double (*)(Exercise, OptionRight, double S, double X, double T, double r, double b,
                             double v, std::int32_t n);

// findVolatility with the search written out (three trees per iteration), on the
// written-out tree or on `tree`.
void findVolatility(Option& option, double rfRate);
void findVolatility(Option& option, double rfRate, TreeValue tree);

} // namespace vexa::literal
