#pragma once

#include "model/DateTime.h"
#include "model/Records.h"
#include "portfolio/Strategy.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The legs of a strategy template and the assignments of listed options to them that the
// strategy search tries.

namespace vexa {

// What a leg trades.
enum class LegKind { Stock, Call, Put, Other };

// A relation between the strikes of two legs. Only the combination lists read "Equal";
// the leg test itself knows "Higher" and "Lower".
enum class StrikeRule { None, Higher, Lower, Equal };

// One leg text of a template ("Buy,Call,-1,Higher 0,2 0,Equal 0"), read once:
// "Buy"/"Sell", the kind, the in-the-money flag, then the relative strike, amount and date,
// each empty or a word (a factor for the amount), a blank and a leg number.
struct TemplateLeg {
    std::string opType; // field 1 as written; becomes the position's op_type
    LegKind kind = LegKind::Other;
    std::string kindText; // field 2 as written; an option of the leg's kind has this type
    // 1 in the money, 0 out of the money, -1 either (any other text imposes nothing).
    int inTheMoney = -1;
    StrikeRule strikeRule = StrikeRule::None;
    std::string strikeLegText; // the leg number as written: the combination lists compare it as text
    int strikeLeg = 0;         // the leg number read as a number
    bool hasAmount = false;
    double amountFactor = 0; // the quantity is floor(factor × quantity of leg amountLeg)
    int amountLeg = 0;
    bool dateEmpty = true;  // no relative date: the option must expire on the target day
    bool dateEqual = false; // "Equal n": the same day as the option of leg n
    int dateLeg = 0;

    bool isOption() const { return kind == LegKind::Call || kind == LegKind::Put; }
};

TemplateLeg parseLeg(std::string_view legText);
std::vector<TemplateLeg> parseLegs(const std::vector<std::string>& legTexts);

// Whether a strike `x` stands in `rule` to the strike `ref` as the combination lists test
// it: "Higher" x > ref, "Lower" ref > x, "Equal" x == ref.
inline bool strikeFits(StrikeRule rule, double x, double ref) {
    switch (rule) {
    case StrikeRule::Higher:
        return x > ref;
    case StrikeRule::Lower:
        return ref > x;
    case StrikeRule::Equal:
        return x == ref;
    case StrikeRule::None:
        break;
    }
    return true;
}

// The candidates of the legs of one template and the strike relations its combination
// list enforces. A combination assigns one candidate to each option leg; a stock leg
// takes the underlying (index -1 below).
struct CombinationShape {
    enum class Form {
        None,           // no legs, four or more, or a leg list that cannot match
        Stock,          // one stock leg: the single line "s"
        Single,         // one option leg, any expiration
        StockAndOption, // stock, then an option of any expiration
        TwoOptions,     // two options on the target day, leg 1's strike against leg 0's
        StockAndTwo,    // stock and two options on the target day, leg 2's strike against leg 1's
        ThreeOptions,   // three options on the target day, legs 1 and 2 against leg 0
    };
    struct Candidate {
        std::int32_t index; // in chain.loadedOptions
        double strike;
    };
    Form form = Form::None;
    int legCount = 0;
    std::array<std::vector<Candidate>, 3> lists; // per leg, in chain order; empty for a stock leg
    // rule[1] compares leg 1's strike with leg 0's; rule[2] leg 2's with leg 1's (stock
    // first) or with leg 0's (three options).
    std::array<StrikeRule, 3> rule{StrikeRule::None, StrikeRule::None, StrikeRule::None};
};

CombinationShape shapeCombinations(const std::vector<TemplateLeg>& legs, const Chain& chain,
                                   const DateTime& target);

// One assignment: per leg the option's index in chain.loadedOptions, -1 for a stock leg.
using Combination = std::array<std::int32_t, 3>;

// Calls visitor.combination(c) for every combination of the shape, in the order of the
// combination list. Before descending into the candidates of a later leg it asks
// visitor.accept(leg, c) with legs 0..leg of c set; false skips every combination that
// starts so. Stock legs are never asked about.
template <class Visitor> void forEachCombination(const CombinationShape& shape, Visitor& visitor) {
    using Form = CombinationShape::Form;
    Combination c{-1, -1, -1};
    const auto& A = shape.lists[0];
    const auto& B = shape.lists[1];
    const auto& C = shape.lists[2];
    switch (shape.form) {
    case Form::None:
        return;
    case Form::Stock:
        visitor.combination(c);
        return;
    case Form::Single:
        for (const auto& a : A) {
            c[0] = a.index;
            if (visitor.accept(0, c)) visitor.combination(c);
        }
        return;
    case Form::StockAndOption:
        for (const auto& b : B) {
            c[1] = b.index;
            if (visitor.accept(1, c)) visitor.combination(c);
        }
        return;
    case Form::TwoOptions:
        for (const auto& a : A) {
            c[0] = a.index;
            if (!visitor.accept(0, c)) continue;
            for (const auto& b : B) {
                if (!strikeFits(shape.rule[1], b.strike, a.strike)) continue;
                c[1] = b.index;
                if (visitor.accept(1, c)) visitor.combination(c);
            }
        }
        return;
    case Form::StockAndTwo:
        for (const auto& b : B) {
            c[1] = b.index;
            if (!visitor.accept(1, c)) continue;
            for (const auto& x : C) {
                if (!strikeFits(shape.rule[2], x.strike, b.strike)) continue;
                c[2] = x.index;
                if (visitor.accept(2, c)) visitor.combination(c);
            }
        }
        return;
    case Form::ThreeOptions:
        for (const auto& a : A) {
            c[0] = a.index;
            if (!visitor.accept(0, c)) continue;
            for (const auto& b : B) {
                if (!strikeFits(shape.rule[1], b.strike, a.strike)) continue;
                c[1] = b.index;
                if (!visitor.accept(1, c)) continue;
                for (const auto& x : C) {
                    if (!strikeFits(shape.rule[2], x.strike, a.strike)) continue;
                    c[2] = x.index;
                    if (visitor.accept(2, c)) visitor.combination(c);
                }
            }
        }
        return;
    }
}

namespace Globals {

// The combination list of a template: one line per combination, in order, each ended by
// a carriage return; a line holds one field per leg separated by single blanks, the
// option's index in chain.loadedOptions or "s" for the stock. A lone stock leg gives "s"
// without a line end; no legs or four and more give an empty list.
std::string getCombinations(const std::vector<std::string>& legTexts, const Chain& chain,
                            const DateTime& target);

// A copy of a template leg.
Option_op copyOperation(const Option_op& operation);

} // namespace Globals
} // namespace vexa
