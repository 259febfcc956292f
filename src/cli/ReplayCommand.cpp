// replay: the positions valued on the quotes of one day after another.
#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/Positions.h"
#include "cli/RecordJson.h"
#include "cli/Session.h"
#include "marketdata/DelayedQuotes.h"
#include "marketdata/EodOptionQuotes.h"
#include "marketdata/QuoteFile.h"
#include "model/Format.h"
#include "model/Text.h"
#include "portfolio/Replay.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace vexa::cli {
namespace {

struct Read {
    std::string file;
    ChainPtr chain;
    std::string message; // why it was skipped
};

// One file read as of its own quote time: an end-of-day option file for `underlying`, any
// other quote file as it is.
Read readDay(const std::string& path, const std::string& underlying, Session& session) {
    Read r{path, nullptr, {}};
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        r.message = "it is not a file that can be read";
        return r;
    }
    if (std::ifstream in(path, std::ios::binary); isEodOptionQuoteFile(in)) {
        if (underlying.empty()) {
            r.message = "an end-of-day option file needs --underlying SYMBOL";
            return r;
        }
        const Result<Globals::QuoteSheet> sheet = eodOptionSheet(in, underlying);
        if (!sheet.ok()) {
            r.message = sheet.message();
            return r;
        }
        session.clock = std::make_unique<FixedClock>(sheet.value().quoteTime);
        const ChainResult chain = Globals::readQuoteSheet(sheet.value(), session.market());
        if (chain.ok())
            r.chain = chain.value();
        else
            r.message = chain.message();
        return r;
    }
    {
        std::ifstream head(path, std::ios::binary);
        const DateTime quoted = anyQuoteTime(head, session.clock->now());
        if (!quoted.isNull()) session.clock = std::make_unique<FixedClock>(quoted);
    }
    const ChainResult chain =
        readQuoteFile(path, [&](std::istream& in) { return readAnyQuotes(in, session.market()); });
    if (chain.ok())
        r.chain = chain.value();
    else
        r.message = chain.message();
    return r;
}

std::string money(double v) {
    return formatNumber(v, "#,##0.00;(#,##0.00)");
}

} // namespace

int runReplay(const Args& args) {
    auto made = makeSession(args);
    if (!made.ok()) return fail(made.message());
    auto session = std::move(made).value();
    const bool csv = args.has("csv");
    if (csv && session->json) return fail("replay writes --json or --csv, not both");

    std::vector<std::string> files = args.positional();
    if (args.has("folder")) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(args.value("folder"), error))
            if (entry.is_regular_file(error)) files.push_back(entry.path().string());
        if (error) return fail("The folder " + args.value("folder") + " cannot be read: " + error.message());
    }
    if (files.empty()) return fail("replay needs quote files: FILE... or --folder DIR");
    const std::string underlying = args.value("underlying");

    std::vector<Read> days;
    std::vector<Read> skipped;
    for (const std::string& file : files) {
        Read r = readDay(file, underlying, *session);
        (r.chain ? days : skipped).push_back(std::move(r));
    }
    std::stable_sort(days.begin(), days.end(),
                     [](const Read& a, const Read& b) { return a.chain->chainDate < b.chain->chainDate; });
    if (days.empty()) {
        for (const Read& s : skipped)
            std::cerr << s.file << ": " << s.message << '\n';
        return fail("No quote file could be read: nothing to replay.");
    }

    // The orders are recorded as of the first day's quotes.
    session->clock = std::make_unique<FixedClock>(days.front().chain->chainDate);
    Portfolio portfolio;
    if (Status built = buildPortfolio(args, *session, {days.front().chain}, portfolio); !built.ok())
        return fail(built.message());
    if (portfolio.options.empty() && portfolio.assets.empty())
        return fail("replay needs positions: --portfolio FILE or --buy/--sell orders");

    // Days of another underlying than the positions' are named and left out.
    const std::string held =
        !portfolio.options.empty() ? portfolio.options.front()->asset : portfolio.assets.front()->Ticker;
    std::vector<ReplayStep> steps;
    for (const Read& day : days) {
        if (!text::sameFirstWord(day.chain->asset, held)) {
            skipped.push_back(
                {day.file, nullptr, "it holds the quotes of " + day.chain->asset + ", not of " + held});
            continue;
        }
        ReplayStep step = replayStep(portfolio, *day.chain, session->prefs.rfRate);
        step.source = day.file;
        steps.push_back(std::move(step));
    }
    for (const Read& s : skipped)
        std::cerr << s.file << ": " << s.message << '\n';
    if (steps.empty()) return fail("No file holds the quotes of " + held + ": nothing to replay.");
    const ReplaySummary summary = summarizeReplay(steps, portfolio);

    if (session->json) {
        JsonWriter j;
        j.beginObject().beginArray("steps");
        for (const ReplayStep& s : steps) {
            j.beginObject()
                .value("file", s.source)
                .value("quoteTime", s.quoteTime.toIso())
                .value("price", s.price)
                .value("value", s.value)
                .value("result", s.result);
            writeSensitivities(j, s.sensitivities);
            j.value("quoted", s.quoted)
                .value("modelled", s.modelled)
                .value("expired", s.expired)
                .value("notYet", s.notYet)
                .endObject();
        }
        j.endArray().beginArray("skipped");
        for (const Read& s : skipped)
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
        std::cout << "file,quoteTime,price,value,result,delta,gamma,theta,vega,rho,quoted,modelled,expired,"
                     "notYet\n";
        for (const ReplayStep& s : steps)
            std::cout << '"' << s.source << "\"," << s.quoteTime.toIso() << ',' << decimalText(s.price) << ','
                      << decimalText(s.value) << ',' << decimalText(s.result) << ','
                      << decimalText(s.sensitivities.delta) << ',' << decimalText(s.sensitivities.gamma)
                      << ',' << decimalText(s.sensitivities.theta) << ',' << decimalText(s.sensitivities.vega)
                      << ',' << decimalText(s.sensitivities.rho) << ',' << s.quoted << ',' << s.modelled
                      << ',' << s.expired << ',' << s.notYet << '\n';
        return 0;
    }
    std::printf("%-19s %10s %12s %12s %6s %6s %7s\n", "quote time", "price", "value", "result", "quoted",
                "model", "expired");
    for (const ReplayStep& s : steps)
        std::printf("%-19s %10.2f %12s %12s %6d %6d %7d\n", s.quoteTime.toIso().c_str(), s.price,
                    money(s.value).c_str(), money(s.result).c_str(), s.quoted, s.modelled, s.expired);
    std::cout << "\nlast " << money(summary.last) << "  drawdown " << money(summary.drawdown) << "  best "
              << money(summary.best) << "  worst " << money(summary.worst) << "  days "
              << formatNumber(summary.days, "0.0") << "  predicted at the last price "
              << money(summary.predicted) << '\n';
    return 0;
}

} // namespace vexa::cli
