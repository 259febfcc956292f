/*
 * Tests findVolatility, which stores in the option's implied field the volatility at which an
 * American CRR tree prices the option's quote, or 0 when it finds none. The tree has kSearchSteps
 * steps and uses the risk-free rate for both rates. quotedOption builds options at one fixed quote
 * time, and searchPrice reprices them on the same tree. The cases cover worked values, the ask
 * standing in for a missing bid, the cut-off near seven days, and the lower bracket from
 * searchLowerBracket. They also require bit-for-bit agreement with literal::findVolatility.
 */
#include "pricing/OptionMeasures.h"

#include "pricing/LiteralForms.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace vexa;

namespace {

// A fixed quote time makes each expiration, and so each time to expiry, independent of the clock.
const DateTime kQuoted = DateTime::fromFields(2006, 4, 28, 10, 24);

// A chain option quoted `years` (of 365 days) before its expiration.
OptionPtr quotedOption(const std::string& type, double S, double X, double years, double bid,
                       double ask = 0) {
    auto o = std::make_shared<Option>();
    o->type = type;
    o->stockAsk = S;
    o->strike = X;
    o->bid = bid;
    o->ask = ask;
    o->currentDate = kQuoted;
    // The expiration is the quote time plus years in whole seconds, so 0.02 years becomes 630720
    // seconds, as the cut-off test uses.
    o->expiration =
        DateTime::fromTotalSeconds(kQuoted.totalSeconds() + std::llround(years * kSecondsPerYear));
    return o;
}

// findVolatility writes its answer into the option rather than returning it, so this reads it back
// after the call.
double impliedOf(const OptionPtr& o, double rfRate) {
    findVolatility(*o, rfRate);
    return o->implied;
}

// The same rate is passed as both rates, with the volatility under trial and the years between
// quote and expiration.
double searchPrice(const Option& o, double v, double rfRate) {
    return crrBinomial(Exercise::American, rightOfType(o.type), o.stockAsk, o.strike,
                       yearsBetween(o.currentDate, o.expiration), rfRate, rfRate, v, kSearchSteps);
}

} // namespace

TEST(FindVolatility, WorkedCases) {
    const struct {
        const char* what;
        OptionPtr option;
        double rfRate;
        double expected, tolerance;
    } cases[] = {
        {"call out of the money, X = 52", quotedOption("Call", 50, 52, 0.25, 1.5), 0.03, 0.2137, 0.0005},
        {"call at the money without interest", quotedOption("Call", 50, 50, 0.25, 2.0), 0.0, 0.2057, 0.0005},
        // At 0.001 the tree's up-probability exceeds 1 and prices this call at 40.35; the
        // search starts where the tree is a probability tree.
        {"call at the money", quotedOption("Call", 50, 50, 0.25, 2.0), 0.03, 0.1866, 0.0005},
        // No bid and no ask: no price to imply a volatility from, whatever the search would
        // settle on near its lower bracket.
        {"unquoted call out of the money", quotedOption("Call", 50, 60, 0.25, 0), 0.0, 0, 0},
        {"unquoted call out of the money at 3 %", quotedOption("Call", 50, 60, 0.25, 0), 0.03, 0, 0},
        {"unquoted put in the money", quotedOption("Put", 50, 60, 0.25, 0), 0.03, 0, 0},
        {"call quoted below its value", quotedOption("Call", 50, 45, 0.25, 0), 0.03, 0, 0},
        {"put quoted below its value", quotedOption("Put", 50, 60, 0.5, 8.5), 0.03, 0, 0},
        {"a quote needing 400 % or more", quotedOption("Call", 50, 50, 0.25, 45), 0.03, 0, 0},
        {"neither call nor put", quotedOption("Straddle", 50, 50, 0.25, 2), 0.03, 0, 0},
        {"expires at the cut-off", quotedOption("Call", 50, 52, 0.02, 1.5), 0.03, 0, 0},
    };
    // Cases expecting no volatility use a tolerance of 0, so any nonzero answer fails them.
    for (const auto& c : cases)
        EXPECT_NEAR(impliedOf(c.option, c.rfRate), c.expected, c.tolerance) << c.what;
}

TEST(FindVolatility, TheAskStandsInForAMissingBid) {
    const double fromBid = impliedOf(quotedOption("Put", 50, 50, 0.5, 3.1, 3.5), 0.03);
    EXPECT_GT(fromBid, 0.2);
    // With only an ask of 3.1 the answer must equal, bit for bit, the one from a bid of 3.1, so
    // the ask is priced in the bid's place.
    EXPECT_EQ(impliedOf(quotedOption("Put", 50, 50, 0.5, 0, 3.1), 0.03), fromBid);
    EXPECT_EQ(impliedOf(quotedOption("Put", 50, 50, 0.5, 3.1, 0), 0.03), fromBid);
}

TEST(FindVolatility, CutOffIsAboutSevenDays) {
    const OptionPtr o = quotedOption("Call", 50, 50, 0.0, 1.0);
    o->expiration = DateTime::fromTotalSeconds(kQuoted.totalSeconds() + 630720); // 0.02 years: 7.3 days
    EXPECT_EQ(impliedOf(o, 0.03), 0.0);
    // One hour later a volatility is found, so the cut-off lies after exactly 0.02 years and
    // within the next hour.
    o->expiration = DateTime::fromTotalSeconds(kQuoted.totalSeconds() + 630720 + 3600);
    EXPECT_GT(impliedOf(o, 0.03), 0.0);
}

TEST(FindVolatility, FoundVolatilityPricesTheQuote) {
    int checked = 0;
    for (const char* type : {"Call", "Put"})
        for (double X : {40.0, 48.0, 50.0, 53.0, 65.0})
            for (double years : {0.05, 0.4, 1.5})
                for (double v : {0.12, 0.35, 0.9}) {
                    const OptionPtr o = quotedOption(type, 50, X, years, 0);
                    // The quote is the tree price at v rounded to cents, e.g. 2.3456 becomes 2.35.
                    o->bid = std::round(searchPrice(*o, v, 0.03) * 100) / 100;
                    findVolatility(*o, 0.03);
                    // A quote the tree can reach above the bracket's low end is matched to a tenth of a cent.
                    if (o->bid <= searchPrice(*o, searchLowerBracket(years, 0.03), 0.03) + 0.001) continue;
                    ASSERT_GT(o->implied, 0) << type << ' ' << X << ' ' << years << ' ' << v;
                    EXPECT_NEAR(searchPrice(*o, o->implied, 0.03), o->bid, 0.001)
                        << type << ' ' << X << ' ' << years;
                    ++checked;
                }
    // Of the 90 combinations (2 types × 5 strikes × 3 terms × 3 volatilities), more than 60 must
    // get past the skip.
    EXPECT_GT(checked, 60);
}

TEST(SearchLowerBracket, StartsWhereTheTreeIsAProbabilityTree) {
    // With no rate, or a small one over a short term, the bound falls back to kSearchFloor.
    EXPECT_EQ(searchLowerBracket(0.25, 0.0), kSearchFloor);
    EXPECT_EQ(searchLowerBracket(0.05, 0.001), kSearchFloor);
    for (double rfRate : {0.03, -0.03, 0.12})
        for (double T : {0.021, 0.25, 3.0}) {
            const double v = searchLowerBracket(T, rfRate);
            const double dt = T / kSearchSteps;
            const double u = std::exp(v * std::sqrt(dt)), d = 1 / u;
            const double p = (std::exp(rfRate * dt) - d) / (u - d);
            EXPECT_GE(p, 0.0) << rfRate << ' ' << T;
            EXPECT_LE(p, 1.0) << rfRate << ' ' << T;
            // p stays in [0, 1] only while exp(r·dt) lies between d and u, that is while |r|·dt ≤
            // v·√dt, or v ≥ |r|·√dt. The bracket must sit at that bound to a relative 2e-4.
            EXPECT_NEAR(v, std::abs(rfRate) * std::sqrt(dt), 2e-4 * v) << rfRate << ' ' << T;
        }
}

// Keeping the bracket ends' prices must not change a single answer of the search, also
// where it does not converge within its iterations (both searches on the same tree).
TEST(FindVolatility, FastSearchAnswersWhatTheWrittenOutSearchAnswers) {
    long compared = 0, found = 0;
    for (double rfRate : {0.0, 0.03, 0.07})
        for (const char* type : {"Call", "Put"})
            for (double X = 50; X <= 150; X += 5)
                for (double years : {0.03, 0.1, 0.25, 0.6, 1.0, 2.0}) {
                    const OptionPtr o = quotedOption(type, 100, X, years, 0);
                    // Intrinsic value, e.g. 20 for a call at X = 80 and 0 for a put there.
                    const double intrinsic = std::max(0.0, (type[0] == 'C' ? 1 : -1) * (100 - X));
                    // Quotes of 0, half the intrinsic value and just under it lie below what the
                    // option is worth, so they exercise the paths where the search finds nothing.
                    std::vector<double> quotes = {0.0, 0.5 * intrinsic, std::max(0.0, intrinsic - 0.05)};
                    for (double v : {0.05, 0.1, 0.2, 0.35, 0.6, 1.0, 1.5})
                        quotes.push_back(std::round(searchPrice(*o, v, rfRate) * 20) /
                                         20); // quotes in nickels
                    for (double quote : quotes) {
                        const OptionPtr fast = o->cloneOption(), slow = o->cloneOption();
                        fast->bid = slow->bid = quote;
                        findVolatility(*fast, rfRate);
                        literal::findVolatility(*slow, rfRate, crrBinomial);
                        // Comparing the bits catches even a last-digit difference or a differing
                        // sign of zero, which EXPECT_EQ on doubles would let pass for zero.
                        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast->implied),
                                  std::bit_cast<std::uint64_t>(slow->implied))
                            << type << " X=" << X << " T=" << years << " r=" << rfRate << " quote=" << quote
                            << " fast=" << fast->implied << " slow=" << slow->implied;
                        ++compared;
                        found += fast->implied > 0;
                    }
                }
    // 3 rates × 2 types × 21 strikes × 6 terms × 10 quotes make 7560 comparisons, and more than
    // half must find a volatility.
    EXPECT_GT(compared, 7000);
    EXPECT_GT(found, compared / 2);
}
