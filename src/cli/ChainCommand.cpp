#include "cli/ChainOutput.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "marketdata/CboeReader.h"
#include "marketdata/DelayedQuotes.h"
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
    if (!result.warnings().empty()) std::cerr << result.warningText() << '\n';
    // The chain of a cut-off file is printed, but a script should not take it for the whole.
    return result.value()->incomplete ? kIncompleteFile : 0;
}

} // namespace vexa::cli
