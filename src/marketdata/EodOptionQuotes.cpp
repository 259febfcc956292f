/*
 * Reads the exchange's end-of-day option files. Columns::of maps each needed heading name to its
 * position, and each later line is split on commas and read through that map. isEodOptionQuoteFile
 * and looksLikeEodOptionQuotes test only the heading, and eodOptionUnderlyings lists the
 * underlyings. eodOptionSheet builds a QuoteSheet for one underlying on its first readable quote
 * day, naming each contract with osiCode. Every reader goes through nextLine, which stops at the
 * first line longer than kLongestLine and raises a flag that eodOptionSheet turns into a failure.
 * readEodOptionQuotes hands the sheet on to readQuoteSheet.
 */
#include "marketdata/EodOptionQuotes.h"

#include "model/Format.h"
#include "model/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace vexa {
namespace {

// A line longer than any a file of this kind holds is not read.
constexpr std::size_t kLongestLine = 4096;

// Splits on every comma, with no quoting, and trims each field: "a, b,,c" gives "a", "b", "" and
// "c". A trailing comma gives a last empty field, and an empty line gives one empty field. The
// views point into `line`, so they are valid only as long as it is.
std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        out.push_back(text::trim(
            line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

// The next line without its end (CR, LF or CRLF); false at the end or past kLongestLine.
bool nextLine(std::istream& in, std::string& line, bool& overlong) {
    line.clear();
    if (!std::getline(in, line)) return false;
    // An overlong line sets the flag and ends the reading as the end of the stream would. A caller
    // looks at the flag afterwards to tell the two apart.
    if (line.size() > kLongestLine) {
        overlong = true;
        return false;
    }
    // getline splits at LF only, so a CRLF line keeps its CR until here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// The columns the reader uses, by name.
struct Columns {
    enum Name {
        Underlying,
        QuoteDate,
        Root,
        Expiration,
        Strike,
        Type,
        Volume,
        Bid,
        Ask,
        UnderlyingBid,
        UnderlyingAsk,
        OpenInterest,
        ActivePrice,
        Iv,
        Delta,
        Gamma,
        Theta,
        Vega,
        Rho,
        Count
    };
    // One entry for each name below Count: the column's position in the heading, or −1 when the
    // heading lacks it.
    std::array<int, Count> at{};

    // Names are matched after trimming and lowercasing, so " Strike " counts as strike. An unknown
    // name is ignored, and when a name repeats, the first column holding it wins.
    static Columns of(std::string_view heading) {
        static const std::map<std::string, Name> names = {{"underlying_symbol", Underlying},
                                                          {"quote_date", QuoteDate},
                                                          {"root", Root},
                                                          {"expiration", Expiration},
                                                          {"strike", Strike},
                                                          {"option_type", Type},
                                                          {"trade_volume", Volume},
                                                          {"bid_1545", Bid},
                                                          {"ask_1545", Ask},
                                                          {"underlying_bid_1545", UnderlyingBid},
                                                          {"underlying_ask_1545", UnderlyingAsk},
                                                          {"open_interest", OpenInterest},
                                                          {"active_underlying_price_1545", ActivePrice},
                                                          {"implied_volatility_1545", Iv},
                                                          {"delta_1545", Delta},
                                                          {"gamma_1545", Gamma},
                                                          {"theta_1545", Theta},
                                                          {"vega_1545", Vega},
                                                          {"rho_1545", Rho}};
        Columns c;
        c.at.fill(-1);
        const std::vector<std::string_view> fields = split(heading);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::string name = text::toLower(fields[i]);
            // A byte-order mark glued to the first name would keep it out of the map, so up to
            // three bytes are dropped when the name starts with its first byte.
            if (!name.empty() && name.front() == '\xEF')
                name.erase(0, std::min<std::size_t>(3, name.size())); // BOM
            if (const auto found = names.find(name); found != names.end() && c.at[found->second] < 0)
                c.at[found->second] = static_cast<int>(i);
        }
        return c;
    }
    // The columns every file of the kind has.
    bool complete() const {
        // Twelve columns are required. The active price, implied volatility and the five
        // sensitivities may be missing, which lets both variants of the file pass.
        for (const Name n : {Underlying, QuoteDate, Root, Expiration, Strike, Type, Bid, Ask, UnderlyingBid,
                             UnderlyingAsk, OpenInterest, Volume})
            if (at[n] < 0) return false;
        return true;
    }
    // An absent column, or a line with fewer fields than the heading, gives an empty view, so a
    // short line never indexes past `fields`.
    std::string_view field(const std::vector<std::string_view>& fields, Name n) const {
        const int i = at[n];
        return i >= 0 && static_cast<std::size_t>(i) < fields.size() ? fields[static_cast<std::size_t>(i)]
                                                                     : std::string_view();
    }
};

// "2024-03-15" (or "2024-03-15 …"): year, month and day; none for anything else.
std::optional<std::array<int, 3>> isoDay(std::string_view text) {
    // Only the first ten characters are read, so a time after the day is ignored. The month is
    // held to 1–12 and the day to 1–31, whatever the month; "2024-13-01" and "2024-03-1x" give
    // none.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // The number the digits from `at` on write; −1 when one is not a digit.
    const auto number = [&](std::size_t at, std::size_t count) {
        int n = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            n = n * 10 + (text[i] - '0');
        }
        return n;
    };
    const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (y < 0 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    return std::array<int, 3>{y, m, d};
}

// The contract's code in the OSI form: root, YYMMDD, C or P, the strike in thousandths.
std::optional<std::string> osiCode(std::string_view root, const std::array<int, 3>& day, bool put,
                                   double strike) {
    // The year must fall in 2000–2099 because only its last two digits are written. The strike
    // must be below 100000 so that its thousandths fit eight digits, and `!(strike > 0)` also
    // turns away NaN. For SPX, 2024-03-15, a call at 4500: llround(4500 × 1000) = 4500000 is
    // written 04500000, giving "SPX240315C04500000".
    if (root.empty() || root.size() > 6 || !(strike > 0) || strike >= 100000 || day[0] < 2000 ||
        day[0] > 2099)
        return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%02d%c%08lld", day[0] - 2000, day[1], day[2], put ? 'P' : 'C',
                  static_cast<long long>(std::llround(strike * 1000)));
    return std::string(root) + text;
}

} // namespace

bool looksLikeEodOptionQuotes(std::string_view firstLine) {
    return Columns::of(firstLine).complete();
}

bool isEodOptionQuoteFile(std::istream& in) {
    // The start is kept so the stream can be put back for the reader that follows.
    const std::istream::pos_type start = in.tellg();
    // The first line is read no further than a heading can run: a longer one is none, and
    // a file of another kind may hold all it says on one line (a delayed-quote answer).
    std::string line;
    // Reading stops one character past the limit, which is enough to know the line is too long
    // without reading all of it.
    for (char c = 0; line.size() <= kLongestLine && in.get(c) && c != '\n';)
        line += c;
    const bool fits = line.size() <= kLongestLine;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const bool is = fits && looksLikeEodOptionQuotes(line);
    // get sets eof or fail at the end of a short stream; clear() lets seekg move back.
    in.clear();
    in.seekg(start);
    return is;
}

// Each underlying appears once, in the spelling of its first line, and later spellings differing
// only in case count as the same. Lines with an empty underlying are passed over, and an empty
// stream fails as no such file.
Result<std::vector<std::string>> eodOptionUnderlyings(std::istream& in) {
    using Out = Result<std::vector<std::string>>;
    std::string line;
    bool overlong = false;
    if (!nextLine(in, line, overlong)) return Out::failure(kNotAnEodOptionFile);
    const Columns columns = Columns::of(line);
    if (!columns.complete()) return Out::failure(kNotAnEodOptionFile);
    std::vector<std::string> found;
    while (nextLine(in, line, overlong)) {
        const std::string symbol(columns.field(split(line), Columns::Underlying));
        if (symbol.empty()) continue;
        const bool known = std::any_of(found.begin(), found.end(), [&](const std::string& s) {
            return text::equalsIgnoreCase(s, symbol);
        });
        if (!known) found.push_back(symbol);
    }
    return found;
}

// The first line of `underlying` with a readable quote date fixes the day and fills the
// underlying's figures. Lines of that underlying on any other day are dropped without a note,
// while lines of that day that cannot name a contract go to `skipped` with their line number.
Result<Globals::QuoteSheet> eodOptionSheet(std::istream& in, const std::string& underlying) {
    using Out = Result<Globals::QuoteSheet>;
    std::string line;
    bool overlong = false;
    if (!nextLine(in, line, overlong)) return Out::failure(kNotAnEodOptionFile);
    const Columns c = Columns::of(line);
    if (!c.complete()) return Out::failure(kNotAnEodOptionFile);

    Globals::QuoteSheet sheet;
    std::string day; // the quote_date taken, the first met
    std::int64_t number = 1;
    while (nextLine(in, line, overlong)) {
        ++number;
        const std::vector<std::string_view> f = split(line);
        if (!text::equalsIgnoreCase(c.field(f, Columns::Underlying), underlying)) continue;
        const std::string_view date = c.field(f, Columns::QuoteDate);
        // A line before the first readable date is noted as skipped, and the next line of the
        // underlying tries again.
        if (day.empty()) {
            const std::optional<std::array<int, 3>> quoted = isoDay(date);
            if (!quoted) {
                sheet.skipped.emplace_back(number,
                                           "its quote date \u201C" + std::string(date) + "\u201D is no day");
                continue;
            }
            day = std::string(date.substr(0, 10));
            sheet.asset = std::string(c.field(f, Columns::Underlying));
            sheet.quoteTime = DateTime::fromFields((*quoted)[0], (*quoted)[1], (*quoted)[2], 15, 45);
            sheet.zone = "ET"; // the exchange's end-of-day figures are taken at 15:45 in New York
            sheet.bid = std::string(c.field(f, Columns::UnderlyingBid));
            sheet.ask = std::string(c.field(f, Columns::UnderlyingAsk));
            sheet.last = std::string(c.field(f, Columns::ActivePrice));
            // Without an active price, the last price is the midpoint of the underlying's bid and
            // ask when both are positive: 4500.10 and 4500.30 give 0.5 × 9000.40 = 4500.20.
            // Otherwise it stays empty.
            if (sheet.last.empty()) {
                const double bid = text::val(sheet.bid), ask = text::val(sheet.ask);
                if (bid > 0 && ask > 0) sheet.last = decimalText(0.5 * (bid + ask));
            }
        } else if (date.substr(0, std::min<std::size_t>(10, date.size())) != day) {
            continue; // another day of the same underlying
        }
        Globals::QuoteSheet::Row row;
        row.number = number;
        // The line as read, plus one for the end that getline removed.
        row.bytes = static_cast<std::int64_t>(line.size()) + 1;
        const std::string_view type = c.field(f, Columns::Type);
        const std::optional<std::array<int, 3>> expiry = isoDay(c.field(f, Columns::Expiration));
        const std::string_view strike = c.field(f, Columns::Strike);
        // The type may only be C or P, in either case; anything else leaves `code` empty, and the
        // line is skipped.
        const bool put = type == "P" || type == "p";
        std::optional<std::string> code;
        if (expiry && (put || type == "C" || type == "c"))
            code = osiCode(c.field(f, Columns::Root), *expiry, put, text::val(strike));
        if (!code) {
            sheet.skipped.emplace_back(number, "its root, expiration, type or strike cannot name a contract");
            continue;
        }
        row.code = *code;
        row.put = put;
        row.year = (*expiry)[0];
        row.month = (*expiry)[1];
        row.day = (*expiry)[2];
        row.strike = std::string(strike);
        row.bid = std::string(c.field(f, Columns::Bid));
        row.ask = std::string(c.field(f, Columns::Ask));
        row.volume = std::string(c.field(f, Columns::Volume));
        row.oi = std::string(c.field(f, Columns::OpenInterest));
        row.iv = std::string(c.field(f, Columns::Iv));
        row.delta = std::string(c.field(f, Columns::Delta));
        row.gamma = std::string(c.field(f, Columns::Gamma));
        row.theta = std::string(c.field(f, Columns::Theta));
        row.vega = std::string(c.field(f, Columns::Vega));
        row.rho = std::string(c.field(f, Columns::Rho));
        sheet.rows.push_back(std::move(row));
    }
    // An overlong line fails the whole sheet, even when rows were read before it.
    if (overlong) return Out::failure("A line of this file is longer than any of an end-of-day option file.");
    // Empty only when no line of the underlying had a readable date. A sheet whose lines were all
    // skipped still returns, with no rows.
    if (day.empty()) return Out::failure("The file holds no options of " + underlying + ".");
    return sheet;
}

ChainResult readEodOptionQuotes(std::istream& in, const std::string& underlying, const MarketContext& context,
                                ProgressSink* progress) {
    // A failed sheet passes its message on unchanged, so readQuoteSheet only ever sees a complete
    // sheet.
    const Result<Globals::QuoteSheet> sheet = eodOptionSheet(in, underlying);
    if (!sheet.ok()) return ChainResult::failure(sheet.message());
    return Globals::readQuoteSheet(sheet.value(), context, progress);
}

} // namespace vexa
