/*
 * Works out what a stock or option position returns at a given price of the underlying. At
 * expiration it uses the payoff formulas: Results2 picks stock or option, then the side and the
 * measure. Before expiration ExitValuer prepares the American tree once for a volatility and then
 * values the option at each price. results3 builds a new ExitValuer, and so prepares the tree
 * again, on every call.
 */
#include "pricing/Payoff.h"

#include "model/Text.h"
#include "pricing/Binomial.h"

namespace vexa::Globals {
namespace {

// None stands for any trade text other than Buy or Sell, with case ignored; every result function
// answers 0 for it.
enum class Side { Buy, Sell, None };

Side sideOf(const Asset& position) {
    if (text::equalsIgnoreCase(position.op_type, "Buy")) return Side::Buy;
    if (text::equalsIgnoreCase(position.op_type, "Sell")) return Side::Sell;
    return Side::None;
}

// The option's result per share at expiration with the underlying at x.
double optionPerShare(const Option& o, OptionRight right, Side side, double x) {
    const double k = o.strike;
    if (right == OptionRight::Call) {
        // At x equal to the strike the in-the-money branch runs, and it gives the same −op_ask as
        // the other branch. Example: strike 50, ask 2, x 55 gives 55 − 50 − 2 = 3 per share; at x
        // 45 the bought call loses its 2.
        if (side == Side::Buy) return k > x ? -o.op_ask : x - k - o.op_ask;
        // A sold call keeps the bid and gives up x − k above the strike: strike 50, bid 1.8, x 55
        // gives 50 − 55 + 1.8 = −3.2.
        return k > x ? o.op_bid : k - x + o.op_bid;
    }
    if (side == Side::Buy) return x > k ? -o.op_ask : k - x - o.op_ask;
    return x > k ? o.op_bid : x - k + o.op_bid;
}

double stockResult(const Asset& a, double x, std::int32_t measure) {
    const Side side = sideOf(a);
    if (side == Side::None) return 0;
    const double q = a.op_amount;
    const double perShare = side == Side::Buy ? x - a.op_ask : a.op_bid - x;
    switch (measure) {
    case kOpeningCashFlow:
        // The stock's opening cash flow leaves the commission out, while an option's subtracts it.
        return side == Side::Buy ? -q * a.op_ask : q * a.op_bid; // commission left out
    case kResultPerShare:
    // Stock has no contract multiple, so the figure per contract is the figure per share.
    case kResultPerContract:
        return perShare;
    case kGrossResult:
        return q * perShare;
    case kNetResult:
        return q * perShare - a.op_commission;
    default:
        return 0;
    }
}

double optionResult(const Option& o, double x, std::int32_t measure) {
    const Side side = sideOf(o);
    const OptionRight right = rightOfType(o.type);
    // A missing side, or a type that rightOfType does not read as a call or a put, gives 0 for
    // every measure.
    if (side == Side::None || right == OptionRight::None) return 0;
    const double q = o.op_amount, m = o.multiple, c = o.op_commission;
    const double perShare = optionPerShare(o, right, side, x);
    switch (measure) {
    case kOpeningCashFlow:
        return side == Side::Buy ? -q * o.op_ask * m - c : q * o.op_bid * m - c;
    case kResultPerShare:
        return perShare;
    case kResultPerContract:
        return m * perShare;
    case kGrossResult:
        return m * perShare * q;
    case kNetResult:
        return m * perShare * q - c;
    default:
        return 0;
    }
}

} // namespace

double Results2(const Asset* asset, const Option* option, double price, std::int32_t measure) {
    if (asset) return stockResult(*asset, price, measure);
    if (option) return optionResult(*option, price, measure);
    return 0;
}

double results3(const Option& option, double price, const DateTime& date, double rfRate) {
    return results3(option, price, date, rfRate, option.implied);
}

double results3(const Option& option, double price, const DateTime& date, double rfRate, double volatility) {
    return ExitValuer(option, date, rfRate, volatility).at(price);
}

} // namespace vexa::Globals

namespace vexa {

// The tree is built for an underlying of 1.0 and prepared once for the volatility. at() then
// prices it at each actual price through valueAt, so the step factors are not worked out again for
// each price.
ExitValuer::ExitValuer(const Option& option, const DateTime& date, double rfRate, double volatility)
    : option_(option), tree_(Exercise::American, rightOfType(option.type), 1.0, option.strike,
                             yearsBetween(date, option.expiration), rfRate, rfRate, kPositionTreeSteps),
      prepared_(tree_.prepare(volatility)), volatility_(volatility) {
    // When market_ is set it replaces the tree in at(), but the tree is still built and prepared.
    if (option.marketModel())
        market_.emplace(rightOfType(option.type), option.european, option.strike,
                        yearsBetween(date, option.expiration), option.modelRate, option.modelCarry);
}

double ExitValuer::at(double price) const {
    const double value = market_ ? market_->value(price, volatility_) : tree_.valueAt(price, prepared_);
    const double q = option_.op_amount, m = option_.multiple, c = option_.op_commission;
    // Any op_type other than Buy (case ignored) is valued as a sale. Example: a bought option with
    // q 2, multiple 100, value 3.5, ask 3 and commission 5 gives 2 × 100 × 0.5 − 5 = 95.
    if (text::equalsIgnoreCase(option_.op_type, "Buy")) return q * m * (value - option_.op_ask) - c;
    return q * m * (option_.op_bid - value) - c;
}

} // namespace vexa
