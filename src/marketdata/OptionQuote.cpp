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

namespace {

// The expiration of an option of quote `q`, its days from o.currentDate and whether it is past.
void setExpiration(Option& o, const OptionQuote& q, const MarketContext& context) {
    const DateTime nominal = DateTime::fromFields(q.expirationYear, q.expirationMonth, 19, 23, 59, 0);
    // Month 0 would carry into December of the year before, which no calendar entry may
    // claim for this option.
    o.expiration =
        q.expirationMonth == 0 ? nominal : Globals::calendario(nominal, "equity", context.calendar);
    if (q.expirationMonth != 0 && q.expirationDay != 0)
        o.expiration = expirationOnDay(q.expirationYear, q.expirationMonth, q.expirationDay, o.expiration);
    o.relativeExpiration = daysBetween(o.currentDate, o.expiration);
    if (o.relativeExpiration <= 0) o.expired = true;
}

// The quote's figures, intrinsic value and time premium.
void setQuote(Option& o, const OptionQuote& q) {
    const bool isCall = o.type == "Call";
    o.bid = q.bid;
    o.ask = q.ask;
    o.crossed = q.bid > 0 && q.ask > 0 && q.bid > q.ask;
    o.intrinsic = isCall ? std::max(0.0, o.stockAsk - o.strike) : std::max(0.0, o.strike - o.stockBid);
    o.findTimePremium();
    o.volume = q.volume;
    o.oi = q.oi;
    o.count = 1;
}

} // namespace

void completeOption(Option& o, const OptionQuote& q, const MarketContext& context, bool searchVolatility) {
    setExpiration(o, q, context);
    setQuote(o, q);
    if (searchVolatility) findVolatility(o, context.prefs.rfRate);
    o.makeDescription();
    if (o.intrinsic > 0) o.inTheMoney = true;
}

const ExpirationMemo::Entry* ExpirationMemo::find(const OptionQuote& q, std::int64_t readAt) {
    const auto same = [&](const Entry& e) {
        return e.year == q.expirationYear && e.month == q.expirationMonth && e.day == q.expirationDay &&
               e.readAt == readAt;
    };
    if (last_ < entries_.size() && same(entries_[last_])) return &entries_[last_];
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (same(entries_[i])) {
            last_ = i;
            return &entries_[i];
        }
    }
    return nullptr;
}

void ExpirationMemo::add(const Entry& entry) {
    last_ = entries_.size();
    entries_.push_back(entry);
}

void completeOptionOfChain(Option& o, const OptionQuote& q, const MarketContext& context,
                           ExpirationMemo& memo) {
    const std::int64_t readAt = o.currentDate.totalSeconds();
    if (const ExpirationMemo::Entry* e = memo.find(q, readAt)) {
        o.expiration = e->expiration;
        o.relativeExpiration = e->days;
        o.expired = e->expired;
    } else {
        setExpiration(o, q, context);
        memo.add({q.expirationYear, q.expirationMonth, q.expirationDay, readAt, o.expiration,
                  o.relativeExpiration, o.expired});
    }
    setQuote(o, q);
    if (o.intrinsic > 0) o.inTheMoney = true;
}

} // namespace vexa
