/*
 * Checks the text helpers. It covers splitting a delimited line into one-based fields, reading a
 * number at the start of a string, comparing and lowering case, and re-encoding bytes that are not
 * valid UTF-8 as Latin-1. It also covers taking what lies between two delimiters, looking up
 * months by name, letter or number, and the two ways control characters are kept out of shown
 * text. Each test uses fixed inputs and needs no setup.
 */
#include "model/Text.h"

#include "model/Months.h"

#include <gtest/gtest.h>

using namespace vexa;

TEST(Text, FieldsAreNumberedFromOneAndMissingOnesAreEmpty) {
    EXPECT_EQ(text::field("a,b,,d", ',', 1), "a");
    // The empty field between the two commas also comes back empty, so an empty result cannot tell
    // an empty field from one that is out of range, as fields 0 and 5 are.
    EXPECT_EQ(text::field("a,b,,d", ',', 3), "");
    EXPECT_EQ(text::field("a,b,,d", ',', 4), "d");
    EXPECT_EQ(text::field("a,b,,d", ',', 5), "");
    EXPECT_EQ(text::field("a,b", ',', 0), "");
    EXPECT_EQ(text::field("", ',', 1), "");
    // The empty field is counted: three commas make four fields.
    EXPECT_EQ(text::countFields("a,b,,d", ','), 4);
}

TEST(Text, ValReadsTheNumberAtTheStart) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"12.5abc", 12.5}, {"abc", 0}, {"", 0},         {"-3", -3},  {".5", 0.5}, {"  7", 7},
                 {"1e3", 1000},     {"2e", 2},  {"+4.25", 4.25}, {"0x10", 0}, {"inf", 0},  {"1e999", 0}};
    // Only a leading decimal number is read. Leading spaces and a sign are accepted, and a bare
    // exponent as in "2e" stops at 2. Hex, "inf" and an overflowing "1e999" all give 0.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(text::val(c.text), c.value) << c.text;
}

TEST(Text, CaseInsensitiveComparisonAndDecoding) {
    EXPECT_TRUE(text::equalsIgnoreCase("Call", "cALL"));
    EXPECT_FALSE(text::equalsIgnoreCase("Call", "Calls"));
    EXPECT_EQ(text::toLower("XYZ AB-E"), "xyz ab-e");
    EXPECT_EQ(text::decodeUtf8OrLatin1("caf\xc3\xa9"), "caf\xc3\xa9"); // valid UTF-8 kept
    EXPECT_EQ(text::decodeUtf8OrLatin1("caf\xe9"), "caf\xc3\xa9");     // Latin-1 é
    // A lead byte without its continuation makes the whole text Latin-1, so the lone 0xC3 becomes
    // two UTF-8 bytes and "(" is kept.
    EXPECT_EQ(text::decodeUtf8OrLatin1("\xc3("), "\xc3\x83(");         // broken sequence
    // With no opening delimiter present the result is empty.
    EXPECT_EQ(text::between("XYZ CORP (XYZ) x", '(', ')'), "XYZ");
    EXPECT_EQ(text::between("no parens", '(', ')'), "");
}

TEST(Months, NamesLettersAndTexts) {
    EXPECT_EQ(Globals::nummonth("jan"), 1);
    EXPECT_EQ(Globals::nummonth("DEC"), 12);
    // Only three-letter names match, in any case; a full name gives 0.
    EXPECT_EQ(Globals::nummonth("June"), 0);
    EXPECT_EQ(Globals::getCBOEmonth("A"), 1);
    EXPECT_EQ(Globals::getCBOEmonth("l"), 12);
    // Two runs of letters, A to L and M to X, each map onto months 1 to 12, checked at both ends.
    // Y and two-letter text give 0.
    EXPECT_EQ(Globals::getCBOEmonth("M"), 1);
    EXPECT_EQ(Globals::getCBOEmonth("x"), 12);
    EXPECT_EQ(Globals::getCBOEmonth("Y"), 0);
    EXPECT_EQ(Globals::getCBOEmonth("AB"), 0);
    EXPECT_EQ(Globals::monthText(1, "Long"), "January");
    EXPECT_EQ(Globals::monthText(12, "Short"), "Dec");
    // Month 13 gives empty text. The style name is case-sensitive: "long" gives nothing where
    // "Long" gives the full name.
    EXPECT_EQ(Globals::monthText(13, "Short"), "");
    EXPECT_EQ(Globals::monthText(5, "long"), "");
}

// Text from outside reaches a terminal with its control characters (C0, DEL, C1 in UTF-8)
// written out, and a window with each replaced; other letters stay as they are.
TEST(Text, ControlCharactersAreEscapedForATerminalAndReplacedForAWindow) {
    struct Case {
        std::string text;
        std::string terminal, window;
    };
    // The UTF-8 form of U+FFFD, which withoutControls puts in place of each control character.
    const std::string fffd = "\xEF\xBF\xBD";
    for (const Case& c :
         {Case{"XYZ\x1B[2J240322C00050000", "XYZ\\x1B[2J240322C00050000",
               "XYZ" + fffd + "[2J240322C00050000"},
          Case{"a\x07"
               "b\x7F"
               "c\xC2\x9B"
               "d",
               "a\\x07b\\x7Fc\\x9Bd", "a" + fffd + "b" + fffd + "c" + fffd + "d"},
          Case{"line\nnext\ttab\r", "line\\x0Anext\\x09tab\\x0D",
               "line" + fffd + "next" + fffd + "tab" + fffd},
          Case{"caf\xC3\xA9 \xC2\xA0 plain", "caf\xC3\xA9 \xC2\xA0 plain", "caf\xC3\xA9 \xC2\xA0 plain"}}) {
        SCOPED_TRACE(c.terminal);
        EXPECT_EQ(text::terminalSafe(c.text), c.terminal);
        EXPECT_EQ(text::withoutControls(c.text), c.window);
        // The expected flag is whether terminalSafe changed the text, so the last case, with only
        // multibyte letters, must report no control character.
        EXPECT_EQ(text::hasControlCharacter(c.text), c.terminal != c.text);
    }
    // A message keeps its line breaks and tabs.
    EXPECT_EQ(text::terminalSafe("one\n\ttwo\x1B", true), "one\n\ttwo\\x1B");
    EXPECT_EQ(text::withoutControls("one\n\ttwo\x1B", true), "one\n\ttwo" + fffd);
}
