#include "marketdata/QuoteDays.h"

#include "marketdata/DataFolder.h"
#include "marketdata/DelayedQuotes.h"
#include "marketdata/EodOptionQuotes.h"
#include "marketdata/EodReader.h"
#include "marketdata/QuoteFile.h"
#include "marketdata/QuoteLayout.h"
#include "model/Format.h"
#include "model/Text.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>

namespace vexa {
namespace {

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

bool startsWithIgnoreCase(const std::string& name, const std::string& prefix) {
    return name.size() >= prefix.size() && text::equalsIgnoreCase(name.substr(0, prefix.size()), prefix);
}

std::string csvText(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

namespace {

// The chain of `underlying` in a day folder of end-of-day data ("data_YYYYMMDD"): its row of
// the day's stock file, its options from the day's option file, as of that day.
ChainResult readDayFolder(const std::string& folder, const std::string& underlying,
                          const QuoteDayContext& context) {
    const std::string name = fileName(folder);
    const DateTime day = dataFolderDay(name);
    if (day.isNull())
        return ChainResult::failure("The folder \u201C" + name +
                                    "\u201D is not a day of end-of-day data (data_YYYYMMDD).");
    const std::string stocks = stockFileName(day), options = optionFileName(day);
    for (const std::string& required : {stocks, options})
        if (!holdsDayFile(folder, required))
            return ChainResult::failure("The day folder \u201C" + name + "\u201D holds no file \u201C" +
                                        required + "\u201D.");
    const std::string symbol = underlyingSymbol(underlying);
    if (symbol.empty())
        return ChainResult::failure("The day folder \u201C" + name +
                                    "\u201D holds many underlyings: choose the one to read.");
    const std::string stockPath = (std::filesystem::path(folder) / stocks).string();
    if (std::string problem = notAFileProblem(stockPath); !problem.empty())
        return ChainResult::failure(problem);
    std::ifstream in(stockPath, std::ios::binary);
    const Result<std::vector<StockQuotePtr>> rows = readStockFile(in, day);
    if (!rows.ok()) return ChainResult::failure(rows.message());
    const std::optional<std::size_t> row = findAssetRow(rows.value(), symbol);
    if (!row)
        return ChainResult::failure("The day folder \u201C" + name + "\u201D holds no quotes of " + symbol +
                                    ".");
    const AssetPtr asset = assetFromStockQuote(*rows.value()[*row], day);
    SilentMessenger quiet;
    const FixedClock then(day);
    const std::int64_t volume = rows.value()[*row]->volume;
    return readQuoteFile((std::filesystem::path(folder) / options).string(), [&](std::istream& lines) {
        ChainResult read =
            Globals::writeEOD(lines, *asset, {context.prefs, context.kinds, context.calendar, then, quiet});
        if (read.ok() && read.value()) read.value()->underlyingVolume = volume;
        return read;
    });
}

} // namespace

QuoteDay readQuoteDay(const std::string& path, const std::string& underlying,
                      const QuoteDayContext& context) {
    QuoteDay day{path, nullptr, {}};
    SilentMessenger quiet;
    ChainResult chain = ChainResult::failure("");
    std::error_code error;
    try {
        if (std::filesystem::is_directory(path, error))
            chain = readDayFolder(path, underlying, context);
        else
            chain = readQuoteFile(path, [&](std::istream& in) -> ChainResult {
                if (isEodOptionQuoteFile(in)) {
                    if (underlying.empty())
                        return ChainResult::failure(
                            "It is an end-of-day option file: choose the underlying to read.");
                    const Result<Globals::QuoteSheet> sheet = eodOptionSheet(in, underlying);
                    if (!sheet.ok()) return ChainResult::failure(sheet.message());
                    const FixedClock then(sheet.value().quoteTime);
                    return Globals::readQuoteSheet(
                        sheet.value(), {context.prefs, context.kinds, context.calendar, then, quiet});
                }
                const std::streampos start = in.tellg();
                DateTime quoted = anyQuoteTime(in, context.now);
                in.clear();
                in.seekg(start);
                if (quoted.isNull()) quoted = context.now;
                const FixedClock then(quoted);
                return readAnyQuotes(in, {context.prefs, context.kinds, context.calendar, then, quiet});
            });
    } catch (const std::exception&) {
        chain = ChainResult::failure("The file could not be read.");
    }
    if (chain.ok() && chain.value())
        day.chain = chain.value();
    else if (const std::string& why = chain.message(); why.find(fileName(path)) != std::string::npos)
        day.message = why; // the file's checks name it already
    else
        day.message = aboutFile(path, why.empty() ? "This file holds no quotes." : why);
    return day;
}

QuoteDays readQuoteDays(const std::vector<std::string>& files, const std::string& underlying,
                        const QuoteDayContext& context, ProgressSink* progress) {
    QuoteDays days;
    for (const std::string& file : files) {
        if (progress && progress->cancelled()) {
            days.cancelled = true;
            break;
        }
        QuoteDay day = readQuoteDay(file, underlying, context);
        (day.chain ? days.read : days.skipped).push_back(std::move(day));
        if (progress) progress->advance(1);
    }
    std::stable_sort(days.read.begin(), days.read.end(), [](const QuoteDay& a, const QuoteDay& b) {
        return a.chain->chainDate < b.chain->chainDate;
    });
    return days;
}

std::string eodSymbolOf(const std::string& asset) {
    const std::string_view name = text::trim(asset);
    std::string symbol = underlyingSymbol(name);
    if (symbol.empty()) return symbol;
    return !name.empty() && name.front() == '^' && symbol.front() != '^' ? "^" + symbol : symbol;
}

std::vector<std::string> filesInFolder(const std::string& folder, std::string& problem) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code kind;
        if (entry.is_regular_file(kind) ||
            (entry.is_directory(kind) && !dataFolderDay(entry.path().filename().string()).isNull()))
            files.push_back(entry.path().string());
    }
    if (error) problem = "The folder \u201C" + folder + "\u201D cannot be read: " + error.message();
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> savedSnapshots(const std::string& folder, const std::string& symbol) {
    std::vector<std::string> snapshots;
    const std::string prefix = plainSymbol(symbol) + "_";
    if (prefix.size() < 2) return snapshots;
    std::string problem;
    for (const std::string& file : filesInFolder(folder, problem)) {
        const std::string name = fileName(file);
        // SYMBOL_YYYY-MM-DD_HHMM.json
        if (name.size() == prefix.size() + 20 && startsWithIgnoreCase(name, prefix) &&
            text::equalsIgnoreCase(name.substr(name.size() - 5), ".json"))
            snapshots.push_back(file);
    }
    return snapshots;
}

ReplayRun replayDays(const Portfolio& positions, const QuoteDays& days, double rfRate) {
    ReplayRun run;
    run.skipped = days.skipped;
    if (!positions.options.empty() && positions.options.front())
        run.held = positions.options.front()->asset;
    else if (!positions.assets.empty() && positions.assets.front())
        run.held = positions.assets.front()->Ticker;
    for (const QuoteDay& day : days.read) {
        if (!text::sameFirstWord(day.chain->asset, run.held)) {
            run.skipped.push_back({day.file, nullptr,
                                   aboutFile(day.file, "This file holds the quotes of " + day.chain->asset +
                                                           ", not of " + run.held + ".")});
            continue;
        }
        ReplayStep step = replayStep(positions, *day.chain, rfRate, run.steps);
        step.source = day.file;
        run.steps.push_back(std::move(step));
    }
    run.summary = summarizeReplay(run.steps, positions);
    return run;
}

std::string replayCsv(const std::vector<ReplayStep>& steps) {
    std::string csv = "file,quoteTime,price,value,result,delta,gamma,theta,vega,rho,quoted,modelled,expired,"
                      "notYet,marketValue\n";
    for (const ReplayStep& s : steps) {
        csv += csvText(s.source) + ',' + s.quoteTime.toIso() + ',' + decimalText(s.price) + ',' +
               decimalText(s.value) + ',' + decimalText(s.result) + ',' + decimalText(s.sensitivities.delta) +
               ',' + decimalText(s.sensitivities.gamma) + ',' + decimalText(s.sensitivities.theta) + ',' +
               decimalText(s.sensitivities.vega) + ',' + decimalText(s.sensitivities.rho) + ',' +
               std::to_string(s.quoted) + ',' + std::to_string(s.modelled) + ',' + std::to_string(s.expired) +
               ',' + std::to_string(s.notYet) + ',' + decimalText(s.marketValue) + '\n';
    }
    return csv;
}

} // namespace vexa
