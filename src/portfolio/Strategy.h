#pragma once

#include "model/DateTime.h"
#include "model/Records.h"
#include "pricing/Payoff.h"
#include "pricing/Sensitivities.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vexa {

// A colour as 24-bit RGB, 0xRRGGBB.
using Rgb = std::uint32_t;

// One sample of a strategy's profit/loss curve: a stock price and the result there. How
// it is drawn (where, in which colour) is the charts' business.
struct curvePoint {
    double assetValue = 0; // stock price of the sample, US$ per share
    double result = 0;     // profit (positive) or loss (negative), US$
    bool loss() const { return result < 0; }
};

// The lowest and highest result met over a range of stock prices; `hi` < `lo` when no
// price was sampled.
struct ResultRange {
    double lo = 1e15;
    double hi = -1e14;
};

// One boundary line between profit and loss bands of the time chart.
struct TimeBreak {
    // One point per day: the crossing price, "&&&", the day as 15-digit total seconds.
    std::vector<std::string> dot;
    Rgb lowColor = 0;  // colour on the lower-price side
    Rgb highColor = 0; // colour on the higher-price side
    std::int32_t segment = 0;
    DateTime firstdate;
    DateTime secondDate;
};

// One leg of a strategy template, described relative to the other legs (numbered from 0).
struct Option_op {
    std::int32_t type = 0;       // 1 buying leg ("Purchase"), 0 selling leg ("Sale")
    std::string asset;           // "Stock", "Call" or "Put"
    std::int32_t inTheMoney = 0; // 1 in the money, 0 out of the money, −1 either
    std::string relativeStrike;  // empty, or "Higher"/"Lower"/"Equal", a blank, a leg number
    std::string relativeAmount;  // empty, or a factor, a blank, a leg number
    std::string relativeDate;    // empty, or a word ("Equal"), a blank, a leg number
};

// The market a strategy is valued in: the selected chain (its bid is the reference price,
// its aveVol stands in for missing volatilities; null when none is selected), the rate and
// fees from the preferences, and "now".
struct CurveContext {
    const Chain* chain = nullptr;
    double rfRate = 0;  // annual, as a fraction
    double flatFee = 0; // US$ per operation
    double CperT = 0;   // US$ per contract or share
    DateTime now;

    double bid() const { return chain ? chain->bid : 0.0; }
    double aveVol() const { return chain ? chain->aveVol : 0.0; }
};

// A set of positions evaluated as one curve, or a template of the strategy library.
class Strategy {
public:
    std::vector<AssetPtr> assets;
    std::vector<OptionPtr> options;
    std::vector<curvePoint> points; // in increasing stock price
    std::string ticker;
    double Range_min = 0, Range_max = 0;
    double maxValue = 0, minValue = 0;
    std::vector<TimeBreak> breeks;
    std::vector<std::string> bliks;
    // Template fields.
    std::string name;
    std::string description;
    std::string purpose;
    std::vector<Option_op> ops;
    bool enabled = false;
    std::string risk; // kept and written back as it stands
    double average = 0;
    // The legs as comma-separated texts, one per leg: "Buy,"/"Sell,", kind, in-the-money
    // flag, relative strike, relative amount, relative date.
    std::vector<std::string> pre_ops;

    // Empties the positions, the curve and the bands (the template fields stay).
    void init();
    // Samples the curve into `points`: mode 0 at exercise every 0.01 dollar, mode 1 on
    // exit every 0.03 dollar, from a quarter to 1.75 times the bid; only the corners of the
    // piecewise-linear curve are kept.
    void findPoints(std::int32_t mode, const DateTime& date, const CurveContext& ctx);
    // Result in dollars at exercise if the stock stands at `price`; options expiring on or
    // before `date` count nothing.
    double findResult(double price, const DateTime& date) const;
    // The lowest findResult on `date` over every price of the underlying from 0 up: the
    // worst the strategy can end with at expiration. −infinity when there is no lowest (more
    // calls or shares sold than bought: the loss grows without end as the price rises). The
    // result is linear between the strikes, so it is read at 0, at each strike and from its
    // slope above the highest strike.
    double worstAtExpiration(const DateTime& date) const;
    // Net cash of opening every position (negative: an outlay).
    double findCost() const;
    // Result in dollars if everything were closed on `date` with the stock at `price`.
    double findExitResult(double price, const DateTime& date, const CurveContext& ctx) const;
    // The lowest and highest result, rounded to three decimals, at the prices from `low`
    // up to (not including) `high` every 0.05 dollar: at exercise (chart 0) or on exit
    // (chart 2), both as of now. The charts scale their result axis to it.
    ResultRange resultRange(std::int32_t chart, double low, double high, const CurveContext& ctx) const;
    // Whether exit values can be computed: a chain is selected and volatilities are known.
    bool canDraw(const CurveContext& ctx) const;
    // Whether anything is still open after `date`.
    bool checkValidness(const DateTime& date) const;
    // Break-even stock price on exit at `date` between `low` and `high` by false position;
    // negative when none is found. (`target` is not used: the target is always 0.)
    double findBreakEven(double target, const DateTime& date, double low, double high,
                         const CurveContext& ctx) const;
    // A deep copy without the curve, bands and leg texts.
    std::shared_ptr<Strategy> clone() const;
    // Multiplies every quantity by the largest whole factor whose outlay, with
    // commissions recomputed, stays within `budget` dollars.
    void getMultiple(double budget, const CurveContext& ctx);
    // Rebuilds `bliks` and `breeks`, the profit and loss bands of the time chart, over the
    // stock prices within `halfRange` dollars of the chain's bid; with `exitMode` from exit
    // results, otherwise from results at exercise.
    void makeTimeBlocks(const CurveContext& ctx, double halfRange, bool exitMode);
    // The sum of the positions' sensitivities as of `date` (see positionSensitivities).
    Sensitivities sensitivities(const DateTime& date, const CurveContext& ctx) const;
};
using StrategyPtr = std::shared_ptr<Strategy>;

// findExitResult of `strategy` on one date at many prices of the underlying, each open
// option's tree prepared once: at(price) answers findExitResult(price, date, ctx) to the
// last bit. The strategy's positions must outlive it.
class ExitResults {
public:
    ExitResults(const Strategy& strategy, const DateTime& date, const CurveContext& ctx);
    double at(double price) const;

private:
    const Strategy& strategy_;
    std::vector<ExitValuer> valuers_;
};

// A position's sensitivities as of `date`, in US$ for the whole position: an option's per
// share times its quantity, its contract size and the sign of the operation (a sale
// counts negative); a stock position has a delta of one per share held, and nothing else.
// `fallbackVolatility` stands in for an option without implied volatility.
Sensitivities positionSensitivities(const Asset& position, const DateTime& date, double rfRate,
                                    double fallbackVolatility);

} // namespace vexa
