#include "cli/Commands.h"
#include "cli/Positions.h"
#include "storage/PortfolioFile.h"
#include "cli/Json.h"
#include "cli/Session.h"
#include "model/Format.h"

#include <iostream>

namespace vexa::cli {
namespace {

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
    Portfolio portfolio;
    if (!loadChains(args, *session, chains, error) || !buildPortfolio(args, *session, chains, portfolio, error))
        return fail(error);
    if (args.has("save")) {
        const FileResult saved = FileHandling::savePortfolio(QString::fromStdString(args.value("save")), portfolio,
                                                             session->clock->now());
        if (!saved.ok) return fail(saved.message);
    }
    printPositions(portfolio, session->json);
    return 0;
}

} // namespace vexa::cli
