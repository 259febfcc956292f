#include "model/Text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vexa::text {

std::string_view field(std::string_view record, char separator, int n) {
    if (n < 1) return {};
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const std::size_t p = record.find(separator, start);
        if (p == std::string_view::npos) return {};
        start = p + 1;
    }
    const std::size_t end = record.find(separator, start);
    return record.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

int countFields(std::string_view record, char separator) {
    int n = 1;
    for (char c : record)
        if (c == separator) ++n;
    return n;
}

double val(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    text.remove_prefix(i);
    // Find the longest prefix that is a decimal number: sign, digits, point, digits and
    // an exponent only when digits follow it. Hexadecimal, "inf" and "nan" are not numbers.
    std::size_t j = 0;
    bool negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negative = text[j++] == '-';
    const std::size_t begin = j;
    bool digits = false;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
        ++j, digits = true;
    if (j < text.size() && text[j] == '.') {
        ++j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            ++j, digits = true;
    }
    if (!digits) return 0.0;
    if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        if (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) {
            while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
                ++k;
            j = k;
        }
    }
    double v = 0.0;
    const auto r = std::from_chars(text.data() + begin, text.data() + j, v);
    if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
    return negative ? -v : v;
}

std::string toLower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool sameFirstWord(std::string_view a, std::string_view b) {
    return equalsIgnoreCase(field(a, ' ', 1), field(b, ' ', 1));
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

namespace {
// Length of the valid UTF-8 sequence starting at s[i], 0 when it is not one.
std::size_t utf8Sequence(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c == 0xE0)
        len = 3, lo = 0xA0;
    else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
        len = 3;
    else if (c == 0xED)
        len = 3, hi = 0x9F;
    else if (c == 0xF0)
        len = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3)
        len = 4;
    else if (c == 0xF4)
        len = 4, hi = 0x8F;
    else
        return 0;
    if (i + len > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < len; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return len;
}
} // namespace

std::string decodeUtf8OrLatin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t len = utf8Sequence(bytes, i);
        if (len > 0) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            const auto c = static_cast<unsigned char>(bytes[i++]);
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string_view between(std::string_view s, char open, char close) {
    const std::size_t a = s.find(open);
    if (a == std::string_view::npos) return {};
    const std::size_t b = s.find(close, a + 1);
    if (b == std::string_view::npos) return {};
    return s.substr(a + 1, b - a - 1);
}

namespace {
// The length of the control character at s[i] (1, or 2 for a C1 character in UTF-8); 0 for none.
std::size_t controlAt(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return 1;
    if (c == 0xC2 && i + 1 < s.size()) {
        const auto next = static_cast<unsigned char>(s[i + 1]);
        if (next >= 0x80 && next <= 0x9F) return 2;
    }
    return 0;
}
} // namespace

namespace {
// `s` with every control character (but line feeds and tabs when `keepLineBreaks`) written
// by `put`, given the character's code; the rest as it stands.
template <typename Put> std::string replacedControls(std::string_view s, bool keepLineBreaks, Put put) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = controlAt(s, i);
        if (n == 0 || (keepLineBreaks && (s[i] == '\n' || s[i] == '\t'))) {
            out += s[i++];
            continue;
        }
        put(out, static_cast<unsigned char>(n == 2 ? s[i + 1] : s[i]));
        i += n;
    }
    return out;
}
} // namespace

std::string terminalSafe(std::string_view s, bool keepLineBreaks) {
    return replacedControls(s, keepLineBreaks, [](std::string& out, unsigned char code) {
        constexpr std::string_view hex = "0123456789ABCDEF";
        out += "\\x";
        out += hex[code >> 4];
        out += hex[code & 0xF];
    });
}

std::string withoutControls(std::string_view s, bool keepLineBreaks) {
    return replacedControls(s, keepLineBreaks, [](std::string& out, unsigned char) { out += "\uFFFD"; });
}

bool hasControlCharacter(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (controlAt(s, i) > 0) return true;
    return false;
}

} // namespace vexa::text
