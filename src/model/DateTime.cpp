#include "model/DateTime.h"

#include <cassert>
#include <cstdio>

namespace vexa {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// 1904-01-01 counted from 1970-01-01. A compile-time constant, so dates built during
// static initialisation elsewhere see it too.
constexpr std::int64_t kEpochDays = daysFromCivil(1904, 1, 1);
static_assert(kEpochDays == -24107);

} // namespace

DateTime DateTime::fromFields(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                              std::int64_t minute, std::int64_t second) {
    DateTime d;
    d.assign(year, month, day, hour, minute, second);
    return d;
}

DateTime DateTime::fromTotalSeconds(std::int64_t totalSeconds) {
    DateTime d;
    d.setTotalSeconds(totalSeconds);
    return d;
}

void DateTime::assign(std::int64_t y, std::int64_t mo, std::int64_t d, std::int64_t h, std::int64_t mi,
                      std::int64_t s) {
    // Months carry into years first; the day, hour, minute and second then carry through
    // the day count, so 31 February becomes 3 March (2 March in a leap year).
    const std::int64_t m0 = mo - 1;
    const std::int64_t yearCarry = floorDiv(m0, 12);
    y += yearCarry;
    const std::int64_t m = m0 - yearCarry * 12 + 1;
    const std::int64_t days = daysFromCivil(y, m, 1) + (d - 1) - kEpochDays;
    setTotalSeconds(days * 86400 + h * 3600 + mi * 60 + s);
}

void DateTime::setTotalSeconds(std::int64_t v) {
    total_ = v;
    valid_ = true;
    const std::int64_t days = floorDiv(v, 86400);
    std::int64_t rest = v - days * 86400;
    civilFromDays(days + kEpochDays, year_, month_, day_);
    hour_ = static_cast<int>(rest / 3600);
    rest %= 3600;
    minute_ = static_cast<int>(rest / 60);
    second_ = static_cast<int>(rest % 60);
}

int DateTime::dayOfWeek() const {
    assert(valid_);
    // 1904-01-01 was a Friday (6 when Sunday is 1).
    const std::int64_t days = floorDiv(total_, 86400);
    return static_cast<int>(((days + 5) % 7 + 7) % 7) + 1;
}

std::string DateTime::toIso() const {
    if (!valid_) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year_, month_, day_, hour_, minute_,
                  second_);
    return buf;
}

DateTime DateTime::fromIso(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep = ' ';
    const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &mo, &d, &sep, &h, &mi, &s);
    if (n != 3 && n != 6 && n != 7) return {};
    if (n > 3 && sep != ' ' && sep != 'T') return {};
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return {};
    DateTime r = fromFields(y, mo, d, h, mi, s);
    if (r.month() != mo) return {}; // 31 April and the like
    return r;
}

} // namespace vexa
