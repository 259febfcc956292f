#pragma once

#include <string>
#include <string_view>

namespace vexa {

// Formats a number with a display mask:
//   "#"  a digit only where the number has one (0.5 under "#.00" is ".50"),
//   "0"  always a digit,
//   "."  the decimal point, "," thousands grouping in the integer part,
//   "%"  multiplies by 100 and prints the percent sign,
//   ";"  separates the positive, negative and zero forms; the negative form prints no
//        minus sign of its own (a single form prints "-" in front of negatives),
//   "\x" prints x literally; any other character is printed as it stands, except a
//        blank that only lays out the mask before an escaped blank ("# \ \d\a\y\s" is
//        "5 days").
// Rounding is half away from zero on the number's shortest decimal form, so 2.675 under
// "#.00" is "2.68", as a user reading the figure expects.
std::string formatNumber(double value, std::string_view mask);

// Shorthand for the money mask "#.00".
inline std::string money(double value) {
    return formatNumber(value, "#.00");
}

// The shortest decimal text that reads back as the same double ("0.1", "25", "-3.5").
std::string decimalText(double value);

} // namespace vexa
