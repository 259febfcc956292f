#pragma once

#include "model/Records.h"
#include "pricing/Binomial.h"
#include "pricing/Sensitivities.h"

#include <cstdint>
#include <string>
#include <vector>

// How the market prices an option: the forward price and the discount its expiration's own
// calls and puts imply, European exercise for an index's cash-settled options, American for
// the others. Prices are per share, times in years of 365 days, rates annual fractions.
namespace vexa {

// The generalised Black-Scholes-Merton value of a European option: the underlying at S,
// carried at b (its forward S·e^(bT)), discounted at r. v ≤ 0 or T ≤ 0: the discounted
// payoff on the forward.
double bsmValue(OptionRight right, double S, double X, double T, double r, double b, double v);

// Steps of the pair of trees that give an American option the value of its early exercise.
inline constexpr std::int32_t kEarlyExerciseSteps = 25;
// Options closer to expiration than this (years: one day) get no volatility.
inline constexpr double kShortestMarketTime = 1.0 / 365;
// How close the value must come to the quote's middle (US$ per share).
inline constexpr double kMarketPriceTolerance = 1e-6;

// One option's terms under the market model: European on the closed form, or American: the
// closed form plus what early exercise adds on a pair of trees of kEarlyExerciseSteps (the
// American tree less the European one of the same steps, which cancels most of the trees'
// own error).
class MarketPricer {
public:
    MarketPricer(OptionRight right, bool european, double X, double T, double r, double b);
    // The value per share with the underlying at S, at the annual volatility v.
    double value(double S, double v) const;
    // What early exercise adds to the European value at S and v (0 for a European option,
    // and for a call that nothing is paid out of before expiration, b ≥ r).
    double earlyExercise(double S, double v) const;
    // The volatility at which value(S, v) is `target`, within kMarketPriceTolerance, between
    // 0.0001 and 5; 0 when there is none there, or the target is at or below what the
    // option is worth without volatility.
    double impliedVolatility(double S, double target) const;

private:
    double bracketedVolatility(double S, double target) const;
    double europeanVolatility(double S, double target) const;

    OptionRight right_;
    bool european_;
    double X_, T_, r_, b_;
};

// The terms an option is valued on: the market's (its european, modelRate and modelCarry)
// when it has them, else the ten-step American tree at r = b = rfRate.
struct PricingTerms {
    bool market = false;
    bool european = false;
    double r = 0, b = 0;
};
PricingTerms pricingTerms(const Option& option, double rfRate);

// The option's value per share at the underlying's price S, `years` before its expiration,
// at the volatility v, on its terms.
double optionValue(const Option& option, double rfRate, double S, double years, double v);

// The price the market model implies a volatility from: the middle of bid and ask (a
// missing bid counts as 0); 0 without an ask or with a bid above it.
double marketTarget(const Option& option);

// The volatility at which the pricer gives `target` at S, within kMarketPriceTolerance, by
// bracketing between 0.0001 and 5; 0 when the target is at or below the value without any
// volatility (an option quoted at or under what exercise alone is worth), beyond the value
// at 5, or T is below kShortestMarketTime.
double marketImpliedVolatility(const MarketPricer& pricer, double S, double T, double target);

// The sensitivities of an option on the market's terms (delta, gamma and vega by central
// differences, theta over one calendar day, rho with the rate and the carry a point higher
// and lower), as optionSensitivities gives them on the tree.
Sensitivities marketSensitivities(const Option& option, double volatility, const DateTime& from);

// A strike quoted on both sides at one expiration: the middles of its call and its put and
// their spreads.
struct ParityQuote {
    double strike = 0;
    double call = 0, put = 0;             // middles
    double callSpread = 0, putSpread = 0; // ask − bid
};

// The discount factor and the forward price that the calls less the puts imply:
// call − put = DF·(F − K), fitted by weighted least squares over the strikes (weighted by
// the spreads and towards the forward), quotes that stray from the line left out and the
// fit made again; a fit whose rate falls outside −5 % to 25 % keeps the discount of
// `fallbackRate` and fits the forward alone. Not fitted with fewer than three strikes left.
struct ForwardFit {
    bool fitted = false;
    double discount = 1, forward = 0;
    std::int32_t used = 0;
};
ForwardFit fitForward(const std::vector<ParityQuote>& quotes, double spot, double T, double fallbackRate);

// Whether an underlying's options are European: the kind's own word when it gives one, else
// the cash-settled indices (a kind of type "index" other than OEX, and SPX, SPXW, XSP, NDX,
// RUT, VIX and DJX whatever their kind says).
bool europeanExercise(const std::string& asset, const std::vector<UnderlyingKindPtr>& kinds);

// Fits every expiration of the chain (chain.forwards) and sets its options' terms
// (european, modelRate, modelCarry), the underlying at the chain's ask; an expiration
// without enough pairs of quotes takes rfRate for its rate and carry. The American
// expirations are fitted on the quotes less what early exercise adds, worked out at the
// volatilities of the fit before. Volatilities are not set here.
void calibrateChain(Chain& chain, double rfRate, bool european);

} // namespace vexa
