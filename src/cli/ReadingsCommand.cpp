// vexa-cli readings: the four market readings of a quote file, as the Tools menu shows them.
#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/Session.h"
#include "marketdata/CboeReader.h"
#include "marketdata/DelayedQuotes.h"
#include "marketdata/QuoteFile.h"
#include "model/Text.h"
#include "portfolio/Readings.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace vexa::cli {

// Reads one quote file and prints four readings: market volatility, stock trend, traded volume and
// implied volatility. --max-lapse changes only this session's copy of the preferences.
int runReadings(const Args& args) {
    auto made = makeSession(args);
    if (!made.ok()) return fail(made.message());
    const auto session = std::move(made).value();
    if (args.positional().size() != 1) return fail("readings needs one quote file");
    if (args.has("max-lapse")) session->prefs.maxLapse = text::val(args.value("max-lapse"));
    const std::string path = args.positional().front();
    // The error_code overload makes any filesystem error count as a missing file instead of
    // throwing.
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        return fail(
            "The Quotetable.dat file was not found, please locate it and place into the application folder.");
    const ChainResult result =
        readQuoteFile(path, [&](std::istream& in) { return readAnyQuotes(in, session->market()); });
    if (!result.ok()) return fail(result.message());
    if (!result.warnings().empty()) session->messenger.message(result.warningText());
    // The reference stays valid because result owns the chain until the function returns.
    Chain& chain = *result.value();

    // --option stands for the first selected row of the portfolio table.
    const Option* selected = nullptr;
    // Without --option, no row is selected and implied volatility is read without one. A ticker
    // that matches no option, compared without regard to case, fails the command. Null entries in
    // the list are skipped.
    if (args.has("option")) {
        const std::string ticker = args.value("option");
        const auto found =
            std::find_if(chain.loadedOptions.begin(), chain.loadedOptions.end(),
                         [&](const OptionPtr& o) { return o && text::equalsIgnoreCase(o->Ticker, ticker); });
        if (found == chain.loadedOptions.end()) return fail("readings: the chain has no option " + ticker);
        selected = found->get();
    }

    // Both market readings are taken for the chain's own underlying.
    const std::string& selector = chain.asset;
    const std::string volatility = readMarketVolatility(&chain, selector);
    const std::string trend = readStockTrend(&chain, selector);
    const std::string volume = readTradedVolume(&chain);
    // An absent implied reading prints as an empty string in both forms, so the text output is
    // always four lines.
    const std::optional<std::string> implied = readImpliedVolatility(&chain, selected, session->kinds);

    if (session->json) {
        JsonWriter j;
        j.beginObject()
            .value("marketVolatility", volatility)
            .value("stockTrend", trend)
            .value("tradedVolume", volume)
            .value("impliedVolatility", implied.value_or(std::string()))
            .endObject();
        std::cout << j.text() << '\n';
    } else {
        std::cout << volatility << '\n'
                  << trend << '\n'
                  << volume << '\n'
                  << implied.value_or(std::string()) << '\n';
    }
    return 0;
}

} // namespace vexa::cli
