/*
 * Helpers shared by the commands that work with positions. loadChains reads each --chain file,
 * readPortfolioFile opens a portfolio file and rejects one that does not read as a portfolio, and
 * buildPortfolio replays --buy and --sell orders as trades against the loaded chains. Reader
 * warnings go to the session's messenger instead of failing the command.
 */
#include "cli/Positions.h"

#include "marketdata/CboeReader.h"
#include "marketdata/DelayedQuotes.h"
#include "marketdata/QuoteFile.h"
#include "model/Messages.h"
#include "model/Text.h"
#include "portfolio/Trade.h"
#include "storage/PortfolioFile.h"

#include <QDir>
#include <cmath>

namespace vexa::cli {
namespace {

// "TICKER[:QTY[@PRICE]]"; the word "stock" names the first chain's underlying.
struct Order {
    std::string ticker;
    double quantity = -1; // -1: the dialog's default
    double price = -1;    // -1: the dialog's proposal
};

Order parseOrder(const std::string& words) {
    Order o;
    const std::size_t colon = words.find(':');
    o.ticker = words.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string rest = words.substr(colon + 1);
        const std::size_t at = rest.find('@');
        o.quantity = text::val(rest.substr(0, at));
        if (at != std::string::npos) o.price = text::val(rest.substr(at + 1));
    }
    return o;
}

} // namespace

// Files are read in the order given. The first failure returns its message and drops the chains
// already read. Warnings are passed to the messenger and reading continues.
Result<std::vector<ChainPtr>> loadChains(const Args& args, const Session& session) {
    std::vector<ChainPtr> chains;
    for (const std::string& path : args.values("chain")) {
        const ChainResult r =
            readQuoteFile(path, [&](std::istream& in) { return readAnyQuotes(in, session.market()); });
        if (!r.ok()) return Result<std::vector<ChainPtr>>::failure(r.message());
        if (!r.warnings().empty()) session.market().messenger.message(r.warningText());
        chains.push_back(r.value());
    }
    return chains;
}

// Targets tell openPortfolio which Portfolio receives the positions and which clock to use. A read
// that succeeds with no file name and no warnings is treated as not a portfolio at all.
Status readPortfolioFile(const std::string& file, const Session& session, Portfolio& portfolio) {
    const QString path = QString::fromStdString(file);
    DataParser::Targets targets;
    targets.portfolio = &portfolio;
    targets.clock = session.clock.get();
    Status r = FileHandling::openPortfolio(path, targets);
    if (!r.ok()) return r;
    for (const std::string& w : r.warnings())
        session.market().messenger.message(w); // positions left out
    // A portfolio read whole takes the file's name; one with positions left out says so instead.
    if (portfolio.filename.empty() && r.warnings().empty())
        return Status::failure("The file \u201C" + QDir::toNativeSeparators(path).toStdString() +
                               "\u201D is not a Vexa portfolio.");
    return {};
}

Status buildPortfolio(const Args& args, const Session& session, const std::vector<ChainPtr>& chains,
                      Portfolio& portfolio) {
    if (args.has("portfolio"))
        if (Status read = readPortfolioFile(args.value("portfolio"), session, portfolio); !read.ok())
            return read;
    const DateTime now = session.clock->now();
    // ordered() keeps the command-line order, so each order trades against the positions recorded
    // before it.
    for (const auto& [name, value] : args.ordered()) {
        if (name != "buy" && name != "sell") continue;
        const bool buy = name == "buy";
        // The check sits inside the loop, so a call with no orders needs no chain.
        if (chains.empty()) return Status::failure("--buy and --sell need at least one --chain FILE");
        const Order order = parseOrder(value);
        TradeTicket t;
        const Chain* chain = nullptr;
        if (text::equalsIgnoreCase(order.ticker, "stock")) {
            chain = chains.front().get();
            t.kind = buy ? OpKind::BuyStock : OpKind::SellStock;
        } else {
            // The first option with a matching ticker wins, searching chains in order and compared
            // without regard to case. Any type other than "Call" is traded as a put.
            for (const ChainPtr& c : chains) {
                for (std::size_t i = 0; i < c->loadedOptions.size() && !chain; ++i) {
                    if (!text::equalsIgnoreCase(c->loadedOptions[i]->Ticker, order.ticker)) continue;
                    chain = c.get();
                    t.optionIndex = static_cast<int>(i);
                    const bool call = text::equalsIgnoreCase(c->loadedOptions[i]->type, "Call");
                    t.kind = call ? (buy ? OpKind::BuyCalls : OpKind::SellCalls)
                                  : (buy ? OpKind::BuyPuts : OpKind::SellPuts);
                }
                if (chain) break;
            }
            if (!chain) return Status::failure("No option " + order.ticker + " in the chains given");
        }
        // An order without a quantity defaults to 100 shares for stock and 1 contract for an
        // option. An order without a price takes proposedPrice.
        t.quantity = order.quantity >= 0 ? order.quantity : (isStockTrade(t.kind) ? 100 : 1);
        t.price = order.price >= 0 ? order.price : proposedPrice(*chain, t);
        // No option at a price of 0: a side no one quotes needs a price given ("CODE:1@2.50").
        if (!isStockTrade(t.kind) && !(t.price > 0))
            return Status::failure(unquotedNotAdded(order.ticker, !buy));
        // The commission is computed on the whole part of the quantity, so 2.7 counts as 2.
        t.commission = newCommission(session.prefs, std::trunc(t.quantity));
        recordTrade(portfolio, *chain, t, now);
        portfolio.summarize(); // the portfolio table merges as it refreshes
    }
    // Revaluation runs once after all orders, and also when no order was given.
    portfolio.updateData(chains, session.prefs.rfRate);
    return {};
}

} // namespace vexa::cli
