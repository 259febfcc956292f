#pragma once

#include "marketdata/MarketContext.h"
#include "model/Messages.h"

#include <istream>

namespace vexa {

namespace Globals {

// Reads the option lines of one underlying from an end-of-day option file. `underlying`
// carries the symbol (first word of its Ticker), the bid, ask, quote day and market.
// One line is one option; lines with no open interest add to the totals and the strike
// range only. The messenger beeps when the chain is complete.
ChainResult writeEOD(std::istream& stream, const Asset& underlying, const MarketContext& context,
                     ProgressSink* progress = nullptr);

} // namespace Globals
} // namespace vexa
