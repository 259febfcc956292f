#pragma once

#include "cli/Json.h"
#include "portfolio/Portfolio.h"

namespace vexa::cli {

// The fields of the records under their own names.
void writeAssetFields(JsonWriter& j, const Asset& a);
void writeOptionFields(JsonWriter& j, const Option& o); // the Asset fields too

// {"filename", "assets": [...], "options": [...], "value", "earnings"}; the totals only
// when the portfolio was valued.
void printPortfolioJson(const Portfolio& p, bool valued);

} // namespace vexa::cli
