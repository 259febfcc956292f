/*
 * Derives the text readings of one option chain for the window's message box. getAverageVol and
 * getTrend compute aveVol and trend and store them on the chain. readMarketVolatility uses the
 * stored aveVol as it is, while readStockTrend runs getTrend only while trend is empty and
 * otherwise returns the kept text. The other readings format fields of the chain or of the
 * selected position. Each reading answers kLoadStockData first when the chain it needs is missing
 * or has no options.
 */
#include "portfolio/Readings.h"

#include "model/Format.h"
#include "model/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

namespace vexa {
namespace {

std::string percent(double fraction) {
    return formatNumber(fraction, "#.00%");
}

// A chain counts as having options only when at least one loaded entry is non-null; a null chain
// has none.
bool hasOptions(const Chain* chain) {
    return chain && std::any_of(chain->loadedOptions.begin(), chain->loadedOptions.end(),
                                [](const OptionPtr& o) { return o != nullptr; });
}

// The intrinsic value brought to the nearest even number of dollars (halves go up: an
// intrinsic value of 1.00 becomes 2).
double evenDollars(double intrinsic) {
    // std::round sends halves away from zero, so 2.9 gives 2 (1.45 rounds to 1) and 3.1 gives 4
    // (1.55 rounds to 2).
    return 2 * std::round(intrinsic / 2);
}

// A put as the trend compares it: puts sort by expiration, then even-dollar level, then
// time premium, so a call finds its puts with two binary searches.
struct PutEntry {
    DateTime expiration;
    double level;
    double premium;
};

// Orders by expiration and level only, ignoring premium, so equal_range with it finds one whole
// group in the list sorted on all three fields.
bool sameGroupBefore(const PutEntry& a, const PutEntry& b) {
    return std::tie(a.expiration, a.level) < std::tie(b.expiration, b.level);
}

} // namespace

void getAverageVol(Chain& chain, Messenger& messenger) {
    std::int32_t counted = 0;
    double weighted = 0, openInterest = 0;
    for (const OptionPtr& o : chain.loadedOptions) {
        // Only options with an implied volatility above 0 count, in both the weighted sum and the
        // open-interest total; a NaN fails the test and is skipped.
        if (!o || !(o->implied > 0)) continue;
        ++counted;
        weighted += o->implied * o->oi;
        openInterest += o->oi;
    }
    // With nothing counted, aveVol is set to 0, and because openInterest is then 0 too, the
    // assignment below leaves it at 0.
    if (counted == 0) {
        messenger.message(kInsufficientVolatilityData);
        chain.aveVol = 0;
    }
    // Weighted mean: implied 0.2 with oi 100 and 0.4 with oi 300 give (20 + 120) / 400 = 0.35.
    if (openInterest > 0) chain.aveVol = weighted / openInterest;
}

void getTrend(Chain& chain, std::string_view selectorText) {
    if (!hasOptions(&chain)) {
        chain.trend = kLoadStockData;
        return;
    }
    std::vector<PutEntry> puts;
    for (const OptionPtr& o : chain.loadedOptions) {
        if (!o) continue;
        // Calls get their level and premium stored here too, because the second loop reads them
        // back from tempVar to build its search key.
        o->tempVar[0] = evenDollars(o->intrinsic);
        o->tempVar[1] = o->timePremium;
        // A level or premium that is not a number equals nothing and is neither greater nor smaller.
        if (text::equalsIgnoreCase(o->type, "Put") && !std::isnan(o->tempVar[0]) &&
            !std::isnan(o->tempVar[1]))
            puts.push_back({o->expiration, o->tempVar[0], o->tempVar[1]});
    }
    // Sorting on all three fields keeps each group's premiums in order, which the premium searches
    // below rely on.
    std::sort(puts.begin(), puts.end(), [](const PutEntry& a, const PutEntry& b) {
        return std::tie(a.expiration, a.level, a.premium) < std::tie(b.expiration, b.level, b.premium);
    });

    std::int64_t bullish = 0, bearish = 0;
    for (const OptionPtr& call : chain.loadedOptions) {
        if (!call || !text::equalsIgnoreCase(call->type, "Call") || !(call->intrinsic > 0)) continue;
        const PutEntry key{call->expiration, call->tempVar[0], call->tempVar[1]};
        if (std::isnan(key.level) || std::isnan(key.premium)) continue;
        // [first, last) holds the puts with the call's expiration and level; an empty group adds
        // nothing.
        const auto [first, last] = std::equal_range(puts.begin(), puts.end(), key, sameGroupBefore);
        const auto cheaper = std::lower_bound(first, last, key.premium,
                                              [](const PutEntry& p, double v) { return p.premium < v; });
        const auto dearer = std::upper_bound(first, last, key.premium,
                                             [](double v, const PutEntry& p) { return v < p.premium; });
        // Puts with a lower premium than the call count bullish, those with a higher one bearish,
        // and equal ones count neither: against puts at 1.0, 1.5 and 2.0, a call at 1.5 adds one
        // to each.
        bullish += cheaper - first;
        bearish += last - dearer;
    }

    const std::string counts = std::to_string(bullish) + " to " + std::to_string(bearish);
    // Equal counts give no conclusion. When both are zero, no in-the-money call met a comparable
    // put, and that is reported as the illiquid case.
    if (bullish > bearish)
        chain.trend = "Options Market is bullish on " + std::string(selectorText) + " " + counts;
    else if (bearish > bullish)
        chain.trend = "Options Market is bearish on " + std::string(selectorText) + " " + counts;
    else if (bullish > 0)
        chain.trend = kNoTrendConclusion;
    else
        chain.trend = kNoTrendConclusionIlliquid;
}

std::string readMarketVolatility(const Chain* chain, std::string_view selectorText) {
    if (!hasOptions(chain)) return kLoadStockData;
    const std::string name(selectorText);
    std::string reading =
        "Annualized implied volatility for " + name + " is " + percent(chain->aveVol) + ". ";
    const auto quotes = std::count_if(chain->quotes.begin(), chain->quotes.end(),
                                      [](const StockQuotePtr& q) { return q != nullptr; });
    // Historical volatility is stated only when at least two quotes are non-null; otherwise the
    // reading ends after the implied figure.
    if (quotes >= 2)
        reading += "Annualized historical volatility for " + name + " is " + percent(chain->histVol) + ".";
    return reading;
}

std::string readStockTrend(Chain* chain, std::string_view selectorText) {
    if (!chain) return kLoadStockData;
    // An empty trend means it has not been computed yet. Computing it also overwrites every
    // option's tempVar.
    if (chain->trend.empty()) getTrend(*chain, selectorText);
    return chain->trend;
}

std::string readTradedVolume(const Chain* chain) {
    if (!chain) return kLoadStockData;
    // The two counts are summed in 64 bits.
    const std::int64_t total = std::int64_t{chain->callVolume} + chain->putVolume;
    return "Trading volume for this stock (including Calls and Puts) is " + std::to_string(total) +
           " options. " + std::to_string(chain->callVolume) + " Calls, " + std::to_string(chain->putVolume) +
           " Puts";
}

std::optional<std::string> readImpliedVolatility(const Chain* chain, const Asset* firstSelected,
                                                 const std::vector<UnderlyingKindPtr>& kinds) {
    if (!hasOptions(chain)) return kLoadStockData;
    if (!firstSelected) return kSelectAnOption;
    // A selected stock position gives no text. Past this test the position is an Option, so the
    // cast below holds.
    if (!firstSelected->isOption()) return std::nullopt;
    const auto& option = static_cast<const Option&>(*firstSelected);
    std::string kind;
    const auto found = std::find_if(kinds.begin(), kinds.end(), [&](const UnderlyingKindPtr& k) {
        return k && text::equalsIgnoreCase(k->asset, chain->asset);
    });
    // Without a kind whose asset matches the chain's asset (ignoring case), kind stays empty in
    // the text.
    if (found != kinds.end()) kind = (*found)->description;
    return "Implied three-month volatility for this " + kind + " option is " + percent(option.implied);
}

} // namespace vexa
