/*
 * Builds and parses the names of one trading day's end-of-day data, reads that day's stock file
 * into dated quotes, turns a stock row into the underlying an option reader uses, finds a row by
 * symbol, picks the latest published trading day from the clock, and checks that an unpacked day
 * folder holds a needed file. The functions share no state and need no order of calls.
 */
#include "marketdata/DataFolder.h"

#include "marketdata/LineReader.h"
#include "model/FieldCheck.h"
#include "model/Numbers.h"
#include "model/Text.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vexa {

DateTime dataFolderDay(std::string_view name) {
    const std::size_t at = name.find("data_");
    if (at == std::string_view::npos) return {};
    // Year and month come from fixed places after "data_", but the day comes from the last two
    // characters, so "data_20240315" gives the 15th while any longer tail moves the day.
    const std::string_view digits = name.substr(at + 5);
    if (digits.size() < 8) return {};
    const int year = static_cast<int>(text::val(digits.substr(0, 4)));
    const int month = static_cast<int>(text::val(digits.substr(4, 2)));
    const int day = static_cast<int>(text::val(digits.substr(digits.size() - 2)));
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31) return {};
    const DateTime d = DateTime::fromFields(year, month, day);
    // If fromFields moves an impossible day such as 31 April into another month, this month check
    // turns the result into none.
    return d.month() == month ? d : DateTime();
}

namespace {

std::string dayFileName(const char* prefix, const DateTime& day) {
    char buf[64];
    // The double modulo keeps YY within 00–99 even before 2000: 1999 gives (−1 + 100) % 100 = 99,
    // and 2024 gives 24.
    std::snprintf(buf, sizeof buf, "%sm%dd%dy%02d.txt", prefix, day.month(), day.day(),
                  ((day.year() - 2000) % 100 + 100) % 100);
    return buf;
}

} // namespace

std::string dayFolderName(const DateTime& day) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "data_%04d%02d%02d", day.year(), day.month(), day.day());
    return buf;
}

std::string dayArchiveName(const DateTime& day) {
    return dayFolderName(day) + ".zip";
}
std::string stockFileName(const DateTime& day) {
    return dayFileName("Equities", day);
}
std::string optionFileName(const DateTime& day) {
    return dayFileName("Options", day);
}

Result<std::vector<StockQuotePtr>> readStockFile(std::istream& in, const DateTime& day,
                                                 ProgressSink* progress) {
    std::vector<StockQuotePtr> rows;
    LineReader reader(in);
    std::string line;
    fields::Skipped skipped;
    while (reader.next(line)) {
        // The + 1 counts the line end that the reader leaves out of `line`.
        if (progress) progress->advance(static_cast<std::int64_t>(line.size()) + 1);
        const std::string decoded = text::decodeUtf8OrLatin1(line);
        // Eight comma fields are taken; the third is never read.
        const auto f = text::fields<8>(decoded, ',');
        if (f[0].empty()) continue;
        // Only open, high, low, close and volume are checked; a faulty line is kept by its line
        // number for the warning's summary.
        if (std::string problem = fields::dailyQuoteProblem(f[3], f[4], f[5], f[6], f[7]); !problem.empty()) {
            skipped.add(reader.lineNumber(), std::move(problem));
            continue;
        }
        auto q = std::make_shared<stockQuote>();
        q->asset = std::string(f[0]);
        q->description = std::string(f[1]);
        q->open = text::val(f[3]);
        q->high = text::val(f[4]);
        q->low = text::val(f[5]);
        q->close = text::val(f[6]);
        q->volume = toInt32(text::val(f[7]));
        q->fecha = day;
        rows.push_back(std::move(q));
    }
    // One overlong line drops every row already read, not just that line.
    if (reader.overlong())
        return Result<std::vector<StockQuotePtr>>(std::vector<StockQuotePtr>())
            .warn("This file is not a stock file: its line " + std::to_string(reader.lineNumber()) +
                  " is longer than " + reader.limitText() + ".");
    return Result<std::vector<StockQuotePtr>>(std::move(rows)).warn(skipped.summary());
}

AssetPtr assetFromStockQuote(const stockQuote& q, const DateTime& day) {
    auto a = std::make_shared<Asset>();
    a->Ticker = q.asset;
    a->asset = q.asset;
    a->description = q.description;
    a->bid = q.close;
    a->ask = q.close;
    a->currentDate = day;
    a->market = "cboe";
    return a;
}

std::optional<std::size_t> findAssetRow(const std::vector<StockQuotePtr>& rows, std::string_view name) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string_view symbol = rows[i]->asset;
        symbol = symbol.substr(0, symbol.find(' '));
        if (text::equalsIgnoreCase(symbol, name)) return i;
    }
    return std::nullopt;
}

// dayOfWeek counts 1 as Sunday and 7 as Saturday. Example: Monday 10:00 with lag 0 gives 10 < 17,
// so three days back to Friday; Tuesday 18:00 with lag 3 gives 15 < 17, so Monday.
DateTime latestTradingDay(const DateTime& now, double lag) {
    DateTime day = now;
    switch (now.dayOfWeek()) {
    case 1: // Sunday
        day.setDay(day.day() - 2);
        break;
    case 7: // Saturday
        day.setDay(day.day() - 1);
        break;
    default:
        if (static_cast<double>(now.hour()) - lag < 17)
            day.setDay(day.day() - (now.dayOfWeek() == 2 ? 3 : 1));
        break;
    }
    return day;
}

bool holdsDayFile(const std::string& dayFolder, const std::string& requiredFile) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder(dayFolder);
    // symlink_status does not follow links, so a link to a folder fails here, and a link to a file
    // fails the regular-file test below.
    if (!fs::is_directory(fs::symlink_status(folder, error))) return false;
    const fs::path file = folder / requiredFile;
    const fs::file_status status = fs::symlink_status(file, error);
    if (error || !fs::is_regular_file(status)) return false;
    const std::uintmax_t size = fs::file_size(file, error);
    // A file of 0 bytes counts as absent.
    return !error && size > 0;
}

} // namespace vexa
