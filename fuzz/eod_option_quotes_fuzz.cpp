// The exchange's end-of-day option files: the list of their underlyings and the chain of
// the first, as the command line reads them.
#include "FuzzSupport.h"
#include "marketdata/EodOptionQuotes.h"

#include <sstream>

using namespace vexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::Market market;
    const std::string text(fuzz::asText(data, size));
    std::istringstream listing(text);
    const Result<std::vector<std::string>> held = eodOptionUnderlyings(listing);
    fuzz::require(held.ok() || !held.message().empty(), "a file that is none has a message");
    if (!held.ok() || held.value().empty()) return 0;
    std::istringstream in(text);
    const ChainResult r = readEodOptionQuotes(in, held.value().front(), market.context());
    fuzz::require(r.ok() || !r.message().empty(), "a file without a chain has a message");
    if (r.ok()) fuzz::requireFinite(*r.value());
    return 0;
}
