#pragma once

#include "model/DateTime.h"
#include "model/Platform.h"
#include "model/Records.h"
#include "portfolio/Strategy.h"

#include <cstdint>
#include <string>
#include <vector>

// The strategy maker's search: for the predicted price path of a chain, the best
// combination of listed options (and stock) for each template of the library, ranked.

namespace vexa {

// The criteria of the strategy maker's pop-up, in its order.
enum class SearchCriterion : std::int32_t {
    MaximumProfit = 0,      // the largest result at the predicted price on any day
    MinimizeRisk = 1,       // the smallest loss at the predicted price on any day
    BestAverageProfits = 2, // the best average result at the predicted price over the days
};

// "Maximum Profit", "Minimize Risk", "Best Average Profits".
const char* criterionName(SearchCriterion criterion);

// The strategy maker's prediction: the price the underlying is predicted to reach on the
// day of one of the chain's expirations.
struct Prediction {
    DateTime day;
    double price = 0;
};

// What the search reads from the document, the preferences and the clock.
struct SearchInput {
    // The selected chain; its ask is today's price.
    const Chain& chain;
    // The target: the expiration on the prediction's day, and the price predicted for it.
    Prediction prediction;
    SearchCriterion criterion;
    // flatFee (US$ per operation), CperT (US$ per contract or share), maxLoss (US$, the
    // loss no chosen combination may pass on any day of the path, nor at expiration at any
    // price unless maxLossPathOnly) and priceWidth (the low and high prices lie
    // priceWidth × aveVol below and above the path).
    const Preference& prefs;
    DateTime now; // read once per search
};

// The straight price path from today's ask to the predicted price.
struct PricePathSpec {
    bool ok = false;  // false when no expiration of the chain falls on the prediction's day
    DateTime target;  // the target expiration
    double slope = 0; // US$ per second; 0 when the target is not after now
};
PricePathSpec pathTo(const Chain& chain, const Prediction& prediction, const DateTime& now);
// The position in the chain's expirations of the one on `day`; -1 when none is.
int expirationOn(const Chain& chain, const DateTime& day);

// One row of the strategy maker's pop-up.
struct FoundRow {
    std::string text; // the template's name, followed by " (Best)" on the first row
    std::string tag;  // the template's description
};

// The ranked list: row i shows foundStrategies[i]. The first row is the best candidate
// under the criterion (the largest maxValue, minValue or average, the first of equals),
// which appears again among the ranked rows. Empty when nothing was found, and under
// Maximum Profit when no candidate makes a profit anywhere on the path.
struct SearchResult {
    std::vector<FoundRow> rows;
    std::vector<StrategyPtr> foundStrategies;
};

// Ranks the kept candidates (named strategies with positions, in library order) by the
// criterion's figure, as whole dollars, highest first; equal figures list the later
// candidate first.
SearchResult rankCandidates(const std::vector<StrategyPtr>& candidates, SearchCriterion criterion);

namespace Globals {

// Searches every enabled template of `stratTypes`, in library order, for its best
// combination, and ranks the winners. Large searches share the work among one thread per
// core, in chunks of a template's combinations. `progress` advances by one after each
// template, enabled or not, and lets pending events run; once it says the search is
// cancelled no further chunk is taken and the result is empty.
SearchResult runStrategies(const std::vector<StrategyPtr>& stratTypes, const SearchInput& input,
                           double budget, ProgressSink* progress = nullptr);

// The best strategy that the template with these leg texts makes on the path to `target`
// (slope in US$ per second), with quantities multiplied to fit `budget` (US$); a strategy
// without positions when no combination qualifies.
StrategyPtr getStratFromStrings(const std::vector<std::string>& legTexts, const DateTime& target,
                                double budget, const SearchInput& input, double slope);

} // namespace Globals
} // namespace vexa
