/*
 * Values the positions of a portfolio file and --buy/--sell orders on the loaded chains. The
 * portfolio is optionally saved, then printed with its totals. Saving comes before printing, so a
 * failed save exits with code 1 and prints nothing. The sensitivities are summed as of the
 * session's clock, which --now can fix.
 */
#include "cli/Commands.h"
#include "cli/Positions.h"
#include "cli/RecordJson.h"
#include "cli/Session.h"
#include "model/Format.h"
#include "storage/PortfolioFile.h"

#include <iostream>

namespace vexa::cli {
namespace {

// Only the JSON form carries the total sensitivities; the text form lists each position with its
// description, then the market value and earnings.
void printPositions(const Portfolio& p, bool json, const Sensitivities& totals) {
    if (json) {
        printPortfolioJson(p, true, &totals);
        return;
    }
    for (const AssetPtr& a : p.assets)
        std::cout << a->summary << "  |  " << a->description << '\n';
    for (const OptionPtr& o : p.options)
        std::cout << o->summary << "  |  " << o->description << '\n';
    std::cout << "value     " << formatNumber(p.marketValue, "#.00;(#.00)") << "\nearnings  "
              << formatNumber(p.earnings, "#.00;(#.00)") << '\n';
}

} // namespace

int runValue(const Args& args) {
    auto made = makeSession(args);
    if (!made.ok()) return fail(made.message());
    const auto session = std::move(made).value();
    Result<std::vector<ChainPtr>> loaded = loadChains(args, *session);
    if (!loaded.ok()) return fail(loaded.message());
    const std::vector<ChainPtr> chains = std::move(loaded).value();
    Portfolio portfolio;
    if (const Status built = buildPortfolio(args, *session, chains, portfolio); !built.ok())
        return fail(built.message());
    if (args.has("save")) {
        const Status saved = FileHandling::savePortfolio(QString::fromStdString(args.value("save")),
                                                         portfolio, session->clock->now());
        if (!saved.ok()) return fail(saved.message());
    }
    printPositions(portfolio, session->json,
                   portfolioSensitivities(portfolio, chains, session->prefs.rfRate, session->clock->now()));
    return 0;
}

} // namespace vexa::cli
