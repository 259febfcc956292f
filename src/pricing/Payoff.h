#pragma once

#include "model/DateTime.h"
#include "model/Records.h"
#include "pricing/Binomial.h"
#include "pricing/MarketModel.h"

#include <cstdint>
#include <optional>

// What a position returns at a price of its underlying: at expiration from its payoff,
// before expiration from the ten-step American tree.

namespace vexa {

// The figures Results2 answers. Money is US dollars; a contract is `multiple` shares.
enum ResultMeasure : std::int32_t {
    kOpeningCashFlow = 0,   // money of the opening trade (for options net of commission)
    kResultPerShare = 1,    // result per share at expiration
    kResultPerContract = 2, // per contract for options, per share for stock
    kGrossResult = 3,       // the whole position before commission
    kNetResult = 4,         // the whole position after commission
};

// Steps of the tree on which positions are valued before expiration.
inline constexpr std::int32_t kPositionTreeSteps = 10;

namespace Globals {

// The result of a stock position (`asset`, which takes precedence) or an option position
// (`option`) if the underlying stands at `price` at expiration, as the figure `measure`
// (0 to 4, ResultMeasure). 0 with neither position, for a trade that is neither "Buy" nor
// "Sell", for an option that is neither "Call" nor "Put" and for another measure.
// At a price equal to the strike both calls and puts take their in-the-money formula.
double Results2(const Asset* asset, const Option* option, double price, std::int32_t measure);

// The net result in US dollars of the option position if it were closed on `date` with the
// underlying at `price`: the option valued on the American tree of kPositionTreeSteps
// steps with its `implied` volatility and r = b = `rfRate` (no dividends), against the
// trade's price, times op_amount × multiple, less the commission. On or after expiration
// the option is worth its payoff.
double results3(const Option& option, double price, const DateTime& date, double rfRate);
// The same with the volatility given: the curves value an option without an implied
// volatility at the chain's average without copying the position.
double results3(const Option& option, double price, const DateTime& date, double rfRate, double volatility);

} // namespace Globals

// results3 of one option position on one date at many prices of the underlying, the tree's
// steps worked out once: at(price) answers results3(option, price, date, rfRate,
// volatility) bit for bit. The option must outlive it.
class ExitValuer {
public:
    ExitValuer(const Option& option, const DateTime& date, double rfRate, double volatility);
    double at(double price) const;

private:
    const Option& option_;
    CrrTree tree_;
    CrrTree::AtVolatility prepared_;
    // An option with the market's terms is valued on them instead of the tree.
    std::optional<MarketPricer> market_;
    double volatility_ = 0;
};

} // namespace vexa
