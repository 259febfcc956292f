#pragma once

#include <string>
#include <string_view>

namespace vexa::Globals {

// A decimal price in the notation of sixteenths that stock quotes were once given in:
// the price rounded to cents, its whole part, and the cents taken down to sixteenths and
// reduced ("25.13" → "25 1/8", "25.99" → "25 15/16", "25.0" → "25"). The text is read as
// a number from its start; a text without "." is taken to use "," as its decimal mark.
std::string unconvert(std::string_view price);

} // namespace vexa::Globals
