// Names of underlyings as they reach the historical-quotes cache and the service's
// address: the cache file always lies directly in the data folder, and the request
// carries exactly its keys, the symbol percent-encoded.
#include "FuzzSupport.h"
#include "marketdata/Historical.h"
#include "model/Format.h"
#include "model/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
using namespace vexa;

namespace {

// Splits at every separator and keeps the empty pieces: "a&&b" gives "a", "" and "b". An empty
// text gives one empty piece, so the result always has at least one element.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.emplace_back(
            text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

// Accepts 1 to 100 ASCII letters and digits, and nothing else; only such names must pass into the
// cache file's name unchanged.
bool plainWord(std::string_view name) {
    if (name.empty() || name.size() > 100) return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// The data folder's name holds a space and an accented letter, so the paths tested need more than
// plain ASCII. An empty path counts as a refused name. Any other path must lie directly in the
// folder, already be clean, and be a .csv file whose stem is not empty and has at most 120
// characters.
void checkFile(const std::string& name) {
    static const QString folder = QDir::cleanPath(fuzz::scratchPath("Donn\u00E9es 1"));
    const QString path = historicalFile(folder, name);
    if (plainWord(name))
        fuzz::require(path ==
                          folder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".csv"),
                      "a plain name is kept as it stands", path.toStdString());
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    fuzz::require(info.absolutePath() == folder, "the cache file lies directly in the data folder",
                  path.toStdString());
    fuzz::require(QDir::cleanPath(path) == path && info.fileName() != QStringLiteral(".csv") &&
                      info.fileName().endsWith(QStringLiteral(".csv")) && info.fileName().size() <= 124,
                  "the cache file is a named .csv file", path.toStdString());
}

// After the address comes the symbol key s=, then exactly eight keys in a fixed order: the same
// month and day a year back (a, b, c), then this year (d, e, f), then g=d and ignore=.csv. Month
// and day are padded to two digits. For month 3, day 5 of year Y this gives a=03, b=05, c=Y-1,
// d=03, e=05, f=Y.
void checkRequest(const std::string& name, const std::string& base, const DateTime& now) {
    const std::string url = historicalRequest(name, base, now);
    const std::string prefix = base.empty() ? std::string(kDefaultHistoricalAddress) : base;
    fuzz::require(url.starts_with(prefix), "the request starts with the service's address", url);
    const std::vector<std::string> pairs = split(std::string_view(url).substr(prefix.size()), '&');
    const std::string month = formatNumber(now.month(), "00"), day = formatNumber(now.day(), "00");
    const std::vector<std::string> expected = {
        "a=" + month, "b=" + day,   "c=" + std::to_string(now.year() - 1),
        "d=" + month, "e=" + day,   "f=" + std::to_string(now.year()),
        "g=d",        "ignore=.csv"};
    // pairs holds the text after the prefix, split at '&', so the count must be nine and the first
    // pair must start with the symbol key.
    fuzz::require(pairs.size() == expected.size() + 1 && pairs[0].starts_with("s="),
                  "the request carries exactly its keys", url);
    for (std::size_t i = 0; i < expected.size(); ++i)
        fuzz::require(pairs[i + 1] == expected[i], "the request carries exactly its keys", url);
    const std::string encoded = pairs[0].substr(2);
    for (const char c : encoded) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~' || c == '%';
        fuzz::require(unreserved, "the symbol is percent-encoded", url);
    }
    // Decoding must give back field 1 of the name split at spaces. The field is compared after a
    // round trip through QString, so it is matched as Qt's UTF-8 conversion leaves it.
    const QByteArray decoded = QByteArray::fromPercentEncoding(QByteArray::fromStdString(encoded));
    const std::string symbol(text::field(name, ' ', 1));
    fuzz::require(decoded == QString::fromUtf8(symbol).toUtf8(), "the symbol comes back from its encoding",
                  url);
}

} // namespace

// The input is the name, then on a line of its own the service's address (empty: the
// default); the day of the request is taken from the whole input's hash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first line is the name and everything after the first newline is the address. Without a
    // newline the address is empty and the default is used.
    const std::string_view input = fuzz::asText(data, size);
    const std::size_t end = input.find('\n');
    const std::string name(input.substr(0, end));
    const std::string base(end == std::string_view::npos ? std::string_view() : input.substr(end + 1));
    std::uint32_t hash = 0;
    for (const char c : input)
        hash = hash * 31 + static_cast<unsigned char>(c);
    // The hash wraps at 32 bits. The year falls in 1900 to 2200 and the month in 1 to 12. The day,
    // 1 to 31, comes from the quotient by 3612 (301 times 12), past the values already used for
    // year and month. The same input always gives the same day.
    const auto year = 1900 + hash % 301, month = 1 + hash / 301 % 12, day = 1 + hash / 3612 % 31;
    checkFile(name);
    checkRequest(name, base, DateTime::fromFields(year, month, day, 10, 0, 0));
    return 0;
}
