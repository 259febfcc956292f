#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vexa::text {

// Field n (counted from 1) of a record split by a one-character separator; a missing
// field is empty.
std::string_view field(std::string_view record, char separator, int n);
// Splits a record once into its first N fields (index 0 is field 1); missing ones are empty.
template <std::size_t N> std::array<std::string_view, N> fields(std::string_view record, char separator) {
    std::array<std::string_view, N> out{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t end = record.find(separator, start);
        out[i] = record.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

// Number of fields (an empty text has one empty field).
int countFields(std::string_view record, char separator);

// The numeric value at the start of a text (after leading blanks), 0 when it does not
// start with one: "12.5abc" → 12.5, "abc" → 0, "-3" → −3, ".5" → 0.5, "1e3" → 1000.
double val(std::string_view text);

// ASCII case folding, the comparisons of symbols, types and keys.
std::string toLower(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

std::string_view trim(std::string_view s);

// Whether two names start with the same blank-separated word, ignoring case: how a
// position finds the chain of its underlying ("XYZ" and "XYZ CORP (XYZ)").
bool sameFirstWord(std::string_view a, std::string_view b);

// Decodes bytes as UTF-8; a byte that does not start a valid UTF-8 sequence is taken as
// Latin-1. The result is valid UTF-8.
std::string decodeUtf8OrLatin1(std::string_view bytes);

// The text between the first `open` and the next `close` after it; empty when either is
// missing.
std::string_view between(std::string_view s, char open, char close);

// `s` safe to write to a terminal: every control character (C0, DEL and, in UTF-8, C1)
// written as "\x1B", so that no text from outside can move the cursor, recolour or retitle
// the terminal. Line feeds and tabs stay as they are when `keepLineBreaks`.
std::string terminalSafe(std::string_view s, bool keepLineBreaks = false);
// `s` safe to show in a window: every control character as terminalSafe finds them replaced
// by U+FFFD, the replacement character (line feeds and tabs kept when `keepLineBreaks`).
std::string withoutControls(std::string_view s, bool keepLineBreaks = false);
// Whether `s` holds a control character as terminalSafe escapes it (line feeds and tabs too).
bool hasControlCharacter(std::string_view s);

} // namespace vexa::text
