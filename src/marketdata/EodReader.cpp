/*
 * Builds an end-of-day option chain for one underlying from a comma-separated file with thirteen
 * fields a line. Lines whose second field matches the underlying's symbol are checked by
 * lineProblem, turned into Option objects and completed by completeOption, and the chain's volume
 * totals and strike range grow as they go. Once the whole stream is read, market pricing
 * calibrates the chain and searches each option's volatility. The average volatility,
 * sensitivities and expirations are then computed on the finished chain. Any std::exception thrown
 * along the way becomes the failure kWriteEodFailed.
 */
#include "marketdata/EodReader.h"

#include "marketdata/LineReader.h"
#include "marketdata/OptionQuote.h"
#include "model/FieldCheck.h"
#include "model/Months.h"
#include "model/Numbers.h"
#include "model/Text.h"
#include "portfolio/Readings.h"
#include "pricing/MarketModel.h"
#include "pricing/OptionMeasures.h"
#include "pricing/Sensitivities.h"

#include <algorithm>
#include <exception>

namespace vexa::Globals {
namespace {

// What makes a line's figures unusable: volume in field 8, strike 9, bid 10, ask 11, open
// interest 12, the expiration's year 13. Empty when they can be read.
std::string lineProblem(const std::array<std::string_view, 13>& f) {
    // The checks stop at the first problem, so a line's warning names one figure, tested in the
    // order volume, strike, bid, ask, open interest, year.
    std::string p = fields::countProblem(f[7], "the volume");
    if (p.empty()) p = fields::priceProblem(f[8], "the strike");
    if (p.empty()) p = fields::priceProblem(f[9], "the bid");
    if (p.empty()) p = fields::priceProblem(f[10], "the ask");
    if (p.empty()) p = fields::countProblem(f[11], "the open interest");
    if (p.empty()) {
        const std::optional<double> year = fields::number(f[12]);
        // The year text in the message is cut to 12 bytes before decoding, so a long field cannot
        // swell the warning.
        if (!year || *year < fields::kFirstYear || *year > fields::kLastYear)
            p = "the expiration year \u201C" + text::decodeUtf8OrLatin1(f[12].substr(0, 12)) +
                "\u201D is not a year from " + std::to_string(fields::kFirstYear) + " to " +
                std::to_string(fields::kLastYear);
    }
    return p;
}

} // namespace

ChainResult writeEOD(std::istream& stream, const Asset& underlying, const MarketContext& context,
                     ProgressSink* progress) {
    try {
        const DateTime now = context.clock.now();
        auto chain = std::make_shared<Chain>();
        chain->init();
        chain->span = 730;
        chain->underlying = underlying.clone();
        chain->asset = underlying.Ticker;
        chain->bid = underlying.bid;
        chain->ask = underlying.ask;
        chain->chainDate = underlying.currentDate;
        chain->endOfDay = true;
        chain->multiple = 100;
        chain->minStrike = 100000;
        // text::field counts from 1, so this is the first word of the Ticker. Each line's second
        // field is compared with it, case ignored.
        const std::string_view symbol = text::field(underlying.Ticker, ' ', 1);

        LineReader lines(stream);
        std::string raw;
        std::int64_t filed = 0;
        fields::Skipped skipped;
        while (lines.next(raw)) {
            // Progress moves by the raw bytes of every line, whether it matches or not.
            if (progress) progress->advance(static_cast<std::int64_t>(raw.size()));
            const std::string line = text::decodeUtf8OrLatin1(raw);
            const auto f = text::fields<13>(line, ',');
            if (!text::equalsIgnoreCase(f[1], symbol)) continue;
            // (filed − 1) % 4 is −1 while filed is 0. Events therefore run on each matching line
            // read while the count of filed options is 1, 5, 9 and so on.
            if (progress && (filed - 1) % 4 == 0) progress->letEventsRun();
            if (std::string problem = lineProblem(f); !problem.empty()) {
                skipped.add(lines.lineNumber(), std::move(problem));
                continue;
            }

            // The symbol is the root, the month letter and the strike letter: XYZAE.
            const std::string_view code = f[0];
            // "XYZAE" gives root "XYZ", letters "AE" and month letter "A". A one-character code
            // leaves both the root and the month letter empty, and an empty letter reads as a Call
            // below.
            const std::string_view root = code.substr(0, code.size() >= 2 ? code.size() - 2 : 0);
            const std::string_view letters = code.substr(root.size());
            const std::string_view monthLetter = letters.substr(0, letters.size() >= 2 ? 1 : 0);

            auto o = std::make_shared<Option>();
            o->asset = chain->asset;
            o->multiple = 100;
            o->stockAsk = underlying.ask;
            o->stockBid = underlying.bid;
            o->Ticker = std::string(root) + " " + std::string(letters);
            // After lowering, letters before "m" (A–L) are calls and the rest are puts.
            o->type = text::toLower(monthLetter) < "m" ? "Call" : "Put";
            o->market = underlying.market;
            o->strike = text::val(f[8]);
            const bool isCall = o->type == "Call";
            // A call at 55 with the underlying asked at 50 gives 5, and a put at 45 with a bid of
            // 50 also gives 5.
            o->relativeStrike = isCall ? o->strike - underlying.ask : underlying.bid - o->strike;
            o->currentDate = now;

            OptionQuote quote;
            quote.expirationYear = toInt32(text::val(f[12]));
            quote.expirationMonth = getCBOEmonth(monthLetter);
            quote.bid = text::val(f[9]);
            quote.ask = text::val(f[10]);
            quote.volume = toInt32(text::val(f[7]));
            quote.oi = toInt32(text::val(f[11]));
            completeOption(*o, quote, context, context.prefs.pricing != Preference::Pricing::Market);

            // Volume is added before the open-interest test, so options left out of loadedOptions
            // still count. addSaturated keeps the totals from overflowing.
            if (isCall)
                chain->callVolume = addSaturated(chain->callVolume, o->volume);
            else
                chain->putVolume = addSaturated(chain->putVolume, o->volume);
            // Only options with open interest enter loadedOptions and the filed count.
            if (o->oi > 0) {
                chain->loadedOptions.push_back(o);
                ++filed;
            }
            // minStrike starts at 100000 and only positive strikes move either bound.
            if (o->strike > 0) {
                chain->minStrike = std::min(chain->minStrike, o->strike);
                chain->maxStrike = std::max(chain->maxStrike, o->strike);
            }
        }
        // An overlong line fails the whole read, and the options gathered so far are dropped.
        if (lines.overlong())
            return ChainResult::failure("This file is not an end-of-day option file: its line " +
                                        std::to_string(lines.lineNumber()) + " is longer than " +
                                        lines.limitText() + ".");
        // Calibration runs over the whole chain, so it comes after the loop, and each option's
        // volatility search follows it.
        if (context.prefs.pricing == Preference::Pricing::Market) {
            // On the market's terms: every expiration fitted to its quotes, then the searches.
            calibrateChain(*chain, context.prefs.rfRate, europeanExercise(chain->asset, context.kinds));
            for (const OptionPtr& o : chain->loadedOptions)
                if (o) findVolatility(*o, context.prefs.rfRate);
        }
        // These steps work on the finished chain. getExpirations takes `now`, the clock read once
        // at the start, which is also every option's currentDate.
        getAverageVol(*chain, context.messenger);
        findSensitivities(*chain, context.prefs.rfRate);
        chain->getExpirations(now);
        context.messenger.beep();
        // Skipped lines come back as a warning alongside the chain, not as a failure.
        return ChainResult(chain).warn(skipped.summary());
    } catch (const std::exception&) {
        return ChainResult::failure(kWriteEodFailed);
    }
}

} // namespace vexa::Globals
