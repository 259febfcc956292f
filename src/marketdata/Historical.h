#pragma once

#include "model/Records.h"
#include "model/Result.h"

#include <QString>
#include <functional>
#include <istream>
#include <string>

namespace vexa {

// Daily quotes of an underlying, one year of them, kept in the data folder as
// "<asset>.csv" and fetched again when the newest day is 3 days old or more.

inline constexpr const char* kDefaultHistoricalAddress = "https://ichart.finance.yahoo.com/table.csv?";
inline constexpr int kHistoricalLineCap = 2000;

// The service's address for the year up to `now`: the base (the user's setting, else the
// default) followed by s, a … g and ignore. The symbol is percent-encoded.
std::string historicalRequest(const std::string& asset, const std::string& base, const DateTime& now);

// Whether the user set a historical-quotes service of their own. The default address of
// the preferences (kDefaultHistoricalAddress) is a service that ended long ago: without
// an address of their own, the daily prices come from the exchange's delayed-quote
// service instead.
bool ownHistoryService(const Preference& prefs);

// What to fetch for a chain's daily quotes: the user's service (an address whose answer is
// the historical file itself), or the exchange's daily history of a symbol (an answer
// dailyHistoryText turns into that file).
struct HistoryRequest {
    std::string url;    // the user's service: the address to fetch
    std::string base;   // the exchange's: its service's base address
    std::string symbol; // the exchange's: the symbol; empty for the user's service
};

// The cache file for a chain's underlying inside `dataPath`. Path separators, "..", NUL
// and control characters in the name are replaced and the name is kept to a file-system
// friendly length, so the file never lies outside the data folder. Empty when no usable
// name remains.
QString historicalFile(const QString& dataPath, const std::string& asset);

// The day of a quote line: "12-Jun-06" (two-digit years are put in the century that
// places them at most 20 years ahead of now). Null when the text is not a day.
DateTime parseQuoteDay(std::string_view text, const DateTime& now);

// Scans a historical file: sets the chain's `start` and `finish` (oldest and newest day,
// at the time of day of now) and tells whether the newest day is less than 3 days old.
bool checkQuotes(Chain& chain, std::istream& stream, const DateTime& now);

// Loads a historical file into `quotes` (at most 2,000 lines, days after one year ago)
// and computes close_min, close_max and histVol (the sample standard deviation of the
// daily mid prices over their mean, not annualised; 0 with fewer than two quotes).
// Lines with a figure that cannot be right (not a number, negative, beyond range) are left
// out and summed up in a warning; a volume beyond 32 bits is no such fault: it is only
// shown, and held at 2,147,483,647. A line longer than a text line can be leaves no quote
// at all, and the warning says why. Without quotes, close_min and close_max are 0.
Status readHistorical(Chain& chain, std::istream& stream, const DateTime& now);

// Fetches a request's answer into a file and calls back once, on the interface thread,
// with whether a complete, successful answer replaced the file, and why not otherwise.
class Downloader {
public:
    virtual ~Downloader() = default;
    virtual void fetch(const HistoryRequest& request, const QString& file,
                       std::function<void(const Status&)> done) = 0;
};

enum class HistoryState { Loaded, Downloading, Refused };

// Makes sure the chain's historical file is fresh and loads it: at once from a fresh
// cache, otherwise by starting a download after which `onDownloaded` runs (the caller
// decides which chain then takes the quotes). The download asks the user's service when
// there is one (ownHistoryService), else the exchange's daily history of the chain's
// symbol. A name containing "." is cut to the part after its first "." before the file is
// looked up. The warnings say what the cached file's reading says of it (lines left out).
Result<HistoryState> getHistorical(Chain& chain, const Preference& prefs, const DateTime& now,
                                   Downloader& downloader, std::function<void(const Status&)> onDownloaded);

// Reads the chain's historical_item into its quotes, then deletes the file when it was
// last written more than 3 days before a year ago. The warnings are readHistorical's.
Status writeHistorical(Chain& chain, const DateTime& now);

} // namespace vexa
