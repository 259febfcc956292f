#pragma once

#include "marketdata/MarketContext.h"

#include <istream>

namespace vexa {

// Reported when reading fails for a reason other than the file's content.
inline constexpr const char* kWriteEodFailed = "writeEOD";

namespace Globals {

// Reads the option lines of one underlying from an end-of-day option file. `underlying`
// carries the symbol (first word of its Ticker), the bid, ask, quote day and market.
// One line is one option; lines with no open interest add to the totals and the strike
// range only. The messenger beeps when the chain is complete.
ChainResult writeEOD(std::istream& stream, const Asset& underlying, const MarketContext& context,
                     ProgressSink* progress = nullptr);

} // namespace Globals
} // namespace vexa
