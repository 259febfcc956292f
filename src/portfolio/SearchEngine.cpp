#include "portfolio/SearchEngine.h"

#include "model/Numbers.h"
#include "model/Text.h"
#include "pricing/Payoff.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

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

// The bounds allow every figure they stand for an error of this share of its terms, far
// above what the few roundings of a sum of three products can reach (some 1e-15)...
constexpr double kRelativeSlack = 1e-9;
// ...and this much in dollars: half a tenth of a cent for each of up to three terms rounded
// to three decimals, and some.
constexpr double kRoundingSlack = 0.002;

// The days are cut into this many stretches for the bound of the largest result: the sum of
// the legs' largest within a stretch, where they lie close in time.
constexpr int kStretches = 8;

// A list cut finer than this many combinations a chunk would spend more on the cutting.
constexpr std::int64_t kCombinationsPerChunk = 20000;
constexpr int kMostChunks = 64;

// How the strike of the leg a loop sets stands to the strike of a leg set before it.
enum class Op : std::uint8_t { Less, LessEq, Greater, GreaterEq, Equal };

bool holds(Op op, double x, double ref) {
    switch (op) {
    case Op::Less:
        return x < ref;
    case Op::LessEq:
        return x <= ref;
    case Op::Greater:
        return x > ref;
    case Op::GreaterEq:
        return x >= ref;
    case Op::Equal:
        return x == ref;
    }
    return false;
}

// What the bounds read of a combination, summed over its legs, per unit of the budget's
// factor (a leg of quantity q in the strategy is q / factor units).
struct Sums {
    double unit = 0;  // opening cash, as budgetFactor adds it up (negative: an outlay)
    double gross = 0; // the terms of `unit` without their signs
    double fees = 0;  // flat fees of the opening (options bought or sold)
    double scale = 0; // the largest size a day's result reaches, commissions included
    // The result at the middle price less the commissions per contract: the largest of the
    // days, their sum, the first and the last day.
    double zMax = 0, zSum = 0, z0 = 0, zLast = 0;
    // The same at the low and the high price, on the first and the last day.
    double low0 = 0, high0 = 0, lowLast = 0, highLast = 0;
    // The flat fees of the legs still counted: summed over the days, the first and the last day.
    double hSum = 0, h0 = 0, hLast = 0;

    Sums& operator+=(const Sums& o) {
        unit += o.unit;
        gross += o.gross;
        fees += o.fees;
        scale += o.scale;
        zMax += o.zMax;
        zSum += o.zSum;
        z0 += o.z0;
        zLast += o.zLast;
        low0 += o.low0;
        high0 += o.high0;
        lowLast += o.lowLast;
        highLast += o.highLast;
        hSum += o.hSum;
        h0 += o.h0;
        hLast += o.hLast;
        return *this;
    }
};

Sums operator+(Sums a, const Sums& b) {
    return a += b;
}

// Raises `bar` to `figure` when above it.
void raise(std::atomic<double>& bar, double figure) {
    double seen = bar.load(std::memory_order_relaxed);
    while (figure > seen && !bar.compare_exchange_weak(seen, figure, std::memory_order_relaxed)) {
    }
}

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
        planLoops();
        planChunks();
    }

    int chunks() const { return static_cast<int>(chunkOut_.size()); }

    void runChunk(int chunk) {
        Scan scan = freshScan();
        if (!loopsPlanned_) {
            visitEveryCombination(scan);
        } else if (!impossible_) {
            Walk w{scan, chunk};
            w.sums[0] = fixed_;
            w.z[0] = fixedZ_;
            w.h[0] = fixedH_;
            w.peaks[0] = fixedPeaks_;
            const std::size_t outer = loops_.empty() ? 1 : loops_[0].candidates.size();
            const auto chunkCount = static_cast<std::size_t>(chunks());
            const auto i = static_cast<std::size_t>(chunk);
            descend(w, 0, outer * i / chunkCount, outer * (i + 1) / chunkCount);
        }
        chunkOut_[static_cast<std::size_t>(chunk)] = scan.out;
        chunkBest_[static_cast<std::size_t>(chunk)] = scan.best;
    }

    Outcome outcome() const {
        Outcome best;
        double figure = 0;
        for (std::size_t i = 0; i < chunkOut_.size(); ++i) {
            if (!chunkOut_[i].found || (best.found && !(chunkBest_[i] > figure))) continue;
            best = chunkOut_[i];
            figure = chunkBest_[i];
        }
        return best;
    }

    Outcome runEveryCombination() {
        Scan scan = freshScan();
        visitEveryCombination(scan);
        return scan.out;
    }

    std::int64_t size() const {
        if (shape_.form == CombinationShape::Form::None) return 0;
        std::int64_t n = 1;
        for (std::size_t L = 0; L < legs_.size(); ++L)
            if (legs_[L].kind != LegKind::Stock || L > 0)
                n *= static_cast<std::int64_t>(shape_.lists[L].size());
        return n;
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
        // Options: the strike, the right, and whether it is still open now (counted at
        // expiration); stock always counts.
        double strike = 0;
        OptionRight right = OptionRight::None;
        bool openNow = true;
    };

    // One search through part of the list: the positions of the combination at hand and the
    // best found so far.
    struct Scan {
        std::array<Position, 3> positions{};
        Outcome out;
        double best = 0; // the criterion's figure of out
    };

    // The combination list walked as the forms list it, for templates the loops below do not
    // take: the leg tests asked of each combination in turn.
    struct Visit {
        const Run& run;
        Scan& scan;
        bool accept(int leg, const Combination& c) const { return run.accept(leg, c); }
        void combination(const Combination& c) {
            for (int L = 0; L < run.legCount(); ++L)
                if (run.legs_[static_cast<std::size_t>(L)].isOption() && !run.passesRelations(L, c, true))
                    return;
            run.evaluate(scan, c);
        }
    };

    // An option that passes its leg's own tests, with the sums of its leg.
    struct Candidate {
        std::int32_t index = 0;
        double strike = 0;
        Sums sums;
    };
    // The strike of the loop's leg stands in `op` to the strike set by loop `loop`.
    struct Relation {
        Op op;
        int loop;
    };
    // One loop of the list: an option leg and its candidates in list order. The relations to
    // the legs of outer loops keep a stretch of the candidates when their strikes ascend,
    // and are asked of each candidate otherwise.
    struct Loop {
        int leg = 0;
        std::vector<Candidate> candidates;
        bool ascending = true;
        std::vector<Relation> relations;
        // Per candidate, its leg's figures of Sums day by day: z at the three prices of each
        // day as the price tables hold them, h once a day.
        std::vector<double> z, h;
        std::vector<double> peaks; // per candidate, the largest z at the middle price in each stretch
    };
    // The state of the loops within one chunk.
    struct Walk {
        Scan& scan;
        int chunk;
        Combination c{-1, -1, -1};
        std::array<double, 3> strike{};
        // sums[l], z[l], h[l]: the fixed legs and the candidates the loops before l set.
        std::array<Sums, 4> sums{};
        std::array<std::vector<double>, 4> z{}, h{}, peaks{};
        bool found = false;    // whether bestBefore holds a figure
        double bestBefore = 0; // the best figure of the chunks before this one
    };

    int legCount() const { return static_cast<int>(legs_.size()); }
    const Option& option(std::int32_t index) const {
        return *chain_.loadedOptions[static_cast<std::size_t>(index)];
    }

    Scan freshScan() const {
        Scan scan;
        scan.positions = positions_;
        return scan;
    }

    void visitEveryCombination(Scan& scan) const {
        Visit visit{*this, scan};
        forEachCombination(shape_, visit);
    }

    // Legs 0..leg of c are set; leg `leg` is an option leg. False when no combination
    // that starts so can be valid: the leg's own tests, or its relations to legs already set.
    bool accept(int leg, const Combination& c) const {
        if (!passesOwnTests(leg, c[static_cast<std::size_t>(leg)])) return false;
        return passesRelations(leg, c, false);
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
                Position& p = positions_[static_cast<std::size_t>(positionCount_++)];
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
        std::int32_t largestBase = 1;
        for (int i = 0; i < positionCount_; ++i) {
            const std::int32_t b = positions_[static_cast<std::size_t>(i)].base;
            largestBase = std::max(largestBase, b < 0 ? -b : b);
        }
        kMax_ = std::numeric_limits<std::int32_t>::max() / largestBase;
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

    // The loops that list the same combinations as the forms, in the same order: the
    // options of each looped leg that pass the leg's own tests, and every relation between
    // the strikes of two legs (the lists' and the legs' own) asked where the later of the
    // two is set. The relative dates need nothing: a form loops over several legs only on
    // the target day, and a lone option leg can only be related to itself. Templates with a
    // leg of another kind, or strikes that are not numbers, keep the forms' walk.
    void planLoops() {
        using Form = CombinationShape::Form;
        std::array<bool, 3> looped{false, false, false};
        switch (shape_.form) {
        case Form::None:
            return;
        case Form::Stock:
            break;
        case Form::Single:
            looped = {true, false, false};
            break;
        case Form::StockAndOption:
            looped = {false, true, false};
            break;
        case Form::TwoOptions:
            looped = {true, true, false};
            break;
        case Form::StockAndTwo:
            looped = {false, true, true};
            break;
        case Form::ThreeOptions:
            looped = {true, true, true};
            break;
        }
        const int n = legCount();
        for (int L = 0; L < n; ++L) {
            const TemplateLeg& leg = legs_[static_cast<std::size_t>(L)];
            if (looped[static_cast<std::size_t>(L)] ? !leg.isOption() : leg.kind != LegKind::Stock) return;
        }
        std::array<int, 3> loopOf{-1, -1, -1};
        for (int L = 0; L < n; ++L) {
            if (!looped[static_cast<std::size_t>(L)]) continue;
            Loop loop;
            loop.leg = L;
            for (const auto& cand : shape_.lists[static_cast<std::size_t>(L)]) {
                if (std::isnan(cand.strike)) return;
                if (passesOwnTests(L, cand.index)) loop.candidates.push_back({cand.index, cand.strike, {}});
            }
            loop.ascending =
                std::is_sorted(loop.candidates.begin(), loop.candidates.end(),
                               [](const Candidate& a, const Candidate& b) { return a.strike < b.strike; });
            loopOf[static_cast<std::size_t>(L)] = static_cast<int>(loops_.size());
            loops_.push_back(std::move(loop));
        }
        // Leg `later`'s strike stands in `op` to leg `earlier`'s, both looped, earlier <= later.
        auto relate = [&](int later, Op op, int earlier) {
            if (later == earlier) {
                // Strikes are numbers: a strike is equal to itself and not below or above it.
                if (op == Op::Less || op == Op::Greater) impossible_ = true;
                return;
            }
            loops_[static_cast<std::size_t>(loopOf[static_cast<std::size_t>(later)])].relations.push_back(
                {op, loopOf[static_cast<std::size_t>(earlier)]});
        };
        auto listRule = [&](int later, StrikeRule rule, int earlier) {
            if (rule == StrikeRule::Higher) relate(later, Op::Greater, earlier);
            if (rule == StrikeRule::Lower) relate(later, Op::Less, earlier);
            if (rule == StrikeRule::Equal) relate(later, Op::Equal, earlier);
        };
        if (shape_.form == Form::TwoOptions || shape_.form == Form::ThreeOptions)
            listRule(1, shape_.rule[1], 0);
        if (shape_.form == Form::ThreeOptions) listRule(2, shape_.rule[2], 0);
        if (shape_.form == Form::StockAndTwo) listRule(2, shape_.rule[2], 1);
        for (int L = 0; L < n; ++L) {
            const TemplateLeg& leg = legs_[static_cast<std::size_t>(L)];
            const int r = leg.strikeLeg;
            if (!looped[static_cast<std::size_t>(L)] || r < 0 || r >= n ||
                !looped[static_cast<std::size_t>(r)])
                continue;
            if (leg.strikeRule == StrikeRule::Lower) {
                if (r <= L)
                    relate(L, Op::Less, r);
                else
                    relate(r, Op::Greater, L);
            } else if (leg.strikeRule == StrikeRule::Higher) {
                if (r <= L)
                    relate(L, Op::GreaterEq, r);
                else
                    relate(r, Op::LessEq, L);
            }
        }
        loopsPlanned_ = true;
        planBounds();
    }

    // The sums of the fixed legs and of every candidate, and whether the figures can be
    // bounded: every figure a number, fees that do not pay, a budget the factor is jumped to.
    void planBounds() {
        const int days = path_.days();
        const double flat = input_.prefs.flatFee, perContract = input_.prefs.CperT;
        finite_ = std::isfinite(flat) && std::isfinite(perContract);
        auto legSums = [&](const Position& p, std::vector<double>& z, std::vector<double>& h) {
            Sums s;
            const auto oldZ = z.size(), oldH = h.size();
            z.resize(oldZ + 3 * static_cast<std::size_t>(days), 0.0);
            h.resize(oldH + static_cast<std::size_t>(days), 0.0);
            if (p.side == kNoSide) return s; // makes nothing and pays nothing
            const double beta = p.base, size = std::fabs(beta);
            const double quote = p.side == kBuy ? p.ask : p.bid;
            if (p.stock) {
                s.unit = p.side == kBuy ? -p.base * p.ask : p.base * p.bid;
                s.gross = size * std::fabs(quote);
            } else {
                s.unit = p.side == kBuy ? -p.base * (p.ask * p.multiple + perContract)
                                        : p.base * (p.bid * p.multiple - perContract);
                s.gross = size * (std::fabs(quote * p.multiple) + std::fabs(perContract));
                s.fees = flat;
            }
            double largest = 0;
            s.zMax = -std::numeric_limits<double>::infinity();
            for (int t = 0; t < days; ++t) {
                const bool open = t < p.live;
                const auto at = oldZ + 3 * static_cast<std::size_t>(t);
                for (std::size_t k = 0; k < 3; ++k) {
                    const double x =
                        p.table[3 * static_cast<std::ptrdiff_t>(t) + static_cast<std::ptrdiff_t>(k)];
                    if (k == 1 && !std::isfinite(x)) finite_ = false;
                    if (open) largest = std::max(largest, std::fabs(x));
                    z[at + k] = open ? beta * (x - perContract) : 0.0;
                }
                const double ht = open ? flat : 0.0;
                h[oldH + static_cast<std::size_t>(t)] = ht;
                s.zMax = std::max(s.zMax, z[at + 1]);
                s.zSum += z[at + 1];
                s.hSum += ht;
            }
            if (days > 0) {
                const auto last = oldZ + 3 * static_cast<std::size_t>(days - 1);
                s.low0 = z[oldZ];
                s.z0 = z[oldZ + 1];
                s.high0 = z[oldZ + 2];
                s.lowLast = z[last];
                s.zLast = z[last + 1];
                s.highLast = z[last + 2];
                s.h0 = h[oldH];
                s.hLast = h[oldH + static_cast<std::size_t>(days) - 1];
            }
            s.scale = size * (largest + std::fabs(perContract));
            // A quote that is not a number leaves the combinations it enters unbounded.
            const double all[] = {s.unit, s.gross, s.fees,  s.scale,   s.zMax,    s.zSum,
                                  s.hSum, s.low0,  s.high0, s.lowLast, s.highLast};
            if (!std::all_of(std::begin(all), std::end(all), [](double v) { return std::isfinite(v); }))
                s.unit = std::numeric_limits<double>::quiet_NaN();
            return s;
        };
        zeros_.assign(3 * static_cast<std::size_t>(days), 0.0);
        fixedZ_.assign(3 * static_cast<std::size_t>(days), 0.0);
        fixedH_.assign(static_cast<std::size_t>(days), 0.0);
        for (int i = 0; i < positionCount_; ++i) {
            const Position& p = positions_[static_cast<std::size_t>(i)];
            if (!p.stock) continue;
            std::vector<double> z, h;
            fixed_ += legSums(p, z, h);
            for (std::size_t k = 0; k < z.size(); ++k)
                fixedZ_[k] += z[k];
            for (std::size_t t = 0; t < h.size(); ++t)
                fixedH_[t] += h[t];
        }
        stretches_ = std::min(kStretches, days);
        fixedPeaks_.resize(static_cast<std::size_t>(stretches_));
        peaksOf(fixedZ_.data(), fixedPeaks_.data());
        for (Loop& loop : loops_) {
            Position p = positionOf(loop.leg);
            loop.peaks.resize(loop.candidates.size() * static_cast<std::size_t>(stretches_));
            for (std::size_t i = 0; i < loop.candidates.size(); ++i) {
                setOption(p, loop.candidates[i].index);
                loop.candidates[i].sums = legSums(p, loop.z, loop.h);
                peaksOf(loop.z.data() + 3 * i * static_cast<std::size_t>(days),
                        loop.peaks.data() + i * static_cast<std::size_t>(stretches_));
            }
        }
        bounded_ = finite_ && flat >= 0 && budget_ <= kLargestJumpBudget && days > 0 && kMax_ >= 2;
    }

    // The largest of a row of z (three a day) at the middle price, stretch by stretch.
    void peaksOf(const double* z, double* peaks) const {
        const int days = path_.days();
        for (int b = 0; b < stretches_; ++b) {
            double top = -std::numeric_limits<double>::infinity();
            for (int t = b * days / stretches_; t < (b + 1) * days / stretches_; ++t)
                top = std::max(top, z[std::ptrdiff_t{3} * t + 1]);
            peaks[b] = top;
        }
    }

    void planChunks() {
        std::size_t count = 1;
        if (loopsPlanned_ && finite_ && !loops_.empty()) {
            const std::int64_t wanted =
                std::clamp<std::int64_t>(size() / kCombinationsPerChunk, 1, kMostChunks);
            count = std::min(static_cast<std::size_t>(wanted),
                             std::max<std::size_t>(1, loops_[0].candidates.size()));
        }
        chunkOut_.assign(count, Outcome{});
        chunkBest_.assign(count, 0.0);
        published_ = std::make_unique<std::atomic<double>[]>(count);
        for (std::size_t i = 0; i < count; ++i)
            published_[i].store(-std::numeric_limits<double>::infinity());
        bar_.store(-std::numeric_limits<double>::infinity());
    }

    Position positionOf(int leg) const {
        for (int i = 0; i < positionCount_; ++i)
            if (positions_[static_cast<std::size_t>(i)].leg == leg)
                return positions_[static_cast<std::size_t>(i)];
        return {};
    }

    void setOption(Position& p, std::int32_t index) const {
        const Option& o = option(index);
        p.ask = o.ask;
        p.bid = o.bid;
        p.multiple = o.multiple;
        p.table = path_.option(index, p.side);
        p.live = path_.liveDays(index);
        p.strike = o.strike;
        p.right = rightOfType(o.type);
        p.openNow = o.expiration.totalSeconds() - input_.now.totalSeconds() > 0;
    }

    // The stretch [begin, end) of loop `l`'s candidates that its relations keep, when its
    // strikes ascend; otherwise [begin, end) as given, each candidate to be asked.
    std::pair<std::size_t, std::size_t> stretch(const Walk& w, int l, std::size_t begin,
                                                std::size_t end) const {
        const Loop& loop = loops_[static_cast<std::size_t>(l)];
        if (!loop.ascending) return {begin, end};
        const auto& cands = loop.candidates;
        auto below = [&](double ref) { // the first candidate not below ref
            return static_cast<std::size_t>(
                std::lower_bound(cands.begin(), cands.end(), ref,
                                 [](const Candidate& c, double r) { return c.strike < r; }) -
                cands.begin());
        };
        auto notAbove = [&](double ref) { // the first candidate above ref
            return static_cast<std::size_t>(
                std::upper_bound(cands.begin(), cands.end(), ref,
                                 [](double r, const Candidate& c) { return r < c.strike; }) -
                cands.begin());
        };
        for (const Relation& r : loop.relations) {
            const double ref = w.strike[static_cast<std::size_t>(r.loop)];
            switch (r.op) {
            case Op::Less:
                end = std::min(end, below(ref));
                break;
            case Op::LessEq:
                end = std::min(end, notAbove(ref));
                break;
            case Op::Greater:
                begin = std::max(begin, notAbove(ref));
                break;
            case Op::GreaterEq:
                begin = std::max(begin, below(ref));
                break;
            case Op::Equal:
                begin = std::max(begin, below(ref));
                end = std::min(end, notAbove(ref));
                break;
            }
        }
        return {begin, std::max(begin, end)};
    }

    bool fits(const Walk& w, const Loop& loop, double strike) const {
        for (const Relation& r : loop.relations)
            if (!holds(r.op, strike, w.strike[static_cast<std::size_t>(r.loop)])) return false;
        return true;
    }

    // The loops from `l` in, over candidates [begin, end) of loop l.
    void descend(Walk& w, int l, std::size_t begin, std::size_t end) const {
        const int loops = static_cast<int>(loops_.size());
        if (l == loops) {
            consider(w, w.sums[static_cast<std::size_t>(l)], nullptr, nullptr, nullptr);
            return;
        }
        const Loop& loop = loops_[static_cast<std::size_t>(l)];
        const auto [from, to] = stretch(w, l, begin, end);
        const auto days = static_cast<std::size_t>(path_.days());
        const auto lu = static_cast<std::size_t>(l);
        for (std::size_t i = from; i < to; ++i) {
            const Candidate& cand = loop.candidates[i];
            if (!loop.ascending && !fits(w, loop, cand.strike)) continue;
            w.c[static_cast<std::size_t>(loop.leg)] = cand.index;
            w.strike[lu] = cand.strike;
            if (l == 0) refreshBefore(w);
            const Sums sums = w.sums[lu] + cand.sums;
            if (l + 1 == loops) {
                consider(w, sums, loop.z.data() + 3 * i * days, loop.h.data() + i * days,
                         loop.peaks.data() + i * static_cast<std::size_t>(stretches_));
            } else {
                w.sums[lu + 1] = sums;
                w.z[lu + 1].resize(3 * days);
                w.h[lu + 1].resize(days);
                for (std::size_t k = 0; k < 3 * days; ++k)
                    w.z[lu + 1][k] = w.z[lu][k] + loop.z[3 * i * days + k];
                for (std::size_t t = 0; t < days; ++t)
                    w.h[lu + 1][t] = w.h[lu][t] + loop.h[i * days + t];
                // For the legs set so far the largest of the days' sums, stretch by stretch and in
                // all, are closer than the sums of their largest.
                w.peaks[lu + 1].resize(static_cast<std::size_t>(stretches_));
                peaksOf(w.z[lu + 1].data(), w.peaks[lu + 1].data());
                if (stretches_ > 0) {
                    const double zMax = *std::max_element(w.peaks[lu + 1].begin(), w.peaks[lu + 1].end());
                    if (zMax < w.sums[lu + 1].zMax) w.sums[lu + 1].zMax = zMax;
                }
                descend(w, l + 1, 0, loops_[lu + 1].candidates.size());
            }
        }
        w.c[static_cast<std::size_t>(loop.leg)] = -1;
    }

    // The best figure the chunks before this one have published.
    void refreshBefore(Walk& w) const {
        for (int i = 0; i < w.chunk; ++i) {
            const double f = published_[static_cast<std::size_t>(i)].load(std::memory_order_relaxed);
            if (f == -std::numeric_limits<double>::infinity()) continue;
            if (!w.found || f > w.bestBefore) w.bestBefore = f;
            w.found = true;
        }
    }

    // The range of the budget's factor for a combination of these sums. The opening cash of
    // k units is k × unit less the flat fees, but for the roundings. With a clear outlay per
    // unit, budgetFactor jumps to the first factor past the budget and settles beside it: the
    // cash of the factor found is within the budget and that of the next one is not (or the
    // factor is 1 or the largest). With a clear credit per unit it steps while the cash is
    // not above 0: one factor past the last one that still pays, at most. False in between.
    bool factorRange(const Sums& s, double& low, double& high) const {
        const double error = kRoundingSlack + kRelativeSlack * s.fees;
        const double spread = kRelativeSlack * s.gross;
        if (s.unit - spread > 0.01) {
            low = 1;
            high = std::max(1.0, 1 + (s.fees + error) / (s.unit - spread) * (1 + kRelativeSlack));
            return true;
        }
        if (!(s.unit + spread < -0.01)) return false;
        const double room = budget_ - s.fees;
        high = std::max(1.0, (room + error) / (-s.unit - spread) * (1 + kRelativeSlack));
        low = std::max(1.0, std::min(static_cast<double>(kMax_),
                                     ((room - error) / (-s.unit + spread) - 1) * (1 - kRelativeSlack)));
        return true;
    }

    // A combination whose figure can reach at most `bound` cannot be the template's best when
    // a valid combination before it reached as much, or any valid one more.
    bool beaten(const Walk& w, double bound) const {
        if (w.scan.out.found && bound <= w.scan.best) return true;
        if (w.found && bound <= w.bestBefore) return true;
        return bound < bar_.load(std::memory_order_relaxed);
    }

    // Evaluates the combination of `s` (the daily sums z and h of the outer loops, plus zc,
    // hc and the peaks pc of the last candidate, when given) unless bounds show that it cannot be the
    // template's best: that it passes the maximum loss at some price, or that its figure
    // cannot beat one already reached. Each result of a day is at most factor × z − h of
    // that day and price, give or take the roundings, the factor within its range.
    void consider(Walk& w, const Sums& s, const double* zc, const double* hc, const double* pc) const {
        double low = 1, high = 1;
        if (bounded_ && factorRange(s, low, high)) {
            const double slack =
                kRoundingSlack + kRelativeSlack * (high * s.scale + 3 * input_.prefs.flatFee);
            auto most = [&](double z) { return std::max(high * z, low * z); };
            const double floorResult = -input_.prefs.maxLoss;
            auto out = [&](double z, double h) { return most(z) - h + slack < floorResult; };
            if (out(s.low0, s.h0) || out(s.high0, s.h0) || out(s.lowLast, s.hLast) ||
                out(s.highLast, s.hLast) || out(s.z0, s.h0) || out(s.zLast, s.hLast))
                return;
            const bool measured =
                w.scan.out.found || w.found ||
                bar_.load(std::memory_order_relaxed) > -std::numeric_limits<double>::infinity();
            const int days = path_.days();
            const SearchCriterion criterion = input_.criterion;
            if (measured) {
                double bound = 0;
                if (criterion == SearchCriterion::MaximumProfit)
                    // The days' largest results leg by leg; the fewest fees are those of the last day.
                    bound = std::max(0.0, most(s.zMax) - s.hLast + slack);
                else if (criterion == SearchCriterion::MinimizeRisk)
                    bound = std::min(0.0, std::min(most(s.z0) - s.h0, most(s.zLast) - s.hLast) + slack);
                else
                    bound = most(s.zSum) - s.hSum + days * slack;
                if (beaten(w, bound)) return;
                if (criterion == SearchCriterion::MaximumProfit && pc) {
                    const double* po = w.peaks[static_cast<std::size_t>(loops_.size()) - 1].data();
                    double top = -std::numeric_limits<double>::infinity();
                    for (int b = 0; b < stretches_; ++b)
                        top = std::max(top, most(po[b] + pc[b]));
                    if (beaten(w, std::max(0.0, top - s.hLast + slack))) return;
                }
            }
            // Day by day: every price against the maximum loss, the middle one for the figure.
            // Without a last candidate (a lone stock leg) its rows are the zeros.
            const auto lu = static_cast<std::size_t>(loops_.size()) - (zc ? 1 : 0);
            const double* zo = w.z[lu].data();
            const double* ho = w.h[lu].data();
            if (!zc) zc = zeros_.data();
            if (!hc) hc = zeros_.data();
            double worst = std::numeric_limits<double>::infinity(), top = -worst, bottom = worst;
            for (int t = 0; t < days; ++t) {
                const double h = ho[t] + hc[t];
                const double* a = zo + std::ptrdiff_t{3} * t;
                const double* b = zc + std::ptrdiff_t{3} * t;
                const double z0 = a[0] + b[0], z1 = a[1] + b[1], z2 = a[2] + b[2];
                // The factor's end that gives the most: the high one for a gain, the low one for a loss.
                const double d0 = std::max(high * z0, low * z0) - h, d1 = std::max(high * z1, low * z1) - h,
                             d2 = std::max(high * z2, low * z2) - h;
                worst = std::min(worst, std::min(std::min(d0, d2), d1));
                top = std::max(top, d1);
                bottom = std::min(bottom, d1);
            }
            if (worst + slack < floorResult) return;
            if (measured) {
                if (criterion == SearchCriterion::MaximumProfit && beaten(w, std::max(0.0, top + slack)))
                    return;
                if (criterion == SearchCriterion::MinimizeRisk && beaten(w, std::min(0.0, bottom + slack)))
                    return;
            }
        }
        Scan& scan = w.scan;
        const bool before = scan.out.found;
        const double best = scan.best;
        evaluate(scan, w.c);
        if (scan.out.found && (!before || scan.best != best)) {
            published_[static_cast<std::size_t>(w.chunk)].store(scan.best, std::memory_order_relaxed);
            raise(bar_, scan.best);
        }
    }

    // findCost of the combination with every quantity times k and the commissions of the
    // new quantities: the opening cash of Results2 (measure kOpeningCashFlow) written out
    // term for term, in the same order (stock without commission).
    double costAt(const Scan& scan, std::int64_t k) const {
        double sum = 0;
        for (int i = 0; i < positionCount_; ++i) {
            const Position& p = scan.positions[static_cast<std::size_t>(i)];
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
    std::int64_t budgetFactor(const Scan& scan) const {
        const double budget = budget_;
        const double first = costAt(scan, 1);
        if (!(first < 0) || !(-budget < first)) return 1;
        double unit = 0; // US$ that one more unit adds to the opening cash (negative: an outlay)
        for (int i = 0; i < positionCount_; ++i) {
            const Position& p = scan.positions[static_cast<std::size_t>(i)];
            if (p.side == kNoSide) continue;
            if (p.stock)
                unit += p.side == kBuy ? -p.base * p.ask : p.base * p.bid;
            else
                unit += p.side == kBuy ? -p.base * (p.ask * p.multiple + input_.prefs.CperT)
                                       : p.base * (p.bid * p.multiple - input_.prefs.CperT);
        }
        const std::int64_t kMax = kMax_;
        if (unit < -0.01 && budget <= kLargestJumpBudget) {
            std::int64_t k = static_cast<std::int64_t>(std::ceil(1.0 + (-budget - first) / unit));
            k = std::clamp<std::int64_t>(k, 2, std::max<std::int64_t>(2, kMax));
            double cost = costAt(scan, k);
            while (k > 2) {
                const double below = costAt(scan, k - 1);
                if (!(below <= -budget)) break;
                --k;
                cost = below;
            }
            while (cost > -budget && k < kMax)
                cost = costAt(scan, ++k);
            if (cost > -budget) return k;
            return cost >= -budget ? k : k - 1;
        }
        // Step by step, exactly as Strategy::getMultiple.
        double cost = first;
        std::int64_t n = 0, best = 1;
        while (-budget < cost && cost <= 0 && n < kMax) {
            const std::int64_t k = n + 1;
            const double next = costAt(scan, k);
            if (next >= -budget) best = k;
            // Only an outlay that stays the same would never end the loop.
            if (k > 1 && next == cost) break;
            cost = next;
            n = k;
        }
        return best;
    }

    // Strategy::worstAtExpiration on now of the combination's positions with quantities q
    // and commissions fee, term for term: the slope above the strikes, then findResult's
    // rounded terms summed in its order at 0 and at each strike. O(legs²), no price sweep.
    double worstAtExpiration(const Scan& scan, const double* q, const double* fee) const {
        double slope = 0;
        for (int i = 0; i < positionCount_; ++i) {
            const Position& p = scan.positions[static_cast<std::size_t>(i)];
            if (p.side == kNoSide || !p.openNow || !(p.stock || p.right == OptionRight::Call)) continue;
            const double shares = p.stock ? 1.0 : p.multiple;
            slope += p.side == kBuy ? q[i] * shares : -q[i] * shares;
        }
        if (slope < 0) return -std::numeric_limits<double>::infinity();
        double worst = std::numeric_limits<double>::infinity();
        auto at = [&](double x) {
            double sum = 0;
            for (int i = 0; i < positionCount_; ++i) {
                const Position& p = scan.positions[static_cast<std::size_t>(i)];
                if (!p.openNow || p.side == kNoSide) continue;
                if (p.stock) {
                    sum += round3(q[i] * (p.side == kBuy ? x - p.ask : p.bid - x) - fee[i]);
                    continue;
                }
                if (p.right == OptionRight::None) continue;
                const double k = p.strike;
                double perShare = 0; // Results2's option result per share at expiration
                if (p.right == OptionRight::Call)
                    perShare =
                        p.side == kBuy ? (k > x ? -p.ask : x - k - p.ask) : (k > x ? p.bid : k - x + p.bid);
                else
                    perShare =
                        p.side == kBuy ? (x > k ? -p.ask : k - x - p.ask) : (x > k ? p.bid : x - k + p.bid);
                sum += round3(p.multiple * perShare * q[i] - fee[i]);
            }
            if (sum < worst) worst = sum;
        };
        at(0);
        for (int i = 0; i < positionCount_; ++i) {
            const Position& p = scan.positions[static_cast<std::size_t>(i)];
            if (!p.stock && p.openNow && p.strike > 0 && std::isfinite(p.strike)) at(p.strike);
        }
        return worst;
    }

    void evaluate(Scan& scan, const Combination& c) const {
        for (int i = 0; i < positionCount_; ++i) {
            Position& p = scan.positions[static_cast<std::size_t>(i)];
            if (!p.stock) setOption(p, c[static_cast<std::size_t>(p.leg)]);
        }
        const std::int64_t k = budgetFactor(scan);
        // Quantities and commissions after the budget's factor (factor 1 leaves them as
        // built: the same figures).
        double q[3], fee[3];
        for (int i = 0; i < positionCount_; ++i) {
            const Position& p = scan.positions[static_cast<std::size_t>(i)];
            const std::int32_t amount = static_cast<std::int32_t>(k * p.base);
            q[i] = amount;
            // A leg that neither buys nor sells makes nothing and pays nothing (its table is 0).
            fee[i] = p.side == kNoSide ? 0.0 : input_.prefs.flatFee + input_.prefs.CperT * amount;
        }
        const int days = path_.days();
        const double floorResult = -input_.prefs.maxLoss;
        // Unless only the path counts, a combination that can end below the maximum loss at
        // some price, or without bound, is out whatever the path. "At expiration" is
        // findResult on now, the path's first day: every option still open counts at its
        // payoff at its own expiration, a later month's leg too. (On the target date itself
        // the target day's options, expiring on it, would count nothing.)
        if (!input_.prefs.maxLossPathOnly && worstAtExpiration(scan, q, fee) < floorResult) return;
        double maxValue = 0, minValue = 0, sum = 0;
        for (int t = 0; t < days; ++t) {
            double r0 = 0, r1 = 0, r2 = 0;
            for (int i = 0; i < positionCount_; ++i) {
                const Position& p = scan.positions[static_cast<std::size_t>(i)];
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
        if (scan.out.found && !(figure > scan.best)) return;
        scan.out.found = true;
        scan.best = figure;
        scan.out.combination = c;
        scan.out.factor = static_cast<std::int32_t>(k);
        scan.out.maxValue = maxValue;
        scan.out.minValue = minValue;
        scan.out.average = days > 0 ? sum / days : 0.0;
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
    std::array<Position, 3> positions_{}; // the stock legs set, the option legs to be set
    int positionCount_ = 0;
    std::int64_t kMax_ = std::numeric_limits<std::int32_t>::max(); // the largest factor the quantities allow

    bool loopsPlanned_ = false; // the loops below list the combinations; otherwise the forms do
    bool impossible_ = false;   // a leg's strike would have to lie below or above itself
    std::vector<Loop> loops_;
    Sums fixed_; // the stock legs
    std::vector<double> fixedZ_, fixedH_;
    std::vector<double> zeros_; // three a day
    int stretches_ = 0;
    std::vector<double> fixedPeaks_;
    bool finite_ = false;  // every figure a combination can reach is a number
    bool bounded_ = false; // and the bounds hold

    // Per chunk: its best and that best's figure; the figure published as soon as found, for
    // the other chunks to measure against; the highest figure published.
    std::vector<Outcome> chunkOut_{Outcome{}};
    std::vector<double> chunkBest_{0.0};
    std::unique_ptr<std::atomic<double>[]> published_;
    mutable std::atomic<double> bar_{-std::numeric_limits<double>::infinity()};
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
int TemplateSearch::chunks() const {
    return run_->chunks();
}
void TemplateSearch::runChunk(int chunk) {
    run_->runChunk(chunk);
}
Outcome TemplateSearch::outcome() const {
    return run_->outcome();
}
Outcome TemplateSearch::run() {
    for (int i = 0; i < chunks(); ++i)
        runChunk(i);
    return outcome();
}
Outcome TemplateSearch::runEveryCombination() {
    return run_->runEveryCombination();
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
