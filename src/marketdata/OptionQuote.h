#pragma once

#include "marketdata/MarketContext.h"

#include <cstdint>

namespace vexa {

// The figures of one option line that every chain reader turns into an Option the same way.
struct OptionQuote {
    std::int64_t expirationYear = 0; // four digits
    int expirationMonth = 0;         // 1–12; 0 when the file's month is not understood
    double bid = 0, ask = 0;
    std::int32_t volume = 0, oi = 0;
};

// Completes an option whose identity (Ticker, type, strike, asset, stock quote, multiple,
// currentDate) is set: its expiration from the calendar (the 19th at 23:59 of the month
// where the calendar has no day), days to expiration, quote, intrinsic value, time
// premium, implied volatility and texts. Without `searchVolatility` the implied volatility
// is left for later, when the option is known to stay in its chain.
void completeOption(Option& option, const OptionQuote& quote, const MarketContext& context,
                    bool searchVolatility = true);

} // namespace vexa
