/*
 * Holds a strategy's stock positions and option positions and values them as a whole. findResult
 * sums each position's net result at one underlying price, counting only options still open after
 * the date; worstAtExpiration, findPoints, resultRange and the search build on it. ExitResults
 * prepares one valuer per open option so that many prices can be valued cheaply, and
 * findExitResult, findBreakEven and findPoints use it. getMultiple scales every quantity by the
 * largest whole factor whose opening outlay fits the budget, and clone gives the deep copies it
 * tries.
 */
#include "portfolio/Strategy.h"

#include "model/Numbers.h"
#include "model/Text.h"
#include "pricing/Payoff.h"
#include "pricing/VectorState.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace vexa {
namespace {

// True only when expiration falls strictly after the date, so an option expiring at that very
// second no longer counts in any sum.
bool openAfter(const Option& o, const DateTime& date) {
    return o.expiration.totalSeconds() - date.totalSeconds() > 0;
}

// What the position's result at expiration gains for each dollar the underlying stands
// above every strike: a share or a call's contract size bought adds, sold takes away; a
// put adds nothing.
double slopeAboveStrikes(const Asset& position, double shares) {
    if (text::equalsIgnoreCase(position.op_type, "Buy")) return position.op_amount * shares;
    if (text::equalsIgnoreCase(position.op_type, "Sell")) return -position.op_amount * shares;
    return 0;
}

} // namespace

void Strategy::init() {
    assets.clear();
    options.clear();
    points.clear();
    breeks.clear();
}

double Strategy::findResult(double price, const DateTime& date) const {
    double sum = 0;
    for (const AssetPtr& a : assets)
        sum += round3(Globals::Results2(a.get(), nullptr, price, kNetResult));
    for (const OptionPtr& o : options)
        if (openAfter(*o, date)) sum += round3(Globals::Results2(nullptr, o.get(), price, kNetResult));
    return sum;
}

// At expiration the result is piecewise linear in price, with corners only at strikes. The lowest
// result is therefore at price 0, at a strike, or, when the slope past the highest strike is
// negative, unbounded below.
double Strategy::worstAtExpiration(const DateTime& date) const {
    double slope = 0;
    for (const AssetPtr& a : assets)
        slope += slopeAboveStrikes(*a, 1);
    std::vector<double> corners{0};
    for (const OptionPtr& o : options) {
        if (!openAfter(*o, date)) continue;
        // Puts are worth nothing above every strike, so only calls and stock change the slope. A
        // sold call of multiple 100 with nothing bought gives -100 here and a result of minus
        // infinity.
        if (rightOfType(o->type) == OptionRight::Call) slope += slopeAboveStrikes(*o, o->multiple);
        if (o->strike > 0 && std::isfinite(o->strike)) corners.push_back(o->strike);
    }
    if (slope < 0) return -std::numeric_limits<double>::infinity();
    // Corners always hold price 0, so at least one result replaces this infinity.
    double worst = std::numeric_limits<double>::infinity();
    for (double x : corners) {
        const double r = findResult(x, date);
        if (r < worst) worst = r;
    }
    return worst;
}

double Strategy::findCost() const {
    // The opening cash does not depend on the volatility, so options without one need no
    // stand-in here.
    double sum = 0;
    for (const AssetPtr& a : assets)
        sum += round3(Globals::Results2(a.get(), nullptr, 0, kOpeningCashFlow));
    for (const OptionPtr& o : options)
        sum += round3(Globals::Results2(nullptr, o.get(), 0, kOpeningCashFlow));
    return sum;
}

double Strategy::findExitResult(double price, const DateTime& date, const CurveContext& ctx) const {
    return ExitResults(*this, date, ctx).at(price);
}

// Only options open after the date get a valuer, matching findResult; the valuers are built once
// here and reused by each call to at.
ExitResults::ExitResults(const Strategy& strategy, const DateTime& date, const CurveContext& ctx)
    : strategy_(strategy) {
    valuers_.reserve(strategy.options.size());
    // An option without implied volatility is valued with the chain's average.
    for (const OptionPtr& o : strategy.options)
        if (openAfter(*o, date))
            valuers_.emplace_back(*o, date, ctx.rfRate, o->implied != 0 ? o->implied : ctx.aveVol());
}

double ExitResults::at(double price) const {
    double sum = 0;
    for (const AssetPtr& a : strategy_.assets)
        sum += round3(Globals::Results2(a.get(), nullptr, price, kNetResult));
    for (const ExitValuer& e : valuers_)
        sum += round3(e.at(price));
    return sum;
}

// Mode 0 samples the result at expiration, mode 1 the exit result, and any other mode records 0.
// Prices run from a quarter to one and three quarters of the bid; with a bid of 100 and mode 0
// that is about 15000 samples from 25 to 175. The count is capped at a million. minValue restarts
// at 100000 while maxValue keeps its earlier value.
void Strategy::findPoints(std::int32_t mode, const DateTime& date, const CurveContext& ctx) {
    clearUpperVectorState();
    minValue = 100000;
    points.clear();
    const double b = ctx.bid();
    const double step = mode == 0 ? 0.01 : 0.03;
    // On exit every open option's tree is prepared once for all the prices sampled.
    const ExitResults exits(*this, date, ctx);
    long samples = 0;
    for (double p = 0.25 * b; p < 1.75 * b && samples < 1000000; p += step, ++samples) {
        curvePoint pt;
        pt.result = mode == 0 ? findResult(p, date) : mode == 1 ? exits.at(p) : 0.0;
        pt.assetValue = p;
        points.push_back(pt);
        const std::size_t n = points.size();
        if (n >= 3) {
            const curvePoint& last = points[n - 1];
            const curvePoint& prev = points[n - 2];
            const curvePoint& before = points[n - 3];
            bool drop = false;
            if (last.result == prev.result && prev.result == before.result) {
                drop = true;
            } else {
                const double slopePN =
                    round3((last.result - prev.result) / (last.assetValue - prev.assetValue));
                const double slopeQN =
                    round3((last.result - before.result) / (last.assetValue - before.assetValue));
                drop = slopePN == slopeQN && last.loss() == prev.loss();
            }
            // The middle of three points is dropped when all three results are equal, or when both
            // rounded slopes agree and loss() agrees, which keeps only the corners of straight
            // runs.
            if (drop) points.erase(points.end() - 2);
        }
        if (pt.result > maxValue) maxValue = pt.result;
        if (pt.result < minValue) minValue = pt.result;
    }
}

// Chart 0 uses the result at expiration and chart 2 the exit result; any other chart adds 0 at
// every price, one step every 0.05.
ResultRange Strategy::resultRange(std::int32_t chart, double low, double high,
                                  const CurveContext& ctx) const {
    clearUpperVectorState();
    ResultRange range;
    for (double p = low; p < high; p += 0.05) {
        double r = 0;
        if (chart == 0)
            r = round3(findResult(p, ctx.now));
        else if (chart == 2)
            r = round3(findExitResult(p, ctx.now, ctx));
        range.lo = std::min(range.lo, r);
        range.hi = std::max(range.hi, r);
    }
    return range;
}

// A nonzero chain average volatility can stand in for any option; otherwise every option needs its
// own implied volatility.
bool Strategy::canDraw(const CurveContext& ctx) const {
    if (!ctx.chain) return false;
    if (ctx.chain->aveVol != 0) return true;
    for (const OptionPtr& o : options)
        if (o->implied == 0) return false;
    return true;
}

// Any stock position counts; otherwise at least one option must be open after the date.
bool Strategy::checkValidness(const DateTime& date) const {
    if (!assets.empty()) return true;
    for (const OptionPtr& o : options)
        if (openAfter(*o, date)) return true;
    return false;
}

// False position between a and b: c is where the chord crosses zero, and it replaces b when its
// result is at least 0, otherwise a. For example, -10 at 90 and +10 at 110 give c = 100. It stops
// within 0.001 of zero or after 1000 rounds, and gives -1 on a flat chord or a negative c.
double Strategy::findBreakEven(double /*target*/, const DateTime& date, double a, double b,
                               const CurveContext& ctx) const {
    double c = -1;
    bool done = false;
    for (int iterations = 0; !done && iterations < 1000;) {
        const double ra = findExitResult(a, date, ctx), rb = findExitResult(b, date, ctx);
        c = std::fabs(rb - ra) > 0 ? a + (0 - ra) * (b - a) / (rb - ra) : -1;
        if (c < 0) break;
        const double rc = findExitResult(c, date, ctx);
        if (rc >= 0)
            b = c;
        else
            a = c;
        if (std::fabs(rc) <= 0.001) done = true;
        ++iterations;
    }
    return round3(c);
}

// Positions are copied into new objects, so scaling the copy leaves this strategy alone; points
// and breeks are not copied.
std::shared_ptr<Strategy> Strategy::clone() const {
    auto s = std::make_shared<Strategy>();
    for (const AssetPtr& a : assets)
        s->assets.push_back(a->clone());
    for (const OptionPtr& o : options)
        s->options.push_back(Globals::copyOption(*o));
    s->ops = ops; // legs are plain values
    s->bliks = bliks;
    s->name = name;
    s->description = description;
    s->purpose = purpose;
    s->risk = risk;
    s->ticker = ticker;
    s->enabled = enabled;
    s->average = average;
    s->maxValue = maxValue;
    s->minValue = minValue;
    s->Range_min = Range_min;
    s->Range_max = Range_max;
    return s;
}

namespace {

// Whether every quantity of `s` times `k` stays within the 32-bit limit.
bool quantitiesFit(const Strategy& s, std::int64_t k) {
    const auto fits = [k](const Asset& p) {
        return std::llabs(static_cast<long long>(p.op_amount)) * k <=
               std::numeric_limits<std::int32_t>::max();
    };
    for (const AssetPtr& a : s.assets)
        if (a && !fits(*a)) return false;
    for (const OptionPtr& o : s.options)
        if (o && !fits(*o)) return false;
    return true;
}

} // namespace

// Works only when the opening cash is negative, an outlay. Each round clones the unscaled strategy
// and multiplies its quantities by k = 1, 2, 3 and so on. It keeps the last copy whose outlay is
// within the budget, and stops once the outlay passes it. With fees left aside, an outlay of 300
// and a budget of 1000 keep k = 3 (900), since k = 4 costs 1200. A credit or zero cost leaves
// quantities as they are.
void Strategy::getMultiple(double budget, const CurveContext& ctx) {
    std::shared_ptr<Strategy> best = clone();
    double cost = findCost();
    if (cost < 0) {
        int n = 0;
        while (-budget < cost && cost <= 0) {
            const int k = n + 1;
            std::shared_ptr<Strategy> t = clone();
            auto scale = [&](Asset& p) {
                p.op_amount = k * p.op_amount;
                p.op_commission = ctx.flatFee + ctx.CperT * p.op_amount;
            };
            for (const AssetPtr& a : t->assets)
                scale(*a);
            for (const OptionPtr& o : t->options)
                scale(*o);
            const double next = t->findCost();
            if (next >= -budget) best = t->clone();
            // An outlay that stays the same from one factor to the next (every quantity 0
            // leaves only fixed commissions) would never end the loop; nor may quantities
            // pass the 32-bit limit. Everywhere else the loop runs to its own end.
            if (k > 1 && next == cost) break;
            // Checks this unscaled strategy against the next factor, before that factor is tried.
            if (!quantitiesFit(*this, k + 1)) break;
            cost = next;
            n = k;
        }
    }
    // best is a clone, so its positions sit in the same order, and only quantity and commission
    // are copied back by index.
    for (std::size_t i = 0; i < assets.size() && i < best->assets.size(); ++i) {
        assets[i]->op_amount = best->assets[i]->op_amount;
        assets[i]->op_commission = best->assets[i]->op_commission;
    }
    for (std::size_t i = 0; i < options.size() && i < best->options.size(); ++i) {
        options[i]->op_amount = best->options[i]->op_amount;
        options[i]->op_commission = best->options[i]->op_commission;
    }
}

// Sign follows isBuy. A stock position has delta equal to its signed quantity and nothing else; an
// option's figures are scaled by signed quantity times multiple.
Sensitivities positionSensitivities(const Asset& position, const DateTime& date, double rfRate,
                                    double fallbackVolatility) {
    const double sign = isBuy(position) ? 1.0 : -1.0;
    const double quantity = position.op_amount;
    if (!position.isOption()) return Sensitivities{sign * quantity, 0, 0, 0, 0};
    const auto& option = static_cast<const Option&>(position);
    return optionSensitivities(option, rfRate, fallbackVolatility, date) *
           (sign * quantity * option.multiple);
}

// Each position falls back on the context's average volatility when it needs one.
Sensitivities Strategy::sensitivities(const DateTime& date, const CurveContext& ctx) const {
    Sensitivities sum;
    for (const AssetPtr& a : assets)
        if (a) sum += positionSensitivities(*a, date, ctx.rfRate, ctx.aveVol());
    for (const OptionPtr& o : options)
        if (o) sum += positionSensitivities(*o, date, ctx.rfRate, ctx.aveVol());
    return sum;
}

} // namespace vexa
