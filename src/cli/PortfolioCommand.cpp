/*
 * The portfolio command reads one portfolio file. When --chain files are given, it refreshes and
 * values the positions from them. It computes the portfolio's total sensitivities and prints the
 * result either as JSON or as a fixed-width text table. The table is built with printf, and every
 * text taken from the file passes through terminalSafe first.
 */
#include "cli/Commands.h"
#include "cli/Positions.h"
#include "cli/RecordJson.h"
#include "cli/Session.h"
#include "model/Format.h"
#include "model/Text.h"
#include "storage/PortfolioFile.h"

#include <QDir>
#include <cstdio>
#include <iostream>

namespace vexa::cli {
namespace {

// The price a position was traded at: paid on a purchase, received on a sale.
double tradePrice(const Asset& a) {
    // Compares "Sell" without regard to case. Any other op_type, including an unknown one, is
    // shown at op_ask.
    return text::equalsIgnoreCase(a.op_type, "Sell") ? a.op_bid : a.op_ask;
}

// A text of the file as the terminal may be shown it (kept alive to the end of the statement).
const char* safe(const std::string& s, std::string&& shown = {}) {
    // The default argument is a temporary that lives until the end of the full expression that
    // calls safe. The returned pointer therefore stays valid through the whole printf call, and
    // each call gets its own buffer.
    shown = text::terminalSafe(s);
    return shown.c_str();
}

void printTable(const Portfolio& p, bool valued) {
    std::cout << text::terminalSafe(FileHandling::portfolioTitle(p)) << ": " << p.assets.size()
              << " stock and " << p.options.size() << " option positions\n";
    if (!p.assets.empty()) {
        std::printf("\n%-28s %-8s %-4s %8s %9s %10s %9s %9s %-16s\n", "Stock", "Kind", "Op", "Amount",
                    "Price", "Commission", "Bid", "Ask", "Traded");
        for (const AssetPtr& a : p.assets)
            std::printf("%-28s %-8s %-4s %8d %9s %10s %9s %9s %-16s\n", safe(a->asset), safe(a->type),
                        safe(a->op_type), a->op_amount, money(tradePrice(*a)).c_str(),
                        money(a->op_commission).c_str(), money(a->bid).c_str(), money(a->ask).c_str(),
                        a->operation.toIso().substr(0, 16).c_str());
    }
    if (!p.options.empty()) {
        std::printf("\n%-18s %-28s %-4s %9s %-10s %-4s %8s %9s %10s %9s %9s %8s %s\n", "Option", "Asset",
                    "Type", "Strike", "Expires", "Op", "Amount", "Price", "Commission", "Bid", "Ask",
                    "Multiple", "Expired");
        for (const OptionPtr& o : p.options)
            std::printf("%-18s %-28s %-4s %9s %-10s %-4s %8d %9s %10s %9s %9s %8s %s\n", safe(o->Ticker),
                        safe(o->asset), safe(o->type), money(o->strike).c_str(),
                        o->expiration.toIso().substr(0, 10).c_str(), safe(o->op_type), o->op_amount,
                        money(tradePrice(*o)).c_str(), money(o->op_commission).c_str(), money(o->bid).c_str(),
                        money(o->ask).c_str(), decimalText(o->multiple).c_str(), o->expired ? "yes" : "no");
    }
    // Value and earnings are shown only when at least one chain was given to refresh the
    // positions.
    if (valued)
        std::cout << "\nvalue     " << formatNumber(p.marketValue, "#.00;(#.00)") << "\nearnings  "
                  << formatNumber(p.earnings, "#.00;(#.00)") << '\n';
}

} // namespace

int runPortfolio(const Args& args) {
    auto made = makeSession(args);
    if (!made.ok()) return fail(made.message());
    const auto session = std::move(made).value();
    if (args.positional().size() != 1) return fail("portfolio needs one portfolio file");
    Portfolio portfolio;
    if (const Status read = readPortfolioFile(args.positional().front(), *session, portfolio); !read.ok())
        return fail(read.message());
    // With chains, the positions are refreshed from them and valued as the window does.
    Result<std::vector<ChainPtr>> loaded = loadChains(args, *session);
    if (!loaded.ok()) return fail(loaded.message());
    std::vector<ChainPtr> chains = std::move(loaded).value();
    const bool valued = !chains.empty();
    if (valued) portfolio.updateData(chains, session->prefs.rfRate);
    const Sensitivities totals =
        portfolioSensitivities(portfolio, chains, session->prefs.rfRate, session->clock->now());
    if (session->json)
        printPortfolioJson(portfolio, valued, &totals);
    else
        printTable(portfolio, valued);
    return 0;
}

} // namespace vexa::cli
