#pragma once

#include "marketdata/CboeReader.h"
#include "marketdata/MarketContext.h"
#include "model/Result.h"

#include <QByteArray>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

// The exchange's delayed-quote service: every listed option of an underlying, about 15
// minutes late, as JSON, and the underlying's daily prices beside it.
//
//   <base>/options/<SYMBOL>.json            {"timestamp": …, "data": {the underlying…, "options": […]}}
//   <base>/charts/historical/<SYMBOL>.json  {"symbol": …, "data": [{"date": …, "close": …}, …]}
//
// Indices are asked for with a leading underscore ("_SPX"). An answer is kept as it came,
// in a snapshot file that opens like any quote file.
namespace vexa {

// No answer of the service comes near this; a larger one is not read.
inline constexpr std::int64_t kMaxDelayedAnswer = 64LL * 1024 * 1024;
inline constexpr const char* kNotADelayedAnswer = "This file is not a delayed-quote answer.";

// What a symbol may be, for the message about one that is not ("… is not a symbol: " + this).
inline constexpr const char* kWhatASymbolIs = "a letter first, then letters, digits, \u201C.\u201D or "
                                              "\u201C-\u201D, with \u201C^\u201D before an index "
                                              "(^SPX).";
// More items than this (values, keys and lists together) in an answer are far more than
// any chain the service lists (its largest comes near a million): such an answer is
// refused before it is taken apart, so that what reading it takes stays small.
inline constexpr std::int64_t kMaxDelayedItems = 4'000'000;
// Nor does any chain list this many options.
inline constexpr std::int64_t kMaxDelayedOptions = 250'000;

// The service's base address the preferences give: the user's, else kDefaultDelayedQuotes.
std::string delayedQuotesBase(const Preference& prefs);

// The symbol as the service names it: trimmed, upper case, a leading '^' (as quote files
// mark an index) written '_'. None when the text is no symbol: 1 to 12 letters, digits,
// '.' or '-', the first a letter, after an optional '_'. Nothing else can reach an address
// or a file name.
std::optional<std::string> serviceSymbol(std::string_view typed);
// The index form of a symbol ("_SPX" for "SPX"); none for one already in that form.
std::optional<std::string> indexForm(const std::string& symbol);
// The service's symbol of a chain's underlying, from the chain's name; none without one.
std::optional<std::string> symbolOfAsset(const std::string& asset);
// The symbol without the index mark, as the user reads it and snapshots are named.
std::string plainSymbol(const std::string& symbol);

// The addresses of a symbol's chain and daily history below `base` (no '/' at its end
// needed). `symbol` is a serviceSymbol.
std::string chainAddress(const std::string& base, const std::string& symbol);
std::string historyAddress(const std::string& base, const std::string& symbol);

// "<SYMBOL>_<YYYY-MM-DD>_<HHMM>.json", named by the answer's quote time; the symbol without
// its index mark.
std::string snapshotName(const std::string& symbol, const DateTime& quoteTime);

// Whether these first bytes of a file start a JSON object (after blanks and a byte-order
// mark): a delayed-quote answer rather than a quote file of the exchange's old layouts.
bool looksLikeJson(std::string_view head);

// Reads a delayed-quote answer into the chain the same quotes give in a quote file from
// 2019 on (readQuoteSheet): expiration, type and strike from each OSI code, the
// underlying's bid and ask (its "current_price" standing in for a missing or wide quote,
// with a warning), the exchange's iv, delta, gamma, theta, vega and rho kept as quoted,
// the quote time from "timestamp" (the exchange's local time). The chain is marked
// `delayed`. Messages: kNotADelayedAnswer for anything not of the service's shape, "The
// exchange lists no options for XYZ." for an answer without options, and a message for an
// answer without a usable price of the underlying or without a usable option. An answer
// holding a NUL character or more than kMaxDelayedItems items is refused unread.
ChainResult readDelayedQuotes(const QByteArray& answer, const MarketContext& context,
                              ProgressSink* progress = nullptr);
// The same from a stream (a snapshot file), read up to kMaxDelayedAnswer.
ChainResult readDelayedQuotes(std::istream& stream, const MarketContext& context,
                              ProgressSink* progress = nullptr);

// The quote time of an answer; none when it has no readable "timestamp".
DateTime delayedQuoteTime(const QByteArray& answer);

// The answer taken apart for readQuoteSheet, without reading a chain from it (which the
// volatility searches make the dear part): the messages of readDelayedQuotes for an answer
// that is not of the service's shape, lists no options or gives no price of the underlying.
// An answer of the service's usual shape (plain ASCII, strings without escapes, numbers
// as plain decimals) is read as it stands; any other through Qt's JSON document.
Result<Globals::QuoteSheet> delayedQuoteSheet(const QByteArray& answer);
// The same taken apart through Qt's JSON document, whatever the answer: the written-out
// form delayedQuoteSheet is held against (tests, bench).
Result<Globals::QuoteSheet> delayedQuoteSheetByDocument(const QByteArray& answer);

// A daily-history answer as the text of a historical quotes file: a heading line, then one
// line a day, the newest first ("12-Jun-26,open,high,low,close,volume"), at most as many
// as that file's reader takes. Days with a figure that is no finite number are left out.
// kNotADelayedAnswer's message (about the answer) when it is not of the service's shape.
Result<std::string> dailyHistoryText(const QByteArray& answer);

// Reads any quote file the application knows: a delayed-quote answer (a snapshot) by its
// first character, every other file with the exchange's quote file reader (writeoptions).
ChainResult readAnyQuotes(std::istream& stream, const MarketContext& context,
                          ProgressSink* progress = nullptr);

// The quote time of any quote file: a snapshot's "timestamp", or what Globals::quoteFileTime
// reads from a quote file's second line; none when the file gives none.
DateTime anyQuoteTime(std::istream& stream, const DateTime& now);

// Why an answer quoted at `quoteTime` cannot be taken at `now`: a quote time more than a
// day ahead of this computer's clock is no quote time of a real answer. Empty when it can.
std::string futureQuoteTimeProblem(const DateTime& quoteTime, const DateTime& now);

// A message about an answer of the service for `symbol` rather than a file: "This file …"
// becomes "The exchange's answer for XYZ …".
std::string aboutAnswer(const std::string& symbol, const std::string& message);

} // namespace vexa
