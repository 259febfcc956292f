#pragma once

#include "cli/Json.h"
#include "portfolio/Portfolio.h"
#include "portfolio/Strategy.h"

namespace vexa::cli {

// The fields of the records under their own names.
void writeAssetFields(JsonWriter& j, const Asset& a);
void writeOptionFields(JsonWriter& j, const Option& o); // the Asset fields too

// "delta", "gamma", "theta", "vega", "rho".
void writeSensitivities(JsonWriter& j, const Sensitivities& s);
// The sum of the positions' sensitivities as of `date` (the last chain's average
// volatility standing in for options without one).
Sensitivities portfolioSensitivities(const Portfolio& p, const std::vector<ChainPtr>& chains, double rfRate,
                                     const DateTime& date);

// {"filename", "assets": [...], "options": [...], "value", "earnings", "marketValue"}; the totals only
// when the portfolio was valued, with `totals` the sensitivities of the whole.
void printPortfolioJson(const Portfolio& p, bool valued, const Sensitivities* totals = nullptr);

} // namespace vexa::cli
