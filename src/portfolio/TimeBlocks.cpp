// The profit and loss bands of the time chart: for each day up to the last expiration
// that matters, the stock prices at which the result changes sign, joined day to day into
// boundary lines.
#include "portfolio/TimeBlocks.h"

#include "model/Format.h"
#include "model/Text.h"
#include "pricing/VectorState.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vexa {
namespace {

// Red marks a loss band, green a profit band, and black the side where no result has been met.
constexpr Rgb kRed = 0xD90000;
constexpr Rgb kGreen = 0x00A900;
constexpr Rgb kBlack = 0x000000;
// Caps the crossing count written at the head of a day line; buildBands reads only that many
// crossings, so any beyond the hundredth are ignored.
constexpr int kMaxCrossings = 100;

// Black means no nonzero result has been met yet that day; Red and Green are the sign of the last
// nonzero result.
enum class Side { Black, Red, Green };

std::string priceText(double price) {
    return formatNumber(price, "0.######");
}

// Zero-padded to 15 digits; buildBands reads it back as the day of every point of that line.
std::string secondsText(const DateTime& d) {
    return formatNumber(static_cast<double>(d.totalSeconds()), "000000000000000");
}

int crossings(const std::string& line) {
    return static_cast<int>(text::val(text::field(line, ' ', 1)));
}

// Colours below and above a crossing from its transition code ("r_g" and the like).
void coloursOf(std::string_view code, Rgb& low, Rgb& high) {
    auto colour = [](char c) { return c == 'r' ? kRed : c == 'g' ? kGreen : kBlack; };
    low = high = kBlack;
    if (code.size() == 3 && code[1] == '_') {
        low = colour(code[0]);
        high = colour(code[2]);
    }
}

} // namespace

void Strategy::makeTimeBlocks(const CurveContext& ctx, double halfRange, bool exitMode) {
    clearUpperVectorState();
    if (!ctx.chain) return;
    const DateTime now = ctx.now;

    // The last expiration with something still open a minute before it.
    int count = 0;
    // Each expiration is checked a minute before it, so an option expiring that day still counts
    // as open.
    for (const DateTime& d : ctx.chain->expirations) {
        if (d.isNull()) continue;
        DateTime before = d;
        before.setMinute(d.minute() - 1);
        if (checkValidness(before) && before > now) ++count;
    }
    if (count == 0) return;
    const DateTime end = ctx.chain->expirations[static_cast<std::size_t>(count - 1)];
    // Whole days to the last expiration, floored: 10.5 days gives eleven lines, today through day
    // 10; an end before now still gives one line.
    const auto days =
        static_cast<long>(std::floor(static_cast<double>(end.totalSeconds() - now.totalSeconds()) / 86400.0));
    bliks.assign(static_cast<std::size_t>(std::max(0L, days) + 1), std::string());

    const double b = ctx.bid();
    const double top = b + halfRange, bottom = b - halfRange;
    // Cheaper stocks get finer steps: a bid of 40 with halfRange 10 samples 30, 30.1, … up to
    // about 50.
    const double step = b > 50 ? 0.5 : 0.1;

    for (std::size_t k = 0; k < bliks.size(); ++k) {
        DateTime day = now;
        day.setDay(now.day() + static_cast<std::int64_t>(k));
        std::string line = secondsText(day);
        Side side = Side::Black;
        // On exit the day's trees are prepared once for all its prices.
        std::optional<ExitResults> exits;
        if (exitMode) exits.emplace(*this, day, ctx);
        for (double s = bottom; s <= top; s += step) {
            const double r = exitMode ? exits->at(s) : findResult(s, day);
            // On exit the crossing is refined by false position between the neighbouring samples;
            // at exercise the sample price itself is taken.
            auto crossing = [&] { return exitMode ? findBreakEven(s, day, s - step, s + step, ctx) : s; };
            if (r > 0 && side == Side::Red) {
                line += " " + priceText(crossing()) + "&&&r_g";
                side = Side::Green;
            } else if (r < 0 && side == Side::Green) {
                line += " " + priceText(crossing()) + "&&&g_r";
                side = Side::Red;
            } else if (side == Side::Black) {
                if (r > 0) {
                    line += " " + priceText(s) + "&&&b_g";
                    side = Side::Green;
                } else if (r < 0) {
                    line += " " + priceText(s) + "&&&b_r";
                    side = Side::Red;
                }
            } else if (top < s + step) {
                line += " " + priceText(top) + (side == Side::Red ? "&&&r_b" : "&&&g_b");
            }
        }
        const int n = std::min(text::countFields(line, ' ') - 1, kMaxCrossings);
        bliks[k] = std::to_string(n) + " " + line;
    }

    smoothDayLines(bliks);
    breeks = buildBands(bliks);
}

void smoothDayLines(std::vector<std::string>& bliks) {
    if (bliks.size() < 3) return;
    const std::size_t last = bliks.size() - 1;
    for (std::size_t l = 0; l <= last; ++l) {
        if (l == 0) {
            // The first day follows the second when it differs from it and the second and third
            // agree: counts 1,2,2 become 2,2,2.
            if (crossings(bliks[0]) != crossings(bliks[1]) && crossings(bliks[1]) == crossings(bliks[2]))
                bliks[0] = bliks[1];
        } else if (l == last) {
            if (crossings(bliks[l]) != crossings(bliks[l - 1]) &&
                crossings(bliks[l - 1]) == crossings(bliks[l - 2]))
                bliks[l] = bliks[l - 1];
        } else if (crossings(bliks[l]) != crossings(bliks[l + 1]) &&
                   crossings(bliks[l]) != crossings(bliks[l - 1])) {
            // Checks see lines already replaced earlier in the loop, and a copied line keeps its
            // neighbour's seconds: counts 2,3,2 become 2,2,2.
            bliks[l] = bliks[l - 1];
        }
    }
}

std::vector<TimeBreak> buildBands(const std::vector<std::string>& bliks) {
    std::vector<TimeBreak> breeks;
    // previous starts at −1, so the first day opens a segment; seg runs one past the segment being
    // extended.
    int previous = -1, seg = 1;
    for (const std::string& entry : bliks) {
        const int n = crossings(entry);
        const std::string t(text::field(entry, ' ', 2));
        const auto seconds = static_cast<std::int64_t>(text::val(t));
        if (n != previous) {
            for (int j = 1; j <= n; ++j) {
                // Fields 1 and 2 are the count and the seconds, so crossing j is field j+2; its
                // price runs to the first '&', and its code follows the last "&&&".
                const std::string_view field = text::field(entry, ' ', j + 2);
                const std::string_view price = text::field(field, '&', 1);
                const std::size_t codeAt = field.rfind("&&&");
                TimeBreak br;
                br.segment = seg;
                coloursOf(codeAt == std::string_view::npos ? std::string_view() : field.substr(codeAt + 3),
                          br.lowColor, br.highColor);
                br.firstdate = DateTime::fromTotalSeconds(seconds);
                const std::string point = std::string(price) + "&&&" + t;
                // After the first run, a new break starts a day early, and its first point appears
                // twice.
                if (seg > 1) {
                    br.firstdate.setDay(br.firstdate.day() - 1);
                    br.dot.push_back(point);
                }
                br.dot.push_back(point);
                breeks.push_back(std::move(br));
            }
            ++seg;
            previous = n;
        } else {
            // Breaks of the segment are met in creation order, so the j-th one matches crossing j
            // of this day; secondDate ends on the run's last day.
            int j = 0;
            for (TimeBreak& br : breeks) {
                if (br.segment != seg - 1) continue;
                ++j;
                const std::string_view field = text::field(entry, ' ', j + 2);
                br.secondDate = DateTime::fromTotalSeconds(seconds);
                br.dot.push_back(std::string(text::field(field, '&', 1)) + "&&&" + t);
            }
        }
    }
    return breeks;
}

} // namespace vexa
