#pragma once

#include "model/Records.h"
#include "portfolio/Portfolio.h"

#include <string>
#include <vector>

namespace vexa {

// The operation types of the trade dialog, in its menu's order.
enum class OpKind { BuyStock = 0, SellStock = 1, BuyCalls = 2, SellCalls = 3, BuyPuts = 4, SellPuts = 5 };

inline bool isPurchase(OpKind k) {
    return static_cast<int>(k) % 2 == 0;
}
inline bool isStockTrade(OpKind k) {
    return k == OpKind::BuyStock || k == OpKind::SellStock;
}
inline bool isCallTrade(OpKind k) {
    return k == OpKind::BuyCalls || k == OpKind::SellCalls;
}

// One operation as the dialog's fields hold it.
struct TradeTicket {
    OpKind kind = OpKind::BuyStock;
    int optionIndex = -1;  // index in the chain's loadedOptions (option rows)
    double quantity = 0;   // shares or contracts; the fraction is dropped
    double price = 0;      // US$ per share
    double commission = 0; // US$ for the operation
};

// The commission of a new operation: the flat fee plus the cost per unit traded (per
// contract for options, per share for stock).
inline double newCommission(const Preference& prefs, double quantity) {
    return prefs.flatFee + quantity * prefs.CperT;
}

// Cash of the operation: paid (purchases, commission added) or received (sales,
// commission taken off). Option totals count `shares` per contract: the option's own
// multiple, 10 for a mini option.
double tradeTotal(OpKind kind, double price, double quantity, double commission, double shares = 100);

// Shares per contract of the ticket's option: its multiple, or 100 when it has none.
double contractShares(const Chain& chain, const TradeTicket& ticket);

// Indices in loadedOptions of the calls (or puts) with open interest, in chain order.
std::vector<int> listOptions(const Chain& chain, bool calls);

// "Jan 07 50.00 Call @ 3.10 (XYZ AJ)": the bid on purchase rows, the ask on sale rows;
// "@ no quote" for an option no one quotes.
std::string optionRowText(const Option& option, OpKind kind);
inline constexpr const char* kNoQuoteText = "no quote";

// The price the dialog proposes: the ask to buy, the bid to sell (the underlying's for stock).
double proposedPrice(const Chain& chain, const TradeTicket& ticket);

// Records the operation in the portfolio as a copy of the underlying or of the chosen
// option, with the trade fields set. Returns the new position, or null when nothing is
// recorded (no quantity, or no option chosen on an option row).
AssetPtr recordTrade(Portfolio& portfolio, const Chain& chain, const TradeTicket& ticket,
                     const DateTime& now);

} // namespace vexa
