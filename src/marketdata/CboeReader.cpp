#include "marketdata/CboeReader.h"

#include "marketdata/LineReader.h"
#include "marketdata/OptionQuote.h"
#include "model/Months.h"
#include "model/Numbers.h"
#include "model/Text.h"
#include "portfolio/Readings.h"
#include "pricing/OptionMeasures.h"
#include "pricing/Sensitivities.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace vexa::Globals {
namespace {

using text::field;
using text::val;

// The quote time of line 2: "Jun 12 2006 @ 10:24 ET". Year, month, day, hour and minute
// are taken together; the seconds are those of the moment of reading.
DateTime parseQuoteTime(std::string_view when, const DateTime& now) {
    const int month = nummonth(field(when, ' ', 1));
    const auto day = static_cast<int>(val(field(when, ' ', 2)));
    const auto year = static_cast<int>(val(field(when, ' ', 3)));
    const std::string_view time = field(when, ' ', 5);
    if (month < 1 || day < 1 || day > 31 || year < 1 || time.find(':') == std::string_view::npos) return {};
    const auto hour = static_cast<int>(val(field(time, ':', 1)));
    const auto minute = static_cast<int>(val(field(time, ':', 2)));
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return {};
    return DateTime::fromFields(year, month, day, hour, minute, now.second());
}

// A code has an exchange suffix when the text after its first '-' is not empty.
bool hasExchangeSuffix(std::string_view code) {
    const std::size_t dash = code.find('-');
    return dash != std::string_view::npos && dash + 1 < code.size();
}

// Text that is ASCII throughout reads the same decoded or not.
bool isAscii(std::string_view bytes) {
    unsigned char any = 0;
    for (const char c : bytes) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// When the implied volatilities are searched: for the options kept, after the read (the
// reader's way); for every quote as it is read (the written-out form); never (to time the
// rest of a read).
enum class Volatilities { OfKeptOptions, OfEveryQuote, None };

class Reader {
public:
    Reader(const MarketContext& context, ProgressSink* progress, Volatilities volatilities = Volatilities::OfKeptOptions)
        : ctx_(context), progress_(progress), now_(context.clock.now()), volatilities_(volatilities),
          searchEveryQuote_(volatilities == Volatilities::OfEveryQuote) {}

    ChainResult read(std::istream& stream);

private:
    void take(std::string_view label, std::string_view bidText, std::string_view askText, std::string_view volumeText,
              std::string_view oiText, const char* type, std::int32_t& sideVolume);
    bool dropped(std::string_view label, std::string_view oiText) const;
    OptionPtr build(std::string_view label, std::string_view bidText, std::string_view askText,
                    std::string_view volumeText, std::string_view oiText, const char* type) const;
    void file(const OptionPtr& option);
    void keep(const OptionPtr& option);
    void searchVolatilities();

    const MarketContext& ctx_;
    ProgressSink* progress_;
    const DateTime now_;
    const Volatilities volatilities_;
    const bool searchEveryQuote_;
    ChainPtr chain_;
    bool consolidatedSeen_ = false;
    double lastStrike_ = 0; // of the last option taken, kept or not
    // Per-exchange options by lower-case code, so a merge finds its option without a scan.
    std::unordered_map<std::string, Option*> byCode_;
    // Options kept whose volatility is still to be searched, with the quote to search from.
    struct Pending {
        Option* option;
        double target;
    };
    std::vector<Pending> pending_;
    static constexpr std::size_t kOptionsWorthThreads = 2000;
};

ChainResult Reader::read(std::istream& stream) {
    LineReader lines(stream);
    std::string raw, line;
    auto nextLine = [&]() {
        if (!lines.next(raw)) {
            line.clear();
            return false;
        }
        if (isAscii(raw)) line.assign(raw);
        else line = text::decodeUtf8OrLatin1(raw);
        return true;
    };

    chain_ = std::make_shared<Chain>();
    chain_->init();
    chain_->span = 730;
    chain_->underlying = std::make_shared<Asset>();
    Asset& underlying = *chain_->underlying;

    nextLine();
    chain_->asset = std::string(field(line, ',', 1));
    const double last = val(field(line, ',', 2));
    underlying.market = std::string(text::between(chain_->asset, '(', ')'));

    nextLine();
    double bid = val(field(line, ',', 3));
    double ask = val(field(line, ',', 5));
    if (!(bid > 0 && ask > 0)) bid = ask = last;
    chain_->bid = bid;
    chain_->ask = ask;
    chain_->chainDate = parseQuoteTime(field(line, ',', 1), now_);

    if (chain_->chainDate.isNull() || ctx_.prefs.maxLapse < hoursBetween(chain_->chainDate, now_))
        return {nullptr, kQuoteFileTooOld};

    underlying.ask = ask;
    underlying.bid = bid;
    underlying.asset = underlying.Ticker = chain_->asset;
    underlying.currentDate = chain_->chainDate;
    underlying.assetType = "equity";
    chain_->multiple = 100;
    for (const UnderlyingKindPtr& kind : ctx_.kinds) {
        if (kind && text::equalsIgnoreCase(kind->asset, chain_->asset)) {
            underlying.assetType = kind->type;
            chain_->multiple = kind->multiple;
        }
    }

    nextLine(); // column headings
    chain_->minStrike = 100000;
    for (long j = 0; nextLine(); ++j) {
        if (progress_) progress_->advance(static_cast<std::int64_t>(raw.size()));
        const auto f = text::fields<14>(line, ',');
        if (!f[0].empty()) take(f[0], f[3], f[4], f[5], f[6], "Call", chain_->callVolume);
        if (!f[7].empty()) take(f[7], f[10], f[11], f[12], f[13], "Put", chain_->putVolume);
        if (lastStrike_ > 0) {
            chain_->minStrike = std::min(chain_->minStrike, lastStrike_);
            chain_->maxStrike = std::max(chain_->maxStrike, lastStrike_);
        }
        if (progress_ && j % 4 == 0) progress_->letEventsRun();
    }

    if (volatilities_ == Volatilities::OfKeptOptions) searchVolatilities();
    getAverageVol(*chain_, ctx_.messenger);
    findSensitivities(*chain_, ctx_.prefs.rfRate);
    chain_->getExpirations(now_);
    return {chain_, {}};
}

// Every option counts with its volume and strike; only those the chain keeps are built,
// unless every quote is searched as it is read.
void Reader::take(std::string_view label, std::string_view bidText, std::string_view askText,
                  std::string_view volumeText, std::string_view oiText, const char* type, std::int32_t& sideVolume) {
    if (!searchEveryQuote_ && dropped(label, oiText)) {
        sideVolume = addSaturated(sideVolume, toInt32(val(volumeText)));
        lastStrike_ = val(field(label, ' ', 3));
        return;
    }
    OptionPtr option = build(label, bidText, askText, volumeText, oiText, type);
    sideVolume = addSaturated(sideVolume, option->volume);
    file(option);
    lastStrike_ = option->strike;
}

// What file() would drop, read from the line alone: open interest below 1, or an exchange
// quote after the first consolidated one.
bool Reader::dropped(std::string_view label, std::string_view oiText) const {
    if (toInt32(val(oiText)) < 1) return true;
    return consolidatedSeen_ && hasExchangeSuffix(text::between(label, '(', ')'));
}

OptionPtr Reader::build(std::string_view label, std::string_view bidText, std::string_view askText,
                        std::string_view volumeText, std::string_view oiText, const char* type) const {
    auto o = std::make_shared<Option>();
    o->Ticker = std::string(text::between(label, '(', ')'));
    o->asset = chain_->asset;
    o->type = type;
    o->market = "cboe";
    o->multiple = chain_->multiple;
    o->stockAsk = chain_->ask;
    o->stockBid = chain_->bid;
    o->currentDate = now_;

    const bool isCall = o->type == "Call";
    o->strike = val(field(label, ' ', 3));
    o->relativeStrike = isCall ? o->strike - chain_->bid : o->strike - chain_->ask;

    OptionQuote quote;
    quote.expirationYear = 2000 + static_cast<std::int64_t>(toInt32(val(field(label, ' ', 1))));
    quote.expirationMonth = nummonth(field(label, ' ', 2));
    quote.bid = val(bidText);
    quote.ask = val(askText);
    quote.volume = toInt32(val(volumeText));
    quote.oi = toInt32(val(oiText));
    completeOption(*o, quote, ctx_, searchEveryQuote_);
    return o;
}

void Reader::keep(const OptionPtr& option) {
    // Its volatility comes from its own quote, not the average of later quotes merged into it.
    if (volatilities_ == Volatilities::OfKeptOptions) pending_.push_back({option.get(), option->bid == 0 ? option->ask : option->bid});
    chain_->loadedOptions.push_back(option);
}

// The volatility searches of the options kept, shared among the cores of a large file; each
// option's result depends on nothing but its own quote, so the threads change nothing.
void Reader::searchVolatilities() {
    const double rfRate = ctx_.prefs.rfRate;
    auto search = [&](std::size_t from, std::size_t step) {
        for (std::size_t i = from; i < pending_.size(); i += step)
            pending_[i].option->implied = impliedVolatility(*pending_[i].option, rfRate, pending_[i].target);
    };
    const std::size_t threads =
        pending_.size() >= kOptionsWorthThreads ? std::max(1u, std::thread::hardware_concurrency()) : 1;
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(search, t, threads);
        } catch (const std::system_error&) {
            // No thread to be had: its share is searched below.
            for (std::size_t i = t; i < pending_.size(); i += threads)
                pending_[i].option->implied = impliedVolatility(*pending_[i].option, rfRate, pending_[i].target);
        }
    }
    search(0, threads);
    for (std::thread& h : helpers) h.join();
    pending_.clear();
}

void Reader::file(const OptionPtr& option) {
    if (option->oi < 1) return;
    if (!hasExchangeSuffix(option->Ticker)) {
        keep(option);
        consolidatedSeen_ = true;
        return;
    }
    if (consolidatedSeen_) return;
    const auto [it, inserted] = byCode_.try_emplace(text::toLower(option->Ticker), option.get());
    if (inserted) {
        keep(option);
        return;
    }
    Option& stored = *it->second;
    const double n = stored.count;
    stored.bid = (stored.bid * n + option->bid) / (n + 1);
    stored.ask = (stored.ask * n + option->ask) / (n + 1);
    stored.volume = addSaturated(stored.volume, option->volume);
    stored.count += 1;
}

} // namespace

ChainResult writeoptions(std::istream& stream, const MarketContext& context, ProgressSink* progress) {
    try {
        return Reader(context, progress).read(stream);
    } catch (const std::exception&) {
        return {nullptr, kWriteOptionsFailed};
    }
}

DateTime quoteFileTime(std::istream& stream, const DateTime& now) {
    LineReader lines(stream);
    std::string raw;
    if (!lines.next(raw) || !lines.next(raw)) return {};
    return parseQuoteTime(field(text::decodeUtf8OrLatin1(raw), ',', 1), now);
}

ChainResult writeoptionsSearchingEveryQuote(std::istream& stream, const MarketContext& context) {
    try {
        return Reader(context, nullptr, Volatilities::OfEveryQuote).read(stream);
    } catch (const std::exception&) {
        return {nullptr, kWriteOptionsFailed};
    }
}

ChainResult writeoptionsWithoutVolatilities(std::istream& stream, const MarketContext& context) {
    try {
        return Reader(context, nullptr, Volatilities::None).read(stream);
    } catch (const std::exception&) {
        return {nullptr, kWriteOptionsFailed};
    }
}

} // namespace vexa::Globals
