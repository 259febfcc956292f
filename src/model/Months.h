#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa::Globals {

// "Jan" → 1 … "Dec" → 12, any case; anything else → 0.
std::int32_t nummonth(std::string_view text);
// Month of an option-symbol month letter: "A"–"L" calls 1–12, "M"–"X" puts 1–12; else 0.
std::int32_t getCBOEmonth(std::string_view letter);
// "Long": "January" …; "Short": "Jan" …; empty for another style or month.
std::string monthText(std::int32_t month, std::string_view style);

} // namespace vexa::Globals
