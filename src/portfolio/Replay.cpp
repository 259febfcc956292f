/*
 * Values a portfolio's positions against one day's chain at a time and sums up a series of such
 * days. replayStep takes the steps already built, in time order, so that an expired option is
 * settled at the underlying's price on its expiration day. summarizeReplay then reads the results
 * of the finished series and asks a Strategy holding the same positions what it predicted. The
 * portfolio and the chain are only read.
 */
#include "portfolio/Replay.h"

#include "model/Numbers.h"
#include "model/Text.h"
#include "portfolio/Strategy.h"
#include "pricing/Payoff.h"

#include <algorithm>
#include <cmath>

namespace vexa {
namespace {

// Returns the first loaded option with the position's ticker (ignoring case) that is quoted. It
// returns null when the chain has none, and the caller then values the option on the model.
const Option* quoteOf(const Chain& chain, const Option& position) {
    for (const OptionPtr& quoted : chain.loadedOptions)
        if (quoted && text::equalsIgnoreCase(quoted->Ticker, position.Ticker) && !quoted->unquoted())
            return quoted.get();
    return nullptr;
}

bool heldBy(const Asset& position, const DateTime& when) {
    // A position without an operation date counts as held at every step; otherwise it is held from
    // its operation time on, that time included.
    return position.operation.isNull() || !(position.operation > when);
}

// The underlying's price on the day an option expired: the last step quoted on or before
// its expiration, `current` included; the first step when every one is later.
double settlementPrice(const DateTime& expiration, const ReplayStep& current,
                       const std::vector<ReplayStep>& earlier) {
    // Example: for an expiration on day 5 with earlier steps on days 3 and 4 and a current step on
    // day 6, the option settles at day 4's price.
    if (!(current.quoteTime > expiration)) return current.price;
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it)
        if (!(it->quoteTime > expiration)) return it->price;
    return earlier.empty() ? current.price : earlier.front().price;
}

} // namespace

// Example: a bought option of 2 contracts with multiple 100, ask 1.50, commission 10 and result
// -50 gives -50 + 10 + 300 = 260.
double marketValueOf(const Asset& position, double result) {
    const double units =
        position.op_amount * (position.isOption() ? static_cast<const Option&>(position).multiple : 1);
    return result + position.op_commission +
           (isBuy(position) ? units * position.op_ask : -units * position.op_bid);
}

ReplayStep replayStep(const Portfolio& portfolio, const Chain& chain, double rfRate,
                      const std::vector<ReplayStep>& earlier) {
    ReplayStep step;
    step.quoteTime = chain.chainDate;
    const DateTime& t = chain.chainDate;
    // The mid-price is used only when both sides are positive; otherwise the bid alone.
    // settlementPrice below reads this step's quoteTime and price, so both must be set before the
    // positions are valued.
    step.price = chain.ask > 0 && chain.bid > 0 ? 0.5 * (chain.bid + chain.ask) : chain.bid;
    for (const AssetPtr& stock : portfolio.assets) {
        if (!stock || !text::sameFirstWord(chain.asset, stock->Ticker)) continue;
        if (!heldBy(*stock, t)) {
            ++step.notYet;
            continue;
        }
        const double q = stock->op_amount, c = stock->op_commission;
        const double result =
            isBuy(*stock) ? q * (chain.bid - stock->op_ask) - c : q * (stock->op_bid - chain.ask) - c;
        // Each position's figures are rounded with round3 before they are added, so the totals are
        // sums of rounded amounts.
        step.value += round3(isBuy(*stock) ? q * chain.bid - c : -q * chain.ask - c);
        step.marketValue += round3(marketValueOf(*stock, result));
        step.result += round3(result);
        step.sensitivities += positionSensitivities(*stock, t, rfRate, chain.aveVol);
    }
    for (const OptionPtr& o : portfolio.options) {
        if (!o || !text::sameFirstWord(chain.asset, o->asset)) continue;
        if (!heldBy(*o, t)) {
            ++step.notYet;
            continue;
        }
        // Opened after it had expired: nothing was ever held.
        if (!o->operation.isNull() && o->operation > o->expiration) continue;
        double result = 0;
        const Option* quote = quoteOf(chain, *o);
        // An expiration equal to the quote time already counts as expired.
        if (!(o->expiration > t)) {
            // Past its expiration: what it paid at the underlying's price on that day.
            result = Globals::Results2(nullptr, o.get(), settlementPrice(o->expiration, step, earlier),
                                       kNetResult);
            ++step.expired;
        } else if (quote) {
            const double q = o->op_amount, m = o->multiple, c = o->op_commission;
            result = isBuy(*o) ? q * m * (quote->bid - o->op_ask) - c : q * m * (o->op_bid - quote->ask) - c;
            ++step.quoted;
        } else {
            // The chain's average volatility; the option's own only when the chain has none.
            const double vol = chain.aveVol > 0 ? chain.aveVol : o->implied;
            result = Globals::results3(*o, step.price, t, rfRate, vol);
            ++step.modelled;
        }
        step.value += round3(result);
        step.marketValue += round3(marketValueOf(*o, result));
        step.result += round3(result);
        // Expired options add no sensitivities, while stock positions that are held always do.
        if (o->expiration > t) step.sensitivities += positionSensitivities(*o, t, rfRate, chain.aveVol);
    }
    return step;
}

ReplaySummary summarizeReplay(const std::vector<ReplayStep>& steps, const Portfolio& portfolio) {
    ReplaySummary s;
    if (steps.empty()) return s;
    // Best, worst and the running high all start at the first result, so the drawdown of a series
    // that only falls is measured from its start.
    double high = steps.front().result;
    s.best = s.worst = steps.front().result;
    for (const ReplayStep& step : steps) {
        high = std::max(high, step.result);
        // Drawdown is the deepest fall below the running high: results 100, 150, 90, 120 give 60.
        s.drawdown = std::max(s.drawdown, high - step.result);
        s.best = std::max(s.best, step.result);
        s.worst = std::min(s.worst, step.result);
    }
    s.last = steps.back().result;
    // The span need not be whole days: 36 hours give 1.5.
    s.days =
        static_cast<double>(steps.back().quoteTime.totalSeconds() - steps.front().quoteTime.totalSeconds()) /
        86400.0;
    Strategy curve;
    curve.init();
    curve.assets = portfolio.assets;
    curve.options = portfolio.options;
    // The prediction is taken at the last step's price, but as of the first step's quote time.
    s.predicted = curve.findResult(steps.back().price, steps.front().quoteTime);
    return s;
}

} // namespace vexa
