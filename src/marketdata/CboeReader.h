#pragma once

#include "marketdata/MarketContext.h"

#include <istream>

namespace vexa {

inline constexpr const char* kQuoteFileTooOld =
    "The quote file that you have selected is too old. Please select a newer file or change your settings.";
// Reported when reading fails for any other reason; the caller keeps its chains.
inline constexpr const char* kWriteOptionsFailed = "writeoptions";

namespace Globals {

// Reads a CBOE delayed-quote file into a chain: the underlying's quote and one option
// per listed contract, per-exchange quotes merged until the first consolidated quote.
// Lines may end in CR, LF or CRLF; text is UTF-8 with Latin-1 for other bytes.
// `progress` advances by each line's length in bytes.
ChainResult writeoptions(std::istream& stream, const MarketContext& context, ProgressSink* progress = nullptr);

} // namespace Globals
} // namespace vexa
