/*
 * Two commands that read a local quote file and print what it holds. eod reads an end-of-day
 * option file against an underlying described on the command line and prints the resulting chain.
 * history reads a historical quotes file into a Chain and prints its date span, close range,
 * historical volatility and quote count, as JSON or as aligned text. Both start from makeSession,
 * which supplies the clock, the market context and the output mode.
 */
#include "cli/ChainOutput.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/Session.h"
#include "marketdata/EodReader.h"
#include "marketdata/Historical.h"
#include "marketdata/QuoteFile.h"
#include "model/Format.h"
#include "model/Text.h"

#include <fstream>
#include <iostream>

namespace vexa::cli {

// Needs exactly one positional file and --underlying. The bid and ask come from text::val, and the
// chain is built by Globals::writeEOD against that underlying. Any reader warnings go out through
// warn before the chain is printed.
int runEod(const Args& args) {
    auto made = makeSession(args);
    if (!made.ok()) return fail(made.message());
    const auto session = std::move(made).value();
    if (args.positional().size() != 1) return fail("eod needs one end-of-day option file");
    if (!args.has("underlying")) return fail("eod needs --underlying \"SYMBOL[ words]\"");
    Asset underlying;
    underlying.Ticker = args.value("underlying");
    underlying.bid = text::val(args.value("bid"));
    underlying.ask = text::val(args.value("ask"));
    // --date replaces the session clock's current time as the underlying's date. A date that
    // parses to null is rejected rather than silently replaced by today.
    if (args.has("date")) {
        underlying.currentDate = DateTime::fromIso(args.value("date"));
        if (underlying.currentDate.isNull()) return fail("--date takes YYYY-MM-DD");
    } else {
        underlying.currentDate = session->clock->now();
    }
    // A non-empty problem text is itself the failure message, so this check runs before the stream
    // is opened.
    if (std::string problem = notAFileProblem(args.positional().front()); !problem.empty())
        return fail(problem);
    std::ifstream in(args.positional().front(), std::ios::binary);
    if (!in) return fail("Cannot open " + args.positional().front());
    const ChainResult result = Globals::writeEOD(in, underlying, session->market());
    if (!result.ok()) return fail(result.message());
    if (!result.warnings().empty()) warn(result.warningText());
    printChain(*result.value(), session->json);
    return 0;
}

// Reads the file in two passes on two separate streams. checkQuotes first sees the whole file,
// then readHistorical starts again from byte zero. The scoped block closes the first stream before
// the second is opened. Fails when no quote of the past year remains, and reports the time span,
// close range, volatility and count.
int runHistory(const Args& args) {
    auto made = makeSession(args);
    if (!made.ok()) return fail(made.message());
    const auto session = std::move(made).value();
    if (args.positional().size() != 1) return fail("history needs one historical quotes file");
    const std::string path = args.positional().front();
    const DateTime now = session->clock->now();
    if (std::string problem = notAFileProblem(path); !problem.empty()) return fail(problem);
    Chain chain;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail("Cannot open " + path);
        checkQuotes(chain, in, now);
    }
    std::ifstream in(path, std::ios::binary);
    const std::string warning = readHistorical(chain, in, now).warningText();
    // Any warning text is put on its own line ahead of the failure, so the reason the quotes were
    // dropped still reaches the user.
    if (chain.quotes.empty())
        return fail((warning.empty() ? "" : warning + "\n") + "The file \u201C" + path +
                    "\u201D holds no quotes of the past year.");
    if (!warning.empty()) warn(warning);
    if (session->json) {
        JsonWriter j;
        j.beginObject()
            .value("start", chain.start.toIso())
            .value("finish", chain.finish.toIso())
            .value("close_min", chain.close_min)
            .value("close_max", chain.close_max)
            .value("histVol", chain.histVol)
            .value("quotes", static_cast<std::int32_t>(chain.quotes.size()))
            .endObject();
        std::cout << j.text() << '\n';
    } else {
        std::cout << "start      " << chain.start.toIso() << "\nfinish     " << chain.finish.toIso()
                  << "\nclose_min  " << money(chain.close_min) << "\nclose_max  " << money(chain.close_max)
                  << "\nhistVol    " << formatNumber(chain.histVol, "#.00%") << "\nquotes     "
                  << chain.quotes.size() << '\n';
    }
    return 0;
}

} // namespace vexa::cli
