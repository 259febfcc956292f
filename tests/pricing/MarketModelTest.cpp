// The market's own terms: each expiration's forward and rate fitted to its calls and puts,
// European exercise for an index's options, volatilities implied from the middle of the
// quotes. Chains are generated here from known rates, dividend yields and volatilities.
#include "pricing/MarketModel.h"

#include "pricing/Binomial.h"
#include "pricing/OptionMeasures.h"
#include "pricing/Payoff.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vexa;

namespace {

const DateTime kNow = DateTime::fromFields(2026, 3, 2, 15, 45);

double cdf(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// Black's formula on the forward, written out on its own as the yardstick.
double black(bool call, double F, double K, double DF, double sigma, double T) {
    const double sd = sigma * std::sqrt(T);
    const double d1 = (std::log(F / K) + 0.5 * sd * sd) / sd, d2 = d1 - sd;
    return call ? DF * (F * cdf(d1) - K * cdf(d2)) : DF * (K * cdf(-d2) - F * cdf(-d1));
}

// A smile: lower volatilities above the money, higher below.
double smile(double K, double S, double base) {
    return base - 0.25 * std::log(K / S) + 0.3 * std::pow(std::log(K / S), 2);
}

struct Truth {
    double S = 100, r = 0.045, q = 0.015; // q: the dividend yield, or minus the basis
    double base = 0.25;
    bool european = true;
};

// An expiration of calls and puts at every strike from 80 % to 120 % of S, each quoted a
// cent to either side of its value (as a fine American tree or Black's formula gives it).
void addExpiration(Chain& chain, const Truth& t, int days, double step) {
    const DateTime expiry = DateTime::fromFields(kNow.year(), kNow.month(), kNow.day() + days, 23, 59);
    const double T = yearsBetween(kNow, expiry);
    const double F = t.S * std::exp((t.r - t.q) * T), DF = std::exp(-t.r * T);
    for (double K = 0.8 * t.S; K <= 1.2 * t.S + 1e-9; K += step) {
        for (const bool call : {true, false}) {
            auto o = std::make_shared<Option>();
            o->Ticker =
                "IDX" + std::to_string(days) + (call ? "C" : "P") + std::to_string(static_cast<int>(K * 100));
            o->type = call ? "Call" : "Put";
            o->strike = K;
            o->expiration = expiry;
            o->currentDate = kNow;
            o->stockAsk = o->stockBid = t.S;
            o->multiple = 100;
            const double v = smile(K, t.S, t.base);
            // An American option at the value the system gives it (its accuracy against a fine
            // tree is a test of its own).
            const double value = t.european ? black(call, F, K, DF, v, T)
                                            : MarketPricer(call ? OptionRight::Call : OptionRight::Put, false,
                                                           K, T, t.r, t.r - t.q)
                                                  .value(t.S, v);
            // What no volatility adds to: exercise now, or the discounted forward's payoff.
            const double bound = std::max(DF * std::max(0.0, (call ? 1 : -1) * (F - K)),
                                          std::max(0.0, (call ? 1 : -1) * (t.S - K)));
            if (value >= 0.05) {
                o->bid = value - 0.01;
                o->ask = value + 0.01;
            } else { // as cheap options are quoted: no bid
                o->ask = 0.05;
            }
            o->tempVar[0] = v; // the truth, for the test
            // Whether the quote tells the volatility to a tenth of a point: priced, and worth
            // enough more than without any volatility.
            o->tempVar[1] = value >= 0.05 && value - bound > 0.02 ? 1 : 0;
            chain.loadedOptions.push_back(o);
        }
    }
}

Chain generated(const Truth& t, const std::vector<int>& days, double step = 1) {
    Chain chain;
    chain.init();
    chain.asset = t.european ? "^IDX (TEST INDEX)" : "XYZ CORP (XYZ)";
    chain.bid = chain.ask = t.S;
    chain.chainDate = kNow;
    for (int d : days)
        addExpiration(chain, t, d, step);
    return chain;
}

} // namespace

// Index-like (European) and equity-like (American) chains, weeklies beside monthlies, the
// preferences' rate (3 %) wrong on purpose: every expiration's forward and rate come back
// within 1e-4 of the truth, and every option whose middle lies above what it is worth
// without volatility gets its own volatility back within a tenth of a point, calls and puts
// alike.
TEST(MarketModel, TheFitFindsEachExpirationsForwardAndRateAndTheVolatilitiesComeBack) {
    struct Case {
        const char* name;
        Truth truth;
        std::vector<int> days;
    };
    Truth index;
    Truth equity;
    equity.european = false;
    equity.q = 0.02;
    Truth vixLike; // the future of the month 15 % above the spot index
    vixLike.S = 20;
    vixLike.q = vixLike.r - std::log(1.15) / (32.0 / 365);
    vixLike.base = 0.8;
    const Case cases[] = {
        {"index", index, {3, 10, 17, 45, 108}},
        {"equity", equity, {4, 11, 46, 109}},
        {"future 15 % above spot", vixLike, {32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain = generated(c.truth, c.days, c.truth.S / 100);
        calibrateChain(chain, 0.03, c.truth.european);
        ASSERT_EQ(chain.forwards.size(), c.days.size());
        for (const Chain::Forward& f : chain.forwards) {
            SCOPED_TRACE(f.expiration.toIso());
            const double T = yearsBetween(kNow, f.expiration);
            ASSERT_TRUE(f.fitted);
            EXPECT_EQ(f.european, c.truth.european);
            const double forward = c.truth.S * std::exp((c.truth.r - c.truth.q) * T);
            EXPECT_NEAR(f.forward / forward, 1, 1e-4);
            EXPECT_NEAR(f.rate / c.truth.r, 1, 1e-4);
        }
        int telling = 0;
        for (const OptionPtr& o : chain.loadedOptions) {
            findVolatility(*o, 0.03);
            if (o->tempVar[1] == 0) continue;
            ++telling;
            EXPECT_NEAR(o->implied, o->tempVar[0], 0.001) << o->Ticker;
        }
        EXPECT_GT(telling, static_cast<int>(chain.loadedOptions.size() / 2));
    }
}

// At one strike the call and the put give one volatility: parity holds on the fitted forward.
TEST(MarketModel, ACallAndAPutAtOneStrikeGiveOneVolatility) {
    Truth t;
    t.european = false;
    Chain chain = generated(t, {30, 60});
    calibrateChain(chain, 0.03, false);
    for (std::size_t i = 0; i + 1 < chain.loadedOptions.size(); i += 2) {
        Option& call = *chain.loadedOptions[i];
        Option& put = *chain.loadedOptions[i + 1];
        ASSERT_EQ(call.strike, put.strike);
        findVolatility(call, 0.03);
        findVolatility(put, 0.03);
        if (call.tempVar[1] > 0 && put.tempVar[1] > 0) {
            EXPECT_NEAR(call.implied, put.implied, 0.001) << call.strike;
        }
    }
}

// Options inside seven days get a volatility; within a day of expiration none; a
// middle at or below what exercise alone is worth has none; a crossed quote has none.
TEST(MarketModel, VolatilitiesDownToADayBeforeExpiration) {
    Truth t;
    Chain chain = generated(t, {2});
    calibrateChain(chain, 0.03, true);
    Option& atTheMoney = *chain.loadedOptions[40]; // strike 100, the call
    ASSERT_EQ(atTheMoney.strike, 100);
    findVolatility(atTheMoney, 0.03);
    EXPECT_NEAR(atTheMoney.implied, atTheMoney.tempVar[0], 0.001);

    const OptionPtr late = atTheMoney.cloneOption();
    late->currentDate = DateTime::fromFields(2026, 3, 4, 9, 0); // under a day left
    findVolatility(*late, 0.03);
    EXPECT_EQ(late->implied, 0);

    const OptionPtr under = chain.loadedOptions[0]->cloneOption(); // the 80 call, deep in the money
    under->bid = 19.0;
    under->ask = 19.9; // its middle below its intrinsic value of 20
    findVolatility(*under, 0.03);
    EXPECT_EQ(under->implied, 0);

    const OptionPtr crossed = atTheMoney.cloneOption();
    crossed->crossed = true;
    std::swap(crossed->bid, crossed->ask);
    findVolatility(*crossed, 0.03);
    EXPECT_EQ(crossed->implied, 0);
}

// The American value (the closed form plus what a pair of 25-step trees says early exercise
// adds) within four cents of a tree of 2,000 steps (the average of 2,000 and 2,001,
// which smooths the tree's odd-even swing), calls and puts, with and without dividends.
TEST(MarketModel, TheAmericanValueIsCloseToAFineTree) {
    for (const double q : {0.0, 0.03})
        for (const double K : {80.0, 95.0, 100.0, 105.0, 120.0})
            for (const double T : {0.05, 0.5})
                for (const OptionRight right : {OptionRight::Call, OptionRight::Put}) {
                    const auto fine = [&](int n) {
                        return crrBinomial(Exercise::American, right, 100, K, T, 0.05, 0.05 - q, 0.3, n);
                    };
                    const double tree = 0.5 * (fine(2000) + fine(2001));
                    EXPECT_NEAR(MarketPricer(right, false, K, T, 0.05, 0.05 - q).value(100, 0.3), tree, 0.04)
                        << q << " " << K << " " << T << " " << (right == OptionRight::Call ? "call" : "put");
                }
}

// Too few strikes quoted on both sides: the preferences' rate for the rate and the carry.
// A quote far off the line (stale) is left out of the fit.
TEST(MarketModel, TooFewPairsFallBackAndAStaleQuoteIsLeftOut) {
    Truth t;
    Chain few = generated(t, {40}, 15); // 80, 95, 110: three strikes
    few.loadedOptions.resize(4);        // two
    calibrateChain(few, 0.03, true);
    ASSERT_EQ(few.forwards.size(), 1u);
    EXPECT_FALSE(few.forwards[0].fitted);
    EXPECT_DOUBLE_EQ(few.forwards[0].rate, 0.03);
    EXPECT_DOUBLE_EQ(few.loadedOptions[0]->modelCarry, 0.03);
    EXPECT_TRUE(few.loadedOptions[0]->marketModel());

    Chain clean = generated(t, {40});
    calibrateChain(clean, 0.03, true);
    Chain stale = generated(t, {40});
    Option& call = *stale.loadedOptions[42]; // strike 101
    call.bid += 3;
    call.ask += 3;
    calibrateChain(stale, 0.03, true);
    const double T = yearsBetween(kNow, stale.forwards[0].expiration);
    EXPECT_NEAR(stale.forwards[0].forward / (t.S * std::exp((t.r - t.q) * T)), 1, 1e-4);
    EXPECT_EQ(stale.forwards[0].pairs, clean.forwards[0].pairs - 1); // the stale one left out
    EXPECT_GT(clean.forwards[0].pairs, 30);
}

// The exercise style: a kind's own word, else the cash-settled indices; OEX is American.
TEST(MarketModel, ExerciseStyleByKindAndSymbol) {
    auto kind = [](const char* asset, const char* type, const char* exercise) {
        auto k = std::make_shared<UnderlyingKind>();
        k->asset = asset;
        k->type = type;
        k->exercise = exercise;
        return k;
    };
    const std::vector<UnderlyingKindPtr> kinds{
        kind("SPX", "index", ""), kind("OEX", "index", ""), kind("ABC", "index", ""),
        kind("XYZ CORP (XYZ)", "equity", "European"), kind("RUT", "index", "American")};
    struct Case {
        const char* asset;
        bool european;
    } cases[] = {{"^SPX (S&P 500 INDEX)", true},
                 {"^SPXW", true},
                 {"VIX", true},
                 {"^OEX (S&P 100 INDEX)", false},
                 {"ABC", true},
                 {"XYZ CORP (XYZ)", true},
                 {"^RUT", false},
                 {"APPLE INC (AAPL)", false}};
    for (const Case& c : cases)
        EXPECT_EQ(europeanExercise(c.asset, kinds), c.european) << c.asset;
    EXPECT_TRUE(europeanExercise("^NDX", {}));
    EXPECT_FALSE(europeanExercise("^OEX", {}));
}

// An option on the market's terms is valued on them on the exit chart: a European one at
// Black's value on the forward its carry gives, whatever the preferences' rate.
TEST(MarketModel, ExitValuesUseTheSameTerms) {
    Option o;
    o.type = "Put";
    o.strike = 100;
    o.expiration = DateTime::fromFields(2026, 6, 1, 23, 59);
    o.op_type = "Buy";
    o.op_amount = 1;
    o.multiple = 100;
    o.op_ask = 5;
    o.european = true;
    o.modelRate = 0.045;
    o.modelCarry = 0.03;
    const double T = yearsBetween(kNow, o.expiration);
    const double value = black(false, 98 * std::exp(0.03 * T), 100, std::exp(-0.045 * T), 0.3, T);
    EXPECT_NEAR(Globals::results3(o, 98, kNow, 0.01, 0.3), 100 * (value - 5), 1e-9);
    o.modelRate = o.modelCarry =
        std::numeric_limits<double>::quiet_NaN(); // the tree at the preferences' rate
    EXPECT_NEAR(
        Globals::results3(o, 98, kNow, 0.01, 0.3),
        100 * (crrBinomial(Exercise::American, OptionRight::Put, 98, 100, T, 0.01, 0.01, 0.3, 10) - 5), 1e-9);
}
