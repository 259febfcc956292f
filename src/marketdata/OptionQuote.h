#pragma once

#include "marketdata/MarketContext.h"

#include <cstdint>
#include <vector>

namespace vexa {

// The figures of one option line that every chain reader turns into an Option the same way.
struct OptionQuote {
    std::int64_t expirationYear = 0; // four digits
    int expirationMonth = 0;         // 1–12; 0 when the file's month is not understood
    // The day the file gives for the expiration; 0 when it names only the month, whose day
    // the calendar gives.
    int expirationDay = 0;
    double bid = 0, ask = 0;
    std::int32_t volume = 0, oi = 0;
};

// Completes an option whose identity (Ticker, type, strike, asset, stock quote, multiple,
// currentDate) is set: its expiration from the calendar (the 19th at 23:59 of the month
// where the calendar has no day; see expirationOnDay when the file gives the day), days to
// expiration, quote, intrinsic value, time
// premium, implied volatility and texts. Without `searchVolatility` the implied volatility
// is left for later, when the option is known to stay in its chain.
// The expiration of a series whose file gives its day. `standard` is the calendar's date for
// the month. Where the day is the month's standard expiration (the calendar's day, or the
// Saturday right after it, which the codes carry in the years when monthly options
// expired on Saturday) the calendar's date stands as it is; any other day (weeklies,
// quarterlies, end-of-month series) is that day at the calendar's time of day.
DateTime expirationOnDay(std::int64_t year, int month, int day, const DateTime& standard);

void completeOption(Option& option, const OptionQuote& quote, const MarketContext& context,
                    bool searchVolatility = true);

// The expirations completeOption worked out, by the year, month and day a quote names and
// the moment of reading: a reader that completes thousands of options of a few expirations
// works each one out once. For one calendar.
class ExpirationMemo {
public:
    struct Entry {
        std::int64_t year = 0;
        int month = 0, day = 0;
        std::int64_t readAt = 0; // the option's currentDate, in total seconds
        DateTime expiration;
        double days = 0; // relativeExpiration
        bool expired = false;
    };
    // The entry for the quote read at `readAt`; null when there is none yet.
    const Entry* find(const OptionQuote& quote, std::int64_t readAt);
    void add(const Entry& entry);

private:
    std::vector<Entry> entries_;
    std::size_t last_ = 0;
};

// What completeOption does, as a reader of many options asks it: the expirations from
// `memo`, and the texts (makeDescription) left to the reader, which makes them once its
// chain knows whether they name the day. The implied volatility is left for later.
void completeOptionOfChain(Option& option, const OptionQuote& quote, const MarketContext& context,
                           ExpirationMemo& memo);

} // namespace vexa
