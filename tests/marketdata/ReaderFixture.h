#pragma once

#include "marketdata/CboeReader.h"

#include <sstream>
#include <string>
#include <vector>

// A market context with a fixed clock and the first-start preferences, and a helper that
// reads a quote file given as text.
struct ReaderFixture {
    vexa::Preference prefs;
    std::vector<vexa::UnderlyingKindPtr> kinds;
    std::vector<vexa::ExpirationDatePtr> calendar;
    vexa::FixedClock clock{vexa::DateTime::fromFields(2006, 4, 28, 12, 0, 37)};

    struct RecordingMessenger : vexa::Messenger {
        std::vector<std::string> seen;
        void message(const std::string& text) override { seen.push_back(text); }
    } messenger;

    ReaderFixture() { prefs.setFirstStartValues({}); }

    vexa::MarketContext context() { return {prefs, kinds, calendar, clock, messenger}; }

    vexa::ChainResult read(const std::string& body, vexa::ProgressSink* progress = nullptr) {
        std::istringstream in(body);
        return vexa::Globals::writeoptions(in, context(), progress);
    }

    static std::string header(const std::string& quoteTime = "Apr 28 2006 @ 10:24 ET", double bid = 24.9,
                              double ask = 25.1) {
        return "XYZ CORP (XYZ),25.00,+0.10,\n" + quoteTime + ",Bid," + std::to_string(bid) + ",Ask," +
               std::to_string(ask) + ",Size,1x1,Vol,1000,\n" +
               "Calls,Last Sale,Net,Bid,Ask,Vol,Open Int,Puts,Last Sale,Net,Bid,Ask,Vol,Open Int,\n";
    }

    // One series line: "06 Jun 25.00 (XYZ FE-E),..." with call and put parts (empty code = no option).
    static std::string line(const std::string& callCode, double cBid, double cAsk, int cVol, int cOi,
                            const std::string& putCode, double pBid, double pAsk, int pVol, int pOi,
                            const std::string& series = "06 Jun 25.00") {
        auto side = [&](const std::string& code, double b, double a, int v, int oi) {
            if (code.empty()) return std::string(",,,,,,,");
            return series + " (" + code + "),0,0," + std::to_string(b) + "," + std::to_string(a) + "," +
                   std::to_string(v) + "," + std::to_string(oi) + ",";
        };
        return side(callCode, cBid, cAsk, cVol, cOi) + side(putCode, pBid, pAsk, pVol, pOi) + "\n";
    }
};
