// End-of-day option files, read for the underlying XYZ.
#include "FuzzSupport.h"
#include "marketdata/EodReader.h"

#include <sstream>

using namespace vexa;

// Each input is read as one end-of-day option file for a fixed underlying priced at 50 on both
// sides. The market is a static local, so it is built only once for the whole fuzzing process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::Market market;
    Asset underlying;
    underlying.Ticker = underlying.asset = "XYZ";
    underlying.bid = underlying.ask = 50.0;
    underlying.currentDate = fuzz::fuzzNow();
    underlying.market = "cboe";
    std::istringstream in{std::string(fuzz::asText(data, size))};
    const ChainResult r = Globals::writeEOD(in, underlying, market.context());
    fuzz::require(r.ok() || !r.message().empty(), "a file without a chain has a message");
    if (r.ok()) fuzz::requireFinite(*r.value());
    return 0;
}
