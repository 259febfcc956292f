#include "portfolio/SearchEngine.h"

#include "model/Numbers.h"
#include "model/Text.h"
#include "pricing/Payoff.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexa::search {
namespace {

// std::round (half away from zero, the sign of zero kept) without the library call that
// the hot loop would otherwise make for every figure: below 2^52 the whole part and the
// fraction of a double are exact.
inline double roundHalfAway(double x) {
    if (!(std::fabs(x) < 4503599627370496.0)) return x; // 2^52: already whole (or not a number)
    auto whole = static_cast<std::int64_t>(x);
    const double fraction = x - static_cast<double>(whole);
    if (fraction >= 0.5)
        ++whole;
    else if (fraction <= -0.5)
        --whole;
    return std::copysign(static_cast<double>(whole), x);
}

// Every figure that is summed is first rounded to three decimals, as in the curves.
inline double round3(double v) {
    return roundHalfAway(v * 1000.0) / 1000.0;
}

int dayKey(const DateTime& d) {
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// Budgets above this are stepped through one factor at a time (the jump below relies on
// rounding errors far smaller than one unit's outlay).
constexpr double kLargestJumpBudget = 1e9;

} // namespace

// Tries the combinations of one template. The order-dependent rules are those of the
// combination list: the first valid combination is kept, and a later one replaces it only
// when its figure is strictly better.
class TemplateSearch::Run {
public:
    Run(std::vector<TemplateLeg> legs, const SearchInput& input, const DateTime& target, double budget,
        PricePath& path)
        : legs_(std::move(legs)), input_(input), chain_(input.chain), budget_(budget), path_(path),
          target_(target), targetDay_(dayKey(target)) {}

    const std::vector<TemplateLeg>& legs() const { return legs_; }

    void prepare() {
        const std::size_t n = legs_.size();
        if (n == 0 || n > 3) return;
        for (std::size_t L = 0; L < n; ++L)
            if (legs_[L].kind == LegKind::Stock && !chain_.underlying) return;
        if (!baseAmounts()) return;
        arrangePositions();
        shape_ = shapeCombinations(legs_, chain_, target_);
        for (std::size_t L = 0; L < n; ++L) {
            if (!legs_[L].isOption()) continue;
            const Side side = sideOf(legs_[L].opType);
            for (const auto& cand : shape_.lists[L])
                if (passesOwnTests(static_cast<int>(L), cand.index)) path_.prepare(cand.index, side);
        }
    }

    Outcome run() {
        forEachCombination(shape_, *this);
        return out_;
    }

    std::int64_t size() const {
        if (shape_.form == CombinationShape::Form::None) return 0;
        std::int64_t n = 1;
        for (std::size_t L = 0; L < legs_.size(); ++L)
            if (legs_[L].kind != LegKind::Stock || L > 0)
                n *= static_cast<std::int64_t>(shape_.lists[L].size());
        return n;
    }

    // Legs 0..leg of c are set; leg `leg` is an option leg. False when no combination
    // that starts so can be valid: the leg's own tests, or its relations to legs already set.
    bool accept(int leg, const Combination& c) const {
        if (!passesOwnTests(leg, c[static_cast<std::size_t>(leg)])) return false;
        return passesRelations(leg, c, false);
    }

    void combination(const Combination& c) {
        for (int L = 0; L < legCount(); ++L)
            if (legs_[static_cast<std::size_t>(L)].isOption() && !passesRelations(L, c, true)) return;
        evaluate(c);
    }

private:
    // A leg as Strategy::findResult and findCost see it: stock legs first, then options.
    struct Position {
        int leg = 0;
        bool stock = false;
        Side side = kNoSide;
        std::int32_t base = 0; // quantity before the budget's factor
        const double* table = nullptr;
        int live = 0;
        double ask = 0, bid = 0; // the quote the position is taken at, US$ per share
        double multiple = 1;     // shares per contract (options)
    };

    int legCount() const { return static_cast<int>(legs_.size()); }
    const Option& option(std::int32_t index) const {
        return *chain_.loadedOptions[static_cast<std::size_t>(index)];
    }

    // Quantities as the first combination leaves them in the list of amounts: 100 for
    // stock, 1 or a factor of an earlier leg's for options. A relative amount that names
    // the leg itself, a later leg or no leg makes the template unusable.
    bool baseAmounts() {
        for (std::size_t L = 0; L < legs_.size(); ++L) {
            const TemplateLeg& leg = legs_[L];
            if (leg.kind == LegKind::Stock) {
                base_[L] = 100;
            } else if (leg.isOption()) {
                if (!leg.hasAmount) {
                    base_[L] = 1;
                } else {
                    if (leg.amountLeg < 0 || leg.amountLeg >= static_cast<int>(L)) return false;
                    base_[L] = toInt32(
                        std::floor(leg.amountFactor * base_[static_cast<std::size_t>(leg.amountLeg)]));
                }
            }
        }
        return true;
    }

    void arrangePositions() {
        positionCount_ = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t L = 0; L < legs_.size(); ++L) {
                const TemplateLeg& leg = legs_[L];
                const bool stock = leg.kind == LegKind::Stock;
                if ((pass == 0) != stock || !(stock || leg.isOption())) continue;
                Position& p = positions_[positionCount_++];
                p.leg = static_cast<int>(L);
                p.stock = stock;
                p.side = sideOf(leg.opType);
                p.base = base_[L];
                if (stock) {
                    p.table = path_.stock(p.side);
                    p.live = path_.days();
                    p.ask = chain_.ask;
                    p.bid = chain_.bid;
                }
            }
        }
    }

    // The in-the-money flag, a quote to trade at and, without a relative date, the target day.
    bool passesOwnTests(int leg, std::int32_t index) const {
        const TemplateLeg& terms = legs_[static_cast<std::size_t>(leg)];
        const Option& o = option(index);
        const bool call = terms.kind == LegKind::Call;
        if (terms.inTheMoney == 1 && !(call ? o.strike <= chain_.ask : o.strike >= chain_.bid)) return false;
        if (terms.inTheMoney == 0 && !(call ? o.strike > chain_.ask : o.strike < chain_.bid)) return false;
        if (!quotedFor(sideOf(terms.opType), o)) return false;
        if (terms.dateEmpty && dayKey(o.expiration) != targetDay_) return false;
        return true;
    }

    // The relative strike ("Lower": below the other leg's strike, "Higher": not below it)
    // and the relative date ("Equal": the same day) against another option leg; a relation
    // to a stock leg or to no leg imposes nothing. Relations to later legs are checked once
    // the combination is complete (`complete`), the others as soon as their leg is set.
    bool passesRelations(int leg, const Combination& c, bool complete) const {
        const TemplateLeg& terms = legs_[static_cast<std::size_t>(leg)];
        const Option& o = option(c[static_cast<std::size_t>(leg)]);
        auto other = [&](int n) -> const Option* {
            if (n < 0 || n >= legCount() || (n > leg) != complete) return nullptr;
            const std::int32_t i = c[static_cast<std::size_t>(n)];
            return i < 0 ? nullptr : &option(i);
        };
        if (terms.strikeRule == StrikeRule::Lower || terms.strikeRule == StrikeRule::Higher) {
            if (const Option* r = other(terms.strikeLeg)) {
                if (terms.strikeRule == StrikeRule::Lower && !(o.strike < r->strike)) return false;
                if (terms.strikeRule == StrikeRule::Higher && !(o.strike >= r->strike)) return false;
            }
        }
        if (terms.dateEqual)
            if (const Option* r = other(terms.dateLeg))
                if (!Globals::sameDate(o.expiration, r->expiration)) return false;
        return true;
    }

    // findCost of the combination with every quantity times k and the commissions of the
    // new quantities: the opening cash of Results2 (measure kOpeningCashFlow) written out
    // term for term, in the same order (stock without commission).
    double costAt(std::int64_t k) const {
        double sum = 0;
        for (int i = 0; i < positionCount_; ++i) {
            const Position& p = positions_[i];
            const std::int32_t amount = static_cast<std::int32_t>(k * p.base);
            const double q = amount;
            const double c = input_.prefs.flatFee + input_.prefs.CperT * amount;
            double cash = 0;
            if (p.side == kBuy)
                cash = p.stock ? -q * p.ask : -q * p.ask * p.multiple - c;
            else if (p.side == kSell)
                cash = p.stock ? q * p.bid : q * p.bid * p.multiple - c;
            sum += round3(cash);
        }
        return sum;
    }

    // The factor Strategy::getMultiple settles on. It tries k = 1, 2, … while the outlay
    // stays within the budget and not above 0; when each unit adds a clear outlay, the outlay
    // falls strictly with k and the first factor past the budget is found from the unit's
    // outlay and checked on either side instead.
    std::int64_t budgetFactor() {
        const double budget = budget_;
        const double first = costAt(1);
        if (!(first < 0) || !(-budget < first)) return 1;
        std::int32_t largestBase = 1;
        double unit = 0; // US$ that one more unit adds to the opening cash (negative: an outlay)
        for (int i = 0; i < positionCount_; ++i) {
            const Position& p = positions_[i];
            largestBase = std::max(largestBase, p.base < 0 ? -p.base : p.base);
            if (p.side == kNoSide) continue;
            if (p.stock)
                unit += p.side == kBuy ? -p.base * p.ask : p.base * p.bid;
            else
                unit += p.side == kBuy ? -p.base * (p.ask * p.multiple + input_.prefs.CperT)
                                       : p.base * (p.bid * p.multiple - input_.prefs.CperT);
        }
        const std::int64_t kMax = std::numeric_limits<std::int32_t>::max() / largestBase;
        if (unit < -0.01 && budget <= kLargestJumpBudget) {
            std::int64_t k = static_cast<std::int64_t>(std::ceil(1.0 + (-budget - first) / unit));
            k = std::clamp<std::int64_t>(k, 2, std::max<std::int64_t>(2, kMax));
            double cost = costAt(k);
            while (k > 2) {
                const double below = costAt(k - 1);
                if (!(below <= -budget)) break;
                --k;
                cost = below;
            }
            while (cost > -budget && k < kMax)
                cost = costAt(++k);
            if (cost > -budget) return k;
            return cost >= -budget ? k : k - 1;
        }
        // Step by step, exactly as Strategy::getMultiple.
        double cost = first;
        std::int64_t n = 0, best = 1;
        while (-budget < cost && cost <= 0 && n < kMax) {
            const std::int64_t k = n + 1;
            const double next = costAt(k);
            if (next >= -budget) best = k;
            // Only an outlay that stays the same would never end the loop.
            if (k > 1 && next == cost) break;
            cost = next;
            n = k;
        }
        return best;
    }

    void evaluate(const Combination& c) {
        for (int i = 0; i < positionCount_; ++i) {
            Position& p = positions_[i];
            if (p.stock) continue;
            const std::int32_t index = c[static_cast<std::size_t>(p.leg)];
            const Option& o = option(index);
            p.ask = o.ask;
            p.bid = o.bid;
            p.multiple = o.multiple;
            p.table = path_.option(index, p.side);
            p.live = path_.liveDays(index);
        }
        const std::int64_t k = budgetFactor();
        // Quantities and commissions after the budget's factor (factor 1 leaves them as
        // built: the same figures).
        double q[3], fee[3];
        for (int i = 0; i < positionCount_; ++i) {
            const std::int32_t amount = static_cast<std::int32_t>(k * positions_[i].base);
            q[i] = amount;
            // A leg that neither buys nor sells makes nothing and pays nothing (its table is 0).
            fee[i] = positions_[i].side == kNoSide ? 0.0 : input_.prefs.flatFee + input_.prefs.CperT * amount;
        }
        const int days = path_.days();
        const double floorResult = -input_.prefs.maxLoss;
        double maxValue = 0, minValue = 0, sum = 0;
        for (int t = 0; t < days; ++t) {
            double r0 = 0, r1 = 0, r2 = 0;
            for (int i = 0; i < positionCount_; ++i) {
                const Position& p = positions_[i];
                if (t >= p.live) continue;
                const double* x = p.table + std::ptrdiff_t{3} * t;
                if (p.stock) {
                    r0 += round3(q[i] * x[0] - fee[i]);
                    r1 += round3(q[i] * x[1] - fee[i]);
                    r2 += round3(q[i] * x[2] - fee[i]);
                } else {
                    r0 += round3(x[0] * q[i] - fee[i]);
                    r1 += round3(x[1] * q[i] - fee[i]);
                    r2 += round3(x[2] * q[i] - fee[i]);
                }
            }
            maxValue = std::max(maxValue, r1);
            minValue = std::min(minValue, r1);
            sum += r1;
            // Past the maximum loss the combination is out; the days left cannot save it.
            if (std::min({r0, r1, r2}) < floorResult) return;
        }
        double figure = maxValue;
        if (input_.criterion == SearchCriterion::MinimizeRisk)
            figure = minValue;
        else if (input_.criterion == SearchCriterion::BestAverageProfits)
            figure = sum;
        if (out_.found && !(figure > best_)) return;
        out_.found = true;
        best_ = figure;
        out_.combination = c;
        out_.factor = static_cast<std::int32_t>(k);
        out_.maxValue = maxValue;
        out_.minValue = minValue;
        out_.average = days > 0 ? sum / days : 0.0;
    }

    const std::vector<TemplateLeg> legs_;
    const SearchInput& input_;
    const Chain& chain_;
    const double budget_;
    PricePath& path_;
    const DateTime target_;
    const int targetDay_;
    CombinationShape shape_; // Form::None until prepared, and for a template that cannot match
    std::array<std::int32_t, 3> base_{0, 0, 0};
    std::array<Position, 3> positions_{};
    int positionCount_ = 0;
    Outcome out_;
    double best_ = 0;
};

TemplateSearch::TemplateSearch(std::vector<TemplateLeg> legs, const SearchInput& input,
                               const DateTime& target, double budget, PricePath& path)
    : run_(std::make_unique<Run>(std::move(legs), input, target, budget, path)) {}
TemplateSearch::TemplateSearch(TemplateSearch&&) noexcept = default;
TemplateSearch& TemplateSearch::operator=(TemplateSearch&&) noexcept = default;
TemplateSearch::~TemplateSearch() = default;
void TemplateSearch::prepare() {
    run_->prepare();
}
Outcome TemplateSearch::run() {
    return run_->run();
}
const std::vector<TemplateLeg>& TemplateSearch::legs() const {
    return run_->legs();
}
std::int64_t TemplateSearch::size() const {
    return run_->size();
}

Side sideOf(std::string_view opType) {
    if (text::equalsIgnoreCase(opType, "Buy")) return kBuy;
    if (text::equalsIgnoreCase(opType, "Sell")) return kSell;
    return kNoSide;
}

int pathDays(const DateTime& now, const DateTime& target) {
    const std::int64_t seconds = target.totalSeconds() - now.totalSeconds();
    std::int64_t d = seconds / 86400;
    if (seconds % 86400 != 0 && seconds < 0) --d;
    return d < 0 ? 0 : static_cast<int>(std::min<std::int64_t>(d + 1, std::numeric_limits<int>::max() / 4));
}

PricePath::PricePath(const Chain& chain, const SearchInput& input, const DateTime& target, double slope)
    : chain_(chain), days_(pathDays(input.now, target)) {
    const double w = input.prefs.priceWidth * chain.aveVol;
    prices_.resize(static_cast<std::size_t>(days_) * 3);
    for (int t = 0; t < days_; ++t) {
        // The straight line from today's ask, t days on.
        const double P = chain.ask + slope * static_cast<double>(static_cast<std::int64_t>(t) * 86400);
        prices_[3 * static_cast<std::size_t>(t)] = std::max(0.0, P * (1 - w));
        prices_[3 * static_cast<std::size_t>(t) + 1] = P;
        prices_[3 * static_cast<std::size_t>(t) + 2] = P * (1 + w);
    }
    for (int side = kBuy; side <= kNoSide; ++side) {
        Asset a;
        a.op_type = side == kBuy ? "Buy" : side == kSell ? "Sell" : "";
        a.op_ask = chain.ask;
        a.op_bid = chain.bid;
        std::vector<double>& table = stock_[static_cast<std::size_t>(side)];
        table.reserve(prices_.size());
        for (double x : prices_)
            table.push_back(Globals::Results2(&a, nullptr, x, kResultPerShare));
        options_[static_cast<std::size_t>(side)].resize(chain.loadedOptions.size());
    }
    live_.resize(chain.loadedOptions.size(), 0);
    for (std::size_t i = 0; i < chain.loadedOptions.size(); ++i) {
        const Option* o = chain.loadedOptions[i].get();
        if (!o) continue;
        // Day t counts the option while it expires strictly after now + t days.
        const std::int64_t open = o->expiration.totalSeconds() - input.now.totalSeconds();
        if (open > 0) live_[i] = static_cast<int>(std::min<std::int64_t>(days_, (open - 1) / 86400 + 1));
    }
}

void PricePath::prepare(std::int32_t index, Side side) {
    std::vector<double>& table = options_[side][static_cast<std::size_t>(index)];
    if (!table.empty() || prices_.empty()) return;
    const OptionPtr o = Globals::copyOption(*chain_.loadedOptions[static_cast<std::size_t>(index)]);
    o->op_type = side == kBuy ? "Buy" : side == kSell ? "Sell" : "";
    o->op_ask = o->ask;
    o->op_bid = o->bid;
    table.reserve(prices_.size());
    for (double x : prices_)
        table.push_back(Globals::Results2(nullptr, o.get(), x, kResultPerContract));
}

Outcome searchTemplate(const std::vector<TemplateLeg>& legs, const SearchInput& input, const DateTime& target,
                       double budget, PricePath& path) {
    TemplateSearch search(legs, input, target, budget, path);
    search.prepare();
    return search.run();
}

StrategyPtr buildStrategy(const std::vector<TemplateLeg>& legs, const Outcome& outcome,
                          const SearchInput& input) {
    auto s = std::make_shared<Strategy>();
    if (!outcome.found) return s;
    const Chain& chain = input.chain;
    const Preference& prefs = input.prefs;
    std::array<std::int32_t, 3> base{0, 0, 0};
    for (std::size_t L = 0; L < legs.size() && L < 3; ++L) {
        const TemplateLeg& leg = legs[L];
        if (leg.kind == LegKind::Stock) {
            base[L] = 100;
            const AssetPtr a = chain.underlying->clone();
            a->op_amount = outcome.factor * 100;
            a->op_ask = chain.ask;
            a->op_bid = chain.bid;
            a->op_commission = prefs.flatFee + prefs.CperT * a->op_amount;
            a->op_type = leg.opType;
            s->assets.push_back(a);
        } else if (leg.isOption()) {
            base[L] =
                leg.hasAmount
                    ? toInt32(std::floor(leg.amountFactor * base[static_cast<std::size_t>(leg.amountLeg)]))
                    : 1;
            const Option& quote = *chain.loadedOptions[static_cast<std::size_t>(outcome.combination[L])];
            const OptionPtr o = Globals::copyOption(quote);
            o->operation = input.now;
            o->op_amount = outcome.factor * base[L];
            o->op_ask = o->ask;
            o->op_bid = o->bid;
            o->op_commission = prefs.flatFee + prefs.CperT * o->op_amount;
            o->op_implied = o->implied;
            o->op_intrinsic = o->intrinsic;
            o->op_oi = o->oi;
            o->op_timePremium = o->timePremium;
            o->op_volume = o->volume;
            o->op_type = leg.opType;
            s->options.push_back(o);
        }
    }
    // The texts say the quantities the budget settled on.
    for (const AssetPtr& a : s->assets)
        a->makeDescription();
    for (const OptionPtr& o : s->options)
        o->makeDescription();
    s->maxValue = outcome.maxValue;
    s->minValue = outcome.minValue;
    s->average = outcome.average;
    return s;
}

} // namespace vexa::search
