#pragma once

#include "model/Records.h"
#include "portfolio/Portfolio.h"
#include "pricing/Sensitivities.h"

#include <string>
#include <vector>

// What a strategy really did: its positions valued on the quotes of one day after another.
namespace vexa {

// One day (one quote file) of a replay.
struct ReplayStep {
    std::string source;     // the file, as the user named it
    DateTime quoteTime;     // the chain's quote time
    double price = 0;       // the underlying's price: the middle of its bid and ask
    double value = 0;       // the positions' value as the portfolio's `value` total counts it
    double marketValue = 0; // what they would fetch: longs at the bid, shorts at minus the ask
    double result = 0;      // their profit or loss, commissions included
    Sensitivities sensitivities;
    int quoted = 0;   // options the file quotes
    int modelled = 0; // options it does not list: valued on the tree at the chain's average volatility
    int expired = 0;  // options past their expiration: worth their payoff
    int notYet = 0;   // positions opened after this quote time, not yet held
};

// What a position would fetch if closed at the figures behind `result`, its profit or loss:
// `result` plus its commission and what was paid for it, less what was received for it.
double marketValueOf(const Asset& position, double result);

// The positions of `portfolio` valued on `chain` as of its quote time, each as the portfolio
// table values it: a stock at the chain's quote; an option at its quote when the chain lists
// it, on the tree at the chain's average volatility when not ("model"), at its payoff at the
// underlying's price of its expiration day; nothing for a position opened after the quote
// time, nor for one opened after its expiration. The positions are not changed.
// `earlier` are the steps before this one, in time order: an option that has expired is
// settled at the price of the last of them on or before its expiration (this step's when it
// is on it; the first step's when the series begins after it), so that its result stays
// where it ended instead of following the underlying.
ReplayStep replayStep(const Portfolio& portfolio, const Chain& chain, double rfRate,
                      const std::vector<ReplayStep>& earlier = {});

// The replay in figures: the last profit or loss, the largest fall from a high (≥ 0), the
// best and worst step's result, the days from the first step to the last, and what the
// exercise curve of the positions predicted at the last step's price.
struct ReplaySummary {
    double last = 0, drawdown = 0, best = 0, worst = 0, days = 0, predicted = 0;
};
ReplaySummary summarizeReplay(const std::vector<ReplayStep>& steps, const Portfolio& portfolio);

} // namespace vexa
