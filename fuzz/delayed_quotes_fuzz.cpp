// Answers of the exchange's delayed-quote service (chains and daily prices), through the
// readers the application uses on a download and on a snapshot file.
#include "FuzzSupport.h"
#include "marketdata/DelayedQuotes.h"
#include "marketdata/Historical.h"

#include <QByteArray>
#include <sstream>

using namespace vexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::Market market;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        const ChainResult r = readDelayedQuotes(bytes, market.context());
        fuzz::require(r.ok() || !r.message().empty(), "an answer without a chain has a message");
        if (r.ok()) {
            fuzz::requireFinite(*r.value());
            fuzz::require(r.value()->delayed, "a chain of the delayed quotes is marked so");
        }
    }
    {
        // As a snapshot file: the reader of any quote file finds it by its first character.
        std::istringstream in(std::string(fuzz::asText(data, size)));
        const ChainResult r = readAnyQuotes(in, market.context());
        fuzz::require(r.ok() || !r.message().empty(), "a file without a chain has a message");
        if (r.ok()) fuzz::requireFinite(*r.value());
    }
    {
        const Result<std::string> text = dailyHistoryText(bytes);
        fuzz::require(text.ok() || !text.message().empty(), "daily prices that are none have a message");
        if (text.ok()) {
            Chain chain;
            chain.init();
            std::istringstream in(text.value());
            (void)readHistorical(chain, in, fuzz::fuzzNow());
            fuzz::requireFinite(chain);
        }
    }
    (void)delayedQuoteTime(bytes);
    return 0;
}
