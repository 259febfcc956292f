/*
 * Writes made-up quote data for trying the program: one quote file at --out, a series of daily
 * files in the --out folder whose price follows one random walk (--days), or an end-of-day day
 * folder (--eod-day). runSample decides in that priority: --eod-day first, then --out is required,
 * the spec's options are checked, and --days picks the series over the single file. Every writer
 * truncates any existing file, closes the stream and then checks its state, failing with the path
 * on an error. All dates come from the session's clock, so --now makes the output repeatable.
 */
#include "cli/Commands.h"
#include "cli/Session.h"
#include "marketdata/DataFolder.h"
#include "marketdata/SampleQuotes.h"
#include "model/Text.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace vexa::cli {

namespace {

// The latest trading day's end-of-day data for a few underlyings, as the data service
// would have it unpacked: FOLDER/data_YYYYMMDD with its stock and option files.
int writeEodDay(const std::string& folder, const DateTime& now) {
    // Both file names and the folder name are derived from this one day, so they always agree.
    const DateTime day = latestTradingDay(now, 0);
    const SampleEodDay files = makeSampleEodDay(day, {{"XYZ", "XYZ Corp", 50.25},
                                                      {"ABC", "ABC Inc", 20.15},
                                                      {"QQQ", "Nasdaq-100 Trust", 440.5},
                                                      {"ZZZ", "Zeta Holdings", 112.8}});
    std::error_code error;
    const std::filesystem::path dayFolder = std::filesystem::path(folder) / dayFolderName(day);
    // With an error_code, an existing folder is not an error; only a real failure sets `error`.
    std::filesystem::create_directories(dayFolder, error);
    if (error) return fail("Could not create the folder " + dayFolder.string() + ": " + error.message());
    // Each pair holds a file name and a pointer to its content, so the generated bodies are not
    // copied.
    for (const auto& [name, body] :
         {std::pair{stockFileName(day), &files.stocks}, std::pair{optionFileName(day), &files.options}}) {
        std::ofstream out(dayFolder / name, std::ios::binary | std::ios::trunc);
        out << *body;
        // Closing before the check makes a failed flush show up in the stream's state.
        out.close();
        if (!out) return fail("Could not write " + (dayFolder / name).string());
    }
    std::cout << dayFolder.string() << "\n";
    return 0;
}

// The generated file's underlying, price, expirations and strikes as the options give them.
Result<SampleSpec> sampleOptions(const Args& args) {
    SampleSpec sample;
    // Without --underlying the spec's default underlying stays.
    sample.underlying = args.value("underlying", sample.underlying);
    if (args.has("price")) sample.price = text::val(args.value("price"));
    if (args.has("expirations")) sample.expirations = static_cast<int>(text::val(args.value("expirations")));
    if (args.has("strikes")) sample.strikes = static_cast<int>(text::val(args.value("strikes")));
    // !(price > 0) also rejects a NaN from text::val. For example, --strikes 0 or --expirations
    // 241 fails, while --expirations 240 --strikes 5000 passes.
    if (!(sample.price > 0) || sample.expirations < 1 || sample.strikes < 1 || sample.expirations > 240 ||
        sample.strikes > 5000)
        return Result<SampleSpec>::failure(
            "sample: --price must be positive, --expirations 1 to 240 and --strikes 1 to 5000");
    return sample;
}

// A quote file of one underlying for each of --days trading days up to today, its price
// following one random walk: DIR/QuoteData-YYYY-MM-DD.dat, to replay a strategy on.
int writeDays(const Args& args, const SampleSpec& walk, const DateTime& now) {
    const double days = text::val(args.value("days"));
    // The whole-number test rejects 2.5, and a NaN fails the range comparison.
    if (!(days >= 1 && days <= 2000) || days != std::floor(days))
        return fail("sample: --days takes 1 to 2000");
    std::uint32_t seed = walk.seed;
    if (args.has("seed")) seed = static_cast<std::uint32_t>(text::val(args.value("seed")));
    const std::filesystem::path folder(args.value("out"));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fail("Could not create the folder " + folder.string() + ": " + error.message());
    // One walk covers all the days. Each day's file gets its own seed: the walk's seed plus the
    // whole days in that day's totalSeconds. The days' quotes therefore differ from each other,
    // yet repeat for the same --seed.
    for (const SampleDay& day : sampleWalk(now, static_cast<int>(days), walk.price, seed)) {
        SampleSpec one = walk;
        one.now = day.quoteTime;
        one.price = day.price;
        one.seed = seed + static_cast<std::uint32_t>(day.quoteTime.totalSeconds() / 86400);
        const std::filesystem::path file =
            folder / ("QuoteData-" + day.quoteTime.toIso().substr(0, 10) + ".dat");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << makeSampleQuotes(one);
        out.close();
        if (!out) return fail("Could not write " + file.string());
        std::cout << file.string() << '\n';
    }
    return 0;
}

} // namespace

int runSample(const Args& args) {
    auto made = makeSession(args);
    if (!made.ok()) return fail(made.message());
    const auto session = std::move(made).value();
    // --eod-day takes precedence over every other option of sample.
    if (args.has("eod-day")) return writeEodDay(args.value("eod-day"), session->clock->now());
    if (!args.has("out")) return fail("sample needs --out FILE or --eod-day FOLDER");
    const Result<SampleSpec> options = sampleOptions(args);
    if (!options.ok()) return fail(options.message());
    // With --days, --out names a folder; without it, a single file.
    if (args.has("days")) return writeDays(args, options.value(), session->clock->now());
    SampleSpec sample = options.value();
    sample.now = session->clock->now();
    std::ofstream out(args.value("out"), std::ios::binary | std::ios::trunc);
    out << makeSampleQuotes(sample);
    out.close();
    if (!out) return fail("Could not write " + args.value("out"));
    return 0;
}

} // namespace vexa::cli
