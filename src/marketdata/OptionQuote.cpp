#include "marketdata/OptionQuote.h"

#include "marketdata/Calendar.h"
#include "pricing/OptionMeasures.h"

#include <algorithm>

namespace vexa {

DateTime expirationOnDay(std::int64_t year, int month, int day, const DateTime& standard) {
    const DateTime onDay =
        DateTime::fromFields(year, month, day, standard.hour(), standard.minute(), standard.second());
    if (Globals::sameDate(onDay, standard)) return standard;
    DateTime saturdayAfter = standard;
    saturdayAfter.setDay(standard.day() + 1);
    if (saturdayAfter.dayOfWeek() == 7 && Globals::sameDate(onDay, saturdayAfter)) return standard;
    return onDay;
}

void completeOption(Option& o, const OptionQuote& q, const MarketContext& context, bool searchVolatility) {
    const bool isCall = o.type == "Call";
    const DateTime nominal = DateTime::fromFields(q.expirationYear, q.expirationMonth, 19, 23, 59, 0);
    // Month 0 would carry into December of the year before, which no calendar entry may
    // claim for this option.
    o.expiration =
        q.expirationMonth == 0 ? nominal : Globals::calendario(nominal, "equity", context.calendar);
    if (q.expirationMonth != 0 && q.expirationDay != 0)
        o.expiration = expirationOnDay(q.expirationYear, q.expirationMonth, q.expirationDay, o.expiration);
    o.relativeExpiration = daysBetween(o.currentDate, o.expiration);
    if (o.relativeExpiration <= 0) o.expired = true;

    o.bid = q.bid;
    o.ask = q.ask;
    o.intrinsic = isCall ? std::max(0.0, o.stockAsk - o.strike) : std::max(0.0, o.strike - o.stockBid);
    o.findTimePremium();
    o.volume = q.volume;
    o.oi = q.oi;
    o.count = 1;
    if (searchVolatility) findVolatility(o, context.prefs.rfRate);
    o.makeDescription();
    if (o.intrinsic > 0) o.inTheMoney = true;
}

} // namespace vexa
