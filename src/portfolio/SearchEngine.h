#pragma once

#include "portfolio/Combinations.h"
#include "portfolio/Search.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The inside of the strategy search. What a combination makes on a day depends on the
// combination only through each leg's quantity and commission: the per-contract result of
// every option at every price of the path is worked out once per search, and a combination
// sums those figures, rounded as Strategy::findResult rounds them, in the same order.

namespace vexa::search {

enum Side : int { kBuy = 0, kSell = 1, kNoSide = 2 };
Side sideOf(std::string_view opType);

// Whether an option can fill a leg of this side at its quote: a purchase needs an ask
// above 0, a sale a bid above 0. An option no one quotes on that side is not free; one
// whose bid is above its ask is quoted by no one at a price to trust.
inline bool quotedFor(Side side, const Option& o) {
    if (o.crossed) return false;
    return side == kBuy ? o.ask > 0 : side != kSell || o.bid > 0;
}

// Days of a search: floor of the days from now to the target, plus one (day 0 is today);
// 0 when the target has passed.
int pathDays(const DateTime& now, const DateTime& target);

// The predicted price path and what the stock and each option make along it.
class PricePath {
public:
    PricePath(const Chain& chain, const SearchInput& input, const DateTime& target, double slope);

    const Chain& chain() const { return chain_; }
    int days() const { return days_; }
    // Stock prices (US$) of day t at the low, middle and high price: [3t], [3t + 1], [3t + 2].
    const std::vector<double>& prices() const { return prices_; }
    // Results2 per share of a stock position taken at the chain's quote, at every price.
    const double* stock(Side side) const { return stock_[side].data(); }
    // Results2 per contract of a position in option `index` taken at its quote, at every
    // price. Valid once prepare() has run for it.
    const double* option(std::int32_t index, Side side) const {
        return options_[side][static_cast<std::size_t>(index)].data();
    }
    void prepare(std::int32_t index, Side side);
    // The days at the start of the path on which the option is still open and counts.
    int liveDays(std::int32_t index) const { return live_[static_cast<std::size_t>(index)]; }

private:
    const Chain& chain_;
    int days_ = 0;
    std::vector<double> prices_;
    std::array<std::vector<double>, 3> stock_;
    std::array<std::vector<std::vector<double>>, 3> options_;
    std::vector<int> live_;
};

// The best combination of one template.
struct Outcome {
    bool found = false;
    Combination combination{-1, -1, -1};
    std::int32_t factor = 1; // every quantity times this, to fit the budget
    double maxValue = 0, minValue = 0, average = 0;
};

// One template's search in two steps. prepare() lists the combinations and builds the
// price tables they need, one template at a time; the list is then searched in chunks,
// stretches of consecutive combinations that only read what is shared, so that chunks of
// any templates prepared beforehand may run on several threads at once.
//
// A chunk skips a combination only when a bound on its criterion's figure, worked out from
// sums per leg, shows that it cannot be the template's best: not above a figure that a valid
// combination before it reached, or below one that any valid combination reached. The best
// is the first valid combination of the list whose figure no later one beats, as the list
// tried one combination after the other keeps it.
class TemplateSearch {
public:
    TemplateSearch(std::vector<TemplateLeg> legs, const SearchInput& input, const DateTime& target,
                   double budget, PricePath& path);
    TemplateSearch(TemplateSearch&&) noexcept;
    TemplateSearch& operator=(TemplateSearch&&) noexcept;
    ~TemplateSearch();

    void prepare();
    // How many chunks the list is cut into (at least 1), after prepare().
    int chunks() const;
    // Searches chunk `chunk`. Each chunk runs once; different chunks may run at once.
    void runChunk(int chunk);
    // The best of the chunks taken in list order, a later one kept only when its figure is
    // strictly higher: the template's best, once every chunk has run.
    Outcome outcome() const;
    // Every chunk on this thread, then outcome().
    Outcome run();
    // The same best the long way: every combination of the list evaluated in order, on this
    // thread, none skipped.
    Outcome runEveryCombination();
    const std::vector<TemplateLeg>& legs() const;
    // At most how many combinations run() tries (after prepare()).
    std::int64_t size() const;

private:
    class Run;
    std::unique_ptr<Run> run_;
};

// Tries every combination of a template on the path and keeps the best by the criterion.
Outcome searchTemplate(const std::vector<TemplateLeg>& legs, const SearchInput& input, const DateTime& target,
                       double budget, PricePath& path);

// The strategy of an outcome: its positions, quantities, commissions and figures.
StrategyPtr buildStrategy(const std::vector<TemplateLeg>& legs, const Outcome& outcome,
                          const SearchInput& input);

// Globals::runStrategies the long way: every template through every combination, one after
// the other on this thread, nothing skipped; no progress, no cancelling. The yardstick of
// the bounds and of the chunks.
SearchResult runEveryCombination(const std::vector<StrategyPtr>& stratTypes, const SearchInput& input,
                                 double budget);

} // namespace vexa::search
