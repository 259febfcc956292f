#include "marketdata/DelayedQuotes.h"

#include "marketdata/CboeReader.h"
#include "marketdata/Historical.h"
#include "marketdata/QuoteLayout.h"
#include "model/FieldCheck.h"
#include "model/Format.h"
#include "model/Months.h"
#include "model/RecordPool.h"
#include "model/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace vexa {
namespace {

constexpr std::size_t kMaxSymbol = 12;

bool symbolCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The shortest plain decimal (no exponent, which the quote checks would read otherwise)
// that reads back as exactly `v`.
std::string numberText(double v) {
    std::array<char, 400> buf{};
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
    if (ec != std::errc()) return "?";
    return {buf.data(), end};
}

// A figure of the answer as the quote checks read it: a number in its shortest exact text,
// a text as it is, nothing for null or a missing key; anything else as a word the checks
// refuse.
std::string figureText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    switch (v.type()) {
    case QJsonValue::Double:
        return numberText(v.toDouble());
    case QJsonValue::String:
        return v.toString().trimmed().toStdString();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return v.toBool() ? "true" : "false";
    default:
        return "(a list)";
    }
}

std::string stringOf(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString().trimmed().toStdString() : std::string();
}

// The underlying's name in a chain: the symbol, an index marked with '^' as quote files
// mark it ("^SPX").
std::string assetName(const std::string& symbol) {
    return symbol.size() > 1 && symbol.front() == '_' ? "^" + symbol.substr(1) : symbol;
}

struct Answer {
    QJsonObject root, data;
    QJsonArray options;
    DateTime quoteTime;
};

// The answer's shape: an object with "timestamp" and "data", "data" with "options".
std::optional<Answer> shapeOf(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    Answer a;
    a.root = doc.object();
    const QJsonValue data = a.root.value(QLatin1String("data"));
    if (!data.isObject()) return std::nullopt;
    a.data = data.toObject();
    const QJsonValue options = a.data.value(QLatin1String("options"));
    if (!options.isArray()) return std::nullopt;
    a.options = options.toArray();
    a.quoteTime = DateTime::fromIso(stringOf(a.root, "timestamp"));
    if (a.quoteTime.isNull() || a.quoteTime.year() < 1900) return std::nullopt;
    return a;
}

// Whether the sheet gives a price of its underlying: a last price, or a bid and an ask,
// above 0. Figures that are no prices are the reader's to name.
bool usablePrice(const Globals::QuoteSheet& sheet) {
    const auto plain = [](const std::string& t) { return fields::priceFault(t) == fields::Fault::None; };
    const auto price = [](const std::string& t) { return text::val(t); };
    return !(plain(sheet.last) && plain(sheet.bid) && plain(sheet.ask) && !(price(sheet.last) > 0) &&
             !(price(sheet.bid) > 0 && price(sheet.ask) > 0));
}

// An answer of the service's usual shape read as it stands, without a JSON document: text
// in plain ASCII, strings without escapes, numbers as plain decimals of up to 24
// characters, every key of the answer and of its "data" once. It gives the sheet the
// document gives (sheetByDocument), and gives none for any other answer, or one that
// gives no sheet: those are the document's to read, and to name what is wrong with them.
class PlainAnswer {
public:
    explicit PlainAnswer(std::string_view text)
        : text_(text), p_(text.data()), end_(text.data() + text.size()) {}

    std::optional<Globals::QuoteSheet> sheet();
    // After sheet(): the answer is of the usual shape but lists more than kMaxDelayedOptions.
    bool tooMany() const { return tooMany_; }

private:
    // A value as the sheet takes it: a number's or a string's text (without its quotes).
    struct Value {
        enum Kind { Missing, Null, Number, String, True, False, List } kind = Missing;
        std::string_view text;
    };
    // The figures of one option; a key given twice counts with its last value, as in the
    // document.
    struct Quote {
        Value option, bid, ask, volume, oi, iv, delta, gamma, theta, vega, rho;
    };
    static constexpr int kDeepest = 64;
    static constexpr std::size_t kLongestNumber = 24;

    // Past blanks; false at the end of the text.
    bool space() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
        return p_ < end_;
    }
    // After the opening quote: the text up to the closing one.
    bool string(std::string_view& out) {
        const char* const start = p_;
        while (p_ < end_ && *p_ != '"') {
            const auto c = static_cast<unsigned char>(*p_);
            if (c < 0x20 || c > 0x7E || c == '\\') return false;
            ++p_;
        }
        if (p_ == end_) return false;
        out = std::string_view(start, static_cast<std::size_t>(p_ - start));
        ++p_;
        return true;
    }
    bool number(std::string_view& out) {
        const char* const start = p_;
        if (p_ < end_ && *p_ == '-') ++p_;
        const char* const digits = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
            ++p_;
        if (p_ == digits || (*digits == '0' && p_ - digits > 1)) return false;
        if (p_ < end_ && *p_ == '.') {
            const char* const fraction = ++p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
            if (p_ == fraction) return false;
        }
        out = std::string_view(start, static_cast<std::size_t>(p_ - start));
        return out.size() <= kLongestNumber && p_ < end_ && *p_ != 'e' && *p_ != 'E';
    }
    bool literal(std::string_view word, Value::Kind kind, Value& v) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        v.kind = kind;
        return true;
    }
    bool value(Value& v, int depth) {
        v.text = {};
        switch (*p_) {
        case '"':
            ++p_;
            v.kind = Value::String;
            return string(v.text);
        case '{':
            ++p_;
            v.kind = Value::List;
            return object(depth + 1, [&](std::string_view) {
                Value ignored;
                return value(ignored, depth + 1);
            });
        case '[':
            ++p_;
            v.kind = Value::List;
            return array(depth + 1, [&] {
                Value ignored;
                return value(ignored, depth + 1);
            });
        case 't':
            return literal("true", Value::True, v);
        case 'f':
            return literal("false", Value::False, v);
        case 'n':
            return literal("null", Value::Null, v);
        default:
            v.kind = Value::Number;
            return number(v.text);
        }
    }
    // After the '{': each member's key to `member`, which reads its value.
    template <class Member> bool object(int depth, Member&& member) {
        if (depth > kDeepest || !space()) return false;
        if (*p_ == '}') {
            ++p_;
            return true;
        }
        for (;;) {
            std::string_view key;
            if (*p_ != '"') return false;
            ++p_;
            if (!string(key) || !space() || *p_ != ':') return false;
            ++p_;
            if (!space() || !member(key) || !space()) return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            if (!space()) return false;
        }
    }
    // After the '[': `item` reads each value.
    template <class Item> bool array(int depth, Item&& item) {
        if (depth > kDeepest || !space()) return false;
        if (*p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            if (!item() || !space()) return false;
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            if (!space()) return false;
        }
    }
    // A key of the answer or of its "data", read once only.
    static bool once(bool& seen) {
        if (seen) return false;
        seen = true;
        return true;
    }
    bool quote(Quote& q, int depth);
    bool option(Globals::QuoteSheet& sheet, std::optional<std::string>& rootSymbol, std::int64_t number,
                int depth);

    static std::string figure(const Value& v);
    static std::string textOf(const Value& v) {
        return v.kind == Value::String ? std::string(text::trim(v.text)) : std::string();
    }

    std::string_view text_;
    const char* p_;
    const char* end_;
    bool tooMany_ = false;
};

// A number of the answer is the double its text reads as, and a zero is 0: Qt's document
// keeps any whole number as an integer. Its shortest exact text is its own where it is
// written so, without a needless zero, and the double is the nearest to any decimal of up
// to 15 digits.
std::string PlainAnswer::figure(const Value& v) {
    switch (v.kind) {
    case Value::Number: {
        std::string_view t = v.text;
        if (t.front() == '-') t.remove_prefix(1);
        const std::size_t point = t.find('.');
        const std::string_view whole = t.substr(0, point);
        const std::string_view fraction =
            point == std::string_view::npos ? std::string_view() : t.substr(point + 1);
        std::string digits(whole);
        digits += fraction;
        const std::size_t first = digits.find_first_not_of('0');
        if (first != std::string::npos && whole.size() <= 15 && digits.size() - first <= 15 &&
            (fraction.empty() || fraction.back() != '0'))
            return std::string(v.text);
        double d = 0;
        std::from_chars(v.text.data(), v.text.data() + v.text.size(), d);
        return numberText(d == 0 ? 0.0 : d);
    }
    case Value::String:
        return std::string(text::trim(v.text));
    case Value::Missing:
    case Value::Null:
        return {};
    case Value::True:
        return "true";
    case Value::False:
        return "false";
    default:
        return "(a list)";
    }
}

bool PlainAnswer::quote(Quote& q, int depth) {
    return object(depth, [&](std::string_view key) {
        Value* slot = nullptr;
        switch (key.size()) {
        case 2:
            slot = key == "iv" ? &q.iv : nullptr;
            break;
        case 3:
            slot = key == "bid" ? &q.bid : key == "ask" ? &q.ask : key == "rho" ? &q.rho : nullptr;
            break;
        case 4:
            slot = key == "vega" ? &q.vega : nullptr;
            break;
        case 5:
            slot = key == "delta"   ? &q.delta
                   : key == "gamma" ? &q.gamma
                   : key == "theta" ? &q.theta
                                    : nullptr;
            break;
        case 6:
            slot = key == "option" ? &q.option : key == "volume" ? &q.volume : nullptr;
            break;
        case 13:
            slot = key == "open_interest" ? &q.oi : nullptr;
            break;
        default:
            break;
        }
        Value ignored;
        return value(slot ? *slot : ignored, depth);
    });
}

// One item of "options", as the document's reading takes it (sheetByDocument).
bool PlainAnswer::option(Globals::QuoteSheet& sheet, std::optional<std::string>& rootSymbol,
                         std::int64_t number, int depth) {
    if (number > kMaxDelayedOptions) { // read past: such an answer is refused once read
        Value ignored;
        return value(ignored, depth);
    }
    if (*p_ != '{') {
        Value ignored;
        if (!value(ignored, depth)) return false;
        sheet.skipped.emplace_back(number, "it is not an option's quote");
        return true;
    }
    ++p_;
    Quote q;
    if (!quote(q, depth + 1)) return false;
    Globals::QuoteSheet::Row row;
    row.number = number;
    row.code = textOf(q.option);
    const std::optional<OsiTicker> ticker = parseOsiTicker(row.code);
    if (!ticker) {
        sheet.skipped.emplace_back(number, "its code \u201C" + row.code + "\u201D is not an option code");
        return true;
    }
    if (!rootSymbol) rootSymbol = serviceSymbol(ticker->root);
    row.put = ticker->put;
    row.year = ticker->year;
    row.month = ticker->month;
    row.day = ticker->day;
    row.strike = numberText(ticker->strike);
    row.bid = figure(q.bid);
    row.ask = figure(q.ask);
    row.volume = figure(q.volume);
    row.oi = figure(q.oi);
    row.iv = figure(q.iv);
    row.delta = figure(q.delta);
    row.gamma = figure(q.gamma);
    row.theta = figure(q.theta);
    row.vega = figure(q.vega);
    row.rho = figure(q.rho);
    sheet.rows.push_back(std::move(row));
    return true;
}

std::optional<Globals::QuoteSheet> PlainAnswer::sheet() {
    Globals::QuoteSheet sheet;
    // Room for a row an object, made once, the memory taken in large pages where it may be;
    // an option's quote takes some 400 bytes of an answer, never less than 128.
    const auto objects = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '{'));
    sheet.rows.reserve(std::min(objects, text_.size() / 128));
    adviseLargePages(sheet.rows.data(), sheet.rows.capacity() * sizeof(Globals::QuoteSheet::Row));

    Value timestamp, symbol, last, bid, ask, volume;
    bool dataSeen = false, optionsSeen = false;
    std::optional<std::string> rootSymbol;
    std::int64_t count = 0;
    const auto data = [&](std::string_view key) {
        if (key == "options") {
            if (!once(optionsSeen) || *p_ != '[') return false;
            ++p_;
            return array(3, [&] { return option(sheet, rootSymbol, ++count, 3); });
        }
        Value ignored;
        Value& v = key == "symbol"          ? symbol
                   : key == "current_price" ? last
                   : key == "bid"           ? bid
                   : key == "ask"           ? ask
                   : key == "volume"        ? volume
                                            : ignored;
        return v.kind == Value::Missing && value(v, 2); // a key of these given twice is the document's
    };
    const auto root = [&](std::string_view key) {
        if (key == "data") {
            if (!once(dataSeen) || *p_ != '{') return false;
            ++p_;
            return object(2, data);
        }
        Value ignored;
        Value& v = key == "timestamp" ? timestamp : ignored;
        return v.kind == Value::Missing && value(v, 1);
    };
    if (!space() || *p_ != '{') return std::nullopt;
    ++p_;
    if (!object(1, root) || space() || !optionsSeen) return std::nullopt;

    sheet.quoteTime = DateTime::fromIso(textOf(timestamp));
    if (sheet.quoteTime.isNull() || sheet.quoteTime.year() < 1900) return std::nullopt;
    if (count > kMaxDelayedOptions) {
        tooMany_ = true;
        return std::nullopt;
    }
    std::optional<std::string> underlying = serviceSymbol(textOf(symbol));
    if (!underlying) underlying = rootSymbol;
    if (!underlying || count == 0) return std::nullopt;
    sheet.delayed = true;
    sheet.zone = "ET";
    sheet.asset = assetName(*underlying);
    sheet.last = figure(last);
    sheet.bid = figure(bid);
    sheet.ask = figure(ask);
    sheet.volume = figure(volume);
    if (!usablePrice(sheet)) return std::nullopt;
    const std::int64_t share = static_cast<std::int64_t>(text_.size()) / count;
    for (Globals::QuoteSheet::Row& row : sheet.rows)
        row.bytes = share;
    return sheet;
}
} // namespace

std::string delayedQuotesBase(const Preference& prefs) {
    const std::string_view set = text::trim(prefs.delayedQuotes);
    return set.empty() ? std::string(kDefaultDelayedQuotes) : std::string(set);
}

std::optional<std::string> serviceSymbol(std::string_view typed) {
    std::string s(text::trim(typed));
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!s.empty() && s.front() == '^') s.front() = '_';
    const std::size_t from = !s.empty() && s.front() == '_' ? 1 : 0;
    if (s.size() <= from || s.size() - from > kMaxSymbol) return std::nullopt;
    if (!std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from), s.end(), symbolCharacter))
        return std::nullopt;
    // ".", "..", "-v": a symbol begins with a letter, so that none reads as a path or an option.
    if (s[from] < 'A' || s[from] > 'Z') return std::nullopt;
    return s;
}

std::optional<std::string> indexForm(const std::string& symbol) {
    if (symbol.empty() || symbol.front() == '_') return std::nullopt;
    return "_" + symbol;
}

std::optional<std::string> symbolOfAsset(const std::string& asset) {
    const bool index = !text::trim(asset).empty() && text::trim(asset).front() == '^';
    const std::string symbol = underlyingSymbol(asset);
    return serviceSymbol(index ? "^" + symbol : symbol);
}

std::string plainSymbol(const std::string& symbol) {
    return !symbol.empty() && symbol.front() == '_' ? symbol.substr(1) : symbol;
}

namespace {
std::string below(std::string base, const std::string& path) {
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + path;
}
} // namespace

std::string chainAddress(const std::string& base, const std::string& symbol) {
    return below(base, "/options/" + symbol + ".json");
}

std::string historyAddress(const std::string& base, const std::string& symbol) {
    return below(base, "/charts/historical/" + symbol + ".json");
}

std::string snapshotName(const std::string& symbol, const DateTime& t) {
    char when[32];
    std::snprintf(when, sizeof when, "_%04d-%02d-%02d_%02d%02d.json", t.year(), t.month(), t.day(), t.hour(),
                  t.minute());
    return plainSymbol(symbol) + when;
}

bool looksLikeJson(std::string_view head) {
    if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
    const std::size_t first = head.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && head[first] == '{';
}

namespace {

// Why an answer is not taken apart at all: a NUL character, which no text of the service
// holds (and which the document would let through inside a string), or more items than any
// answer holds, which the document would each make a value of. Counted as the bytes that
// open a list or an object or separate two items, wherever they stand: an upper bound of
// the items, found without reading the answer.
std::optional<std::string> answerProblem(std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        return std::string(
            "This file holds binary data (a NUL character); it is not a delayed-quote answer.");
    std::int64_t items = 0;
    for (const char c : text)
        items += static_cast<std::int64_t>(c == ',' || c == '[' || c == '{');
    if (items > kMaxDelayedItems)
        return "This file holds more than " + formatNumber(static_cast<double>(kMaxDelayedItems), "#,##0") +
               " items, far more than any delayed-quote answer; it was not read.";
    return std::nullopt;
}

} // namespace

DateTime delayedQuoteTime(const QByteArray& answer) {
    // An answer of the usual shape that gives a sheet gives the time the document gives.
    const std::string_view text(answer.constData(), static_cast<std::size_t>(answer.size()));
    if (answer.size() > kMaxDelayedAnswer || answerProblem(text)) return {};
    if (const std::optional<Globals::QuoteSheet> sheet = PlainAnswer(text).sheet()) return sheet->quoteTime;
    const std::optional<Answer> a = shapeOf(answer);
    return a ? a->quoteTime : DateTime();
}

namespace {

constexpr const char* kAnswerTooLarge =
    "This file is larger than 64 MiB, far larger than any delayed-quote answer.";

std::string tooManyOptions() {
    return "This file lists more than " + formatNumber(static_cast<double>(kMaxDelayedOptions), "#,##0") +
           " options, far more than any chain; it was not read.";
}

// The message for a sheet whose items are none an option's quote: each is among the skipped.
std::string noQuoteAmong(const Globals::QuoteSheet& sheet) {
    const std::size_t n = sheet.skipped.size();
    return "This file lists " + std::to_string(n) + (n == 1 ? " item" : " items") +
           " but no option's quote of " +
           (sheet.asset.starts_with('^') ? sheet.asset.substr(1) : sheet.asset) + "; nothing was read.";
}

// The answer taken apart through Qt's JSON document.
Result<Globals::QuoteSheet> sheetByDocument(const QByteArray& bytes) {
    using SheetResult = Result<Globals::QuoteSheet>;
    const std::optional<Answer> answer = shapeOf(bytes);
    if (!answer) return SheetResult::failure(kNotADelayedAnswer);
    if (answer->options.size() > kMaxDelayedOptions) return SheetResult::failure(tooManyOptions());

    Globals::QuoteSheet sheet;
    sheet.delayed = true;
    sheet.zone = "ET";
    sheet.quoteTime = answer->quoteTime;
    std::optional<std::string> symbol = serviceSymbol(stringOf(answer->data, "symbol"));
    sheet.last = figureText(answer->data, "current_price");
    sheet.bid = figureText(answer->data, "bid");
    sheet.ask = figureText(answer->data, "ask");
    sheet.volume = figureText(answer->data, "volume");

    const qsizetype count = answer->options.size();
    const std::int64_t share = count > 0 ? bytes.size() / count : 0;
    sheet.rows.reserve(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const std::int64_t number = i + 1;
        const QJsonValue item = answer->options.at(i);
        if (!item.isObject()) {
            sheet.skipped.emplace_back(number, "it is not an option's quote");
            continue;
        }
        const QJsonObject o = item.toObject();
        Globals::QuoteSheet::Row row;
        row.number = number;
        row.bytes = share;
        row.code = stringOf(o, "option");
        const std::optional<OsiTicker> ticker = parseOsiTicker(row.code);
        if (!ticker) {
            sheet.skipped.emplace_back(number, "its code \u201C" + row.code + "\u201D is not an option code");
            continue;
        }
        // Without the underlying's symbol, the first option's root names it.
        if (!symbol) symbol = serviceSymbol(ticker->root);
        row.put = ticker->put;
        row.year = ticker->year;
        row.month = ticker->month;
        row.day = ticker->day;
        row.strike = numberText(ticker->strike);
        row.bid = figureText(o, "bid");
        row.ask = figureText(o, "ask");
        row.volume = figureText(o, "volume");
        row.oi = figureText(o, "open_interest");
        row.iv = figureText(o, "iv");
        row.delta = figureText(o, "delta");
        row.gamma = figureText(o, "gamma");
        row.theta = figureText(o, "theta");
        row.vega = figureText(o, "vega");
        row.rho = figureText(o, "rho");
        sheet.rows.push_back(std::move(row));
    }
    if (!symbol) return SheetResult::failure(kNotADelayedAnswer);
    sheet.asset = assetName(*symbol);
    if (count == 0)
        return SheetResult::failure("The exchange lists no options for " + plainSymbol(*symbol) + ".");
    if (sheet.rows.empty()) return SheetResult::failure(noQuoteAmong(sheet));
    // Figures that are no prices are the reader's to name; prices that are all 0 are here.
    if (!usablePrice(sheet))
        return SheetResult::failure("This file gives no usable price of its underlying, " +
                                    plainSymbol(*symbol) + ".");
    return sheet;
}

// An answer of the usual shape read as it stands, any other through the document.
Result<Globals::QuoteSheet> sheetOf(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(kMaxDelayedAnswer))
        return Result<Globals::QuoteSheet>::failure(kAnswerTooLarge);
    if (std::optional<std::string> problem = answerProblem(bytes))
        return Result<Globals::QuoteSheet>::failure(std::move(*problem));
    PlainAnswer plain(bytes);
    if (std::optional<Globals::QuoteSheet> sheet = plain.sheet()) {
        if (sheet->rows.empty()) return Result<Globals::QuoteSheet>::failure(noQuoteAmong(*sheet));
        return std::move(*sheet);
    }
    if (plain.tooMany()) return Result<Globals::QuoteSheet>::failure(tooManyOptions());
    return sheetByDocument(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The rest of a stream, read into one piece of memory (in large pages where it may be): as
// long as the stream says it is, when it can say, else grown as it is read. False when it
// holds more than kMaxDelayedAnswer bytes.
class AnswerBytes {
public:
    bool read(std::istream& stream) {
        std::size_t expected = 0;
        if (const std::istream::pos_type start = stream.tellg(); start != std::istream::pos_type(-1)) {
            if (stream.seekg(0, std::ios::end)) {
                const std::istream::pos_type end = stream.tellg();
                if (end != std::istream::pos_type(-1) && end >= start)
                    expected = static_cast<std::size_t>(end - start);
            }
            stream.clear();
            stream.seekg(start);
        }
        if (expected > static_cast<std::size_t>(kMaxDelayedAnswer)) return false;
        reserve(expected + 1);
        for (;;) {
            if (size_ == capacity_) reserve(capacity_ * 2);
            stream.read(data_.get() + size_, static_cast<std::streamsize>(capacity_ - size_));
            const std::streamsize n = stream.gcount();
            if (n <= 0) return true;
            size_ += static_cast<std::size_t>(n);
            if (size_ > static_cast<std::size_t>(kMaxDelayedAnswer)) return false;
        }
    }
    std::string_view text() const { return {data_.get(), size_}; }

private:
    void reserve(std::size_t capacity) {
        capacity = std::max<std::size_t>(capacity, 65536);
        std::unique_ptr<char[]> more(new char[capacity]);
        adviseLargePages(more.get(), capacity);
        if (size_ > 0) std::memcpy(more.get(), data_.get(), size_);
        data_ = std::move(more);
        capacity_ = capacity;
    }
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
};

} // namespace

Result<Globals::QuoteSheet> delayedQuoteSheet(const QByteArray& bytes) {
    return sheetOf(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

Result<Globals::QuoteSheet> delayedQuoteSheetByDocument(const QByteArray& bytes) {
    if (bytes.size() > kMaxDelayedAnswer) return Result<Globals::QuoteSheet>::failure(kAnswerTooLarge);
    if (std::optional<std::string> problem =
            answerProblem(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
        return Result<Globals::QuoteSheet>::failure(std::move(*problem));
    return sheetByDocument(bytes);
}

std::string futureQuoteTimeProblem(const DateTime& quoteTime, const DateTime& now) {
    if (quoteTime.isNull() || now.isNull() || quoteTime.totalSeconds() - now.totalSeconds() <= kSecondsPerDay)
        return {};
    char when[48];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", quoteTime.year(), quoteTime.month(),
                  quoteTime.day(), quoteTime.hour(), quoteTime.minute());
    return std::string("This file gives a quote time, ") + when +
           ", more than a day ahead of this computer's clock; it cannot be a quote time of the exchange.";
}

namespace {
ChainResult readSheet(const Result<Globals::QuoteSheet>& sheet, const MarketContext& context,
                      ProgressSink* progress) {
    if (!sheet.ok()) return ChainResult::failure(sheet.message());
    if (std::string problem = futureQuoteTimeProblem(sheet.value().quoteTime, context.clock.now());
        !problem.empty())
        return ChainResult::failure(std::move(problem));
    return Globals::readQuoteSheet(sheet.value(), context, progress);
}
} // namespace

ChainResult readDelayedQuotes(const QByteArray& bytes, const MarketContext& context, ProgressSink* progress) {
    return readSheet(delayedQuoteSheet(bytes), context, progress);
}

ChainResult readDelayedQuotes(std::istream& stream, const MarketContext& context, ProgressSink* progress) {
    AnswerBytes bytes;
    if (!bytes.read(stream)) return ChainResult::failure(kAnswerTooLarge);
    return readSheet(sheetOf(bytes.text()), context, progress);
}

Result<std::string> dailyHistoryText(const QByteArray& answer) {
    if (answer.size() > kMaxDelayedAnswer) return Result<std::string>::failure(kAnswerTooLarge);
    if (std::optional<std::string> problem =
            answerProblem(std::string_view(answer.constData(), static_cast<std::size_t>(answer.size()))))
        return Result<std::string>::failure(std::move(*problem));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return Result<std::string>::failure(kNotADelayedAnswer);
    const QJsonValue data = doc.object().value(QLatin1String("data"));
    if (!data.isArray()) return Result<std::string>::failure(kNotADelayedAnswer);

    std::vector<std::pair<DateTime, std::string>> days;
    const QJsonArray list = data.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue item = list.at(i);
        if (!item.isObject()) continue;
        const QJsonObject o = item.toObject();
        const DateTime day = DateTime::fromIso(stringOf(o, "date"));
        if (day.isNull()) continue;
        const auto figure = [&](const char* key) {
            const QJsonValue v = o.value(QLatin1String(key));
            if (v.isDouble()) return v.toDouble();
            if (v.isString()) return fields::number(v.toString().toStdString()).value_or(std::nan(""));
            return std::nan("");
        };
        const double open = figure("open"), high = figure("high"), low = figure("low"),
                     close = figure("close");
        double volume = figure("stock_volume");
        if (std::isnan(volume)) volume = figure("volume");
        if (std::isnan(volume)) volume = 0;
        if (!std::isfinite(open) || !std::isfinite(high) || !std::isfinite(low) || !std::isfinite(close) ||
            !std::isfinite(volume) || volume < 0 || volume > 2147483647.0)
            continue;
        char when[24];
        std::snprintf(when, sizeof when, "%d-%s-%02d", day.day(),
                      Globals::monthText(day.month(), "Short").c_str(), day.year() % 100);
        days.emplace_back(day, std::string(when) + "," + numberText(open) + "," + numberText(high) + "," +
                                   numberText(low) + "," + numberText(close) + "," +
                                   numberText(std::round(volume)));
    }
    std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) {
        return a.first.totalSeconds() > b.first.totalSeconds();
    });
    if (days.size() >= static_cast<std::size_t>(kHistoricalLineCap))
        days.resize(static_cast<std::size_t>(kHistoricalLineCap) - 1);
    std::string out = "Date,Open,High,Low,Close,Volume\n";
    for (const auto& d : days)
        out += d.second + "\n";
    return out;
}

ChainResult readAnyQuotes(std::istream& stream, const MarketContext& context, ProgressSink* progress) {
    const std::istream::pos_type start = stream.tellg();
    std::array<char, 64> head{};
    stream.read(head.data(), static_cast<std::streamsize>(head.size()));
    const auto n = static_cast<std::size_t>(std::max<std::streamsize>(0, stream.gcount()));
    stream.clear();
    stream.seekg(start);
    if (!stream) return ChainResult::failure(kWriteOptionsFailed);
    if (looksLikeJson(std::string_view(head.data(), n))) return readDelayedQuotes(stream, context, progress);
    return Globals::writeoptions(stream, context, progress);
}

DateTime anyQuoteTime(std::istream& stream, const DateTime& now) {
    const std::istream::pos_type start = stream.tellg();
    std::array<char, 64> head{};
    stream.read(head.data(), static_cast<std::streamsize>(head.size()));
    const auto n = static_cast<std::size_t>(std::max<std::streamsize>(0, stream.gcount()));
    stream.clear();
    stream.seekg(start);
    if (!looksLikeJson(std::string_view(head.data(), n))) return Globals::quoteFileTime(stream, now);
    QByteArray bytes;
    std::array<char, 65536> chunk{};
    while (stream && bytes.size() <= kMaxDelayedAnswer) {
        stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        if (stream.gcount() <= 0) break;
        bytes.append(chunk.data(), static_cast<qsizetype>(stream.gcount()));
    }
    return delayedQuoteTime(bytes);
}

std::string aboutAnswer(const std::string& symbol, const std::string& message) {
    constexpr std::string_view kThisFile = "This file";
    if (message.compare(0, kThisFile.size(), kThisFile) == 0)
        return "The exchange's answer for " + plainSymbol(symbol) + message.substr(kThisFile.size());
    return message;
}

} // namespace vexa
