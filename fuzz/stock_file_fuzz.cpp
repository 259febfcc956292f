// The stock file of an end-of-day day folder, and the underlyings taken from its rows.
#include "FuzzSupport.h"
#include "marketdata/DataFolder.h"

#include <sstream>

using namespace vexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in{std::string(fuzz::asText(data, size))};
    const DateTime day = fuzz::fuzzNow();
    const std::vector<StockQuotePtr> rows = readStockFile(in, day).value();
    for (const StockQuotePtr& row : rows) {
        fuzz::require(row != nullptr, "every row is a quote");
        // Each row must also convert to an asset.
        const AssetPtr asset = assetFromStockQuote(*row, day);
        // The symbol is the asset text up to its first space, or the whole text if it has no
        // space. Looking it up among the same rows must find an index within range.
        const std::string symbol = row->asset.substr(0, row->asset.find(' '));
        const std::optional<std::size_t> found = findAssetRow(rows, symbol);
        fuzz::require(found && *found < rows.size(), "a row's own symbol finds a row");
        (void)asset;
    }
    return 0;
}
