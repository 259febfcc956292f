#include "model/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vexa {
namespace {

struct Section {
    std::string prefix;    // literals before the first digit placeholder
    std::string suffix;    // literals after it (percent sign included)
    int integerZeros = 0;  // '0' placeholders before the point
    bool grouping = false; // ',' among the integer placeholders
    bool point = false;
    std::string decimals; // the placeholders after the point, '0' or '#'
    bool percent = false;
};

// The sections of a mask, split at each ';' that is not escaped: views into the mask.
struct Sections {
    std::string_view first, second, third;
    std::size_t count = 0;
};

Sections splitSections(std::string_view mask) {
    Sections out;
    std::string_view* const slots[] = {&out.first, &out.second, &out.third};
    std::size_t start = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == '\\' && i + 1 < mask.size()) {
            ++i;
        } else if (mask[i] == ';') {
            if (out.count < 3) *slots[out.count] = mask.substr(start, i - start);
            ++out.count;
            start = i + 1;
        }
    }
    if (out.count < 3) *slots[out.count] = mask.substr(start);
    ++out.count;
    return out;
}

Section parseSection(std::string_view s) {
    Section sec;
    bool inNumber = false, afterNumber = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        std::string* literal = (inNumber || afterNumber) ? &sec.suffix : &sec.prefix;
        if (c == '\\' && i + 1 < s.size()) {
            *literal += s[++i];
            if (inNumber) afterNumber = true, inNumber = false;
            continue;
        }
        const bool placeholder = c == '#' || c == '0';
        if (placeholder || (c == '.' && !afterNumber) || (c == ',' && inNumber && !sec.point)) {
            if (afterNumber) { // a second digit run: treat its characters as literals
                *literal += c;
                continue;
            }
            inNumber = true;
            if (c == '.')
                sec.point = true;
            else if (c == ',')
                sec.grouping = true;
            else if (sec.point)
                sec.decimals += c;
            else if (c == '0')
                ++sec.integerZeros;
            continue;
        }
        if (inNumber) afterNumber = true, inNumber = false;
        if (c == '%') sec.percent = true;
        if (c == ' ' && s.substr(i + 1, 2) == "\\ ") continue;
        *literal += c;
    }
    return sec;
}

// Rounds |v| × 10^shift half away from zero to `decimals` places, working on its decimal
// digits so that 2.675 (stored as 2.67499…) rounds to 2.68; the shift moves the decimal
// point, so a percentage of the largest figure does not overflow. Gives the number times
// 10^decimals as digits, at least decimals + 1 of them (leading zeros included), in `kept`.
void roundDecimal(double v, int shift, int decimals, std::string& kept) {
    // A figure that is the double nearest to a decimal of at most 15 digits and of no more
    // places than are kept (a price read from a file) is that decimal: its 15 digits are
    // those the general way below finds, none of them past the places kept.
    constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (const int places = shift + decimals; places <= 15) {
        const double a = std::fabs(v);
        const double scaled = a * kPowersOfTen[places];
        const double whole = std::nearbyint(scaled);
        if (scaled < 1e15 && whole / kPowersOfTen[places] == a) {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(whole)).ptr;
            const auto size = static_cast<std::size_t>(end - digits);
            const auto least = static_cast<std::size_t>(decimals) + 1;
            kept.assign(size < least ? least - size : 0, '0');
            kept.append(digits, size);
            return;
        }
    }
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 14);
    *res.ptr = '\0'; // d.dddddddddddddde±XX
    char digits[15];
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, 14);
    const int exp = std::atoi(buf + 17) + shift;
    // digits[k] has weight 10^(exp - k). Keep the digits down to weight 10^-decimals.
    const int keep = exp + 1 + decimals; // how many of `digits` to keep
    const auto least = static_cast<std::size_t>(decimals) + 1;
    bool roundUp = false;
    std::size_t size = 0; // of the digits kept
    if (keep <= 0) {
        roundUp = keep == 0 && digits[0] >= '5';
    } else {
        size = static_cast<std::size_t>(keep);
        roundUp = keep < 15 && digits[keep] >= '5';
    }
    // One place more for a carry out of the leading digit.
    const std::size_t width = std::max(size, least);
    kept.assign(width + 1, '0');
    std::memcpy(kept.data() + 1 + (width - size), digits, std::min<std::size_t>(size, 15));
    if (roundUp) {
        std::size_t k = kept.size() - 1;
        while (kept[k] == '9')
            kept[k--] = '0';
        ++kept[k];
    }
    if (kept[0] == '0') kept.erase(0, 1);
}

std::string render(const Section& sec, double absValue, bool minus) {
    const auto decimals = sec.decimals.size();
    std::string kept;
    roundDecimal(absValue, sec.percent ? 2 : 0, static_cast<int>(decimals), kept);
    // The integer digits without their leading zeros, then those the mask asks for.
    const std::string_view whole(kept.data(), kept.size() - decimals);
    std::string_view intDigits = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
    const std::size_t zeros = static_cast<std::size_t>(std::max(0, sec.integerZeros));
    const std::size_t padding = zeros > intDigits.size() ? zeros - intDigits.size() : 0;
    // Optional decimal places drop their trailing zeros.
    std::string_view frac(kept.data() + kept.size() - decimals, decimals);
    while (!frac.empty() && sec.decimals[frac.size() - 1] == '#' && frac.back() == '0')
        frac.remove_suffix(1);

    const bool allZero = intDigits.empty() && frac.find_first_not_of('0') == std::string_view::npos;
    std::string out;
    out.reserve(sec.prefix.size() + 1 + padding + intDigits.size() * 4 / 3 + 1 + frac.size() +
                sec.suffix.size());
    out += sec.prefix;
    if (minus && !allZero) out += '-';
    const std::size_t digits = padding + intDigits.size();
    for (std::size_t i = 0; i < digits; ++i) {
        if (sec.grouping && digits > 3 && i > 0 && (digits - i) % 3 == 0) out += ',';
        out += i < padding ? '0' : intDigits[i - padding];
    }
    if (sec.point) out += '.';
    out += frac;
    out += sec.suffix;
    return out;
}

} // namespace

std::string formatNumber(double value, std::string_view mask) {
    if (!std::isfinite(value)) value = 0.0;
    const Sections sections = splitSections(mask);
    if (value < 0 && sections.count >= 2) return render(parseSection(sections.second), -value, false);
    if (value == 0 && sections.count >= 3) return render(parseSection(sections.third), 0.0, false);
    return render(parseSection(sections.first), std::fabs(value), value < 0);
}

std::string decimalText(double value) {
    if (!std::isfinite(value)) return "0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

} // namespace vexa
