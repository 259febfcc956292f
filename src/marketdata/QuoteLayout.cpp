#include "marketdata/QuoteLayout.h"

#include "model/DateTime.h"
#include "model/Months.h"
#include "model/Text.h"

#include <array>
#include <vector>

namespace vexa {
namespace {

constexpr std::array<std::string_view, 14> kClassicHeadings = {
    "Calls", "Last Sale", "Net", "Bid", "Ask", "Vol", "Open Int",
    "Puts",  "Last Sale", "Net", "Bid", "Ask", "Vol", "Open Int"};
constexpr std::array<std::string_view, 22> kOsiHeadings = {
    "Expiration Date", "Calls", "Last Sale", "Net", "Bid", "Ask", "Vol", "IV", "Delta", "Gamma", "Open Int",
    "Strike",          "Puts",  "Last Sale", "Net", "Bid", "Ask", "Vol", "IV", "Delta", "Gamma", "Open Int"};

bool sameHeading(std::string_view seen, std::string_view wanted) {
    seen = text::trim(seen);
    if (text::equalsIgnoreCase(seen, wanted)) return true;
    if (wanted == "Vol") return text::equalsIgnoreCase(seen, "Volume");
    if (wanted == "Open Int") return text::equalsIgnoreCase(seen, "Open Interest");
    return false;
}

template <std::size_t N>
bool matches(const std::vector<std::string_view>& seen, const std::array<std::string_view, N>& wanted) {
    if (seen.size() != N) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (!sameHeading(seen[i], wanted[i])) return false;
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int digits(std::string_view s) {
    int n = 0;
    for (const char c : s)
        n = n * 10 + (c - '0');
    return n;
}

bool allDigits(std::string_view s) {
    for (const char c : s)
        if (!isDigit(c)) return false;
    return !s.empty();
}

// Whether year, month and day name a day of the calendar (31 April does not).
bool realDay(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    return DateTime::fromFields(year, month, day).day() == day;
}

// The code without its exchange suffix.
std::string_view beforeSuffix(std::string_view code) {
    return code.substr(0, code.find('-'));
}

} // namespace

QuoteLayout quoteLayout(std::string_view headingLine) {
    std::vector<std::string_view> seen;
    const int n = text::countFields(headingLine, ',');
    for (int i = 1; i <= n; ++i)
        seen.push_back(text::field(headingLine, ',', i));
    while (!seen.empty() && text::trim(seen.back()).empty())
        seen.pop_back();
    if (matches(seen, kClassicHeadings)) return QuoteLayout::Classic;
    if (matches(seen, kOsiHeadings)) return QuoteLayout::Osi;
    return QuoteLayout::Unknown;
}

std::optional<DayCode> parseDayCode(std::string_view code) {
    if (code.find(' ') != std::string_view::npos) return std::nullopt;
    const std::string_view body = beforeSuffix(code);
    // The strike: digits and at most one point, at the end.
    std::size_t start = body.size();
    int points = 0;
    while (start > 0 && (isDigit(body[start - 1]) || body[start - 1] == '.')) {
        points += body[start - 1] == '.';
        --start;
    }
    const std::string_view strike = body.substr(start);
    if (strike.empty() || points > 1 || !isDigit(strike.front()) || start < 6) return std::nullopt;
    const char letter = body[start - 1];
    const std::string_view yearDay = body.substr(start - 5, 4);
    const std::string_view root = body.substr(0, start - 5);
    const int month = Globals::getCBOEmonth(std::string_view(&letter, 1));
    if (month == 0 || !allDigits(yearDay) || root.empty()) return std::nullopt;
    DayCode c;
    c.root = root;
    c.year = 2000 + digits(yearDay.substr(0, 2));
    c.month = month;
    c.day = digits(yearDay.substr(2, 2));
    c.put = (letter | 0x20) >= 'm';
    c.strike = text::val(strike);
    if (!realDay(c.year, c.month, c.day)) return std::nullopt;
    return c;
}

std::optional<OsiTicker> parseOsiTicker(std::string_view ticker) {
    const std::string_view body = text::trim(beforeSuffix(ticker));
    if (body.size() < 16) return std::nullopt;
    const std::string_view date = body.substr(body.size() - 15, 6);
    const char side = static_cast<char>(body[body.size() - 9] & ~0x20);
    const std::string_view strike = body.substr(body.size() - 8);
    const std::string_view root = text::trim(body.substr(0, body.size() - 15));
    if (!allDigits(date) || !allDigits(strike) || (side != 'C' && side != 'P') || root.empty() ||
        text::hasControlCharacter(root))
        return std::nullopt;
    OsiTicker t;
    t.root = root;
    t.year = 2000 + digits(date.substr(0, 2));
    t.month = digits(date.substr(2, 2));
    t.day = digits(date.substr(4, 2));
    t.put = side == 'P';
    t.strike = digits(strike) / 1000.0;
    if (!realDay(t.year, t.month, t.day)) return std::nullopt;
    return t;
}

std::string underlyingSymbol(std::string_view name) {
    std::string_view symbol = text::trim(text::between(name, '(', ')'));
    if (symbol.empty() || symbol.find(' ') != std::string_view::npos)
        symbol = text::field(text::trim(name), ' ', 1);
    if (!symbol.empty() && symbol.front() == '^') symbol.remove_prefix(1);
    return std::string(symbol);
}

bool isMiniRoot(std::string_view root, std::string_view symbol) {
    return !symbol.empty() && root.size() == symbol.size() + 1 && root.back() == '7' &&
           text::equalsIgnoreCase(root.substr(0, symbol.size()), symbol);
}

} // namespace vexa
