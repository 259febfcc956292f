#pragma once

#include <cstdint>
#include <string>

namespace vexa {

// A calendar date-time on the local wall clock (no time zone), as the quote files and
// the user speak of it. Fields are settable; a value out of range carries into its
// neighbours, so setDay(day() - 3) crosses month and year boundaries.
// A default-constructed value is "none" (isNull()).
class DateTime {
public:
    DateTime() = default;

    // Builds a date from fields that may be out of range (they carry).
    static DateTime fromFields(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour = 0,
                               std::int64_t minute = 0, std::int64_t second = 0);
    // Seconds since 1904-01-01 00:00:00.
    static DateTime fromTotalSeconds(std::int64_t totalSeconds);

    bool isNull() const { return !valid_; }

    int year() const { return year_; }
    int month() const { return month_; }
    int day() const { return day_; }
    int hour() const { return hour_; }
    int minute() const { return minute_; }
    int second() const { return second_; }
    int dayOfWeek() const; // 1 = Sunday … 7 = Saturday
    std::int64_t totalSeconds() const { return total_; }

    void setYear(std::int64_t v) { assign(v, month_, day_, hour_, minute_, second_); }
    void setMonth(std::int64_t v) { assign(year_, v, day_, hour_, minute_, second_); }
    void setDay(std::int64_t v) { assign(year_, month_, v, hour_, minute_, second_); }
    void setHour(std::int64_t v) { assign(year_, month_, day_, v, minute_, second_); }
    void setMinute(std::int64_t v) { assign(year_, month_, day_, hour_, v, second_); }
    void setSecond(std::int64_t v) { assign(year_, month_, day_, hour_, minute_, v); }
    void setTotalSeconds(std::int64_t v);

    // "YYYY-MM-DD HH:MM:SS"; empty for none.
    std::string toIso() const;
    // Accepts "YYYY-MM-DD", "YYYY-MM-DD HH:MM" and "YYYY-MM-DD HH:MM:SS" (or a 'T' separator).
    static DateTime fromIso(const std::string& text);

    friend bool operator==(const DateTime& a, const DateTime& b) {
        return a.valid_ == b.valid_ && a.total_ == b.total_;
    }
    // "None" sorts before every date. (Written out rather than with <=>: Qt's moc cannot
    // read <compare>, and this header reaches moc through the window classes.)
    friend bool operator!=(const DateTime& a, const DateTime& b) { return !(a == b); }
    friend bool operator<(const DateTime& a, const DateTime& b) {
        return a.valid_ != b.valid_ ? !a.valid_ : a.total_ < b.total_;
    }
    friend bool operator>(const DateTime& a, const DateTime& b) { return b < a; }
    friend bool operator<=(const DateTime& a, const DateTime& b) { return !(b < a); }
    friend bool operator>=(const DateTime& a, const DateTime& b) { return !(a < b); }

private:
    void assign(std::int64_t y, std::int64_t mo, std::int64_t d, std::int64_t h, std::int64_t mi,
                std::int64_t s);

    std::int64_t total_ = 0;
    int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0;
    bool valid_ = false;
};

// Differences in the units the system uses (years of 365 days).
inline constexpr double kSecondsPerHour = 3600.0;
inline constexpr double kSecondsPerDay = 86400.0;
inline constexpr double kSecondsPerYear = 31536000.0;

inline double hoursBetween(const DateTime& from, const DateTime& to) {
    return static_cast<double>(to.totalSeconds() - from.totalSeconds()) / kSecondsPerHour;
}
inline double daysBetween(const DateTime& from, const DateTime& to) {
    return static_cast<double>(to.totalSeconds() - from.totalSeconds()) / kSecondsPerDay;
}
inline double yearsBetween(const DateTime& from, const DateTime& to) {
    return static_cast<double>(to.totalSeconds() - from.totalSeconds()) / kSecondsPerYear;
}

} // namespace vexa
