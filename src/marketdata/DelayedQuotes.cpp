#include "marketdata/DelayedQuotes.h"

#include "marketdata/CboeReader.h"
#include "marketdata/Historical.h"
#include "marketdata/QuoteLayout.h"
#include "model/FieldCheck.h"
#include "model/Months.h"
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
#include <exception>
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

DateTime delayedQuoteTime(const QByteArray& answer) {
    const std::optional<Answer> a = shapeOf(answer);
    return a ? a->quoteTime : DateTime();
}

Result<Globals::QuoteSheet> delayedQuoteSheet(const QByteArray& bytes) {
    using SheetResult = Result<Globals::QuoteSheet>;
    if (bytes.size() > kMaxDelayedAnswer)
        return SheetResult::failure(
            "This file is larger than 64 MiB, far larger than any delayed-quote answer.");
    const std::optional<Answer> answer = shapeOf(bytes);
    if (!answer) return SheetResult::failure(kNotADelayedAnswer);

    Globals::QuoteSheet sheet;
    sheet.delayed = true;
    sheet.quoteTime = answer->quoteTime;
    std::optional<std::string> symbol = serviceSymbol(stringOf(answer->data, "symbol"));
    sheet.last = figureText(answer->data, "current_price");
    sheet.bid = figureText(answer->data, "bid");
    sheet.ask = figureText(answer->data, "ask");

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
    // Figures that are no prices are the reader's to name; prices that are all 0 are here.
    const auto plain = [](const std::string& t) { return fields::priceFault(t) == fields::Fault::None; };
    const auto price = [](const std::string& t) { return text::val(t); };
    if (plain(sheet.last) && plain(sheet.bid) && plain(sheet.ask) && !(price(sheet.last) > 0) &&
        !(price(sheet.bid) > 0 && price(sheet.ask) > 0))
        return SheetResult::failure("This file gives no usable price of its underlying, " +
                                    plainSymbol(*symbol) + ".");
    return sheet;
}

ChainResult readDelayedQuotes(const QByteArray& bytes, const MarketContext& context, ProgressSink* progress) {
    const Result<Globals::QuoteSheet> sheet = delayedQuoteSheet(bytes);
    if (!sheet.ok()) return ChainResult::failure(sheet.message());
    return Globals::readQuoteSheet(sheet.value(), context, progress);
}

ChainResult readDelayedQuotes(std::istream& stream, const MarketContext& context, ProgressSink* progress) {
    QByteArray bytes;
    std::array<char, 65536> chunk{};
    while (stream) {
        stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize n = stream.gcount();
        if (n <= 0) break;
        if (bytes.size() + n > kMaxDelayedAnswer)
            return ChainResult::failure(
                "This file is larger than 64 MiB, far larger than any delayed-quote answer.");
        bytes.append(chunk.data(), static_cast<qsizetype>(n));
    }
    return readDelayedQuotes(bytes, context, progress);
}

Result<std::string> dailyHistoryText(const QByteArray& answer) {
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
