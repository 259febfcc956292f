#pragma once

#include "model/Records.h"

#include <string>
#include <vector>

namespace vexa {

// The simulated positions of one document window. A position is a stock (`Asset`) or
// option (`Option`) record whose trade fields are set; the portfolio owns them.
// Money is US dollars for the whole portfolio.
class Portfolio {
public:
    std::vector<OptionPtr> options;   // option positions, in the order they were added
    std::vector<AssetPtr> assets;     // stock positions, in the order they were added
    double value = 0;                 // as computed by the last valuation
    std::vector<std::string> tickers; // underlying symbols the portfolio table groups by
    // The file the portfolio was read from (its full path), so that saving writes back to
    // it; empty for a new portfolio.
    std::string filename;
    double earnings = 0; // current profit or loss, as computed by the last valuation
    // What the positions would fetch now, as computed by the last valuation: longs at the
    // bid, shorts at minus the ask, times contracts and contract size (a stock at its quote).
    // `value` counts a stock's closing less its commission and an option's profit or loss.
    double marketValue = 0;

    // Empties the positions and the ticker groups.
    void init();
    // Refreshes every position from the window's chains (in the order of its chain
    // selector; the last matching chain wins) and sets `value` and `earnings`.
    // `rfRate` is the annual risk-free rate the implied volatilities are found with.
    // `marketValue` less what was paid, plus what was received, less the commissions, is
    // `earnings`.
    void updateData(const std::vector<ChainPtr>& chains, double rfRate);
    // Merges positions of the same ticker, operation and price (ask or bid), keeping the
    // first, rebuilds every position's texts and lists the underlyings in `tickers`, in the
    // order the portfolio table groups them: by first appearance (ignoring case) among the
    // stock positions, then the option positions. Each position's `index` becomes the row
    // of the portfolio table that shows it.
    void summarize();
};

} // namespace vexa
