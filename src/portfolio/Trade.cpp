/*
 * Helpers behind the trade dialog: listOptions gives the option rows, whose indices a TradeTicket
 * holds; proposedPrice and optionRowText show quotes for a row; contractShares and tradeTotal turn
 * a ticket into cash; recordTrade copies the underlying or the chosen option into the portfolio as
 * a new position with the ticket's trade fields.
 */
#include "portfolio/Trade.h"

#include "model/Format.h"
#include "model/Text.h"

#include <cmath>

namespace vexa {

double tradeTotal(OpKind kind, double price, double quantity, double commission, double shares) {
    // Stock counts price per share times shares; options also multiply by shares per contract:
    // buying 2 contracts at 3.10 with 100 shares and 5 commission costs 625, selling brings 615.
    const double gross = isStockTrade(kind) ? price * quantity : shares * price * quantity;
    return isPurchase(kind) ? gross + commission : gross - commission;
}

double contractShares(const Chain& chain, const TradeTicket& t) {
    // Stock tickets, rows out of range, null options and non-positive multiples all give 100.
    if (isStockTrade(t.kind) || t.optionIndex < 0 ||
        static_cast<std::size_t>(t.optionIndex) >= chain.loadedOptions.size())
        return 100;
    const OptionPtr& o = chain.loadedOptions[static_cast<std::size_t>(t.optionIndex)];
    return o && o->multiple > 0 ? o->multiple : 100;
}

std::vector<int> listOptions(const Chain& chain, bool calls) {
    std::vector<int> rows;
    for (std::size_t i = 0; i < chain.loadedOptions.size(); ++i) {
        const OptionPtr& o = chain.loadedOptions[i];
        // Null entries and options without open interest are left out; the type is compared
        // ignoring case.
        if (o && text::equalsIgnoreCase(o->type, calls ? "Call" : "Put") && o->oi > 0)
            rows.push_back(static_cast<int>(i));
    }
    return rows;
}

std::string optionRowText(const Option& option, OpKind kind) {
    const std::string price =
        option.unquoted() ? kNoQuoteText : money(isPurchase(kind) ? option.bid : option.ask);
    return option.summary + " @ " + price + " (" + option.Ticker + ")";
}

double proposedPrice(const Chain& chain, const TradeTicket& t) {
    if (isStockTrade(t.kind)) {
        const Asset* u = chain.underlying.get();
        if (!u) return 0;
        return isPurchase(t.kind) ? u->ask : u->bid;
    }
    if (t.optionIndex < 0 || static_cast<std::size_t>(t.optionIndex) >= chain.loadedOptions.size()) return 0;
    const OptionPtr& o = chain.loadedOptions[static_cast<std::size_t>(t.optionIndex)];
    if (!o) return 0;
    return isPurchase(t.kind) ? o->ask : o->bid;
}

AssetPtr recordTrade(Portfolio& portfolio, const Chain& chain, const TradeTicket& t, const DateTime& now) {
    // This also rejects NaN, since !(NaN > 0) holds.
    if (!(t.quantity > 0) || !std::isfinite(t.quantity)) return nullptr;
    AssetPtr position;
    OptionPtr option;
    if (isStockTrade(t.kind)) {
        if (!chain.underlying) return nullptr;
        position = chain.underlying->clone();
    } else {
        if (t.optionIndex < 0 || static_cast<std::size_t>(t.optionIndex) >= chain.loadedOptions.size())
            return nullptr;
        const OptionPtr& chosen = chain.loadedOptions[static_cast<std::size_t>(t.optionIndex)];
        if (!chosen) return nullptr;
        option = Globals::copyOption(*chosen);
        position = option;
    }
    position->operation = now;
    // The fraction is dropped (2.9 gives 2) and the value is capped at the largest 32-bit value
    // before the cast.
    position->op_amount = static_cast<std::int32_t>(std::min(std::trunc(t.quantity), 2147483647.0));
    position->op_commission = t.commission;
    if (isPurchase(t.kind)) {
        position->op_type = "Buy";
        position->op_ask = t.price;
        position->op_bid = position->bid;
    } else {
        position->op_type = "Sell";
        position->op_bid = t.price;
        position->op_ask = position->ask;
    }
    // The option's open interest, intrinsic and implied values at the moment of the trade are kept
    // beside the live ones.
    if (option) {
        option->op_oi = option->oi;
        option->op_intrinsic = option->intrinsic;
        option->op_implied = option->implied;
    }
    position->makeDescription();
    if (option)
        portfolio.options.push_back(option);
    else
        portfolio.assets.push_back(position);
    return position;
}

} // namespace vexa
