#pragma once

#include "model/Records.h"

#include <memory>
#include <string>

// A hand-made chain of six options on "XYZ CORP (XYZ)", quoted 2024-03-15 10:00 at
// 49.90 / 50.10, every option expiring 2024-04-19 (option codes start with the first word
// of the underlying's name):
//   0 XYZ AJ  Call 50  3.10 / 3.20  oi 120
//   1 XYZ MJ  Put  50  1.50 / 1.60  oi 80
//   2 XYZ AK  Call 55  1.00 / 1.10  oi 0    (not listed by the trade dialog)
//   3 XYZ MK  Put  55  5.00 / 5.20  oi 10
//   4 XYZ BJ  Call 45  5.50 / 0     oi 5    (no ask)
//   5 XYZ NJ  Put  45  0    / 0     oi 5    (no quote)
inline vexa::ChainPtr tinyChain(const std::string& asset = "XYZ CORP (XYZ)", double bid = 49.9,
                                double ask = 50.1) {
    using namespace vexa;
    auto chain = std::make_shared<Chain>();
    chain->init();
    chain->asset = asset;
    chain->bid = bid;
    chain->ask = ask;
    chain->chainDate = DateTime::fromFields(2024, 3, 15, 10, 0, 0);
    chain->multiple = 100;
    chain->callVolume = 40;
    chain->putVolume = 25;
    auto underlying = Asset().clone();
    underlying->Ticker = underlying->asset = asset;
    underlying->bid = bid;
    underlying->ask = ask;
    underlying->currentDate = chain->chainDate;
    chain->underlying = underlying;
    struct Row {
        const char* ticker;
        const char* type;
        double strike, bid, ask;
        int oi;
    };
    const Row rows[] = {{"AJ", "Call", 50, 3.10, 3.20, 120}, {"MJ", "Put", 50, 1.50, 1.60, 80},
                        {"AK", "Call", 55, 1.00, 1.10, 0},   {"MK", "Put", 55, 5.0, 5.2, 10},
                        {"BJ", "Call", 45, 5.50, 0, 5},      {"NJ", "Put", 45, 0, 0, 5}};
    const std::string symbol = asset.substr(0, asset.find(' '));
    for (const Row& r : rows) {
        auto o = std::make_shared<Option>();
        o->Ticker = symbol + ' ' + r.ticker;
        o->asset = asset;
        o->type = r.type;
        o->strike = r.strike;
        o->bid = r.bid;
        o->ask = r.ask;
        o->oi = r.oi;
        o->volume = 7;
        o->multiple = 100;
        o->implied = 0.3;
        o->currentDate = chain->chainDate;
        o->expiration = DateTime::fromFields(2024, 4, 19, 23, 59, 0);
        o->relativeExpiration = daysBetween(o->currentDate, o->expiration);
        const bool call = o->type == std::string("Call");
        o->relativeStrike = call ? o->strike - bid : o->strike - ask;
        o->intrinsic = call ? std::max(0.0, ask - o->strike) : std::max(0.0, o->strike - bid);
        o->inTheMoney = o->intrinsic > 0;
        o->findTimePremium();
        o->makeDescription();
        chain->loadedOptions.push_back(o);
    }
    return chain;
}
