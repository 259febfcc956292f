#include "cli/ChainOutput.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "marketdata/CboeReader.h"
#include "marketdata/DelayedQuotes.h"
#include "marketdata/EodOptionQuotes.h"
#include "marketdata/QuoteFile.h"
#include "model/Text.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace vexa::cli {

int runChain(const Args& args) {
    auto made = makeSession(args);
    if (!made.ok()) return fail(made.message());
    const auto session = std::move(made).value();
    if (args.positional().size() != 1) return fail("chain needs one quote file");
    if (args.has("max-lapse")) session->prefs.maxLapse = text::val(args.value("max-lapse"));
    const std::string path = args.positional().front();
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        return fail(
            "The Quotetable.dat file was not found, please locate it and place into the application folder.");
    // Nothing is opened that would keep the command waiting (a named pipe, a device).
    if (std::string problem = quoteFileProblem(path); !problem.empty()) return fail(problem);
    // The exchange's end-of-day option files hold many underlyings: one is chosen.
    if (std::ifstream in(path, std::ios::binary); isEodOptionQuoteFile(in)) {
        if (!args.has("underlying")) {
            const Result<std::vector<std::string>> held = eodOptionUnderlyings(in);
            if (!held.ok()) return fail(held.message());
            std::string list;
            for (std::size_t i = 0; i < held.value().size() && i < 20; ++i)
                list += (i ? ", " : "") + held.value()[i];
            if (held.value().size() > 20) list += ", …";
            return fail("This end-of-day option file holds the quotes of " +
                        std::to_string(held.value().size()) + " underlyings (" + list +
                        "): choose one with --underlying SYMBOL.");
        }
        const std::string underlying = args.value("underlying");
        if (args.has("as-of-quote-time")) {
            const Result<Globals::QuoteSheet> sheet = eodOptionSheet(in, underlying);
            if (sheet.ok()) session->clock = std::make_unique<FixedClock>(sheet.value().quoteTime);
            in.clear();
            in.seekg(0);
        }
        const ChainResult result = readEodOptionQuotes(in, underlying, session->market());
        if (!result.ok()) return fail(result.message());
        printChain(*result.value(), session->json);
        if (!result.warnings().empty()) warn(result.warningText());
        return 0;
    }
    // The file as of its own quote time: "now" is the time of its second line.
    if (args.has("as-of-quote-time")) {
        std::ifstream head(path, std::ios::binary);
        const DateTime quoted = anyQuoteTime(head, session->clock->now());
        if (!quoted.isNull()) session->clock = std::make_unique<FixedClock>(quoted);
    }
    const ChainResult result =
        readQuoteFile(path, [&](std::istream& in) { return readAnyQuotes(in, session->market()); });
    if (!result.ok()) return fail(result.message());
    printChain(*result.value(), session->json);
    if (!result.warnings().empty()) warn(result.warningText());
    // The chain of a cut-off file is printed, but a script should not take it for the whole.
    return result.value()->incomplete ? kIncompleteFile : 0;
}

} // namespace vexa::cli
