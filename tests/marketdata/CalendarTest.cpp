/*
 * Checks how expiration dates are settled. Globals::calendario picks a month's day from a list of
 * ExpirationDate entries by asset kind, the chain reader applies it to each option line, and
 * Chain::getExpirations collects the chain's distinct days. The cases trace which entry wins, when
 * a given date is kept as it is, and when the 19th is used instead.
 */
#include "marketdata/Calendar.h"

#include "ReaderFixture.h"

#include <gtest/gtest.h>

using namespace vexa;

namespace {

// Wraps one kind and its dates in a shared entry, the form the calendar list holds.
ExpirationDatePtr entry(const char* type, std::vector<DateTime> dates) {
    auto e = std::make_shared<ExpirationDate>();
    e->type = type;
    e->fechas = std::move(dates);
    return e;
}

// Every expected expiration in these tests carries 23:59, so they are all built here.
DateTime expiry(int y, int m, int d) {
    return DateTime::fromFields(y, m, d, 23, 59);
}

} // namespace

// Kinds match without regard to case. For June both the first and the third entry hold a date, and
// the later one, the 16th, is taken over the 17th.
TEST(Calendario, MatchingEntryLaterEntryWinsOtherKindsIgnored) {
    const std::vector<ExpirationDatePtr> calendar = {
        entry("equity", {expiry(2006, 5, 20), expiry(2006, 6, 17)}), entry("index", {expiry(2006, 7, 14)}),
        entry("EQUITY", {expiry(2006, 6, 16)}), // same kind, same month, later in the list
    };
    const DateTime june = DateTime::fromFields(2006, 6, 19, 23, 59);
    EXPECT_EQ(Globals::calendario(june, "equity", calendar), expiry(2006, 6, 16));
    EXPECT_EQ(Globals::calendario(DateTime::fromFields(2006, 5, 19, 23, 59), "Equity", calendar),
              expiry(2006, 5, 20));
    // July exists only for another kind: the date given is kept.
    const DateTime july = DateTime::fromFields(2006, 7, 19, 10, 0);
    EXPECT_EQ(Globals::calendario(july, "equity", calendar), july);
    EXPECT_EQ(Globals::calendario(july, "index", calendar), expiry(2006, 7, 14));
}

TEST(Calendario, NineteenthOnlyBeyondTheCalendarsLastYear) {
    // The calendar's only year is 2006, and that year decides whether the 19th replaces the given
    // date.
    const std::vector<ExpirationDatePtr> calendar = {entry("equity", {expiry(2006, 6, 17)})};
    // Within the calendar's years but no entry for the month: the date as given.
    const DateTime aug = DateTime::fromFields(2006, 8, 5, 23, 59);
    EXPECT_EQ(Globals::calendario(aug, "equity", calendar), aug);
    // Beyond its last year: the 19th.
    EXPECT_EQ(Globals::calendario(DateTime::fromFields(2007, 8, 5, 23, 59), "equity", calendar),
              expiry(2007, 8, 19));
    // An empty calendar reaches no year.
    EXPECT_EQ(Globals::calendario(aug, "equity", {}), expiry(2006, 8, 19));
}

// The calendar here has only an index entry for July.
TEST(Calendario, ReaderTakesTheCalendarsDay) {
    ReaderFixture f;
    f.calendar = {entry("equity", {expiry(2006, 6, 17)}), entry("index", {expiry(2006, 7, 14)})};
    const ChainResult r =
        f.read(ReaderFixture::header() +
               ReaderFixture::line("XYZ FE", 1, 1, 1, 1, "XYZ RE", 1, 1, 1, 1, "06 Jun 25.00") +
               ReaderFixture::line("XYZ GE", 1, 1, 1, 1, "", 0, 0, 0, 0, "06 Jul 25.00"));
    ASSERT_TRUE(r.ok());
    const auto& opts = r.value()->loadedOptions;
    EXPECT_EQ(opts[0]->expiration, expiry(2006, 6, 17));
    EXPECT_EQ(opts[1]->expiration, expiry(2006, 6, 17));
    // Both the call and the put of the June line take the calendar's 17th. The July line has no
    // equity entry, so its option keeps the 19th.
    EXPECT_EQ(opts[2]->expiration, DateTime::fromFields(2006, 7, 19, 23, 59));
    // The chain's expirations list each day once, in ascending order.
    EXPECT_EQ(r.value()->expirations, (std::vector<DateTime>{expiry(2006, 6, 17), expiry(2006, 7, 19)}));
}

// getExpirations reads loadedOptions without removing any of them; all five stay. It keeps one
// date per day, the first one met, and sorts the result ascending.
TEST(GetExpirations, DistinctDaysAscendingFirstTimeOfADayKept) {
    Chain c;
    c.init();
    auto opt = [&](DateTime d) {
        auto o = std::make_shared<Option>();
        o->expiration = d;
        c.loadedOptions.push_back(o);
    };
    opt(expiry(2006, 9, 16));
    opt(DateTime::fromFields(2006, 6, 17, 10, 0));
    opt(expiry(2006, 6, 17));               // same day, later time: the first one read stays
    opt(DateTime::fromFields(2000, 10, 2)); // not after October 2000 (threshold day 28)
    opt(DateTime::fromFields(2000, 11, 2));
    c.getExpirations(DateTime::fromFields(2006, 4, 28, 12, 0));
    EXPECT_EQ(c.expirations,
              (std::vector<DateTime>{DateTime::fromFields(2000, 11, 2),
                                     DateTime::fromFields(2006, 6, 17, 10, 0), expiry(2006, 9, 16)}));
    EXPECT_EQ(c.loadedOptions.size(), 5u);

    // A chain with no options yields an empty list rather than failing.
    Chain empty;
    empty.init();
    empty.getExpirations(DateTime::fromFields(2006, 4, 28));
    EXPECT_TRUE(empty.expirations.empty());
}
