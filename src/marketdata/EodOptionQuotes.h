#pragma once

#include "marketdata/CboeReader.h"
#include "marketdata/MarketContext.h"
#include "model/Result.h"

#include <istream>
#include <string>
#include <string_view>
#include <vector>

// The exchange's end-of-day option files, as its data shop sells them for testing
// strategies on history: a heading line naming the columns, then one line a contract of a
// day, for any number of underlyings (an index written "^SPX"), in two variants: "End-of-Day
// Option Quotes" and the same with "Calcs" (the exchange's implied volatility and
// sensitivities at 15:45). Columns are found by their names, wherever they stand.
namespace vexa {

inline constexpr const char* kNotAnEodOptionFile =
    "This file is not one of the exchange's end-of-day option quote files.";

// Whether `firstLine` names the columns of such a file.
bool looksLikeEodOptionQuotes(std::string_view firstLine);
// Whether the stream starts with such a heading; it is left where it was.
bool isEodOptionQuoteFile(std::istream& in);

// The underlyings the file holds, as written, in the order they first appear.
Result<std::vector<std::string>> eodOptionUnderlyings(std::istream& in);

// The quotes of `underlying` (as the file writes it, case ignored) for readQuoteSheet: the
// 15:45 quotes of option and underlying, the quote time 15:45 (New York time, as quote
// files give it) of quote_date, each contract's code in the OSI form of its root,
// expiration, type and strike, volume and open interest as written, and with "Calcs" the
// exchange's implied volatility and sensitivities kept as quoted. A file holding the
// underlying on several days gives the first day's quotes. Messages: kNotAnEodOptionFile,
// and "The file holds no options of X." for an underlying it does not hold.
Result<Globals::QuoteSheet> eodOptionSheet(std::istream& in, const std::string& underlying);

// The chain of `underlying` in the file, read as readQuoteSheet reads a sheet.
ChainResult readEodOptionQuotes(std::istream& in, const std::string& underlying, const MarketContext& context,
                                ProgressSink* progress = nullptr);

} // namespace vexa
