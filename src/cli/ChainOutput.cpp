#include "cli/ChainOutput.h"

#include "cli/RecordJson.h"
#include "model/Format.h"

#include <cstdio>
#include <iostream>

namespace vexa::cli {

void printChainJson(const Chain& c) {
    JsonWriter j;
    j.beginObject()
        .value("asset", c.asset)
        .value("bid", c.bid)
        .value("ask", c.ask)
        .value("chainDate", c.chainDate.toIso())
        .value("multiple", c.multiple)
        .value("callVolume", c.callVolume)
        .value("putVolume", c.putVolume)
        .value("minStrike", c.minStrike)
        .value("maxStrike", c.maxStrike)
        .value("aveVol", c.aveVol)
        .value("delayed", c.delayed);
    j.beginArray("expirations");
    for (const DateTime& d : c.expirations)
        j.value({}, d.toIso());
    j.endArray();
    j.beginObject("underlying");
    if (c.underlying) writeAssetFields(j, *c.underlying);
    j.endObject();
    j.beginArray("loadedOptions");
    for (const OptionPtr& o : c.loadedOptions) {
        j.beginObject();
        writeOptionFields(j, *o);
        j.endObject();
    }
    j.endArray().endObject();
    std::cout << j.text() << '\n';
}

void printChainTable(const Chain& c) {
    std::cout << c.asset << "  bid " << money(c.bid) << "  ask " << money(c.ask) << "  quoted "
              << c.chainDate.toIso() << (c.delayed ? " ET (delayed)" : "") << "\n";
    std::cout << "multiple " << c.multiple << "  call volume " << c.callVolume << "  put volume "
              << c.putVolume << "  strikes " << money(c.minStrike) << " to " << money(c.maxStrike)
              << "  average volatility " << formatNumber(c.aveVol, "#.00%") << "\n";
    std::cout << "expirations:";
    for (const DateTime& d : c.expirations)
        std::cout << ' ' << d.toIso().substr(0, 10);
    std::cout << "\n\n";
    std::printf("%-16s %-4s %9s %-10s %8s %8s %8s %7s %7s %9s %9s %8s\n", "Ticker", "Type", "Strike",
                "Expires", "Days", "Bid", "Ask", "Volume", "OI", "Intrinsic", "Premium", "Implied");
    for (const OptionPtr& o : c.loadedOptions) {
        std::printf("%-16s %-4s %9s %-10s %8s %8s %8s %7d %7d %9s %9s %8s\n", o->Ticker.c_str(),
                    o->type.c_str(), money(o->strike).c_str(), o->expiration.toIso().substr(0, 10).c_str(),
                    formatNumber(o->relativeExpiration, "0.00").c_str(), money(o->bid).c_str(),
                    money(o->ask).c_str(), o->volume, o->oi, money(o->intrinsic).c_str(),
                    money(o->timePremium).c_str(), formatNumber(o->implied, "0.00%").c_str());
    }
}

void printChain(const Chain& c, bool json) {
    if (json)
        printChainJson(c);
    else
        printChainTable(c);
}

} // namespace vexa::cli
