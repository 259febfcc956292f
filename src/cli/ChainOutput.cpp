/*
 * Prints a chain to standard output, either as a text table or as JSON. The header goes out first
 * and is flushed. The option lines are then formatted in blocks, perhaps on a second thread, and
 * written with fwrite in their original order. appendFormatted grows the string when a printf line
 * does not fit its stack buffer.
 */
#include "cli/ChainOutput.h"

#include "cli/RecordJson.h"
#include "model/Format.h"
#include "model/Text.h"

#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>

namespace vexa::cli {
namespace {

// The text of `count` items written to standard output in order, block by block: the
// blocks are made on two cores where there are two, each block written when those before it
// are. `make(from, to, text)` appends the text of items [from, to).
void writeInOrder(std::size_t count,
                  const std::function<void(std::size_t, std::size_t, std::string&)>& make) {
    // Items are grouped in blocks of 512: 1300 items make (1300 + 511) / 512 = 3 blocks, the last
    // holding items 1024 to 1299.
    constexpr std::size_t kBlock = 512;
    const std::size_t blocks = (count + kBlock - 1) / kBlock;
    std::mutex mutex;
    std::condition_variable turn;
    std::size_t next = 0; // the block to write next
    // Each worker makes blocks first, first + step, and so on; with a helper, the caller makes the
    // even blocks and the helper the odd ones. Making runs outside the lock, and only the write
    // waits until `next` equals the block's number, so the output order holds whichever thread
    // finishes first.
    const auto work = [&](std::size_t first, std::size_t step) {
        std::string text;
        for (std::size_t b = first; b < blocks; b += step) {
            text.clear();
            make(b * kBlock, std::min(count, (b + 1) * kBlock), text);
            std::unique_lock<std::mutex> lock(mutex);
            turn.wait(lock, [&] { return next == b; });
            std::fwrite(text.data(), 1, text.size(), stdout);
            ++next;
            // Wakes the other worker, whose block may now be next.
            turn.notify_all();
        }
    };
    std::thread helper;
    // A helper is started only for more than one block and more than one hardware thread; a
    // hardware_concurrency of 0 (unknown) counts as one.
    if (blocks > 1 && std::thread::hardware_concurrency() > 1) {
        try {
            helper = std::thread(work, 1, 2);
        } catch (const std::system_error&) {
            // No thread to be had: one core makes every block.
        }
    }
    // The calling thread steps by 2 only when the helper started; otherwise it makes every block
    // itself.
    work(0, helper.joinable() ? 2 : 1);
    if (helper.joinable()) helper.join();
}

// printf into `out`.
void appendFormatted(std::string& out, const char* format, ...) {
    char line[512];
    std::va_list args;
    va_start(args, format);
    // The list is copied before the first vsnprintf consumes it, for a second pass when the line
    // does not fit.
    std::va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof line) {
        out.append(line, static_cast<std::size_t>(n));
    } else if (n > 0) {
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(n));
    }
    va_end(again);
}

} // namespace

void printChainJson(const Chain& c) {
    JsonWriter j;
    j.beginObject()
        .value("asset", c.asset)
        .value("bid", c.bid)
        .value("ask", c.ask)
        .value("chainDate", c.chainDate.toIso())
        .value("multiple", c.multiple)
        .value("callVolume", c.callVolume)
        .value("putVolume", c.putVolume)
        .value("minStrike", c.minStrike)
        .value("maxStrike", c.maxStrike)
        .value("aveVol", c.aveVol)
        .value("delayed", c.delayed);
    j.beginArray("expirations");
    for (const DateTime& d : c.expirations)
        j.value({}, d.toIso());
    j.endArray();
    // What each expiration's quotes say of the market, when the chain was priced on it.
    if (!c.forwards.empty()) {
        j.beginArray("forwards");
        for (const Chain::Forward& f : c.forwards)
            j.beginObject()
                .value("expiration", f.expiration.toIso())
                .value("exercise", f.european ? "European" : "American")
                .value("fitted", f.fitted)
                .value("pairs", f.pairs)
                .value("forward", f.forward)
                .value("impliedRate", f.rate)
                .value("impliedCarry", f.carry)
                .endObject();
        j.endArray();
    }
    j.beginObject("underlying");
    if (c.underlying) writeAssetFields(j, *c.underlying);
    j.endObject();
    j.beginArray("loadedOptions");
    // The text so far leaves the object and its loadedOptions array open; the "]}" written after
    // the blocks closes both.
    std::cout << j.text();
    // Flushed so the buffered header reaches stdout before the blocks are written with fwrite.
    std::cout.flush();
    // The options as the writer would go on writing them, a comma before all but the first.
    writeInOrder(c.loadedOptions.size(), [&](std::size_t from, std::size_t to, std::string& text) {
        JsonWriter options;
        for (std::size_t i = from; i < to; ++i) {
            options.beginObject();
            writeOptionFields(options, *c.loadedOptions[i]);
            options.endObject();
        }
        // Commas between blocks are placed here, since each block is made by its own writer.
        if (from > 0) text += ',';
        text += options.text();
    });
    std::cout << "]}\n";
}

void printChainTable(const Chain& c) {
    // The quote time to the minute, with the zone the source names; a day of end-of-day
    // data as its date.
    std::string quoted = c.chainDate.toIso().substr(0, c.endOfDay ? 10 : 16);
    // Position 10 of the ISO text separates the date from the time; it becomes a space.
    if (!c.endOfDay && quoted.size() > 10) quoted[10] = ' ';
    if (!c.endOfDay && !c.quoteZone.empty()) quoted += ' ' + c.quoteZone;
    std::cout << text::terminalSafe(c.asset) << "  bid " << money(c.bid) << "  ask " << money(c.ask)
              << "  quoted " << quoted << (c.delayed ? " (delayed)" : "") << "\n";
    std::cout << "multiple " << c.multiple << "  call volume " << c.callVolume << "  put volume "
              << c.putVolume << "  strikes " << money(c.minStrike) << " to " << money(c.maxStrike)
              << "  average volatility " << formatNumber(c.aveVol, "#.00%") << "\n";
    std::cout << "expirations:";
    for (const DateTime& d : c.expirations)
        std::cout << ' ' << d.toIso().substr(0, 10);
    std::cout << "\n\n";
    std::printf("%-16s %-4s %9s %-10s %8s %8s %8s %7s %7s %9s %9s %8s\n", "Ticker", "Type", "Strike",
                "Expires", "Days", "Bid", "Ask", "Volume", "OI", "Intrinsic", "Premium", "Implied");
    // Empties the buffer holding the heading before the blocks are written.
    std::fflush(stdout);
    writeInOrder(c.loadedOptions.size(), [&](std::size_t from, std::size_t to, std::string& text) {
        for (std::size_t i = from; i < to; ++i) {
            const Option& o = *c.loadedOptions[i];
            // A line longer than 512 characters, from a long ticker or type, still comes out whole
            // through appendFormatted's second pass.
            appendFormatted(text, "%-16s %-4s %9s %-10s %8s %8s %8s %7d %7d %9s %9s %8s\n",
                            text::terminalSafe(o.Ticker).c_str(), text::terminalSafe(o.type).c_str(),
                            money(o.strike).c_str(), o.expiration.toIso().substr(0, 10).c_str(),
                            formatNumber(o.relativeExpiration, "0.00").c_str(), money(o.bid).c_str(),
                            money(o.ask).c_str(), o.volume, o.oi, money(o.intrinsic).c_str(),
                            money(o.timePremium).c_str(), formatNumber(o.implied, "0.00%").c_str());
        }
    });
}

void printChain(const Chain& c, bool json) {
    if (json)
        printChainJson(c);
    else
        printChainTable(c);
}

} // namespace vexa::cli
