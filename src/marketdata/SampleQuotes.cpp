#include "marketdata/SampleQuotes.h"

#include "model/Format.h"
#include "model/Months.h"
#include "model/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace vexa {
namespace {

double normalCdf(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// European Black-Scholes value, only to give the generated quotes plausible levels.
double blackScholes(bool call, double s, double k, double t, double r, double v) {
    if (t <= 0 || v <= 0) return std::max(0.0, call ? s - k : k - s);
    const double sq = v * std::sqrt(t);
    const double d1 = (std::log(s / k) + (r + 0.5 * v * v) * t) / sq;
    const double d2 = d1 - sq;
    if (call) return s * normalCdf(d1) - k * std::exp(-r * t) * normalCdf(d2);
    return k * std::exp(-r * t) * normalCdf(-d2) - s * normalCdf(-d1);
}

// Volatility smile: higher for low strikes (skew) and in both wings.
double smile(double s, double k, double t) {
    const double m = std::log(k / s);
    return std::max(0.08, 0.28 - 0.25 * m + 0.9 * m * m + 0.04 / std::sqrt(std::max(t, 0.02)) * 0.1);
}

double tick(double p) {
    return p < 3.0 ? 0.05 : 0.10;
}

double roundTo(double v, double step) {
    return std::round(v / step) * step;
}

std::string price2(double v) {
    return formatNumber(v, "0.00");
}

// n in base 26 with letters, at least `width` wide: (0, 1) → "A", (27, 2) → "BB".
std::string letters(int n, std::size_t width = 1) {
    std::string s;
    do {
        s.insert(s.begin(), static_cast<char>('A' + n % 26));
        n /= 26;
    } while (n > 0);
    if (s.size() < width) s.insert(0, width - s.size(), 'A');
    return s;
}

double strikeStep(double price) {
    if (price < 25) return 1.0;
    if (price < 200) return 2.5;
    return 5.0;
}

struct Quote {
    double bid, ask;
    int volume, oi;
};

} // namespace

std::string makeSampleQuotes(const SampleSpec& sample) {
    std::mt19937 rng(sample.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const DateTime now = sample.now;
    const double s = sample.price;
    const double spread = std::max(0.01, roundTo(s * 0.0004, 0.01));
    const double bid = roundTo(s - spread / 2, 0.01), ask = roundTo(s + spread / 2, 0.01);
    std::string root(text::between(sample.underlying, '(', ')'));
    if (root.empty()) root = "XYZ";

    std::string out;
    out.reserve(static_cast<std::size_t>(sample.expirations * sample.strikes) * 220 + 512);
    const auto eol = "\r\n";
    out += sample.underlying + "," + price2(s) + ",+0.42," + eol;
    out += Globals::monthText(now.month(), "Short") + " " + std::to_string(now.day()) + " " +
           std::to_string(now.year()) + " @ " + formatNumber(now.hour(), "00") + ":" +
           formatNumber(now.minute(), "00") + " ET,Bid," + price2(bid) + ",Ask," + price2(ask) +
           ",Size,12x9,Vol,2315800," + eol;
    out += "Calls,Last Sale,Net,Bid,Ask,Vol,Open Int,Puts,Last Sale,Net,Bid,Ask,Vol,Open Int," +
           std::string(eol);

    const double step = sample.strikeStep > 0 ? sample.strikeStep : strikeStep(s);
    const int below = sample.strikes / 2; // strikes under the money, the rest at and above it
    const double first = std::max(step, roundTo(s, step) - step * below);
    const char* exchanges[] = {"E", "A", "P", "X"};
    const std::size_t codeWidth = letters(std::max(0, sample.strikes - 1)).size();

    for (int e = 0; e < sample.expirations; ++e) {
        // Monthly expirations from the month after a quote taken past mid-month.
        DateTime month = DateTime::fromFields(now.year(), now.month() + e + (now.day() > 14 ? 1 : 0), 1);
        const int yy = month.year() % 100;
        const std::string monthWord = Globals::monthText(month.month(), "Short");
        const DateTime expiry = DateTime::fromFields(month.year(), month.month(), 19, 23, 59);
        const double t = std::max(1.0 / 365, yearsBetween(now, expiry));
        // Months repeat after a year: a year number keeps the codes apart.
        const std::string yearCode = e >= 12 ? std::to_string(e / 12) : std::string();

        for (int k = 0; k < sample.strikes; ++k) {
            const double strike = first + k * step;
            const double v = smile(s, strike, t);
            auto quote = [&](bool call) {
                const double value = blackScholes(call, s, strike, t, 0.03, v);
                const double tk = tick(value);
                Quote q{};
                q.bid = std::max(0.0, std::floor((value - tk * 0.6) / tk) * tk);
                q.ask = std::max(tk, std::ceil((value + tk * 0.6) / tk) * tk);
                const double distance = std::fabs(std::log(strike / s));
                q.oi =
                    unit(rng) < 0.08 ? 0 : static_cast<int>(4000 * std::exp(-12 * distance) * unit(rng)) + 1;
                q.volume = static_cast<int>(q.oi * 0.15 * unit(rng));
                return q;
            };
            const Quote c = quote(true), p = quote(false);
            const std::string callCode =
                root + " " + static_cast<char>('A' + month.month() - 1) + letters(k, codeWidth) + yearCode;
            const std::string putCode =
                root + " " + static_cast<char>('M' + month.month() - 1) + letters(k, codeWidth) + yearCode;
            const std::string label = formatNumber(yy, "00") + " " + monthWord + " " + price2(strike);

            auto line = [&](const std::string& suffix, double jitter, double share) {
                auto side = [&](const std::string& code, const Quote& q) {
                    const double b = std::max(0.0, q.bid - jitter), a = q.ask + jitter;
                    const int vol = static_cast<int>(q.volume * share);
                    return label + " (" + code + suffix + ")," + price2((b + a) / 2) + ",0.00," + price2(b) +
                           "," + price2(a) + "," + std::to_string(vol) + "," + std::to_string(q.oi) + ",";
                };
                out += side(callCode, c) + side(putCode, p) + eol;
            };
            if (e == 0) {
                // The nearest month as exchange quotes only, two books on each exchange,
                // which the reader averages.
                for (int x = 0; x < 4; ++x)
                    line(std::string("-") + exchanges[x % 2], 0.05 * x, 0.25);
            } else {
                line("", 0.0, 1.0);
                for (int x = 0; x < 2; ++x)
                    line(std::string("-") + exchanges[x], 0.05 * (x + 1), 0.5);
            }
        }
    }
    return out;
}

} // namespace vexa

namespace vexa {

SampleEodDay makeSampleEodDay(const DateTime& day, const std::vector<SampleStock>& stocks,
                              std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    SampleEodDay out;
    char buf[256];
    for (const SampleStock& stock : stocks) {
        const double p = stock.close;
        const double open = std::round(p * (1 + (unit(rng) - 0.5) * 0.02) * 100) / 100;
        const double high = std::round(std::max(open, p) * (1 + unit(rng) * 0.01) * 100) / 100;
        const double low = std::round(std::min(open, p) * (1 - unit(rng) * 0.01) * 100) / 100;
        const long volume = 100000 + static_cast<long>(unit(rng) * 5000000);
        std::snprintf(buf, sizeof buf, "%s,%s,N,%.2f,%.2f,%.2f,%.2f,%ld\r\n", stock.symbol.c_str(),
                      stock.name.c_str(), open, high, low, p, volume);
        out.stocks += buf;

        const double step = p < 25 ? 1.0 : p < 100 ? 2.5 : 5.0;
        const double centre = std::round(p / step) * step;
        for (int m = 1; m <= 3; ++m) {
            DateTime expiry = DateTime::fromFields(day.year(), day.month() + m, 19);
            const double years = std::max(1.0 / 365, daysBetween(day, expiry) / 365.0);
            const double spread = 0.35 * p * std::sqrt(years);
            for (int k = -4; k <= 4; ++k) {
                const double strike = centre + k * step;
                if (strike <= 0) continue;
                for (int put = 0; put <= 1; ++put) {
                    const double intrinsic = put ? std::max(0.0, strike - p) : std::max(0.0, p - strike);
                    const double timeValue = 0.4 * spread * std::exp(-std::abs(strike - p) / spread);
                    const double mid = intrinsic + timeValue;
                    const double half = std::max(0.025, mid * 0.03);
                    const double bid = std::max(0.0, std::round((mid - half) * 20) / 20);
                    const double ask = std::round((mid + half) * 20) / 20 + 0.05;
                    const int oi = unit(rng) < 0.1 ? 0 : 10 + static_cast<int>(unit(rng) * 5000);
                    const int vol = static_cast<int>(unit(rng) * 800);
                    const char monthLetter = static_cast<char>((put ? 'M' : 'A') + expiry.month() - 1);
                    const char strikeLetter = static_cast<char>('A' + (k + 4));
                    std::snprintf(buf, sizeof buf, "%s%c%c,%s,N,0,0,0,0,%d,%.2f,%.2f,%.2f,%d,%d\r\n",
                                  stock.symbol.c_str(), monthLetter, strikeLetter, stock.symbol.c_str(), vol,
                                  strike, bid, ask, oi, expiry.year());
                    out.options += buf;
                }
            }
        }
    }
    return out;
}

std::vector<SampleDay> sampleWalk(const DateTime& last, int days, double price, std::uint32_t seed) {
    std::vector<SampleDay> out;
    if (days < 1 || !(price > 0) || last.isNull()) return out;
    // The trading days, newest first, then put in order.
    std::vector<DateTime> dates;
    DateTime d = DateTime::fromFields(last.year(), last.month(), last.day(), 15, 45);
    for (int guard = 0; static_cast<int>(dates.size()) < days && guard < days * 2 + 7; ++guard) {
        const int weekday = d.dayOfWeek(); // 1 Sunday … 7 Saturday
        if (weekday != 1 && weekday != 7) dates.push_back(d);
        d.setDay(d.day() - 1);
    }
    std::reverse(dates.begin(), dates.end());
    std::mt19937 rng(seed);
    std::normal_distribution<double> step(0.0, 1.0);
    const double sigma = 0.3, dt = 1.0 / 252;
    double p = price;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        if (i > 0) p *= std::exp(-0.5 * sigma * sigma * dt + sigma * std::sqrt(dt) * step(rng));
        out.push_back({dates[i], std::round(p * 100) / 100});
    }
    return out;
}

} // namespace vexa
