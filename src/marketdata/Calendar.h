#pragma once

#include "model/Records.h"

#include <string_view>
#include <vector>

namespace vexa::Globals {

// The expiration day of the month that `date` names, from the calendar entries of `kind`
// (case-insensitive). The last matching entry wins. Without a match `date` itself is
// returned, its day set to 19 when the calendar does not reach its year.
DateTime calendario(const DateTime& date, std::string_view kind,
                    const std::vector<ExpirationDatePtr>& calendar);

} // namespace vexa::Globals
