// Answers of the exchange's delayed-quote service (chains and daily prices), through the
// readers the application uses on a download and on a snapshot file; the answer read as it
// stands is held against the same answer read through Qt's JSON document.
#include "FuzzSupport.h"
#include "marketdata/DelayedQuotes.h"
#include "marketdata/Historical.h"

#include <QByteArray>
#include <sstream>
#include <tuple>

using namespace vexa;

namespace {

// The answer read as it stands gives the sheet Qt's JSON document gives, figure for figure,
// or the same message.
void requireSheetOfTheDocument(const QByteArray& bytes) {
    const Result<Globals::QuoteSheet> fast = delayedQuoteSheet(bytes);
    const Result<Globals::QuoteSheet> general = delayedQuoteSheetByDocument(bytes);
    fuzz::require(fast.ok() == general.ok(), "both readings take the answer or neither",
                  fast.ok() ? general.message() : fast.message());
    if (!fast.ok()) {
        fuzz::require(fast.message() == general.message(), "both readings refuse with one message",
                      fast.message() + " | " + general.message());
        return;
    }
    const Globals::QuoteSheet &a = fast.value(), &b = general.value();
    fuzz::require(a.asset == b.asset && a.last == b.last && a.bid == b.bid && a.ask == b.ask &&
                      a.volume == b.volume && a.quoteTime == b.quoteTime && a.delayed == b.delayed &&
                      a.zone == b.zone && a.skipped == b.skipped && a.rows.size() == b.rows.size(),
                  "both readings give the same underlying and the same options left out", a.asset);
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const Globals::QuoteSheet::Row &x = a.rows[i], &y = b.rows[i];
        fuzz::require(
            std::tie(x.number, x.bytes, x.code, x.put, x.year, x.month, x.day, x.strike) ==
                    std::tie(y.number, y.bytes, y.code, y.put, y.year, y.month, y.day, y.strike) &&
                std::tie(x.bid, x.ask, x.volume, x.oi, x.iv, x.delta, x.gamma, x.theta, x.vega, x.rho) ==
                    std::tie(y.bid, y.ask, y.volume, y.oi, y.iv, y.delta, y.gamma, y.theta, y.vega, y.rho),
            "both readings give every option alike", y.code);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::Market market;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    requireSheetOfTheDocument(bytes);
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
