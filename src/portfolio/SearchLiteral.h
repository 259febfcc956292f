#pragma once

#include "portfolio/Search.h"

#include <string>
#include <vector>

// The strategy search written out step by step: combination lines built and parsed as
// text, every combination cloned from the chain into a fresh Strategy, scaled to the
// budget by Strategy::getMultiple and valued by Strategy::findResult day after day. The
// faults mended in the search are mended at their own steps, each with a comment naming
// it; nothing else departs from the steps. It is the yardstick of the fast search
// (Globals::runStrategies and friends), which must return the same ranked list with the
// same figures; tests and benchmarks link it, the application does not.

namespace vexa::literal {

std::string getCombinations(const std::vector<std::string>& legTexts, const Chain& chain,
                            const DateTime& target);

StrategyPtr getStratFromStrings(const std::vector<std::string>& legTexts, const DateTime& target,
                                double budget, const SearchInput& input, double slope);

SearchResult runStrategies(const std::vector<StrategyPtr>& stratTypes, const SearchInput& input,
                           double budget, ProgressSink* progress = nullptr);

} // namespace vexa::literal
