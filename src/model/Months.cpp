#include "model/Months.h"

#include "model/Text.h"

#include <array>

namespace vexa::Globals {
namespace {
constexpr std::array<const char*, 12> kLong{"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
constexpr std::array<const char*, 12> kShort{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
} // namespace

std::int32_t nummonth(std::string_view text) {
    for (std::size_t i = 0; i < kShort.size(); ++i)
        if (text::equalsIgnoreCase(text, kShort[i])) return static_cast<std::int32_t>(i + 1);
    return 0;
}

std::int32_t getCBOEmonth(std::string_view letter) {
    if (letter.size() != 1) return 0;
    char c = letter[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'L') return c - 'A' + 1;
    if (c >= 'M' && c <= 'X') return c - 'M' + 1;
    return 0;
}

std::string monthText(std::int32_t month, std::string_view style) {
    if (month < 1 || month > 12) return {};
    const auto i = static_cast<std::size_t>(month - 1);
    if (style == "Long") return kLong[i];
    if (style == "Short") return kShort[i];
    return {};
}

} // namespace vexa::Globals
