// A historical-quotes file ("<asset>.csv"): scanned for its days, then loaded.
#include "FuzzSupport.h"
#include "marketdata/Historical.h"

#include <sstream>

using namespace vexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::asText(data, size));
    const DateTime now = fuzz::fuzzNow();
    Chain chain;
    chain.asset = "XYZ";
    chain.bid = 50;
    {
        std::istringstream in(text);
        (void)checkQuotes(chain, in, now);
    }
    std::istringstream in(text);
    (void)readHistorical(chain, in, now); // whatever it says, the figures must be finite
    fuzz::require(chain.quotes.size() <= static_cast<std::size_t>(kHistoricalLineCap),
                  "at most the line cap is read");
    fuzz::requireFinite(chain);
    return 0;
}
