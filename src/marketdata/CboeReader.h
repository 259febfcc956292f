#pragma once

#include "marketdata/MarketContext.h"
#include "model/Messages.h"

#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

namespace vexa {

namespace Globals {

// Reads a CBOE delayed-quote file into a chain: the underlying's quote and one option
// per listed contract, per-exchange quotes merged until the first consolidated quote.
// The column heading of line 3 tells the layout (quoteLayout): the files of 2006 and
// 2010–2019 (the latter's codes give each series its expiration day, and roots of the
// symbol followed by 7 are mini options of 10 shares), or the files from 2019 on (OSI
// tickers, the expiration date and strike in fields of their own, the exchange's IV,
// delta and gamma kept as quotedImplied, quotedDelta and quotedGamma; a bid or ask of the
// underlying that is missing, or more than 5 % of the last price from the other, gives way
// to the last price, with a warning). Any other heading: kNotAQuoteFile.
// A last line without a line end and with fewer fields than the heading line was cut
// off: it is left out, and the result is marked incomplete with a warning that counts the
// options read.
// Lines may end in CR, LF or CRLF; text is UTF-8 with Latin-1 for other bytes.
// `progress` advances by each line's length in bytes.
// The volatility search, the dearest part of a read, runs only for the options that stay
// in the chain, each from its own quote; in a chain of 2,000 options or more it runs on the
// other cores while the file is still being read.
ChainResult writeoptions(std::istream& stream, const MarketContext& context,
                         ProgressSink* progress = nullptr);

// The quotes of one underlying as a source other than a file gives them, in the texts a
// quote file from 2019 on would hold them in: read by that layout's rules (the underlying's
// quote, the age limit, the figures' checks, open interest, volumes, the exchange's own
// figures), each option on its own.
struct QuoteSheet {
    std::string asset;          // the underlying's name, as field 1 of line 1 gives it
    std::string last, bid, ask; // the underlying's last price, bid and ask
    std::string volume;         // the underlying's shares traded that day; empty when not given
    DateTime quoteTime;         // none: the sheet is as old as any too old a file
    bool delayed = false;       // the exchange's delayed quotes
    std::string zone;           // the time zone of the quote time ("ET"); empty when not known
    struct Row {
        std::int64_t number = 0; // its place in the source, for the messages
        std::int64_t bytes = 0;  // its share of the source, for the progress
        std::string code;        // the OSI ticker
        bool put = false;
        int year = 0, month = 0, day = 0; // the expiration day
        std::string strike, bid, ask, volume, oi, iv, delta, gamma, theta, vega, rho;
    };
    std::vector<Row> rows;
    // Options of the source left out before reading, with why.
    std::vector<std::pair<std::int64_t, std::string>> skipped;
};
ChainResult readQuoteSheet(const QuoteSheet& sheet, const MarketContext& context,
                           ProgressSink* progress = nullptr);

// The same with the search run for every quote of the file as it is read, whether the
// option stays or not: the written-out form the fast one is held against (tests, bench).
ChainResult writeoptionsSearchingEveryQuote(std::istream& stream, const MarketContext& context);

// The same without any volatility search (every implied volatility 0): the rest of a read,
// timed by the benchmarks.
ChainResult writeoptionsWithoutVolatilities(std::istream& stream, const MarketContext& context);

// The quote time a quote file gives on its second line, as the reader takes it for the
// file's layout (the seconds are those of `now`); none when the line holds no time.
DateTime quoteFileTime(std::istream& stream, const DateTime& now);

} // namespace Globals
} // namespace vexa
