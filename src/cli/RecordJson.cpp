/*
 * Writes Asset and Option records and sensitivity totals into a JsonWriter. printPortfolioJson
 * builds one object holding the file name, an assets array, an options array and, only when the
 * positions were valued, the valuation figures and totals. portfolioSensitivities values the whole
 * portfolio as a single Strategy holding every position.
 */
#include "cli/RecordJson.h"

#include <iostream>

namespace vexa::cli {

// Writes members into an object the caller has already opened, with no begin or end of its own.
// Each key is the member's name. Non-finite numbers come out as null through JsonWriter.
void writeAssetFields(JsonWriter& j, const Asset& a) {
    j.value("Ticker", a.Ticker)
        .value("asset", a.asset)
        .value("bid", a.bid)
        .value("ask", a.ask)
        .value("count", a.count)
        .value("currentDate", a.currentDate.toIso())
        .value("operation", a.operation.toIso())
        .value("op_type", a.op_type)
        .value("op_amount", a.op_amount)
        .value("op_bid", a.op_bid)
        .value("op_ask", a.op_ask)
        .value("op_commission", a.op_commission)
        .value("market", a.market)
        .value("assetType", a.assetType)
        .value("index", a.index)
        .value("type", a.type)
        .value("description", a.description)
        .value("summary", a.summary)
        .value("saved", a.saved);
}

// The Asset fields come first, so one JSON object holds the option's full record.
void writeOptionFields(JsonWriter& j, const Option& o) {
    writeAssetFields(j, o);
    j.value("strike", o.strike)
        .value("expiration", o.expiration.toIso())
        .value("relativeExpiration", o.relativeExpiration)
        .value("relativeStrike", o.relativeStrike)
        .value("expired", o.expired)
        .value("volume", o.volume)
        .value("oi", o.oi)
        .value("intrinsic", o.intrinsic)
        .value("timePremium", o.timePremium)
        .value("implied", o.implied)
        .value("inTheMoney", o.inTheMoney)
        .value("multiple", o.multiple)
        .value("stockAsk", o.stockAsk)
        .value("stockBid", o.stockBid)
        .value("op_volume", o.op_volume)
        .value("op_oi", o.op_oi)
        .value("op_implied", o.op_implied)
        .value("op_intrinsic", o.op_intrinsic)
        .value("op_timePremium", o.op_timePremium)
        .value("delta", o.delta)
        .value("gamma", o.gamma)
        .value("theta", o.theta)
        .value("vega", o.vega)
        .value("rho", o.rho)
        .value("quotedImplied", o.quotedImplied) // the exchange's own figures; null when the file has none
        .value("quotedDelta", o.quotedDelta)
        .value("quotedGamma", o.quotedGamma)
        .value("quotedTheta", o.quotedTheta) // the delayed quotes give these three too
        .value("quotedVega", o.quotedVega)
        .value("quotedRho", o.quotedRho);
}

// Writes the five totals as plain keys into the caller's open object.
void writeSensitivities(JsonWriter& j, const Sensitivities& s) {
    j.value("delta", s.delta)
        .value("gamma", s.gamma)
        .value("theta", s.theta)
        .value("vega", s.vega)
        .value("rho", s.rho);
}

// Copies the portfolio's position lists into a fresh Strategy after init(). The curve context uses
// the last chain given, or none when there are no chains, together with rfRate, and the totals are
// taken at the given date.
Sensitivities portfolioSensitivities(const Portfolio& p, const std::vector<ChainPtr>& chains, double rfRate,
                                     const DateTime& date) {
    Strategy all;
    all.init();
    all.assets = p.assets;
    all.options = p.options;
    CurveContext ctx;
    ctx.chain = chains.empty() ? nullptr : chains.back().get();
    ctx.rfRate = rfRate;
    return all.sensitivities(date, ctx);
}

void printPortfolioJson(const Portfolio& p, bool valued, const Sensitivities* totals) {
    JsonWriter j;
    j.beginObject().value("filename", p.filename);
    j.beginArray("assets");
    for (const AssetPtr& a : p.assets) {
        j.beginObject();
        writeAssetFields(j, *a);
        j.endObject();
    }
    j.endArray().beginArray("options");
    for (const OptionPtr& o : p.options) {
        j.beginObject();
        writeOptionFields(j, *o);
        j.endObject();
    }
    j.endArray();
    // These keys are written only for a valued portfolio. The totals then sit as top-level delta
    // to rho keys beside them, and are written only when a totals pointer was passed.
    if (valued) j.value("value", p.value).value("earnings", p.earnings).value("marketValue", p.marketValue);
    if (valued && totals) writeSensitivities(j, *totals);
    j.endObject();
    std::cout << j.text() << '\n';
}

} // namespace vexa::cli
