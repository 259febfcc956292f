#include "portfolio/SearchLiteral.h"

#include "model/Format.h"
#include "model/Numbers.h"
#include "model/Text.h"

#include <algorithm>
#include <cmath>

namespace vexa::literal {
namespace {

using text::equalsIgnoreCase;
using text::field;

int number(std::string_view t) { return toInt32(text::val(t)); }

// Options of a kind (letter case ignored), in chain order, on the target day or of any expiration.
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

double strikeOf(const Chain& chain, int i) { return chain.loadedOptions[static_cast<std::size_t>(i)]->strike; }

// False when the word forbids strike x against strike ref.
bool wordAccepts(std::string_view word, double x, double ref) {
    if (equalsIgnoreCase(word, "Higher") && !(x > ref)) return false;
    if (equalsIgnoreCase(word, "Lower") && !(ref > x)) return false;
    if (equalsIgnoreCase(word, "Equal") && x != ref) return false;
    return true;
}

// The option a leg names through the combination line: the field of leg n; none for a
// stock field or a missing one.
const Option* named(const Chain& chain, std::string_view line, int n) {
    const std::string_view f = field(line, ' ', n + 1);
    if (f.empty() || f == "s") return nullptr;
    return chain.loadedOptions[static_cast<std::size_t>(number(f))].get();
}

void describe(Strategy& s) {
    for (const AssetPtr& a : s.assets) a->makeDescription();
    for (const OptionPtr& o : s.options) o->makeDescription();
}

} // namespace

std::string getCombinations(const std::vector<std::string>& legTexts, const Chain& chain, const DateTime& target) {
    const std::size_t n = legTexts.size();
    std::string out;
    auto kind = [&](std::size_t L) { return field(legTexts[L], ',', 2); };
    auto relStrike = [&](std::size_t L) { return field(legTexts[L], ',', 4); };
    if (n == 1) {
        if (equalsIgnoreCase(kind(0), "Stock")) return "s";
        for (int i : optionsOfKind(chain, kind(0), nullptr)) out += std::to_string(i) + "\r";
    } else if (n == 2) {
        if (equalsIgnoreCase(kind(0), "Stock")) {
            for (int j : optionsOfKind(chain, kind(1), nullptr)) out += "s " + std::to_string(j) + "\r";
        } else {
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
            const std::vector<int> B = optionsOfKind(chain, kind(1), &target);
            const std::vector<int> C = optionsOfKind(chain, kind(2), &target);
            for (int b : B)
                for (int c : C)
                    if (leg2 != "1" || wordAccepts(word2, strikeOf(chain, c), strikeOf(chain, b)))
                        out += "s " + std::to_string(b) + " " + std::to_string(c) + "\r";
        } else {
            const std::vector<int> A = optionsOfKind(chain, kind(0), &target);
            const std::vector<int> B = optionsOfKind(chain, kind(1), &target);
            const std::vector<int> C = optionsOfKind(chain, kind(2), &target);
            for (int a : A)
                for (int b : B)
                    for (int c : C) {
                        if (leg1 == "0" && !wordAccepts(word1, strikeOf(chain, b), strikeOf(chain, a))) continue;
                        if (leg2 == "0" && !wordAccepts(word2, strikeOf(chain, c), strikeOf(chain, a))) continue;
                        out += std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\r";
                    }
        }
    }
    return out;
}

StrategyPtr getStratFromStrings(const std::vector<std::string>& legTexts, const DateTime& target, double budget,
                                const SearchInput& input, double slope) {
    const Chain& chain = input.chain;
    const Preference& prefs = input.prefs;
    const DateTime now = input.now;
    CurveContext ctx;
    ctx.chain = &chain;
    ctx.rfRate = prefs.rfRate;
    ctx.flatFee = prefs.flatFee;
    ctx.CperT = prefs.CperT;
    ctx.now = now;

    auto result = std::make_shared<Strategy>();
    double best = 0;
    bool haveResult = false;
    std::vector<int> amounts;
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
                OptionPtr o = Globals::copyOption(*chain.loadedOptions[static_cast<std::size_t>(index)]);
                o->operation = now;
                const bool call = equalsIgnoreCase(kind, "Call");
                const std::string_view itm = field(leg, ',', 3);
                if (itm == "1" && !(call ? o->strike <= chain.ask : o->strike >= chain.bid)) valid = false;
                if (itm == "0" && !(call ? o->strike > chain.ask : o->strike < chain.bid)) valid = false;
                const std::string_view relStrike = field(leg, ',', 4);
                if (!relStrike.empty()) {
                    const std::string_view word = field(relStrike, ' ', 1);
                    if (const Option* r = named(chain, line, number(field(relStrike, ' ', 2)))) {
                        if (equalsIgnoreCase(word, "Lower") && !(o->strike < r->strike)) valid = false;
                        if (equalsIgnoreCase(word, "Higher") && !(o->strike >= r->strike)) valid = false;
                    }
                }
                const std::string_view relAmount = field(leg, ',', 5);
                if (relAmount.empty()) {
                    o->op_amount = 1;
                } else {
                    const double f = text::val(field(relAmount, ' ', 1));
                    const int n = number(field(relAmount, ' ', 2));
                    // Only an earlier leg has a quantity to refer to.
                    if (n < 0 || static_cast<std::size_t>(n) >= amounts.size()) return std::make_shared<Strategy>();
                    o->op_amount = toInt32(std::floor(f * amounts[static_cast<std::size_t>(n)]));
                }
                amounts.push_back(o->op_amount);
                const std::string_view relDate = field(leg, ',', 6);
                if (relDate.empty()) {
                    if (!Globals::sameDate(o->expiration, target)) valid = false;
                } else if (equalsIgnoreCase(field(relDate, ' ', 1), "Equal")) {
                    if (const Option* r = named(chain, line, number(field(relDate, ' ', 2))))
                        if (!Globals::sameDate(o->expiration, r->expiration)) valid = false;
                }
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
        }
        if (!valid) continue;

        s->getMultiple(budget, ctx);
        const int D = static_cast<int>(std::floor(static_cast<double>(target.totalSeconds() - now.totalSeconds()) / 86400.0));
        double sums[3] = {0, 0, 0};
        for (int t = 0; t <= D; ++t) {
            DateTime d = now;
            d.setDay(now.day() + t);
            const double P = chain.ask + slope * static_cast<double>(d.totalSeconds() - now.totalSeconds());
            const double w = prefs.priceWidth * chain.aveVol;
            const double r0 = s->findResult(std::max(0.0, P * (1 - w)), d);
            const double r1 = s->findResult(P, d);
            const double r2 = s->findResult(P * (1 + w), d);
            s->maxValue = std::max(s->maxValue, r1);
            s->minValue = std::min(s->minValue, r1);
            sums[0] += r0;
            sums[1] += r1;
            sums[2] += r2;
            if (std::min({r0, r1, r2}) < -prefs.maxLoss) {
                valid = false;
                break;
            }
        }
        if (!valid) continue;
        // The mean of the days' middle results.
        s->average = D >= 0 ? sums[1] / (D + 1) : 0.0;
        double figure = s->maxValue;                                              // Maximum Profit
        if (input.criterion == SearchCriterion::MinimizeRisk) figure = s->minValue; // the smallest loss
        if (input.criterion == SearchCriterion::BestAverageProfits) figure = sums[1];
        if (!haveResult || figure > best) {
            haveResult = true;
            best = figure;
            result = s->clone();
        }
    }
    describe(*result);
    return result;
}

SearchResult runStrategies(const std::vector<StrategyPtr>& stratTypes, const SearchInput& input, double budget,
                           ProgressSink* progress) {
    const Chain& chain = input.chain;
    if (chain.stratExpiration < 0 || static_cast<std::size_t>(chain.stratExpiration) >= chain.expirations.size())
        return {};
    const DateTime target = Globals::copyDate(chain.expirations[static_cast<std::size_t>(chain.stratExpiration)]);
    if (target.isNull()) return {};
    const double seconds = static_cast<double>(target.totalSeconds() - input.now.totalSeconds());
    const double slope = seconds > 0 ? (chain.stratPrice - chain.ask) / seconds : 0.0;

    std::vector<StrategyPtr> kept;
    std::vector<std::string> keys;
    for (const StrategyPtr& t : stratTypes) {
        if (t && t->enabled) {
            StrategyPtr candidate = getStratFromStrings(t->pre_ops, target, budget, input, slope);
            if (!candidate->options.empty() || !candidate->assets.empty()) {
                candidate->name = t->name;
                candidate->description = t->description;
                double value = candidate->maxValue;
                if (input.criterion == SearchCriterion::MinimizeRisk) value = candidate->minValue;
                if (input.criterion == SearchCriterion::BestAverageProfits) value = candidate->average;
                keys.push_back(formatNumber(value, "0000000000000") + " " + std::to_string(kept.size()));
                kept.push_back(candidate);
            }
        }
        if (progress) {
            progress->advance(1);
            progress->letEventsRun();
        }
    }
    int best = -1;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i]->maxValue > 0 && (best < 0 || kept[i]->maxValue > kept[static_cast<std::size_t>(best)]->maxValue))
            best = static_cast<int>(i);
    if (best < 0) return {};
    // The keys hold numbers: they sort by value, then by candidate.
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
    return r;
}

} // namespace vexa::literal
