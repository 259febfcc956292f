#include "portfolio/SearchLiteral.h"

#include "model/Format.h"
#include "model/Numbers.h"
#include "model/Text.h"

#include <algorithm>
#include <cmath>

// Each routine below is written as its steps read, numbered as they are. Where a step is
// mended, a comment starting "Mends:" names the fault and says what is done instead; every
// other line does what its step says and nothing more.

namespace vexa::literal {
namespace {

using text::equalsIgnoreCase;
using text::field;

int number(std::string_view t) {
    return toInt32(text::val(t));
}

// The options of a kind (letter case ignored), in chain order; only those on the target
// day (same day, month and year) when a target is given.
std::vector<int> optionsOfKind(const Chain& chain, std::string_view kind, const DateTime* target) {
    std::vector<int> out;
    for (std::size_t i = 0; i < chain.loadedOptions.size(); ++i) {
        const OptionPtr& o = chain.loadedOptions[i];
        if (!o || !equalsIgnoreCase(o->type, kind)) continue;
        if (target && !Globals::sameDate(o->expiration, *target)) continue;
        out.push_back(static_cast<int>(i));
    }
    return out;
}

double strikeOf(const Chain& chain, int i) {
    return chain.loadedOptions[static_cast<std::size_t>(i)]->strike;
}

// The strike rule of the combination list: false when `word` forbids strike x against
// strike ref ("Higher": x above ref, "Lower": x below ref, "Equal": the same).
bool wordAccepts(std::string_view word, double x, double ref) {
    if (equalsIgnoreCase(word, "Higher") && !(x > ref)) return false;
    if (equalsIgnoreCase(word, "Lower") && !(ref > x)) return false;
    if (equalsIgnoreCase(word, "Equal") && x != ref) return false;
    return true;
}

// The option that operation number n names in a combination line: the one whose index is
// field n + 1 of the line.
// Mends: a stock field ("s") read as an index is option 0, and so is a field the line does
// not have; a relation to a stock leg or to no leg would compare with an unrelated option.
// Such a relation names no option here, and imposes nothing.
const Option* named(const Chain& chain, std::string_view line, int n) {
    const std::string_view f = field(line, ' ', n + 1);
    if (f.empty() || f == "s") return nullptr;
    return chain.loadedOptions[static_cast<std::size_t>(number(f))].get();
}

} // namespace

std::string getCombinations(const std::vector<std::string>& legTexts, const Chain& chain,
                            const DateTime& target) {
    const std::size_t n = legTexts.size();
    std::string out;
    auto kind = [&](std::size_t L) { return field(legTexts[L], ',', 2); };
    auto relStrike = [&](std::size_t L) { return field(legTexts[L], ',', 4); };
    if (n == 1) {
        // One leg: a stock leg is the single line "s"; an option leg one line per option of
        // its kind, any expiration.
        if (equalsIgnoreCase(kind(0), "Stock")) return "s";
        for (int i : optionsOfKind(chain, kind(0), nullptr))
            out += std::to_string(i) + "\r";
    } else if (n == 2) {
        if (equalsIgnoreCase(kind(0), "Stock")) {
            // Two legs, leg 0 stock: "s" and each option of leg 1's kind, any expiration.
            for (int j : optionsOfKind(chain, kind(1), nullptr))
                out += "s " + std::to_string(j) + "\r";
        } else {
            // Two legs, leg 0 an option: pairs on the target day; leg 1's strike word
            // (whatever its operation number) against leg 0.
            const std::vector<int> A = optionsOfKind(chain, kind(0), &target);
            const std::vector<int> B = optionsOfKind(chain, kind(1), &target);
            const std::string_view word = field(relStrike(1), ' ', 1);
            for (int a : A)
                for (int b : B)
                    if (wordAccepts(word, strikeOf(chain, b), strikeOf(chain, a)))
                        out += std::to_string(a) + " " + std::to_string(b) + "\r";
        }
    } else if (n == 3) {
        const std::string_view word1 = field(relStrike(1), ' ', 1), leg1 = field(relStrike(1), ' ', 2);
        const std::string_view word2 = field(relStrike(2), ' ', 1), leg2 = field(relStrike(2), ' ', 2);
        if (equalsIgnoreCase(kind(0), "Stock")) {
            // Three legs, leg 0 stock: pairs on the target day; leg 2's strike word tested
            // against leg 1 when its operation number is "1".
            const std::vector<int> B = optionsOfKind(chain, kind(1), &target);
            const std::vector<int> C = optionsOfKind(chain, kind(2), &target);
            for (int b : B)
                for (int c : C)
                    if (leg2 != "1" || wordAccepts(word2, strikeOf(chain, c), strikeOf(chain, b)))
                        out += "s " + std::to_string(b) + " " + std::to_string(c) + "\r";
        } else {
            // Three legs, leg 0 an option: triples on the target day; the strike words of
            // legs 1 and 2 tested against leg 0 when their operation number is "0".
            const std::vector<int> A = optionsOfKind(chain, kind(0), &target);
            const std::vector<int> B = optionsOfKind(chain, kind(1), &target);
            const std::vector<int> C = optionsOfKind(chain, kind(2), &target);
            for (int a : A)
                for (int b : B)
                    for (int c : C) {
                        if (leg1 == "0" && !wordAccepts(word1, strikeOf(chain, b), strikeOf(chain, a)))
                            continue;
                        if (leg2 == "0" && !wordAccepts(word2, strikeOf(chain, c), strikeOf(chain, a)))
                            continue;
                        out += std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\r";
                    }
        }
    }
    // No legs, or four and more: no combinations.
    return out;
}

StrategyPtr getStratFromStrings(const std::vector<std::string>& legTexts, const DateTime& target,
                                double budget, const SearchInput& input, double slope) {
    const Chain& chain = input.chain;
    const Preference& prefs = input.prefs;
    const DateTime now = input.now;
    CurveContext ctx; // what getMultiple reads: the fees
    ctx.chain = &chain;
    ctx.rfRate = prefs.rfRate;
    ctx.flatFee = prefs.flatFee;
    ctx.CperT = prefs.CperT;
    ctx.now = now;

    // 1. An empty result, best 0, and the list of amounts, never emptied: every lookup
    //    reads the entries the first combination made.
    auto result = std::make_shared<Strategy>();
    double best = 0;
    bool haveResult = false; // whether a valid combination has become the result (4)
    std::vector<int> amounts;

    // 2. Each combination line in order (the piece after the last line end is none).
    const std::string list = getCombinations(legTexts, chain, target);
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\r', start);
        if (end == std::string::npos) end = list.size();
        const std::string line = list.substr(start, end - start);
        start = end + 1;

        auto s = std::make_shared<Strategy>();
        bool valid = true;
        for (std::size_t L = 0; L < legTexts.size(); ++L) {
            const std::string& leg = legTexts[L];
            const std::string opType(field(leg, ',', 1));
            const std::string_view kind = field(leg, ',', 2);
            if (equalsIgnoreCase(kind, "Stock")) {
                // A chain without an underlying has no stock to clone: the template gives nothing.
                if (!chain.underlying) return std::make_shared<Strategy>();
                AssetPtr a = chain.underlying->clone();
                a->op_amount = 100;
                a->op_ask = chain.ask;
                a->op_bid = chain.bid;
                a->op_commission = prefs.flatFee + prefs.CperT * 100;
                a->op_type = opType;
                s->assets.push_back(a);
                amounts.push_back(100);
            } else if (equalsIgnoreCase(kind, "Call") || equalsIgnoreCase(kind, "Put")) {
                const int index = number(field(line, ' ', static_cast<int>(L) + 1));
                OptionPtr o = chain.loadedOptions[static_cast<std::size_t>(index)]->cloneOption();
                o->operation = now;
                const bool call = equalsIgnoreCase(kind, "Call");

                // 2.1 The in-the-money flag.
                const std::string_view itm = field(leg, ',', 3);
                if (itm == "1" && !(call ? o->strike <= chain.ask : o->strike >= chain.bid)) valid = false;
                if (itm == "0" && !(call ? o->strike > chain.ask : o->strike < chain.bid)) valid = false;

                // Mends: a leg bought at an ask of 0 or sold at a bid of 0 takes an option no
                // one quotes on that side. Taken as written it costs nothing, and the budget's
                // factor multiplies the free leg into hundreds of contracts; it fills no leg.
                if (equalsIgnoreCase(opType, "Buy") && !(o->ask > 0)) valid = false;
                if (equalsIgnoreCase(opType, "Sell") && !(o->bid > 0)) valid = false;
                // A bid above its ask is no price to trade at: the leg is left as unquoted.
                if (o->crossed) valid = false;

                // 2.2 The relative strike, against the option of the named leg (see named()).
                const std::string_view relStrike = field(leg, ',', 4);
                if (!relStrike.empty()) {
                    const std::string_view word = field(relStrike, ' ', 1);
                    if (const Option* r = named(chain, line, number(field(relStrike, ' ', 2)))) {
                        if (equalsIgnoreCase(word, "Lower") && !(o->strike < r->strike)) valid = false;
                        if (equalsIgnoreCase(word, "Higher") && !(o->strike >= r->strike)) valid = false;
                    }
                }

                // 2.3 The quantity: 1, or the factor times the named leg's amount.
                const std::string_view relAmount = field(leg, ',', 5);
                if (relAmount.empty()) {
                    o->op_amount = 1;
                } else {
                    const double f = text::val(field(relAmount, ' ', 1));
                    const int n = number(field(relAmount, ' ', 2));
                    // Mends: for the first combination the list holds the amounts of the
                    // earlier legs only, so naming the leg itself, a later leg or no leg
                    // reads past its end, which ends the whole search. Such a template gives
                    // no candidate instead.
                    if (n < 0 || static_cast<std::size_t>(n) >= amounts.size())
                        return std::make_shared<Strategy>();
                    o->op_amount = toInt32(std::floor(f * amounts[static_cast<std::size_t>(n)]));
                }
                amounts.push_back(o->op_amount);

                // 2.4 The relative date: without one, the target day; "Equal", the named
                //     leg's day (see named()); other words impose nothing.
                const std::string_view relDate = field(leg, ',', 6);
                if (relDate.empty()) {
                    if (!Globals::sameDate(o->expiration, target)) valid = false;
                } else if (equalsIgnoreCase(field(relDate, ' ', 1), "Equal")) {
                    if (const Option* r = named(chain, line, number(field(relDate, ' ', 2))))
                        if (!Globals::sameDate(o->expiration, r->expiration)) valid = false;
                }

                // 2.5 Still valid: the trade fields from the quotes, and the option joins s.
                if (valid) {
                    o->op_ask = o->ask;
                    o->op_bid = o->bid;
                    o->op_commission = prefs.flatFee + prefs.CperT * o->op_amount;
                    o->op_implied = o->implied;
                    o->op_intrinsic = o->intrinsic;
                    o->op_oi = o->oi;
                    o->op_timePremium = o->timePremium;
                    o->op_volume = o->volume;
                    o->op_type = opType;
                    o->makeDescription();
                    s->options.push_back(o);
                }
            }
            // Any other kind: the leg is skipped.
        }
        if (!valid) continue;

        // 3. Scaled to the budget (getMultiple runs its loop to its own end, bounded only
        //    where the outlay stays the same from one factor to the next or a quantity
        //    would pass the 32-bit limit), then valued day by day along the path.
        s->getMultiple(budget, ctx);
        const int D = static_cast<int>(
            std::floor(static_cast<double>(target.totalSeconds() - now.totalSeconds()) / 86400.0));
        double sums[3] = {0, 0, 0};
        for (int t = 0; t <= D; ++t) {
            // 3.1 The day, its price on the line to the prediction, the width.
            DateTime d = now;
            d.setDay(now.day() + t);
            const double P = chain.ask + slope * static_cast<double>(d.totalSeconds() - now.totalSeconds());
            const double w = prefs.priceWidth * chain.aveVol;
            // 3.2 The results at the low, middle and high price.
            const double r0 = s->findResult(std::max(0.0, P * (1 - w)), d);
            const double r1 = s->findResult(P, d);
            const double r2 = s->findResult(P * (1 + w), d);
            // 3.3 The extremes of the middle results.
            s->maxValue = std::max(s->maxValue, r1);
            s->minValue = std::min(s->minValue, r1);
            // 3.4 The sums.
            sums[0] += r0;
            sums[1] += r1;
            sums[2] += r2;
            // 3.5 Past the maximum loss the combination is rejected.
            if (std::min({r0, r1, r2}) < -prefs.maxLoss) {
                valid = false;
                break;
            }
        }
        if (!valid) continue;
        // Mends: the maximum loss was asked only at three prices a day along the path, so a
        // combination whose result at expiration falls far below it elsewhere (a backspread
        // below its lower strike, calls sold without cover) was chosen all the same. Unless
        // the preferences ask for the path alone, a combination whose lowest result at
        // expiration over every price, findResult on the path's first day (every position
        // still open today, each at its own expiration), is below minus the maximum loss, or
        // has no lowest, is rejected.
        if (!prefs.maxLossPathOnly && s->worstAtExpiration(now) < -prefs.maxLoss) continue;

        // 4. The best combination by the criterion.
        // Mends: the average was set only under "Best Average Profits" and as sums[1] / D,
        // a mean of D + 1 days over D that divides by zero when the target is less than a
        // day away. It is the mean of the D + 1 middle results, set for every valid
        // combination (D = 0: day 0's middle result; a target already passed has no day: 0).
        s->average = D >= 0 ? sums[1] / (D + 1) : 0.0;
        double figure = 0;
        switch (input.criterion) {
        case SearchCriterion::MaximumProfit:
            figure = s->maxValue;
            break;
        // Mends: "Minimize Risk" kept the combination whose lowest result is lower, the
        // riskiest; the criterion asks for the smallest loss. The higher lowest result wins.
        case SearchCriterion::MinimizeRisk:
            figure = s->minValue;
            break;
        case SearchCriterion::BestAverageProfits:
            figure = sums[1];
            break;
        }
        // Mends: taken as written, the first valid combination becomes the result without
        // its figure becoming best, so a strictly best first combination could be replaced
        // by any later one above 0. The first valid combination sets best to its own figure.
        if (!haveResult || figure > best) {
            haveResult = true;
            best = figure;
            result = s->clone();
        }
    }

    // 5. The result.
    // Mends: the texts were made before the budget's factor (quantity 1 where the factor
    // multiplied it) and never for stock legs. Every position of the result describes the
    // quantities it holds.
    for (const AssetPtr& a : result->assets)
        a->makeDescription();
    for (const OptionPtr& o : result->options)
        o->makeDescription();
    return result;
}

SearchResult runStrategies(const std::vector<StrategyPtr>& stratTypes, const SearchInput& input,
                           double budget, ProgressSink* progress) {
    const Chain& chain = input.chain;

    // 1. The busy indicator and the progress bar are the caller's; `progress` advances
    //    once per template (3).

    // 2. The target day and the slope of the path. The prediction names its expiration by
    //    its day; a day on which no expiration of the chain falls is an error that ends the
    //    search with nothing found.
    const int expiration = expirationOn(chain, input.prediction.day);
    if (expiration < 0) return {};
    const DateTime target = Globals::copyDate(chain.expirations[static_cast<std::size_t>(expiration)]);
    const double seconds = static_cast<double>(target.totalSeconds() - input.now.totalSeconds());
    // Mends: a target that is not after now divides by zero or by a negative time. The
    // price then stays at today's ask (slope 0); such a target has no day after now, so
    // nothing is profitable.
    const double slope = seconds > 0 ? (input.prediction.price - chain.ask) / seconds : 0.0;

    // 3. Each enabled template's candidate, with its sort key.
    std::vector<StrategyPtr> kept;
    std::vector<std::string> keys;
    for (const StrategyPtr& t : stratTypes) {
        if (t && t->enabled) {
            StrategyPtr candidate = getStratFromStrings(t->pre_ops, target, budget, input, slope);
            if (!candidate->options.empty() || !candidate->assets.empty()) {
                candidate->name = t->name;
                candidate->description = t->description;
                double value = 0;
                switch (input.criterion) {
                case SearchCriterion::MaximumProfit:
                    value = candidate->maxValue;
                    break;
                case SearchCriterion::MinimizeRisk:
                    value = candidate->minValue;
                    break;
                case SearchCriterion::BestAverageProfits:
                    value = candidate->average;
                    break;
                }
                keys.push_back(formatNumber(value, "0000000000000") + " " + std::to_string(kept.size()));
                kept.push_back(candidate);
            }
        }
        if (progress) {
            progress->advance(1);
            progress->letEventsRun();
        }
    }

    // 4. The best: the largest maxValue above 0, the first of equals. Without one the
    //    search ends with nothing found.
    // Mends: the best was the largest maxValue whatever the criterion, so under "Minimize
    // Risk" a strategy that loses most could head the list as "(Best)". It is the largest
    // figure of the criterion (maxValue, minValue, average), the first of equals. Only
    // "Maximum Profit" still needs a maxValue above 0: under the other criteria a search
    // whose candidates never profit on the way lists them rather than nothing.
    auto figureOf = [&](const Strategy& c) {
        switch (input.criterion) {
        case SearchCriterion::MinimizeRisk:
            return c.minValue;
        case SearchCriterion::BestAverageProfits:
            return c.average;
        case SearchCriterion::MaximumProfit:
            break;
        }
        return c.maxValue;
    };
    int best = -1;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const double f = figureOf(*kept[i]);
        if (input.criterion == SearchCriterion::MaximumProfit && !(f > 0)) continue;
        if (best < 0 || f > figureOf(*kept[static_cast<std::size_t>(best)])) best = static_cast<int>(i);
    }
    if (best < 0) return {};

    // 5. The keys in ascending order; the best row first, then the candidates from the last
    //    key to the first.
    // Mends: sorted as text, the zero-padded keys put negative values in reverse order
    // (-0000000000005 after -0000000000123). The keys compare by the value the mask wrote,
    // as a number, then by the candidate's number, as a number.
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        const double va = text::val(field(a, ' ', 1)), vb = text::val(field(b, ' ', 1));
        if (va != vb) return va < vb;
        return text::val(field(a, ' ', 2)) < text::val(field(b, ' ', 2));
    });
    SearchResult r;
    const Strategy& b = *kept[static_cast<std::size_t>(best)];
    r.rows.push_back({b.name + " (Best)", b.description});
    r.foundStrategies.push_back(b.clone());
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
        const Strategy& c = *kept[static_cast<std::size_t>(number(field(*k, ' ', 2)))];
        r.rows.push_back({c.name, c.description});
        r.foundStrategies.push_back(c.clone());
    }
    // 6. Selecting row 0 and hiding the indicator are the caller's.
    return r;
}

} // namespace vexa::literal
