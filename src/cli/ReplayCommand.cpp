// replay: the positions valued on the quotes of one day after another.
#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/Positions.h"
#include "cli/RecordJson.h"
#include "cli/Session.h"
#include "marketdata/QuoteDays.h"
#include "model/Format.h"
#include "model/Text.h"
#include "portfolio/Replay.h"

#include <cstdio>
#include <iostream>

namespace vexa::cli {
namespace {

// Two decimals with thousands grouping; the pattern's part after the semicolon gives negative
// amounts their own form, in parentheses.
std::string money(double v) {
    return formatNumber(v, "#,##0.00;(#,##0.00)");
}

} // namespace

// The steps run in a fixed order: the session, the list of quote files, the quote days read, the
// clock fixed to the first day, the positions built, the replay, then one of three outputs. Any
// failure returns fail's exit code 1.
int runReplay(const Args& args) {
    auto made = makeSession(args);
    if (!made.ok()) return fail(made.message());
    auto session = std::move(made).value();
    const bool csv = args.has("csv");
    // Both formats go to standard output, so asking for both is refused before any file is read.
    if (csv && session->json) return fail("replay writes --json or --csv, not both");

    std::vector<std::string> files = args.positional();
    if (args.has("folder")) {
        std::string problem;
        for (std::string& file : filesInFolder(args.value("folder"), problem))
            files.push_back(std::move(file));
        // filesInFolder reports trouble through `problem` rather than its result, so the check
        // comes after the loop; any problem fails the run even when some files were found.
        if (!problem.empty()) return fail(problem);
    }
    if (files.empty()) return fail("replay needs quote files: FILE... or --folder DIR");

    // The reader still sees the session's own clock here, since the clock is fixed to the first
    // quote day only afterwards.
    const QuoteDays days =
        readQuoteDays(files, args.value("underlying"),
                      {session->prefs, session->kinds, session->calendar, session->clock->now()});
    // Only when no file at all could be read are the skipped files' reasons printed here, each as
    // a warning before the run fails.
    if (days.read.empty()) {
        for (const QuoteDay& s : days.skipped)
            warn(s.message);
        return fail("No quote file could be read: nothing to replay.");
    }

    // The orders are recorded as of the first day's quotes.
    session->clock = std::make_unique<FixedClock>(days.read.front().chain->chainDate);
    Portfolio portfolio;
    // Only the first day's chain is passed, so --buy/--sell orders are priced against that day's
    // quotes alone.
    if (Status built = buildPortfolio(args, *session, {days.read.front().chain}, portfolio); !built.ok())
        return fail(built.message());
    if (portfolio.options.empty() && portfolio.assets.empty())
        return fail("replay needs positions: --portfolio FILE or --buy/--sell orders");

    // Days of another underlying than the positions' are named and left out.
    const ReplayRun run = replayDays(portfolio, days, session->prefs.rfRate);
    for (const QuoteDay& s : run.skipped)
        warn(s.message);
    if (run.steps.empty()) return fail("No file holds the quotes of " + run.held + ": nothing to replay.");
    const std::vector<ReplayStep>& steps = run.steps;
    const std::vector<QuoteDay>& skipped = run.skipped;
    const ReplaySummary& summary = run.summary;

    // JSON wins over CSV, which wins over the table; the two were already rejected together above.
    if (session->json) {
        JsonWriter j;
        j.beginObject().beginArray("steps");
        for (const ReplayStep& s : steps) {
            j.beginObject()
                .value("file", s.source)
                .value("quoteTime", s.quoteTime.toIso())
                .value("price", s.price)
                .value("value", s.value)
                .value("marketValue", s.marketValue)
                .value("result", s.result);
            // The step's sensitivities land as fields of the same step object, between its result
            // and its counts.
            writeSensitivities(j, s.sensitivities);
            j.value("quoted", s.quoted)
                .value("modelled", s.modelled)
                .value("expired", s.expired)
                .value("notYet", s.notYet)
                .endObject();
        }
        j.endArray().beginArray("skipped");
        for (const QuoteDay& s : skipped)
            j.beginObject().value("file", s.file).value("message", s.message).endObject();
        j.endArray()
            .beginObject("summary")
            .value("last", summary.last)
            .value("drawdown", summary.drawdown)
            .value("best", summary.best)
            .value("worst", summary.worst)
            .value("days", summary.days)
            .value("predicted", summary.predicted)
            .endObject()
            .endObject();
        std::cout << j.text() << '\n';
        return 0;
    }
    if (csv) {
        std::cout << replayCsv(steps);
        return 0;
    }
    // The column headed "value" shows each step's marketValue; the step's value and notYet count
    // appear only in JSON.
    std::printf("%-19s %10s %12s %12s %6s %6s %7s\n", "quote time", "price", "value", "result", "quoted",
                "model", "expired");
    for (const ReplayStep& s : steps)
        std::printf("%-19s %10.2f %12s %12s %6d %6d %7d\n", s.quoteTime.toIso().c_str(), s.price,
                    money(s.marketValue).c_str(), money(s.result).c_str(), s.quoted, s.modelled, s.expired);
    // Days use one decimal place, so the summary's day count can be fractional.
    std::cout << "\nlast " << money(summary.last) << "  drawdown " << money(summary.drawdown) << "  best "
              << money(summary.best) << "  worst " << money(summary.worst) << "  days "
              << formatNumber(summary.days, "0.0") << "  predicted at the last price "
              << money(summary.predicted) << '\n';
    return 0;
}

} // namespace vexa::cli
