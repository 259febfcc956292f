/*
 * Keeps a year of an underlying's daily quotes in a CSV file in the data folder. getHistorical
 * builds the request and the cache path, then either loads a fresh cache through writeHistorical
 * or starts a download. checkQuotes judges freshness, and readHistorical fills the chain's quotes,
 * close range and histVol; both read each line's day with parseQuoteDay. Files are opened through
 * openLocal, and writeHistorical removes an old cache once it has been read.
 */
#include "marketdata/Historical.h"

#include "marketdata/DelayedQuotes.h"
#include "marketdata/LineReader.h"
#include "marketdata/QuoteFile.h"
#include "model/FieldCheck.h"
#include "model/Format.h"
#include "model/Months.h"
#include "model/Numbers.h"
#include "model/Text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cmath>
#include <fstream>

namespace vexa {
namespace {

// The longest cache name kept, in characters, well inside the usual 255-byte limit.
constexpr int kMaxNameLength = 120;
// Three days in seconds (259200): a cache whose newest day is younger than this is fresh.
constexpr std::int64_t kFreshSeconds = std::int64_t{3} * 86400;

DateTime yearBefore(const DateTime& now) {
    DateTime d = now;
    d.setYear(now.year() - 1);
    return d;
}

DateTime withTimeOfDay(const DateTime& day, int hour, int minute, int second) {
    return DateTime::fromFields(day.year(), day.month(), day.day(), hour, minute, second);
}

// Only a regular file is opened: a named pipe or a device in its place is as no file.
std::ifstream openLocal(const QString& path) {
    // A path that fails the check gives a stream that is not open, which callers test before
    // reading.
    const std::string local = QFile::encodeName(path).toStdString();
    if (!notAFileProblem(local).empty()) return {};
    return std::ifstream(local, std::ios::binary);
}

} // namespace

std::string historicalRequest(const std::string& asset, const std::string& base, const DateTime& now) {
    const std::string symbol(text::field(asset, ' ', 1));
    const QByteArray encoded = QUrl::toPercentEncoding(QString::fromUtf8(symbol));
    const std::string month = formatNumber(now.month(), "00"), day = formatNumber(now.day(), "00");
    // The base is used as it stands and "s=" is appended directly, so it must end where a query
    // can follow. For 5 March 2024 the range reads a=03&b=05&c=2023&d=03&e=05&f=2024.
    std::string url = base.empty() ? std::string(kDefaultHistoricalAddress) : base;
    url += "s=" + encoded.toStdString();
    url += "&a=" + month + "&b=" + day + "&c=" + std::to_string(now.year() - 1);
    url += "&d=" + month + "&e=" + day + "&f=" + std::to_string(now.year());
    url += "&g=d&ignore=.csv";
    return url;
}

QString historicalFile(const QString& dataPath, const std::string& asset) {
    if (dataPath.isEmpty()) return {};
    QString name = QString::fromUtf8(asset).left(kMaxNameLength);
    // Cutting at 120 UTF-16 units can split a surrogate pair, so a lone high half is dropped.
    if (!name.isEmpty() && name.back().isHighSurrogate()) name.chop(1);
    for (QChar& c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) c = u'_';
    // Replaced until none is left: "...." becomes "__", and "..." becomes "_.".
    while (name.contains(QStringLiteral("..")))
        name.replace(QStringLiteral(".."), QStringLiteral("_"));
    if (name.trimmed().isEmpty()) return {};
    const QDir folder(dataPath);
    QString path = folder.absoluteFilePath(name + QStringLiteral(".csv"));
    // Belt and braces: the file must sit directly in the data folder.
    if (QFileInfo(path).absolutePath() != QDir::cleanPath(folder.absolutePath())) return {};
    return path;
}

DateTime parseQuoteDay(std::string_view text, const DateTime& now) {
    const std::string_view dayText = text::field(text, '-', 1), monthText = text::field(text, '-', 2),
                           yearText = text::trim(text::field(text, '-', 3));
    const int day = toInt32(text::val(dayText));
    const int month = Globals::nummonth(monthText);
    int year = toInt32(text::val(yearText));
    if (month == 0 || day < 1 || day > 31 || yearText.empty() || year < 0) return {};
    // A two-digit year takes the current century and moves back one when it lands more than 20
    // years ahead. With now in 2024, "06" gives 2006, while "50" gives 2050 > 2044 and so 1950.
    if (yearText.size() <= 2) {
        year += now.year() / 100 * 100;
        if (year > now.year() + 20) year -= 100;
    }
    if (year < fields::kFirstYear || year > fields::kLastYear) return {};
    const DateTime d = DateTime::fromFields(year, month, day);
    if (d.month() != month) return {}; // 31 April
    return d;
}

bool checkQuotes(Chain& chain, std::istream& stream, const DateTime& now) {
    // start begins at now and finish in 1900, so the first dated line sets finish and older lines
    // lower start. With no dated line, finish stays in 1900 and the file counts as stale.
    chain.start = now;
    chain.finish = now;
    chain.finish.setYear(1900);
    LineReader lines(stream);
    std::string raw;
    while (lines.next(raw)) {
        const DateTime day = parseQuoteDay(text::field(raw, ',', 1), now);
        if (day.isNull()) continue; // the heading, or a line that names no day
        // Each day takes now's time of day, so the freshness test compares whole days: a newest
        // day two days back gives 172800 < 259200, but three days back does not.
        const DateTime d = withTimeOfDay(day, now.hour(), now.minute(), now.second());
        if (d > chain.finish) chain.finish = d;
        if (d < chain.start) chain.start = d;
    }
    return now.totalSeconds() - chain.finish.totalSeconds() < kFreshSeconds;
}

Status readHistorical(Chain& chain, std::istream& stream, const DateTime& now) {
    const DateTime yearAgo = yearBefore(now);
    // close_min starts high so that the first close lowers it.
    chain.close_min = 10000000;
    chain.close_max = 0;
    chain.quotes.clear();
    double sum = 0;
    LineReader lines(stream);
    std::string raw;
    fields::Skipped skipped;
    // The cap counts every line read, including the heading and skipped lines.
    for (int n = 0; n < kHistoricalLineCap && lines.next(raw); ++n) {
        const auto f = text::fields<6>(raw, ',');
        const DateTime day = parseQuoteDay(f[0], now);
        if (day.isNull()) continue;
        // Figures are checked before the day's age, so a bad line older than a year is still
        // reported.
        if (std::string problem = fields::dailyQuoteProblem(f[1], f[2], f[3], f[4], f[5]); !problem.empty()) {
            skipped.add(lines.lineNumber(), std::move(problem));
            continue;
        }
        auto q = std::make_shared<stockQuote>();
        // Quotes are stamped 16:30, and only those after yearAgo are kept.
        q->fecha = withTimeOfDay(day, 16, 30, 0);
        if (!(q->fecha > yearAgo)) continue;
        q->open = text::val(f[1]);
        q->high = text::val(f[2]);
        q->low = text::val(f[3]);
        q->close = text::val(f[4]);
        q->volume = toInt32(text::val(f[5]));
        q->asset = chain.asset;
        // sum collects each day's mid (high + low) / 2, the figure histVol is built on.
        sum += (q->high + q->low) / 2;
        chain.close_min = std::min(chain.close_min, q->close);
        chain.close_max = std::max(chain.close_max, q->close);
        chain.quotes.push_back(std::move(q));
    }
    std::string warning = skipped.empty() ? std::string() : skipped.summary();
    if (lines.overlong()) {
        // Not a file of daily quotes: nothing of it is taken.
        chain.quotes.clear();
        sum = 0;
        warning = "This file is not a file of daily quotes: its line " + std::to_string(lines.lineNumber()) +
                  " is longer than " + lines.limitText() + ".";
    }
    // Without a quote there is no range of closes.
    if (chain.quotes.empty()) chain.close_min = chain.close_max = 0;
    const auto n = static_cast<double>(chain.quotes.size());
    const double mean = n > 0 ? sum / n : 0;
    chain.histVol = 0;
    // With mids 10 and 12: mean 11, squares 1 + 1 = 2, and sqrt(2 / 1) / 11 ≈ 0.129. A zero mean
    // leaves histVol at 0 rather than dividing by it.
    if (n >= 2 && mean != 0) {
        double squares = 0;
        for (const StockQuotePtr& q : chain.quotes) {
            const double d = (q->high + q->low) / 2 - mean;
            squares += d * d;
        }
        chain.histVol = std::sqrt(squares / (n - 1)) / mean;
    }
    return Status().warn(warning);
}

Result<HistoryState> getHistorical(Chain& chain, const Preference& prefs, const DateTime& now,
                                   Downloader& downloader, std::function<void(const Status&)> onDownloaded) {
    HistoryRequest request;
    // The user's own service gets an address built from the full asset name. Otherwise the asset
    // must yield a symbol, or nothing is fetched.
    if (ownHistoryService(prefs)) {
        request.url = historicalRequest(chain.asset, prefs.historical, now);
    } else {
        const std::optional<std::string> symbol = symbolOfAsset(chain.asset);
        if (!symbol) return HistoryState::Refused;
        request.base = delayedQuotesBase(prefs);
        request.symbol = *symbol;
        request.url = historyAddress(request.base, *symbol);
    }
    // The cut comes after the request is built and changes chain.asset itself, so the file name
    // uses the part after the first dot.
    if (const std::size_t dot = chain.asset.find('.'); dot != std::string::npos)
        chain.asset = chain.asset.substr(dot + 1);
    const QString path = historicalFile(QString::fromStdString(prefs.dataPath), chain.asset);
    if (path.isEmpty()) return HistoryState::Refused;
    chain.historical_item = path.toStdString();
    // checkQuotes consumes the stream, so writeHistorical opens the file again to load it. A
    // missing, unopenable or stale cache falls through to a download.
    if (QFileInfo::exists(path)) {
        std::ifstream in = openLocal(path);
        if (in && checkQuotes(chain, in, now))
            return Result<HistoryState>(HistoryState::Loaded).warn(writeHistorical(chain, now).warnings());
    }
    // Returns at once; the downloaded quotes reach the caller only through onDownloaded.
    downloader.fetch(request, path, std::move(onDownloaded));
    return HistoryState::Downloading;
}

bool ownHistoryService(const Preference& prefs) {
    const std::string_view set = text::trim(prefs.historical);
    // Spaces around the setting are ignored, so a setting equal to the default address counts as
    // none.
    return !set.empty() && set != kDefaultHistoricalAddress;
}

Status writeHistorical(Chain& chain, const DateTime& now) {
    if (chain.historical_item.empty()) return {};
    const QString path = QString::fromStdString(chain.historical_item);
    Status read;
    {
        std::ifstream in = openLocal(path);
        if (!in) return {};
        read = readHistorical(chain, in, now);
    }
    const QDateTime modified = QFileInfo(path).lastModified();
    // Without a valid modification time, the file is kept.
    if (!modified.isValid()) return read;
    const QDate d = modified.date();
    const QTime t = modified.time();
    const DateTime written =
        DateTime::fromFields(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    // Removed when written more than 3 days (259200 s) before a year ago: with now 10 June 2024, a
    // file written 1 June 2023 goes. The quotes already read stay in the chain.
    if (yearBefore(now).totalSeconds() - written.totalSeconds() > 259200) QFile::remove(path);
    return read;
}

} // namespace vexa
