#pragma once

// Answers of the exchange's delayed-quote service, written for the tests, and the same
// quotes in the layout of the exchange's quote files from 2019 on.

#include "model/DateTime.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vexa::test {

// An OSI code: the root, YYMMDD, C or P and the strike in thousandths in eight digits.
inline std::string osiCode(const std::string& root, int year, int month, int day, bool put, double strike) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%02d%02d%02d%c%08lld", root.c_str(), year % 100, month, day,
                  put ? 'P' : 'C', static_cast<long long>(strike * 1000 + 0.5));
    return text;
}

// One option as the answer gives it. Figures are JSON values as written: "null" for a
// blank quote.
struct QuotedOption {
    std::string code;
    std::string bid = "0", ask = "0";
    int volume = 0, oi = 0;
    std::string iv = "0", delta = "0", gamma = "0", theta = "0", vega = "0", rho = "0";
    // The expiration day and strike the code carries, for the quote file's own fields.
    int year = 0, month = 0, day = 0;
    double strike = 0;
    bool put = false;
};

struct QuotedUnderlying {
    std::string symbol;         // as the service writes it: "XYZ", "_SPX"
    std::string last, bid, ask; // JSON values as written
    std::string timestamp;      // "2024-03-15 11:45:00", the exchange's local time
    std::string fileTime;       // the same moment as a quote file writes it: "Mar 15 2024 @ 11:45 ET"
};

inline QuotedOption quoted(const std::string& root, int year, int month, int day, bool put, double strike,
                           const std::string& bid, const std::string& ask, int volume, int oi,
                           const std::string& iv = "0.3", const std::string& delta = "0.5") {
    QuotedOption o;
    o.code = osiCode(root, year, month, day, put, strike);
    o.bid = bid;
    o.ask = ask;
    o.volume = volume;
    o.oi = oi;
    o.iv = iv;
    o.delta = delta;
    o.gamma = "0.031";
    o.theta = "-0.045";
    o.vega = "0.082";
    o.rho = put ? "-0.021" : "0.024";
    o.year = year;
    o.month = month;
    o.day = day;
    o.strike = strike;
    o.put = put;
    return o;
}

// The answer for `u` listing `options`, in the service's shape, with the fields the
// application does not read beside those it does.
inline std::string delayedAnswer(const QuotedUnderlying& u, const std::vector<QuotedOption>& options) {
    std::string out = "{\"timestamp\": \"" + u.timestamp + "\", \"data\": {\"symbol\": \"" + u.symbol +
                      "\", \"security_type\": \"stock\", \"current_price\": " + u.last +
                      ", \"bid\": " + u.bid + ", \"ask\": " + u.ask +
                      ", \"bid_size\": 10, \"ask_size\": 12, \"open\": 51.2, \"high\": 52.9, \"low\": 50.8, "
                      "\"close\": 52.1, \"prev_day_close\": 51.68, \"volume\": 1234567, \"iv30\": 28.4, "
                      "\"options\": [";
    for (std::size_t i = 0; i < options.size(); ++i) {
        const QuotedOption& o = options[i];
        out += std::string(i ? ", " : "") + "{\"option\": \"" + o.code + "\", \"bid\": " + o.bid +
               ", \"bid_size\": 5, \"ask\": " + o.ask + ", \"ask_size\": 7, \"iv\": " + o.iv +
               ", \"open_interest\": " + std::to_string(o.oi) + ", \"volume\": " + std::to_string(o.volume) +
               ", \"delta\": " + o.delta + ", \"gamma\": " + o.gamma + ", \"theta\": " + o.theta +
               ", \"vega\": " + o.vega + ", \"rho\": " + o.rho +
               ", \"theo\": 1.5, \"change\": 0.1, \"percent_change\": 2.1, \"open\": 1.4, \"high\": 1.6, "
               "\"low\": 1.3, \"tick\": \"up\", \"last_trade_price\": 1.5, \"last_trade_time\": \"" +
               u.timestamp + "\", \"prev_day_close\": 1.4}";
    }
    out += "]}}";
    return out;
}

namespace detail {
inline std::string bare(const std::string& json) {
    return json == "null" ? std::string() : json;
}
} // namespace detail

// The same quotes as a quote file of 2019 on gives them: each option on a line of its own,
// calls on the left and puts on the right. The underlying is named by its symbol, an index
// with '^'.
inline std::string osiQuoteFile(const QuotedUnderlying& u, const std::vector<QuotedOption>& options) {
    const std::string name =
        !u.symbol.empty() && u.symbol.front() == '_' ? "^" + u.symbol.substr(1) : u.symbol;
    std::string out =
        name + "," + detail::bare(u.last) + ",+0.42,\n" + u.fileTime + ",Bid," + detail::bare(u.bid) +
        ",Ask," + detail::bare(u.ask) + ",Size,10x12,Vol,1234567,\n" +
        "Expiration Date,Calls,Last Sale,Net,Bid,Ask,Vol,IV,Delta,Gamma,Open Int,Strike,Puts,Last "
        "Sale,Net,Bid,Ask,Vol,IV,Delta,Gamma,Open Int\n";
    for (const QuotedOption& o : options) {
        char day[16], strike[32];
        std::snprintf(day, sizeof day, "%02d/%02d/%04d", o.month, o.day, o.year);
        std::snprintf(strike, sizeof strike, "%.2f", o.strike);
        const std::string side = o.code + ",1.50,0.10," + detail::bare(o.bid) + "," + detail::bare(o.ask) +
                                 "," + std::to_string(o.volume) + "," + detail::bare(o.iv) + "," +
                                 detail::bare(o.delta) + "," + detail::bare(o.gamma) + "," +
                                 std::to_string(o.oi);
        const std::string empty = ",,,,,,,,,";
        out += std::string(day) + "," + (o.put ? empty : side) + "," + strike + "," + (o.put ? side : empty) +
               "\n";
    }
    return out;
}

// The options of an equity, XYZ, quoted on Friday 15 March 2024 at 11:45: weeklies
// beside the monthlies, mini contracts (root XYZ7), blank quotes, no open interest.
inline std::vector<QuotedOption> equityOptions() {
    return {
        quoted("XYZ", 2024, 3, 22, false, 50, "2.45", "2.6", 120, 310, "0.2712", "0.61"),   // weekly
        quoted("XYZ", 2024, 3, 22, true, 50, "0.4", "0.48", 80, 205, "0.2801", "-0.39"),    // weekly
        quoted("XYZ", 2024, 4, 19, false, 50, "3.1", "3.25", 340, 5120, "0.2655", "0.6"),   // monthly
        quoted("XYZ", 2024, 4, 19, false, 55, "0.85", "0.95", 210, 2210, "0.2544", "0.27"), // monthly
        quoted("XYZ", 2024, 4, 19, true, 50, "0.95", "1.05", 150, 3300, "0.2833", "-0.4"),  // monthly
        quoted("XYZ", 2024, 4, 19, true, 55, "null", "null", 0, 12, "null", "null"),        // blank quote
        quoted("XYZ", 2024, 4, 19, false, 60, "0.1", "0.15", 0, 0, "0.2402", "0.08"),     // no open interest
        quoted("XYZ7", 2024, 4, 19, false, 50, "3.05", "3.35", 3, 41, "0.2671", "0.6"),   // mini
        quoted("XYZ", 2024, 5, 17, false, 52.5, "2.9", "3.05", 60, 880, "0.2611", "0.5"), // monthly
        quoted("XYZ", 2024, 5, 17, true, 52.5, "3.2", "3.4", 45, 640, "0.2756", "-0.5"),  // monthly
    };
}

inline QuotedUnderlying equity() {
    return {"XYZ", "52.1", "52.05", "52.15", "2024-03-15 11:45:00", "Mar 15 2024 @ 11:45 ET"};
}

// An index, asked for as _SPX: no bid and ask of its own, weeklies (SPXW) beside monthlies.
inline QuotedUnderlying spx() {
    return {"_SPX", "5117.94", "0", "0", "2024-03-15 11:45:00", "Mar 15 2024 @ 11:45 ET"};
}
inline std::vector<QuotedOption> indexOptions() {
    return {
        quoted("SPXW", 2024, 3, 18, false, 5100, "31.2", "32.4", 2210, 4120, "0.1302", "0.62"),
        quoted("SPXW", 2024, 3, 18, true, 5100, "12.8", "13.5", 3150, 6020, "0.1355", "-0.37"),
        quoted("SPX", 2024, 4, 19, false, 5100, "98.5", "100.1", 870, 21500, "0.1256", "0.58"),
        quoted("SPX", 2024, 4, 19, true, 5100, "71.2", "72.6", 910, 30400, "0.1388", "-0.42"),
    };
}

// The service's daily prices of `symbol`: `days` calendar days up to `newest`, oldest
// first, each closing `step` above the day before.
inline std::string dailyPricesAnswer(const std::string& symbol, const DateTime& newest, int days,
                                     double firstClose, double step = 0.25) {
    std::string out = "{\"symbol\": \"" + symbol + "\", \"data\": [";
    for (int i = days - 1, n = 0; i >= 0; --i, ++n) {
        DateTime d = newest;
        d.setDay(newest.day() - i);
        const double close = firstClose + step * n;
        char line[256];
        std::snprintf(
            line, sizeof line,
            "%s{\"date\": \"%04d-%02d-%02d\", \"open\": %.2f, \"high\": %.2f, \"low\": %.2f, \"close\": "
            "%.2f, \"stock_volume\": %d}",
            n ? ", " : "", d.year(), d.month(), d.day(), close - 0.1, close + 0.4, close - 0.5, close,
            1000000 + n);
        out += line;
    }
    out += "]}";
    return out;
}

} // namespace vexa::test
