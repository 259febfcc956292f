#include "model/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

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

std::vector<std::string> splitSections(std::string_view mask) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == '\\' && i + 1 < mask.size()) {
            out.back() += mask[i];
            out.back() += mask[++i];
        } else if (mask[i] == ';') {
            out.emplace_back();
        } else {
            out.back() += mask[i];
        }
    }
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
// point, so a percentage of the largest figure does not overflow. Returns the integer
// digits (no leading zeros, empty for 0) and exactly `decimals` fraction digits.
void roundDecimal(double v, int shift, int decimals, std::string& intDigits, std::string& fracDigits) {
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 14);
    *res.ptr = '\0'; // d.dddddddddddddde±XX
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    const int exp = std::atoi(buf + 17) + shift;
    // digits[k] has weight 10^(exp - k). Keep the digits down to weight 10^-decimals.
    const int keep = exp + 1 + decimals; // how many of `digits` to keep
    std::string kept;
    bool roundUp = false;
    if (keep <= 0) {
        roundUp = keep == 0 && digits[0] >= '5';
    } else {
        if (keep < static_cast<int>(digits.size())) {
            kept = digits.substr(0, static_cast<std::size_t>(keep));
            roundUp = digits[static_cast<std::size_t>(keep)] >= '5';
        } else {
            kept = digits + std::string(static_cast<std::size_t>(keep) - digits.size(), '0');
        }
    }
    // `kept` now holds the number times 10^decimals, as digits; make it at least decimals+1 long.
    if (kept.size() < static_cast<std::size_t>(decimals) + 1)
        kept.insert(0, static_cast<std::size_t>(decimals) + 1 - kept.size(), '0');
    if (roundUp) {
        int k = static_cast<int>(kept.size()) - 1;
        while (k >= 0 && kept[static_cast<std::size_t>(k)] == '9')
            kept[static_cast<std::size_t>(k--)] = '0';
        if (k < 0)
            kept.insert(0, 1, '1');
        else
            ++kept[static_cast<std::size_t>(k)];
    }
    intDigits = kept.substr(0, kept.size() - static_cast<std::size_t>(decimals));
    fracDigits = kept.substr(kept.size() - static_cast<std::size_t>(decimals));
    const std::size_t nz = intDigits.find_first_not_of('0');
    intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);
}

std::string render(const Section& sec, double absValue, bool minus) {
    std::string intDigits, frac;
    roundDecimal(absValue, sec.percent ? 2 : 0, static_cast<int>(sec.decimals.size()), intDigits, frac);
    if (static_cast<int>(intDigits.size()) < sec.integerZeros)
        intDigits.insert(0, static_cast<std::size_t>(sec.integerZeros) - intDigits.size(), '0');
    if (sec.grouping && intDigits.size() > 3) {
        std::string grouped;
        const std::size_t lead = intDigits.size() % 3;
        for (std::size_t i = 0; i < intDigits.size(); ++i) {
            if (i > 0 && (i - lead) % 3 == 0 && i >= lead) grouped += ',';
            grouped += intDigits[i];
        }
        intDigits = grouped;
    }
    // Optional decimal places drop their trailing zeros.
    std::size_t fracLen = frac.size();
    while (fracLen > 0 && sec.decimals[fracLen - 1] == '#' && frac[fracLen - 1] == '0')
        --fracLen;
    frac.resize(fracLen);

    const bool allZero = intDigits.find_first_not_of("0,") == std::string::npos &&
                         frac.find_first_not_of('0') == std::string::npos;
    std::string out = sec.prefix;
    if (minus && !allZero) out += '-';
    out += intDigits;
    if (sec.point) out += '.';
    out += frac;
    out += sec.suffix;
    return out;
}

} // namespace

std::string formatNumber(double value, std::string_view mask) {
    if (!std::isfinite(value)) value = 0.0;
    const std::vector<std::string> sections = splitSections(mask);
    if (value < 0 && sections.size() >= 2) return render(parseSection(sections[1]), -value, false);
    if (value == 0 && sections.size() >= 3) return render(parseSection(sections[2]), 0.0, false);
    return render(parseSection(sections[0]), std::fabs(value), value < 0);
}

std::string decimalText(double value) {
    if (!std::isfinite(value)) return "0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

} // namespace vexa
