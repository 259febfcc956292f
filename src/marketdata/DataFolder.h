#pragma once

#include "model/DateTime.h"
#include "model/Platform.h"
#include "model/Records.h"
#include "model/Result.h"

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// The trading day of an end-of-day data folder named "data_YYYYMMDD": year from the
// first four characters after "data_", month from the next two, day from the last two.
// None when the name holds no such day.
DateTime dataFolderDay(std::string_view folderName);

// Names of one trading day's end-of-day data, M and D without leading zeros, YY the
// year − 2000 in two digits: "data_YYYYMMDD" (the day folder), "data_YYYYMMDD.zip" (its
// archive), "EquitiesmMdDyYY.txt" (the stock file) and "OptionsmMdDyYY.txt" (the options).
std::string dayFolderName(const DateTime& day);
std::string dayArchiveName(const DateTime& day);
std::string stockFileName(const DateTime& day);
std::string optionFileName(const DateTime& day);

// Whether the folder `dayFolder` (a path in the file system's encoding) holds the day's
// `requiredFile` as an unpack leaves it: a regular, non-empty file, not a folder or a link.
bool holdsDayFile(const std::string& dayFolder, const std::string& requiredFile);

// The folder of CBOE quote files inside the data folder.
inline constexpr const char* kQuoteFolderName = "Quotedata.dat";

// Reads a day's stock file: one underlying a line, "symbol,name,-,open,high,low,close,
// volume". Every quote is dated `day`; lines with an empty symbol are skipped, and so are
// lines with a figure that cannot be right (not a number, negative, beyond range), which a
// warning sums up; a volume beyond 32 bits only shows, and is held at 2,147,483,647. A line longer than a
// text line can be makes the file unreadable: no rows, and the warning says why. Each line's length in bytes
// advances `progress`.
Result<std::vector<StockQuotePtr>> readStockFile(std::istream& in, const DateTime& day,
                                                 ProgressSink* progress = nullptr);

// The underlying of a stock-file row as the option reader takes it: bid and ask are the
// close, the quote day is `day`, the market "cboe".
AssetPtr assetFromStockQuote(const stockQuote& q, const DateTime& day);

// The first row whose symbol, up to its first blank, equals `name` ignoring case.
std::optional<std::size_t> findAssetRow(const std::vector<StockQuotePtr>& rows, std::string_view name);

// The trading day whose end-of-day data is the latest one published at `now` (the
// computer's clock), `lag` hours ahead of US Eastern time: weekends go back to Friday;
// on a weekday before 17:00 Eastern the day before (Friday on a Monday). Holidays are
// not considered. The time of day is kept.
DateTime latestTradingDay(const DateTime& now, double lag);

} // namespace vexa
