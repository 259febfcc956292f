#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/Session.h"
#include "marketdata/CboeReader.h"
#include "model/Format.h"
#include "model/Text.h"
#include "portfolio/Trade.h"

#include <fstream>
#include <cmath>
#include <iostream>

namespace vexa::cli {
namespace {

// "TICKER[:QTY[@PRICE]]"; the word "stock" names the first chain's underlying.
struct Order {
    std::string ticker;
    double quantity = -1; // -1: the dialog's default
    double price = -1;    // -1: the dialog's proposal
};

Order parseOrder(const std::string& spec) {
    Order o;
    const std::size_t colon = spec.find(':');
    o.ticker = spec.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string rest = spec.substr(colon + 1);
        const std::size_t at = rest.find('@');
        o.quantity = text::val(rest.substr(0, at));
        if (at != std::string::npos) o.price = text::val(rest.substr(at + 1));
    }
    return o;
}

void printPositions(const Portfolio& p, bool json) {
    if (json) {
        JsonWriter j;
        j.beginObject().beginArray("positions");
        auto write = [&](const Asset& a) {
            j.beginObject()
                .value("Ticker", a.Ticker)
                .value("asset", a.asset)
                .value("type", a.type)
                .value("op_type", a.op_type)
                .value("op_amount", a.op_amount)
                .value("op_ask", a.op_ask)
                .value("op_bid", a.op_bid)
                .value("op_commission", a.op_commission)
                .value("bid", a.bid)
                .value("ask", a.ask)
                .value("summary", a.summary)
                .value("description", a.description);
            if (a.isOption()) {
                const auto& o = static_cast<const Option&>(a);
                j.value("strike", o.strike).value("expiration", o.expiration.toIso()).value("implied", o.implied);
            }
            j.endObject();
        };
        for (const AssetPtr& a : p.assets) write(*a);
        for (const OptionPtr& o : p.options) write(*o);
        j.endArray().value("value", p.value).value("earnings", p.earnings).endObject();
        std::cout << j.text() << '\n';
        return;
    }
    for (const AssetPtr& a : p.assets) std::cout << a->summary << "  |  " << a->description << '\n';
    for (const OptionPtr& o : p.options) std::cout << o->summary << "  |  " << o->description << '\n';
    std::cout << "value     " << formatNumber(p.value, "#.00;(#.00)") << "\nearnings  "
              << formatNumber(p.earnings, "#.00;(#.00)") << '\n';
}

} // namespace

int runValue(const Args& args) {
    std::string error;
    const auto session = makeSession(args, error);
    if (!session) return fail(error);
    std::vector<ChainPtr> chains;
    for (const std::string& path : args.values("chain")) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail("Cannot open " + path);
        const ChainResult r = Globals::writeoptions(in, session->market());
        if (!r.ok()) return fail(r.message);
        chains.push_back(r.chain);
    }
    if (chains.empty()) return fail("value needs at least one --chain FILE");

    Portfolio portfolio;
    const DateTime now = session->clock->now();
    for (const auto& [name, spec] : args.ordered()) {
        if (name != "buy" && name != "sell") continue;
        const bool buy = name == "buy";
        const Order order = parseOrder(spec);
        TradeTicket t;
        const Chain* chain = nullptr;
        if (text::equalsIgnoreCase(order.ticker, "stock")) {
            chain = chains.front().get();
            t.kind = buy ? OpKind::BuyStock : OpKind::SellStock;
        } else {
            for (const ChainPtr& c : chains) {
                for (std::size_t i = 0; i < c->loadedOptions.size() && !chain; ++i) {
                    if (!text::equalsIgnoreCase(c->loadedOptions[i]->Ticker, order.ticker)) continue;
                    chain = c.get();
                    t.optionIndex = static_cast<int>(i);
                    const bool call = text::equalsIgnoreCase(c->loadedOptions[i]->type, "Call");
                    t.kind = call ? (buy ? OpKind::BuyCalls : OpKind::SellCalls) : (buy ? OpKind::BuyPuts : OpKind::SellPuts);
                }
                if (chain) break;
            }
            if (!chain) return fail("No option " + order.ticker + " in the chains given");
        }
        t.quantity = order.quantity >= 0 ? order.quantity : (isStockTrade(t.kind) ? 100 : 1);
        t.price = order.price >= 0 ? order.price : proposedPrice(*chain, t);
        t.commission = newCommission(session->prefs, std::trunc(t.quantity));
        recordTrade(portfolio, *chain, t, now);
        portfolio.summarize(); // the portfolio table merges as it refreshes
    }
    portfolio.updateData(chains, session->prefs.rfRate);
    printPositions(portfolio, session->json);
    return 0;
}

} // namespace vexa::cli
