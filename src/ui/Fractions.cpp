/*
 * Turns a decimal price into whole units plus sixteenths by working on its digits. The cents after
 * the separator are scaled by 16/100 and truncated, then halved while even.
 */
#include "ui/Fractions.h"

#include "model/Format.h"
#include "model/Text.h"

#include <cmath>

namespace vexa::Globals {

std::string unconvert(std::string_view price) {
    const double v = std::round(text::val(price) * 100.0) / 100.0;
    const std::string s = decimalText(v);
    const char separator = price.find('.') != std::string_view::npos ? '.' : ',';
    const std::size_t at = s.find(separator);
    std::string whole = s.substr(0, at);
    std::string cents = at == std::string::npos ? std::string() : s.substr(at + 1);
    if (cents.size() < 2) cents += '0';
    const int n = static_cast<int>(std::trunc(text::val(cents) * 16.0 / 100.0));
    if (n == 0) return whole;
    int numerator = n, denominator = 16;
    // For 13 cents n is 2, reduced to 1/8; for 50 cents n is 8, reduced to 1/2.
    while (numerator % 2 == 0) {
        numerator /= 2;
        denominator /= 2;
    }
    return whole + ' ' + std::to_string(numerator) + '/' + std::to_string(denominator);
}

} // namespace vexa::Globals
