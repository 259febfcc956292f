#include "model/FieldCheck.h"

#include "model/Text.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace vexa::fields {
namespace {

// The field as a message shows it: control bytes as '?', long texts cut.
std::string quoted(std::string_view text) {
    std::string out = "\u201C";
    const std::size_t n = std::min<std::size_t>(text.size(), 24);
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    if (text.size() > n) out += "\u2026";
    return text::decodeUtf8OrLatin1(out) + "\u201D";
}

} // namespace

std::optional<double> number(std::string_view text) {
    const std::string_view t = text::trim(text);
    std::size_t j = 0;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    const std::size_t begin = j;
    bool digits = false;
    while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])))
        ++j, digits = true;
    if (j < t.size() && t[j] == '.') {
        ++j;
        while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])))
            ++j, digits = true;
    }
    if (!digits) return std::nullopt;
    if (j < t.size() && (t[j] == 'e' || t[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
        if (k == t.size() || !std::isdigit(static_cast<unsigned char>(t[k]))) return std::nullopt;
        while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k])))
            ++k;
        j = k;
    }
    if (j != t.size()) return std::nullopt;
    double v = 0.0;
    // from_chars takes no '+' and no leading '.', which the loop above accepts.
    const auto r = std::from_chars(t.data() + begin, t.data() + j, v);
    if (r.ec != std::errc() || r.ptr != t.data() + j || !std::isfinite(v)) return std::nullopt;
    return t[0] == '-' ? -v : v;
}

namespace {

// The fault of a field against [min, max], min being 0 or −max. Plain decimals (by far the
// most fields) are judged from their digits alone; a number with an exponent is converted.
Fault faultOf(std::string_view text, bool signedField, double max) {
    const std::string_view t = text::trim(text);
    if (t.empty()) return Fault::None;
    std::size_t j = 0;
    const bool negative = t[0] == '-';
    if (t[0] == '+' || t[0] == '-') ++j;
    double whole = 0;
    bool digits = false, fraction = false;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') {
        whole = whole * 10 + (t[j] - '0');
        ++j, digits = true;
    }
    if (j < t.size() && t[j] == '.') {
        ++j;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9') {
            fraction = fraction || t[j] != '0';
            ++j, digits = true;
        }
    }
    if (!digits) return Fault::NotANumber;
    if (j < t.size()) {
        // An exponent, or something that is not part of a number.
        const std::optional<double> v = number(t);
        if (!v) return Fault::NotANumber;
        if (!signedField && *v < 0) return Fault::Negative;
        return std::fabs(*v) > max ? Fault::OutOfRange : Fault::None;
    }
    if (!signedField && negative && (whole > 0 || fraction)) return Fault::Negative;
    return whole > max || (whole == max && fraction) ? Fault::OutOfRange : Fault::None;
}

} // namespace

Fault figureFault(std::string_view text, double max) {
    return faultOf(text, true, max);
}

Fault priceFault(std::string_view text, double max) {
    return faultOf(text, false, max);
}

Fault countFault(std::string_view text) {
    return priceFault(text, 2147483647.0);
}

std::string describe(Fault fault, std::string_view text, std::string_view what) {
    switch (fault) {
    case Fault::None:
        return {};
    case Fault::NotANumber:
        return std::string(what) + " " + quoted(text) + " is not a number";
    case Fault::Negative:
        return std::string(what) + " " + quoted(text) + " is negative";
    case Fault::OutOfRange:
        return std::string(what) + " " + quoted(text) + " is out of range";
    }
    return {};
}

std::string priceProblem(std::string_view text, std::string_view what, double max) {
    return describe(priceFault(text, max), text, what);
}

std::string countProblem(std::string_view text, std::string_view what) {
    return describe(countFault(text), text, what);
}

std::string dailyQuoteProblem(std::string_view open, std::string_view high, std::string_view low,
                              std::string_view close, std::string_view volume) {
    std::string problem = priceProblem(open, "the open");
    if (problem.empty()) problem = priceProblem(high, "the high");
    if (problem.empty()) problem = priceProblem(low, "the low");
    if (problem.empty()) problem = priceProblem(close, "the close");
    if (!problem.empty()) return problem;
    Fault fault = countFault(volume);
    // A volume above 32 bits that is still a finite number keeps its line.
    if (fault == Fault::OutOfRange && number(volume)) fault = Fault::None;
    return describe(fault, volume, "the volume");
}

void Skipped::add(std::int64_t record, std::string reason) {
    ++count_;
    if (first_.size() < kShown) first_.emplace_back(record, std::move(reason));
}

std::string Skipped::summary(std::string_view unit) const {
    if (count_ == 0) return {};
    std::string out =
        std::to_string(count_) + " " + std::string(unit) + (count_ == 1 ? "" : "s") + " skipped: ";
    for (std::size_t i = 0; i < first_.size(); ++i) {
        if (i > 0) out += ", ";
        out += std::string(unit) + " " + std::to_string(first_[i].first) + " (" + first_[i].second + ")";
    }
    const std::int64_t more = count_ - static_cast<std::int64_t>(first_.size());
    if (more > 0) out += " and " + std::to_string(more) + " more";
    return out + ".";
}

} // namespace vexa::fields
