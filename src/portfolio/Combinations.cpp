/*
 * Turns a strategy template's leg texts into candidate options and renders their combinations.
 * parseLegs reads each comma-separated leg text into a TemplateLeg. shapeCombinations picks a Form
 * from the number and kinds of the legs, and for each option leg it gathers the chain's options of
 * that kind. getCombinations runs forEachCombination over that shape and writes one line per
 * combination. The shape is the only thing passed between the steps, so the order is always parse,
 * then shape, then walk.
 */
#include "portfolio/Combinations.h"

#include "model/Numbers.h"
#include "model/Text.h"

namespace vexa {
namespace {

// The match ignores case. Any other word, including an empty one, gives None, which strikeFits
// treats as no relation.
StrikeRule strikeRuleOf(std::string_view word) {
    if (text::equalsIgnoreCase(word, "Higher")) return StrikeRule::Higher;
    if (text::equalsIgnoreCase(word, "Lower")) return StrikeRule::Lower;
    if (text::equalsIgnoreCase(word, "Equal")) return StrikeRule::Equal;
    return StrikeRule::None;
}

// Takes the word after the rule word, which is field 1, and reads it as a number: "Higher 0" gives
// 0, and "Equal 2" gives 2.
int legNumber(std::string_view relative) {
    return toInt32(text::val(text::field(relative, ' ', 2)));
}

// The options of a leg's kind, in chain order: those expiring on the target day, or all.
std::vector<CombinationShape::Candidate> candidates(const TemplateLeg& leg, const Chain& chain,
                                                    const DateTime* targetDay) {
    // Each index is the option's position in loadedOptions, so null entries are skipped but still
    // count. The type is compared, ignoring case, with the leg's kind as written. A null targetDay
    // admits any expiration.
    std::vector<CombinationShape::Candidate> out;
    for (std::size_t i = 0; i < chain.loadedOptions.size(); ++i) {
        const Option* o = chain.loadedOptions[i].get();
        if (!o || !text::equalsIgnoreCase(o->type, leg.kindText)) continue;
        if (targetDay && !Globals::sameDate(o->expiration, *targetDay)) continue;
        out.push_back({static_cast<std::int32_t>(i), o->strike});
    }
    return out;
}

// The rule a combination list applies to a later leg: only when the leg's relative strike
// names the expected leg, by its number as written.
StrikeRule listRule(const TemplateLeg& leg, std::string_view expectedLeg) {
    // The comparison is of text, so a leg written "Higher 01" gets no rule where "1" is expected.
    return leg.strikeLegText == expectedLeg ? leg.strikeRule : StrikeRule::None;
}

} // namespace

TemplateLeg parseLeg(std::string_view legText) {
    // "Buy,Call,-1,Higher 0,2 0,Equal 0" gives the six fields: Buy, Call, -1, "Higher 0", "2 0"
    // and "Equal 0".
    const auto f = text::fields<6>(legText, ',');
    TemplateLeg leg;
    leg.opType = std::string(f[0]);
    leg.kindText = std::string(f[1]);
    // A kind that is none of the three leaves kind as Other, but kindText still keeps it for
    // matching candidates.
    if (text::equalsIgnoreCase(f[1], "Stock"))
        leg.kind = LegKind::Stock;
    else if (text::equalsIgnoreCase(f[1], "Call"))
        leg.kind = LegKind::Call;
    else if (text::equalsIgnoreCase(f[1], "Put"))
        leg.kind = LegKind::Put;
    leg.inTheMoney = f[2] == "1" ? 1 : f[2] == "0" ? 0 : -1;
    if (!f[3].empty()) {
        leg.strikeRule = strikeRuleOf(text::field(f[3], ' ', 1));
        leg.strikeLegText = std::string(text::field(f[3], ' ', 2));
        leg.strikeLeg = legNumber(f[3]);
    }
    if (!f[4].empty()) {
        leg.hasAmount = true;
        // "2 0" gives a factor of 2 applied to leg 0's quantity.
        leg.amountFactor = text::val(text::field(f[4], ' ', 1));
        leg.amountLeg = legNumber(f[4]);
    }
    if (!f[5].empty()) {
        leg.dateEmpty = false;
        // Any word other than "Equal" still clears dateEmpty, but leaves dateEqual false.
        leg.dateEqual = text::equalsIgnoreCase(text::field(f[5], ' ', 1), "Equal");
        leg.dateLeg = legNumber(f[5]);
    }
    return leg;
}

std::vector<TemplateLeg> parseLegs(const std::vector<std::string>& legTexts) {
    std::vector<TemplateLeg> legs;
    legs.reserve(legTexts.size());
    for (const std::string& t : legTexts)
        legs.push_back(parseLeg(t));
    return legs;
}

CombinationShape shapeCombinations(const std::vector<TemplateLeg>& legs, const Chain& chain,
                                   const DateTime& target) {
    using Form = CombinationShape::Form;
    CombinationShape s;
    s.legCount = static_cast<int>(legs.size());
    // With four or more legs, legCount is still set, but the form stays None, so no combination is
    // produced.
    if (legs.empty() || legs.size() > 3) return s;
    const bool stockFirst = legs[0].kind == LegKind::Stock;
    const DateTime* onTarget = &target;
    if (legs.size() == 1) {
        if (stockFirst) {
            s.form = Form::Stock;
        } else {
            s.form = Form::Single;
            // The single-option and stock-then-option forms pass no day, so they take options of
            // every expiration. All the other forms keep only options expiring on the target day.
            s.lists[0] = candidates(legs[0], chain, nullptr);
        }
    } else if (legs.size() == 2) {
        if (stockFirst) {
            s.form = Form::StockAndOption;
            s.lists[1] = candidates(legs[1], chain, nullptr);
        } else {
            // The leg number of leg 1's relative strike is not looked at here.
            s.form = Form::TwoOptions;
            s.lists[0] = candidates(legs[0], chain, onTarget);
            s.lists[1] = candidates(legs[1], chain, onTarget);
            // Here the rule is taken whatever leg number is written. The later forms go through
            // listRule.
            s.rule[1] = legs[1].strikeRule;
        }
    } else if (stockFirst) {
        s.form = Form::StockAndTwo;
        s.lists[1] = candidates(legs[1], chain, onTarget);
        s.lists[2] = candidates(legs[2], chain, onTarget);
        // Leg 2's strike is tested against leg 1's only when its relative strike names "1".
        s.rule[2] = listRule(legs[2], "1");
    } else {
        s.form = Form::ThreeOptions;
        for (int L = 0; L < 3; ++L)
            s.lists[static_cast<std::size_t>(L)] =
                candidates(legs[static_cast<std::size_t>(L)], chain, onTarget);
        // Both later legs are tested against leg 0, and only when they name "0".
        s.rule[1] = listRule(legs[1], "0");
        s.rule[2] = listRule(legs[2], "0");
    }
    return s;
}

namespace Globals {

std::string getCombinations(const std::vector<std::string>& legTexts, const Chain& chain,
                            const DateTime& target) {
    const CombinationShape shape = shapeCombinations(parseLegs(legTexts), chain, target);
    // A lone stock leg returns "s" with no carriage return.
    if (shape.form == CombinationShape::Form::Stock) return "s";
    struct Lines {
        int legs;
        std::string out;
        // Every prefix is accepted, so only the strike rules prune combinations.
        bool accept(int, const Combination&) const { return true; }
        void combination(const Combination& c) {
            for (int L = 0; L < legs; ++L) {
                if (L > 0) out += ' ';
                const std::int32_t i = c[static_cast<std::size_t>(L)];
                // Unused slots hold -1, so a stock leg prints "s". For StockAndOption with an
                // option at index 7, c is {-1, 7, -1} and the line is "s 7\r".
                out += i < 0 ? std::string("s") : std::to_string(i);
            }
            out += '\r';
        }
    } lines{shape.legCount, {}};
    forEachCombination(shape, lines);
    return std::move(lines.out);
}

Option_op copyOperation(const Option_op& operation) {
    // Only these six fields are carried over. Any other field of Option_op keeps its default.
    Option_op copy;
    copy.type = operation.type;
    copy.asset = operation.asset;
    copy.inTheMoney = operation.inTheMoney;
    copy.relativeStrike = operation.relativeStrike;
    copy.relativeAmount = operation.relativeAmount;
    copy.relativeDate = operation.relativeDate;
    return copy;
}

} // namespace Globals
} // namespace vexa
