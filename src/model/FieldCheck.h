#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Checks of the figures read from outside files, and the tally of records left out for a
// figure that cannot be right, told to the user in one message.
namespace vexa::fields {

// The largest price or strike taken from a file: far above any traded share or index.
inline constexpr double kMaxPrice = 1e9;
// Years a file may name: anything else is a fault of the file.
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 2200;

// The number a whole field holds (blanks around it allowed): a decimal number, finite.
// None for anything else: "nan", "inf", "1e309", "0x1A", "62\0.50", "12abc".
std::optional<double> number(std::string_view text);

// What is wrong with a field, told cheaply: the text of a message is made only for a field
// that has a fault.
enum class Fault { None, NotANumber, Negative, OutOfRange };
Fault priceFault(std::string_view text, double max = kMaxPrice);
Fault countFault(std::string_view text);
Fault figureFault(std::string_view text, double max = kMaxPrice);
// "the call's bid “nan” is not a number"; empty for Fault::None.
std::string describe(Fault fault, std::string_view text, std::string_view what);

// What is wrong with a field that must hold a price, a strike or a count: empty when it is
// empty (nothing quoted, read as 0) or a number in [0, max]; else the reason, naming the
// field: "the call's bid “nan” is not a number", "the strike “-5” is negative".
std::string priceProblem(std::string_view text, std::string_view what, double max = kMaxPrice);
// The same for a count (volume, open interest, quantity): a number in [0, 2,147,483,647].
std::string countProblem(std::string_view text, std::string_view what);

// What makes a day's quote unusable: its open, high, low and close (prices) and volume, in
// that order; empty when they can be read. The volume is only shown, so one beyond 32 bits
// is no fault (the reader holds it at 2,147,483,647); one that is not a number, or is
// negative, is.
std::string dailyQuoteProblem(std::string_view open, std::string_view high, std::string_view low,
                              std::string_view close, std::string_view volume);

// Records left out of a file, by their number in it, with the reason of each.
class Skipped {
public:
    void add(std::int64_t record, std::string reason);
    std::int64_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // "3 lines skipped: line 7 (the call's bid “nan” is not a number), line 9 (…), line 12
    // (…)." — the first few with their reasons, then how many more; `unit` names a record
    // ("line", "position"). Empty when nothing was skipped.
    std::string summary(std::string_view unit = "line") const;

private:
    static constexpr std::size_t kShown = 5;
    std::int64_t count_ = 0;
    std::vector<std::pair<std::int64_t, std::string>> first_;
};

} // namespace vexa::fields
