#pragma once

#include "portfolio/Search.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A small hand-made chain for the strategy search: the underlying at 49.95/50.05, calls
// and puts at 45, 50 and 55 on the target day (19 December 2026, 30 whole days after now)
// and a 50 call and put a month later. Options are listed calls first, in strike order:
//   0 call 45, 1 call 50, 2 call 55, 3 call 50 (January), 4 put 45, 5 put 50, 6 put 55,
//   7 put 50 (January).
struct SearchFixture : ::testing::Test {
    const vexa::DateTime now = vexa::DateTime::fromFields(2026, 11, 19, 10, 0);
    const vexa::DateTime target = vexa::DateTime::fromFields(2026, 12, 19, 23, 59);
    const vexa::DateTime later = vexa::DateTime::fromFields(2027, 1, 16, 23, 59);
    vexa::Chain chain;
    int targetIndex = 0;        // the expiration the prediction is for
    double predictedPrice = 60; // US$
    vexa::Preference prefs;

    SearchFixture() {
        chain.init();
        chain.asset = "XYZ CORP (XYZ)";
        chain.bid = 49.95;
        chain.ask = 50.05;
        chain.aveVol = 0.25;
        chain.multiple = 100;
        auto u = std::make_shared<vexa::Asset>();
        u->Ticker = "XYZ";
        u->asset = "XYZ CORP (XYZ)";
        u->bid = chain.bid;
        u->ask = chain.ask;
        chain.underlying = u;
        chain.expirations = {target, later};
        add("Call", 45, target, 5.9, 6.0);
        add("Call", 50, target, 1.9, 2.0);
        add("Call", 55, target, 0.45, 0.5);
        add("Call", 50, later, 2.9, 3.0);
        add("Put", 45, target, 0.4, 0.45);
        add("Put", 50, target, 1.8, 1.9);
        add("Put", 55, target, 5.2, 5.3);
        add("Put", 50, later, 2.7, 2.8);
        prefs.flatFee = 10;
        prefs.CperT = 2;
        prefs.maxLoss = 1e9; // no combination is rejected unless a test says so
        prefs.priceWidth = 2.0;
    }

    vexa::OptionPtr add(const char* type, double strike, vexa::DateTime expiration, double bid, double ask) {
        auto o = std::make_shared<vexa::Option>();
        o->type = type;
        o->strike = strike;
        o->expiration = expiration;
        o->bid = bid;
        o->ask = ask;
        o->multiple = 100;
        o->implied = 0.25;
        o->oi = 100;
        o->volume = 10;
        o->asset = "XYZ";
        o->Ticker = "XYZ " + std::string(type) + " " + std::to_string(static_cast<int>(strike)) + " " +
                    std::to_string(expiration.month());
        chain.loadedOptions.push_back(o);
        return o;
    }

    // The prediction: `predictedPrice` on the day of the chain's expiration `targetIndex`
    // (no day when there is no such expiration).
    vexa::Prediction prediction() const {
        const bool listed =
            targetIndex >= 0 && static_cast<std::size_t>(targetIndex) < chain.expirations.size();
        return {listed ? chain.expirations[static_cast<std::size_t>(targetIndex)] : vexa::DateTime(),
                predictedPrice};
    }

    vexa::SearchInput input(vexa::SearchCriterion criterion = vexa::SearchCriterion::MaximumProfit) const {
        return {chain, prediction(), criterion, prefs, now};
    }

    double slope() const { return vexa::pathTo(chain, prediction(), now).slope; }

    vexa::StrategyPtr best(const std::vector<std::string>& legs, double budget = 1,
                           vexa::SearchCriterion criterion = vexa::SearchCriterion::MaximumProfit) const {
        return vexa::Globals::getStratFromStrings(legs, target, budget, input(criterion), slope());
    }

    static vexa::StrategyPtr makeTemplate(const std::string& name, std::vector<std::string> legs,
                                          bool enabled = true) {
        auto t = std::make_shared<vexa::Strategy>();
        t->name = name;
        t->description = name + " described";
        t->enabled = enabled;
        t->pre_ops = std::move(legs);
        return t;
    }
};
