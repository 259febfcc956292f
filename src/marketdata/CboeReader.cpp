#include "marketdata/CboeReader.h"

#include "marketdata/DelayedQuotes.h"
#include "marketdata/LineReader.h"
#include "marketdata/OptionQuote.h"
#include "marketdata/QuoteLayout.h"
#include "model/FieldCheck.h"
#include "model/Format.h"
#include "model/Months.h"
#include "model/Numbers.h"
#include "model/RecordPool.h"
#include "model/Text.h"
#include "portfolio/Readings.h"
#include "pricing/MarketModel.h"
#include "pricing/OptionMeasures.h"
#include "pricing/Sensitivities.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vexa::Globals {
namespace {

using text::field;
using text::val;

// The whole number of a date or time field; −1, which no field takes, when the text holds
// a number beyond 32 bits.
int dateField(std::string_view text) {
    const double v = val(text);
    return std::fabs(v) < 2147483648.0 ? static_cast<int>(v) : -1;
}

// The quote time of line 2: "Jun 12 2006 @ 10:24 ET". Year, month, day, hour and minute
// are taken together; the seconds are those of the moment of reading.
DateTime parseQuoteTime(std::string_view when, const DateTime& now) {
    const int month = nummonth(field(when, ' ', 1));
    const auto day = dateField(field(when, ' ', 2));
    const auto year = dateField(field(when, ' ', 3));
    const std::string_view time = field(when, ' ', 5);
    if (month < 1 || day < 1 || day > 31 || year < fields::kFirstYear || year > fields::kLastYear ||
        time.find(':') == std::string_view::npos)
        return {};
    const auto hour = dateField(field(time, ':', 1));
    const auto minute = dateField(field(time, ':', 2));
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return {};
    return DateTime::fromFields(year, month, day, hour, minute, now.second());
}

// The month a word names, in full or abbreviated to three letters or more ("Mar", "March");
// 0 for any other word.
int monthOfWord(std::string_view word) {
    if (word.size() < 3) return 0;
    for (int m = 1; m <= 12; ++m) {
        const std::string name = monthText(m, "Long");
        if (word.size() <= name.size() &&
            text::equalsIgnoreCase(std::string_view(name).substr(0, word.size()), word))
            return m;
    }
    return 0;
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    const int n = text::countFields(s, ' ');
    for (int i = 1; i <= n; ++i)
        if (const std::string_view w = field(s, ' ', i); !w.empty()) out.push_back(w);
    return out;
}

// The quote time as later files may also write it, after an optional label:
// "Date: March 20, 2020 at 4:15 PM EDT". Month (in full or abbreviated), day and year come
// first; the time is the first word after them holding ':', on a 12-hour clock when "AM"
// or "PM" follows it (or ends it).
DateTime parseLongQuoteTime(std::string_view when, const DateTime& now) {
    std::vector<std::string_view> w = words(when);
    if (!w.empty() && w.front().back() == ':') w.erase(w.begin());
    if (w.size() < 4) return {};
    const int month = monthOfWord(w[0]);
    const auto day = dateField(w[1]);
    const auto year = dateField(w[2]);
    if (month < 1 || day < 1 || day > 31 || year < fields::kFirstYear || year > fields::kLastYear) return {};
    for (std::size_t i = 3; i < w.size(); ++i) {
        const std::string_view time = w[i];
        if (time.find(':') == std::string_view::npos) continue;
        auto hour = dateField(field(time, ':', 1));
        const auto minute = dateField(field(time, ':', 2));
        const std::string_view after = i + 1 < w.size() ? w[i + 1] : std::string_view();
        const auto hasMarker = [&](std::string_view marker) {
            return text::equalsIgnoreCase(after, marker) ||
                   (time.size() > 2 && text::equalsIgnoreCase(time.substr(time.size() - 2), marker));
        };
        const bool pm = hasMarker("PM"), am = hasMarker("AM");
        if ((pm || am) && (hour < 1 || hour > 12)) return {};
        if (pm && hour < 12) hour += 12;
        if (am && hour == 12) hour = 0;
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return {};
        return DateTime::fromFields(year, month, day, hour, minute, now.second());
    }
    return {};
}

// The quote time of line 2 in the layout's forms: the 2006 form of field 1 only in the
// files of the fourteen headings; in the later files either form, the long one perhaps
// spread over two fields by the comma after its day.
DateTime quoteTimeOf(QuoteLayout layout, std::string_view line2, const DateTime& now) {
    const DateTime classic = parseQuoteTime(field(line2, ',', 1), now);
    if (layout != QuoteLayout::Osi || !classic.isNull()) return classic;
    const DateTime inOneField = parseLongQuoteTime(field(line2, ',', 1), now);
    if (!inOneField.isNull()) return inOneField;
    const std::size_t comma = line2.find(',');
    if (comma == std::string_view::npos) return {};
    return parseLongQuoteTime(line2.substr(0, line2.find(',', comma + 1)), now);
}

// The year of line 2's quote time when it is a number no quote file carries ("2147483647"),
// in the quote time's first field, after its month in either form; empty otherwise.
std::string absurdYearOf(std::string_view line2) {
    const std::string_view when = field(line2, ',', 1);
    std::vector<std::string_view> w = words(when);
    if (!w.empty() && w.front().back() == ':') w.erase(w.begin());
    if (w.size() < 3 || (nummonth(w[0]) < 1 && monthOfWord(w[0]) < 1)) return {};
    std::string_view year = w[2];
    if (!year.empty() && year.back() == ',') year.remove_suffix(1);
    if (year.empty() || !std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    const int y = dateField(year);
    if (y >= fields::kFirstYear && y <= fields::kLastYear) return {};
    return std::string(year);
}

// The time zone line 2 names after its quote time ("15:59 ET", "4:15 PM EDT"): the word of
// letters after the time and its AM or PM; empty when there is none.
std::string zoneAfterTime(std::string_view when, bool& timeSeen) {
    const std::vector<std::string_view> w = words(when);
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i].find(':') == std::string_view::npos || w[i].back() == ':') continue;
        timeSeen = true;
        std::size_t next = i + 1;
        if (next < w.size() &&
            (text::equalsIgnoreCase(w[next], "AM") || text::equalsIgnoreCase(w[next], "PM")))
            ++next;
        if (next >= w.size()) return {};
        const std::string_view zone = w[next];
        const bool letters =
            !zone.empty() && zone.size() <= 5 &&
            std::all_of(zone.begin(), zone.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        return letters ? std::string(zone) : std::string();
    }
    return {};
}

std::string quoteZoneOf(std::string_view line2) {
    bool timeSeen = false;
    std::string zone = zoneAfterTime(field(line2, ',', 1), timeSeen);
    if (timeSeen) return zone;
    // The long form spread over two fields by the comma after its day.
    const std::size_t comma = line2.find(',');
    if (comma == std::string_view::npos) return {};
    return zoneAfterTime(line2.substr(0, line2.find(',', comma + 1)), timeSeen);
}

// A number that may follow a label and a colon ("Last: 2304.92"); a plain number as it is.
std::string_view labelledNumber(std::string_view text) {
    const std::string_view t = text::trim(text);
    const std::size_t colon = t.find(':');
    if (colon != std::string_view::npos && val(t) == 0) return t.substr(colon + 1);
    return t;
}

// The underlying's bid or ask in line 2 of the later files: the field after one holding
// only the label ("Bid,2304.50"), or the number after the label and a colon in one field
// ("Bid: 2304.50"); nothing when the line has neither.
std::string_view quoteAfterLabel(std::string_view line, std::string_view label) {
    const int n = text::countFields(line, ',');
    for (int i = 1; i <= n; ++i) {
        const std::string_view f = text::trim(field(line, ',', i));
        if (text::equalsIgnoreCase(f, label)) return field(line, ',', i + 1);
        if (f.size() > label.size() && text::equalsIgnoreCase(f.substr(0, label.size()), label)) {
            const std::string_view rest = text::trim(f.substr(label.size()));
            if (!rest.empty() && rest.front() == ':') return rest.substr(1);
        }
    }
    return {};
}

// The expiration date of a line of the later files: "03/23/2020" (month, day, year), or
// words holding a month name, the day and the year ("Mon Mar 23 2020").
struct Day {
    int year = 0, month = 0, day = 0;
    bool known() const { return month != 0; }
};

Day parseExpirationField(std::string_view text) {
    const std::string_view t = text::trim(text);
    Day d;
    if (t.find('/') != std::string_view::npos) {
        d.month = dateField(field(t, '/', 1));
        d.day = dateField(field(t, '/', 2));
        d.year = dateField(field(t, '/', 3));
    } else {
        const std::vector<std::string_view> w = words(t);
        for (std::size_t i = 0; i + 2 < w.size(); ++i) {
            if (const int m = monthOfWord(w[i]); m != 0) {
                d.month = m;
                d.day = dateField(w[i + 1]);
                d.year = dateField(w[i + 2]);
                break;
            }
        }
    }
    if (d.year >= 0 && d.year < 100) d.year += 2000;
    const bool real = d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 &&
                      d.year >= fields::kFirstYear && d.year <= fields::kLastYear &&
                      DateTime::fromFields(d.year, d.month, d.day).day() == d.day;
    return real ? d : Day{};
}

// A figure the exchange computed, NaN when its field is empty.
double quotedFigure(std::string_view text) {
    return text::trim(text).empty() ? std::numeric_limits<double>::quiet_NaN() : val(text);
}

// A code has an exchange suffix when the text after its first '-' is not empty.
bool hasExchangeSuffix(std::string_view code) {
    const std::size_t dash = code.find('-');
    return dash != std::string_view::npos && dash + 1 < code.size();
}

// Text that is ASCII throughout reads the same decoded or not.
bool isAscii(std::string_view bytes) {
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// When the implied volatilities are searched: for the options kept, after the read (the
// reader's way); for every quote as it is read (the written-out form); never (to time the
// rest of a read).
enum class Volatilities { OfKeptOptions, OfEveryQuote, None };

// One side of a series line, as the file gives it.
struct Side {
    // The 2006 and 2010–2019 files: the option's text, "06 Jun 25.00 (XYZ FE-E)". The later
    // files: the OSI ticker.
    std::string_view label;
    std::string_view bid, ask, volume, oi;
    std::string_view iv, delta, gamma; // the later files only
    std::string_view theta, vega, rho; // the delayed quotes only
};

// What the first two lines of a file give: the underlying's name, its last price, bid and
// ask as written, and the quote time.
struct Heading {
    std::string asset;
    std::string_view last, bid, ask;
    DateTime quoteTime;
    std::string_view volume; // the underlying's shares traded, when the source gives them
};

// The underlying's volume of a heading: a whole number of shares, 0 when it is missing or
// not a sound count.
std::int64_t underlyingVolumeOf(std::string_view text) {
    const std::optional<double> v = fields::number(text::trim(text));
    if (!v || !(*v > 0) || !(*v < 9.0e15)) return 0;
    return static_cast<std::int64_t>(std::llround(*v));
}

// The volatility searches of the options a chain keeps, each from the quote it was built
// from, and the sensitivities of those that get a volatility. Each result depends on
// nothing but the option's own quote and the fields set when it was built, which no later
// quote merged into it changes; so once the chain holds enough options to be worth it, the
// searches run on the other cores while the reading goes on, and what is left when it
// ends is shared among all the cores. The results are the same whichever core runs them.
class KeptOptionSearches {
public:
    explicit KeptOptionSearches(double rfRate) : rfRate_(rfRate) {}
    KeptOptionSearches(const KeptOptionSearches&) = delete;
    KeptOptionSearches& operator=(const KeptOptionSearches&) = delete;
    // A read given up midway: the searches still to run are dropped.
    ~KeptOptionSearches() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            closed_ = abandoned_ = true;
        }
        ready_.notify_all();
        for (std::thread& h : helpers_)
            h.join();
    }

    // `option` stays where it is until finish(); `target` is its quote (the bid, or the ask
    // when the bid is 0).
    void add(Option* option, double target) {
        open_.push_back({option, target});
        ++count_;
        if (helpers_.empty() && count_ == kOptionsWorthThreads) startHelpers();
        if (!helpers_.empty() && open_.size() >= kBatch) handOver();
    }

    // No more searches come: the helpers take those not yet handed over.
    void close() {
        if (helpers_.empty()) return;
        handOver();
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

    // Runs every search still to run, sharing them with the helpers, and waits for theirs.
    void finish() {
        close();
        if (helpers_.empty()) {
            run(open_);
            open_.clear();
            return;
        }
        work();
        for (std::thread& h : helpers_)
            h.join();
        helpers_.clear();
    }

private:
    struct Item {
        Option* option;
        double target;
    };
    static constexpr std::size_t kOptionsWorthThreads = 2000;
    static constexpr std::size_t kBatch = 256;

    void run(const std::vector<Item>& items) const {
        for (const Item& item : items) {
            Option& o = *item.option;
            o.implied = impliedVolatility(o, rfRate_, item.target);
            // With a volatility of its own, an option's sensitivities do not depend on the
            // chain's average, which stands in only for those without.
            if (o.implied > 0) findSensitivities(o, rfRate_, 0.0);
        }
    }

    void startHelpers() {
        const unsigned cores = std::thread::hardware_concurrency();
        for (unsigned t = 1; t < cores; ++t) {
            try {
                helpers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break; // no thread to be had: the searches run on the cores there are
            }
        }
    }

    // The searches not yet handed over go to the helpers, in batches of kBatch.
    void handOver() {
        if (open_.empty()) return;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            for (std::size_t from = 0; from < open_.size(); from += kBatch)
                batches_.emplace_back(open_.begin() + static_cast<std::ptrdiff_t>(from),
                                      open_.begin() +
                                          static_cast<std::ptrdiff_t>(std::min(from + kBatch, open_.size())));
        }
        open_.clear();
        ready_.notify_all();
    }

    // Runs batches until none is left and no more will come.
    void work() {
        for (;;) {
            std::vector<Item> batch;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return abandoned_ || !batches_.empty() || closed_; });
                if (abandoned_ || batches_.empty()) return;
                batch = std::move(batches_.front());
                batches_.pop_front();
            }
            run(batch);
        }
    }

    const double rfRate_;
    std::vector<Item> open_; // not yet handed over
    std::size_t count_ = 0;
    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::vector<Item>> batches_;
    bool closed_ = false, abandoned_ = false;
};

class Reader {
public:
    Reader(const MarketContext& context, ProgressSink* progress,
           Volatilities volatilities = Volatilities::OfKeptOptions)
        : ctx_(context), progress_(progress), now_(context.clock.now()), volatilities_(volatilities),
          searchEveryQuote_(volatilities == Volatilities::OfEveryQuote),
          market_(volatilities != Volatilities::None && context.prefs.pricing == Preference::Pricing::Market),
          searches_(context.prefs.rfRate) {}

    ChainResult read(std::istream& stream);
    ChainResult read(const QuoteSheet& sheet);

private:
    // The chain begun from its heading: the underlying's quote (the later layout's rule for
    // a missing or wide quote), the quote time and its age, the kind of underlying. A
    // failure when the heading cannot be used.
    std::optional<ChainResult> begin(const Heading& heading, std::string& warning);
    // The chain completed after its last line: volatilities, averages, sensitivities,
    // expirations, and what the user should be told.
    ChainResult finish(bool incomplete, const std::string& warning);
    // The same on the market's terms: every expiration fitted, then the searches.
    ChainResult finishOnMarketTerms(bool incomplete, const std::string& warning);
    // The chain with what the reading has to say of it.
    ChainResult completed(bool incomplete, const std::string& warning);
    // Widens the chain's strike range by the strike of the option taken last.
    void widenStrikes();
    void readClassicLine(std::string_view line, std::int64_t number);
    void readOsiLine(std::string_view line, std::int64_t number);
    // What makes a side's figures unusable; empty when they can be read.
    std::string problemOf(const Side& side, const char* type, std::string_view strike) const;
    std::string_view codeOf(const Side& side) const;
    double strikeOf(const Side& side) const;
    void take(const Side& side, const char* type, std::int32_t& sideVolume);
    bool dropped(const Side& side) const;
    OptionPtr build(const Side& side, const char* type);
    void file(const OptionPtr& option);
    static void merge(Option& stored, double bid, double ask, std::int32_t volume);
    void keep(const OptionPtr& option);

    const MarketContext& ctx_;
    ProgressSink* progress_;
    const DateTime now_;
    const Volatilities volatilities_;
    const bool searchEveryQuote_;
    // The market's terms: the options' volatilities are searched once every expiration has
    // been fitted, after the read.
    const bool market_;
    QuoteLayout layout_ = QuoteLayout::Unknown;
    std::string symbol_; // the underlying's symbol, which the roots of mini options extend
    ChainPtr chain_;
    bool consolidatedSeen_ = false;
    double lastStrike_ = 0; // of the last option taken, kept or not
    // The strike and expiration of the line being read (the later files).
    double lineStrike_ = 0;
    Day lineDay_;
    // Per-exchange options by lower-case code, so a merge finds its option without a scan.
    std::unordered_map<std::string, Option*> byCode_;
    // Lines (or a sheet's options) left out for a figure that cannot be right.
    fields::Skipped skipped_;
    const char* unit_ = "line";
    // Where the options kept are made, together, and the expirations worked out for them.
    const std::shared_ptr<RecordPool> pool_ = std::make_shared<RecordPool>();
    ExpirationMemo expirations_;
    // The searches of the options kept; after chain_, so that a read given up midway stops
    // them before its options go.
    KeptOptionSearches searches_;

public:
    // Far more lines than the largest quote file holds (some 200,000).
    static constexpr std::int64_t kMaxLines = 4'000'000;
};

std::string overlongLine(const LineReader& lines) {
    return "This file is not a CBOE quote file: its line " + std::to_string(lines.lineNumber()) +
           " is longer than " + lines.limitText() + ", far longer than any line of a quote file.";
}

ChainResult Reader::read(std::istream& stream) {
    LineReader lines(stream);
    std::string raw, line;
    auto nextLine = [&]() {
        if (!lines.next(raw)) {
            line.clear();
            return false;
        }
        if (isAscii(raw))
            line.assign(raw);
        else
            line = text::decodeUtf8OrLatin1(raw);
        return true;
    };

    // A stream without a single line holds no quote time, and is answered as such; files
    // are looked at before they are read (readQuoteFile), so an empty one never gets here.
    if (!nextLine()) return ChainResult::failure(lines.overlong() ? overlongLine(lines) : kQuoteFileTooOld);
    const std::string first = line;
    nextLine();
    const std::string second = line;
    nextLine(); // column headings
    if (lines.overlong()) return ChainResult::failure(overlongLine(lines));
    layout_ = quoteLayout(line);
    if (layout_ == QuoteLayout::Unknown) return ChainResult::failure(kNotAQuoteFile);
    // A last line that stops short of the heading's number of fields was cut off.
    const int headingFields = text::countFields(line, ',');

    const bool osi = layout_ == QuoteLayout::Osi;
    std::string warning;
    const std::string zone = quoteZoneOf(second);
    const Heading heading{std::string(field(first, ',', 1)),
                          osi ? labelledNumber(field(first, ',', 2)) : field(first, ',', 2),
                          osi ? quoteAfterLabel(second, "Bid") : field(second, ',', 3),
                          osi ? quoteAfterLabel(second, "Ask") : field(second, ',', 5),
                          quoteTimeOf(layout_, second, now_),
                          quoteAfterLabel(second, "Vol").empty() ? quoteAfterLabel(second, "Volume")
                                                                 : quoteAfterLabel(second, "Vol")};
    if (heading.quoteTime.isNull())
        if (const std::string year = absurdYearOf(second); !year.empty())
            return ChainResult::failure("This file's quote time names the year " + year +
                                        ", which no quote file carries: its date cannot be read.");
    if (std::optional<ChainResult> failed = begin(heading, warning)) return std::move(*failed);
    chain_->quoteZone = zone;

    bool incomplete = false;
    for (long j = 0; nextLine(); ++j) {
        if (!lines.lineEnded() && text::countFields(line, ',') < headingFields) {
            incomplete = true;
            break;
        }
        if (lines.lineNumber() > kMaxLines)
            return ChainResult::failure("This file is not a CBOE quote file: it holds more than " +
                                        formatNumber(static_cast<double>(kMaxLines), "#,##0") +
                                        " lines, far more than any quote file.");
        if (progress_) progress_->advance(static_cast<std::int64_t>(raw.size()));
        if (osi)
            readOsiLine(line, lines.lineNumber());
        else
            readClassicLine(line, lines.lineNumber());
        widenStrikes();
        if (progress_ && j % 4 == 0) progress_->letEventsRun();
    }
    if (lines.overlong()) return ChainResult::failure(overlongLine(lines));
    return finish(incomplete, warning);
}

ChainResult Reader::read(const QuoteSheet& sheet) {
    layout_ = QuoteLayout::Osi;
    unit_ = "option";
    std::string warning;
    if (std::optional<ChainResult> failed =
            begin({sheet.asset, sheet.last, sheet.bid, sheet.ask, sheet.quoteTime, sheet.volume}, warning))
        return std::move(*failed);
    chain_->delayed = sheet.delayed;
    chain_->quoteZone = sheet.zone;
    for (const auto& [number, why] : sheet.skipped)
        skipped_.add(number, why);
    for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
        const QuoteSheet::Row& row = sheet.rows[i];
        if (progress_) progress_->advance(row.bytes);
        const Side side{row.code,  row.bid,   row.ask,   row.volume, row.oi, row.iv,
                        row.delta, row.gamma, row.theta, row.vega,   row.rho};
        const char* type = row.put ? "Put" : "Call";
        if (std::string problem = problemOf(side, row.put ? "put" : "call", row.strike); !problem.empty()) {
            skipped_.add(row.number, std::move(problem));
            continue;
        }
        lineStrike_ = val(row.strike);
        lineDay_ = {row.year, row.month, row.day};
        take(side, type, row.put ? chain_->putVolume : chain_->callVolume);
        widenStrikes();
        if (progress_ && i % 16 == 0) progress_->letEventsRun();
    }
    return finish(false, warning);
}

void Reader::widenStrikes() {
    if (lastStrike_ > 0) {
        chain_->minStrike = std::min(chain_->minStrike, lastStrike_);
        chain_->maxStrike = std::max(chain_->maxStrike, lastStrike_);
    }
}

std::optional<ChainResult> Reader::begin(const Heading& heading, std::string& warning) {
    const bool osi = layout_ == QuoteLayout::Osi;
    chain_ = std::make_shared<Chain>();
    chain_->init();
    chain_->span = 730;
    chain_->underlying = std::make_shared<Asset>();
    Asset& underlying = *chain_->underlying;

    chain_->asset = heading.asset;
    for (const std::string& problem : {fields::priceProblem(heading.last, "the underlying's last price"),
                                       fields::priceProblem(heading.bid, "the underlying's bid"),
                                       fields::priceProblem(heading.ask, "the underlying's ask")})
        if (!problem.empty()) return ChainResult::failure("This file cannot be read: " + problem + ".");
    const double last = val(heading.last);
    symbol_ = underlyingSymbol(chain_->asset);
    underlying.market = osi ? symbol_ : std::string(text::between(chain_->asset, '(', ')'));

    double bid = val(heading.bid);
    double ask = val(heading.ask);
    if (!(bid > 0 && ask > 0)) {
        if (osi)
            warning = "The underlying's bid or ask is missing from this file; its last price, " +
                      formatNumber(last, "0.00") + ", stands for both.";
        bid = ask = last;
    } else if (osi && last > 0 && std::fabs(ask - bid) > 0.05 * last) {
        // Indices are quoted so: a bid and an ask far from each other and from the last sale.
        warning = "The underlying's bid (" + formatNumber(bid, "0.00") + ") and ask (" +
                  formatNumber(ask, "0.00") +
                  ") in this file are more than 5 % of its last price apart; the last price, " +
                  formatNumber(last, "0.00") + ", stands for both.";
        bid = ask = last;
    }
    chain_->bid = bid;
    chain_->ask = ask;
    chain_->chainDate = heading.quoteTime;
    chain_->underlyingVolume = underlyingVolumeOf(heading.volume);

    if (chain_->chainDate.isNull() || ctx_.prefs.maxLapse < hoursBetween(chain_->chainDate, now_))
        return ChainResult::failure(kQuoteFileTooOld);
    // Quotes are never from tomorrow: a quote time more than a day ahead of the clock is wrong.
    if (std::string problem = futureQuoteTimeProblem(chain_->chainDate, now_); !problem.empty())
        return ChainResult::failure(std::move(problem));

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

    chain_->minStrike = 100000;
    return std::nullopt;
}

ChainResult Reader::finish(bool incomplete, const std::string& warning) {
    if (market_) return finishOnMarketTerms(incomplete, warning);
    const bool keptSearched = volatilities_ == Volatilities::OfKeptOptions;
    // While the helpers search, the expirations and the texts of the options are made here.
    if (keptSearched) searches_.close();
    chain_->getExpirations(now_);
    // The texts of the options built here are made now, once: getExpirations made them all
    // for a chain whose texts name the day, and none for another.
    if (!searchEveryQuote_ && !chain_->sharesMonths())
        for (const OptionPtr& o : chain_->loadedOptions)
            if (o) o->makeDescription();
    if (keptSearched) {
        searches_.finish();
        getAverageVol(*chain_, ctx_.messenger);
        // The searches gave the sensitivities of the options with a volatility; the chain's
        // average stands in for the volatility of the others.
        for (const OptionPtr& o : chain_->loadedOptions)
            if (o && !(o->implied > 0)) findSensitivities(*o, ctx_.prefs.rfRate, chain_->aveVol);
    } else {
        getAverageVol(*chain_, ctx_.messenger);
        findSensitivities(*chain_, ctx_.prefs.rfRate);
    }

    return completed(incomplete, warning);
}

ChainResult Reader::finishOnMarketTerms(bool incomplete, const std::string& warning) {
    chain_->getExpirations(now_);
    if (!chain_->sharesMonths())
        for (const OptionPtr& o : chain_->loadedOptions)
            if (o) o->makeDescription();
    calibrateChain(*chain_, ctx_.prefs.rfRate, europeanExercise(chain_->asset, ctx_.kinds));
    for (const OptionPtr& o : chain_->loadedOptions)
        if (o) searches_.add(o.get(), searchTarget(*o));
    searches_.finish();
    getAverageVol(*chain_, ctx_.messenger);
    // The options without a volatility of their own take the chain's average, shared between
    // this core and another in a large chain.
    std::vector<Option*> without;
    for (const OptionPtr& o : chain_->loadedOptions)
        if (o && !(o->implied > 0)) without.push_back(o.get());
    const double rfRate = ctx_.prefs.rfRate, average = chain_->aveVol;
    const auto measure = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            findSensitivities(*without[i], rfRate, average);
    };
    const std::size_t half = without.size() / 2;
    std::thread helper;
    if (without.size() >= 1000 && std::thread::hardware_concurrency() > 1) {
        try {
            helper = std::thread(measure, half, without.size());
        } catch (const std::system_error&) {
            // No thread to be had: this core measures them all.
        }
    }
    measure(0, helper.joinable() ? half : without.size());
    if (helper.joinable()) helper.join();
    return completed(incomplete, warning);
}

ChainResult Reader::completed(bool incomplete, const std::string& warning) {
    ChainResult result(chain_);
    result.warn(warning);
    if (incomplete) {
        const std::size_t n = chain_->loadedOptions.size();
        result.warn("This quote file is incomplete: its last line is cut off. " + std::to_string(n) +
                    (n == 1 ? " option was" : " options were") + " read from its complete lines.");
        chain_->incomplete = true;
    }
    if (!skipped_.empty()) result.warn(skipped_.summary(unit_));
    return result;
}

std::string Reader::problemOf(const Side& side, const char* type, std::string_view strike) const {
    // Most lines are sound: the message is made only for the first field at fault.
    using fields::Fault;
    const std::pair<Fault, std::string_view> checks[] = {
        {fields::priceFault(strike), strike},          {fields::priceFault(side.bid), side.bid},
        {fields::priceFault(side.ask), side.ask},      {fields::countFault(side.volume), side.volume},
        {fields::countFault(side.oi), side.oi},        {fields::figureFault(side.iv), side.iv},
        {fields::figureFault(side.delta), side.delta}, {fields::figureFault(side.gamma), side.gamma},
        {fields::figureFault(side.theta), side.theta}, {fields::figureFault(side.vega), side.vega},
        {fields::figureFault(side.rho), side.rho},
    };
    static const char* const names[] = {
        "strike", "bid",   "ask",  "volume", "open interest", "implied volatility", "delta",
        "gamma",  "theta", "vega", "rho"};
    for (std::size_t i = 0; i < std::size(checks); ++i)
        if (checks[i].first != Fault::None)
            return fields::describe(checks[i].first, checks[i].second,
                                    std::string("the ") + type + "'s " + names[i]);
    return {};
}

// Call in fields 1 and 4 to 7, put in fields 8 and 11 to 14. A line with a figure that
// cannot be right is left out whole, and counted.
void Reader::readClassicLine(std::string_view line, std::int64_t number) {
    const auto f = text::fields<14>(line, ',');
    const Side call{f[0], f[3], f[4], f[5], f[6], {}, {}, {}, {}, {}, {}};
    const Side put{f[7], f[10], f[11], f[12], f[13], {}, {}, {}, {}, {}, {}};
    std::string problem;
    if (!f[0].empty()) problem = problemOf(call, "call", field(call.label, ' ', 3));
    if (problem.empty() && !f[7].empty()) problem = problemOf(put, "put", field(put.label, ' ', 3));
    if (!problem.empty()) {
        skipped_.add(number, std::move(problem));
        return;
    }
    if (!f[0].empty()) take(call, "Call", chain_->callVolume);
    if (!f[7].empty()) take(put, "Put", chain_->putVolume);
}

// Expiration date in field 1, the call in fields 2 to 11, the strike in 12, the put in 13 to 22.
void Reader::readOsiLine(std::string_view line, std::int64_t number) {
    const auto f = text::fields<22>(line, ',');
    const Side call{f[1], f[4], f[5], f[6], f[10], f[7], f[8], f[9], {}, {}, {}};
    const Side put{f[12], f[15], f[16], f[17], f[21], f[18], f[19], f[20], {}, {}, {}};
    const bool hasCall = !text::trim(f[1]).empty(), hasPut = !text::trim(f[12]).empty();
    std::string problem;
    if (hasCall) problem = problemOf(call, "call", f[11]);
    if (problem.empty() && hasPut) problem = problemOf(put, "put", f[11]);
    if (!problem.empty()) {
        skipped_.add(number, std::move(problem));
        return;
    }
    lineStrike_ = val(f[11]);
    lineDay_ = parseExpirationField(f[0]);
    if (hasCall) take(call, "Call", chain_->callVolume);
    if (hasPut) take(put, "Put", chain_->putVolume);
}

std::string_view Reader::codeOf(const Side& side) const {
    return layout_ == QuoteLayout::Osi ? text::trim(side.label) : text::between(side.label, '(', ')');
}

double Reader::strikeOf(const Side& side) const {
    return layout_ == QuoteLayout::Osi ? lineStrike_ : val(field(side.label, ' ', 3));
}

// Every option counts with its volume and strike; only those the chain keeps are built,
// unless every quote is searched as it is read.
void Reader::take(const Side& side, const char* type, std::int32_t& sideVolume) {
    if (!searchEveryQuote_ && dropped(side)) {
        sideVolume = addSaturated(sideVolume, toInt32(val(side.volume)));
        lastStrike_ = strikeOf(side);
        return;
    }
    // Another exchange's quote of an option kept merges into it with the figures of its
    // line, which are those the option it would make holds.
    if (!searchEveryQuote_ && hasExchangeSuffix(codeOf(side))) {
        if (const auto it = byCode_.find(text::toLower(codeOf(side))); it != byCode_.end()) {
            const std::int32_t volume = toInt32(val(side.volume));
            merge(*it->second, val(side.bid), val(side.ask), volume);
            sideVolume = addSaturated(sideVolume, volume);
            lastStrike_ = strikeOf(side);
            return;
        }
    }
    OptionPtr option = build(side, type);
    sideVolume = addSaturated(sideVolume, option->volume);
    file(option);
    lastStrike_ = option->strike;
}

// What file() would drop, read from the line alone: open interest below 1, or an exchange
// quote after the first consolidated one.
bool Reader::dropped(const Side& side) const {
    if (toInt32(val(side.oi)) < 1) return true;
    return consolidatedSeen_ && hasExchangeSuffix(codeOf(side));
}

OptionPtr Reader::build(const Side& side, const char* type) {
    // Every option built is kept, but for the written-out form's: they go together.
    auto o = searchEveryQuote_ ? std::make_shared<Option>()
                               : std::allocate_shared<Option>(PoolAllocator<Option>(pool_));
    o->Ticker = std::string(codeOf(side));
    o->asset = chain_->asset;
    o->type = type;
    o->market = "cboe";
    o->multiple = chain_->multiple;
    o->stockAsk = chain_->ask;
    o->stockBid = chain_->bid;
    o->currentDate = now_;

    const bool isCall = o->type == "Call";
    o->strike = strikeOf(side);
    o->relativeStrike = isCall ? o->strike - chain_->bid : o->strike - chain_->ask;

    OptionQuote quote;
    if (layout_ == QuoteLayout::Classic) {
        quote.expirationYear = 2000 + static_cast<std::int64_t>(toInt32(val(field(side.label, ' ', 1))));
        quote.expirationMonth = nummonth(field(side.label, ' ', 2));
        // A 2010–2019 code names the day; a 2006 code does not, and the text alone counts.
        if (const std::optional<DayCode> code = parseDayCode(o->Ticker)) {
            quote.expirationYear = code->year;
            quote.expirationMonth = code->month;
            quote.expirationDay = code->day;
            if (isMiniRoot(code->root, symbol_)) o->multiple = kMiniMultiple;
        }
    } else {
        const std::optional<OsiTicker> ticker = parseOsiTicker(o->Ticker);
        Day day = lineDay_;
        if (!day.known() && ticker) day = {ticker->year, ticker->month, ticker->day};
        // A line without a readable date expires as a 2006 option of an unknown month does.
        quote.expirationYear = day.known() ? day.year : now_.year();
        quote.expirationMonth = day.month;
        quote.expirationDay = day.day;
        if (ticker && isMiniRoot(ticker->root, symbol_)) o->multiple = kMiniMultiple;
        o->quotedImplied = quotedFigure(side.iv);
        o->quotedDelta = quotedFigure(side.delta);
        o->quotedGamma = quotedFigure(side.gamma);
        o->quotedTheta = quotedFigure(side.theta);
        o->quotedVega = quotedFigure(side.vega);
        o->quotedRho = quotedFigure(side.rho);
    }
    quote.bid = val(side.bid);
    quote.ask = val(side.ask);
    quote.volume = toInt32(val(side.volume));
    quote.oi = toInt32(val(side.oi));
    if (searchEveryQuote_)
        completeOption(*o, quote, ctx_);
    else
        completeOptionOfChain(*o, quote, ctx_, expirations_); // its texts are made in finish()
    return o;
}

void Reader::keep(const OptionPtr& option) {
    // Its volatility comes from its own quote, not the average of later quotes merged into it.
    if (volatilities_ == Volatilities::OfKeptOptions && !market_)
        searches_.add(option.get(), option->bid == 0 ? option->ask : option->bid);
    chain_->loadedOptions.push_back(option);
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
    merge(*it->second, option->bid, option->ask, option->volume);
}

// A per-exchange quote of an option kept: bid and ask become the running means of the
// quotes so far, the volumes add up.
void Reader::merge(Option& stored, double bid, double ask, std::int32_t volume) {
    const double n = stored.count;
    stored.bid = (stored.bid * n + bid) / (n + 1);
    stored.ask = (stored.ask * n + ask) / (n + 1);
    stored.crossed = stored.bid > 0 && stored.ask > 0 && stored.bid > stored.ask;
    stored.volume = addSaturated(stored.volume, volume);
    stored.count += 1;
}

} // namespace

ChainResult writeoptions(std::istream& stream, const MarketContext& context, ProgressSink* progress) {
    try {
        return Reader(context, progress).read(stream);
    } catch (const std::exception&) {
        return ChainResult::failure(kWriteOptionsFailed);
    }
}

DateTime quoteFileTime(std::istream& stream, const DateTime& now) {
    LineReader lines(stream);
    std::string raw, second;
    if (!lines.next(raw) || !lines.next(second)) return {};
    const QuoteLayout layout =
        lines.next(raw) ? quoteLayout(text::decodeUtf8OrLatin1(raw)) : QuoteLayout::Unknown;
    return quoteTimeOf(layout, text::decodeUtf8OrLatin1(second), now);
}

ChainResult readQuoteSheet(const QuoteSheet& sheet, const MarketContext& context, ProgressSink* progress) {
    try {
        return Reader(context, progress).read(sheet);
    } catch (const std::exception&) {
        return ChainResult::failure(kWriteOptionsFailed);
    }
}

ChainResult writeoptionsSearchingEveryQuote(std::istream& stream, const MarketContext& context) {
    try {
        return Reader(context, nullptr, Volatilities::OfEveryQuote).read(stream);
    } catch (const std::exception&) {
        return ChainResult::failure(kWriteOptionsFailed);
    }
}

ChainResult writeoptionsWithoutVolatilities(std::istream& stream, const MarketContext& context) {
    try {
        return Reader(context, nullptr, Volatilities::None).read(stream);
    } catch (const std::exception&) {
        return ChainResult::failure(kWriteOptionsFailed);
    }
}

} // namespace vexa::Globals
