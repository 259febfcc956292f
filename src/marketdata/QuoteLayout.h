#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexa {

// The layouts in which the exchange has published its delayed-quote download. The third
// line, the column heading, tells them apart.
enum class QuoteLayout {
    Unknown, // not a quote file
    // "Calls,Last Sale,Net,Bid,Ask,Vol,Open Int,Puts,Last Sale,Net,Bid,Ask,Vol,Open Int": the
    // files of 2006 and those of 2010 to 2019. Their option codes differ (see parseDayCode),
    // so each option is read by the form of its own code.
    Classic,
    // "Expiration Date,Calls,Last Sale,Net,Bid,Ask,Vol,IV,Delta,Gamma,Open Int,Strike,Puts,
    // Last Sale,Net,Bid,Ask,Vol,IV,Delta,Gamma,Open Int": the files from 2019 on, with OSI
    // tickers and the expiration date and strike in fields of their own.
    Osi,
};

// The layout a column heading line announces. Headings are compared without regard to case
// or surrounding blanks; empty fields at the end of the line (a trailing comma) do not
// count. "Volume" and "Open Interest" stand for "Vol" and "Open Int".
QuoteLayout quoteLayout(std::string_view headingLine);

// An option code of the 2010–2019 files, which carries its expiration day: the root, the
// year and day in two digits each, the month letter (A–L calls, M–X puts, January to
// December) and the strike, then maybe an exchange suffix: "AAPL1325J355", "AAPL1325J355-8".
//
// The 2006 files' codes are the root, a blank and two letters (month and strike,
// "XYZ FE-E"), and their reader takes year, month and strike from the option's text
// alone. A code is read as a 2010–2019 code only when it holds no blank and its part
// before any '-' ends in four digits, a month letter and a strike of digits (with at most
// one decimal point) after a root of at least one character, and the day exists in that
// month. Every other code is read as the 2006 reader reads it.
struct DayCode {
    std::string_view root;
    int year = 0;  // four digits
    int month = 0; // 1–12
    int day = 0;
    bool put = false;
    double strike = 0;
};
std::optional<DayCode> parseDayCode(std::string_view code);

// An OSI ticker, as the files from 2019 on give them: the root (blanks after it allowed),
// the expiration as YYMMDD, C or P and the strike in thousandths in eight digits, then
// maybe an exchange suffix: "SPXW200323C01500000".
struct OsiTicker {
    std::string_view root;
    int year = 0; // four digits
    int month = 0;
    int day = 0;
    bool put = false;
    double strike = 0;
};
std::optional<OsiTicker> parseOsiTicker(std::string_view ticker);

// The underlying's symbol in the first field of a quote file: the text in parentheses when
// it is a single word ("XYZ CORP (XYZ)"), otherwise the first word ("^SPX (S&P 500 INDEX)"),
// without the caret that marks an index.
std::string underlyingSymbol(std::string_view name);

// Mini options, 10 shares per contract: their root is the underlying's symbol followed by
// the digit 7 ("AAPL7" for "AAPL"); case is ignored.
bool isMiniRoot(std::string_view root, std::string_view symbol);

inline constexpr double kMiniMultiple = 10;

} // namespace vexa
