/*
 * Looks up the expiration date a calendar lists for a date's month and year, falling back to the
 * date itself.
 */
#include "marketdata/Calendar.h"

#include "model/Text.h"

#include <limits>

namespace vexa::Globals {

DateTime calendario(const DateTime& date, std::string_view kind,
                    const std::vector<ExpirationDatePtr>& calendar) {
    // Starting below any year means that a calendar with no dated entry of this kind always takes
    // the day-19 fallback.
    int largestYear = std::numeric_limits<int>::min();
    const DateTime* match = nullptr;
    for (const ExpirationDatePtr& entry : calendar) {
        if (!entry || !text::equalsIgnoreCase(entry->type, kind)) continue;
        for (const DateTime& d : entry->fechas) {
            if (d.isNull()) continue;
            largestYear = std::max(largestYear, d.year());
            if (d.month() == date.month() && d.year() == date.year()) match = &d;
        }
    }
    if (match) return *match;
    DateTime result = date;
    // For example, a calendar whose years end in 2024 gives a 2025 date day 19, while a 2023 date
    // keeps its day.
    if (date.year() > largestYear) result.setDay(19);
    return result;
}

} // namespace vexa::Globals
