#include "model/DateTime.h"

#include "model/Clock.h"

#include <gtest/gtest.h>

using vexa::DateTime;

namespace {
std::string iso(const DateTime& d) {
    return d.toIso();
}
} // namespace

TEST(DateTime, FieldsOutOfRangeCarryIntoNeighbours) {
    struct Case {
        const char* start;
        char field;
        int value;
        const char* expected;
    } cases[] = {
        {"2006-03-02 10:00:00", 'd', 2 - 3, "2006-02-27 10:00:00"}, // day − 3 crosses the month
        {"2006-01-01 00:00:00", 'd', 1 - 3, "2005-12-29 00:00:00"}, // and the year
        {"2008-03-01 12:00:00", 'd', 0, "2008-02-29 12:00:00"},     // leap year
        {"2006-01-31 08:30:00", 'm', 2, "2006-03-03 08:30:00"},     // 31 February
        {"2006-11-15 00:00:00", 'm', 14, "2007-02-15 00:00:00"},
        {"2006-02-15 00:00:00", 'm', 0, "2005-12-15 00:00:00"},
        {"2006-12-31 23:00:00", 'h', 25, "2007-01-01 01:00:00"},
        {"2006-05-01 00:10:00", 'i', -20, "2006-04-30 23:40:00"},
        {"2006-05-01 00:00:30", 's', 90, "2006-05-01 00:01:30"},
        {"2004-02-29 00:00:00", 'y', 2005, "2005-03-01 00:00:00"},
    };
    for (const Case& c : cases) {
        DateTime d = DateTime::fromIso(c.start);
        ASSERT_FALSE(d.isNull()) << c.start;
        switch (c.field) {
        case 'y':
            d.setYear(c.value);
            break;
        case 'm':
            d.setMonth(c.value);
            break;
        case 'd':
            d.setDay(c.value);
            break;
        case 'h':
            d.setHour(c.value);
            break;
        case 'i':
            d.setMinute(c.value);
            break;
        default:
            d.setSecond(c.value);
            break;
        }
        EXPECT_EQ(iso(d), c.expected) << c.start << " field " << c.field << " = " << c.value;
    }
}

TEST(DateTime, TotalSecondsRoundTripAndDifferences) {
    const DateTime a = DateTime::fromFields(2006, 6, 17, 23, 59, 0);
    const DateTime b = DateTime::fromTotalSeconds(a.totalSeconds());
    EXPECT_EQ(a, b);
    EXPECT_EQ(iso(b), "2006-06-17 23:59:00");
    EXPECT_EQ(DateTime::fromFields(1904, 1, 1).totalSeconds(), 0);
    const DateTime c = DateTime::fromFields(2006, 6, 18, 23, 59, 0);
    EXPECT_DOUBLE_EQ(vexa::daysBetween(a, c), 1.0);
    EXPECT_DOUBLE_EQ(vexa::hoursBetween(c, a), -24.0);
    EXPECT_EQ(DateTime::fromFields(2026, 12, 13).dayOfWeek(), 1); // a Sunday
    EXPECT_EQ(DateTime::fromFields(2015, 2, 20).dayOfWeek(), 6);  // a Friday
}

TEST(DateTime, NullOrdersFirstAndIsoParsingRejectsNonsense) {
    EXPECT_TRUE(DateTime().isNull());
    EXPECT_LT(DateTime(), DateTime::fromFields(1900, 1, 1));
    EXPECT_TRUE(DateTime::fromIso("2006-04-31 10:00").isNull());
    EXPECT_TRUE(DateTime::fromIso("yesterday").isNull());
    EXPECT_EQ(iso(DateTime::fromIso("2006-04-28 10:24")), "2006-04-28 10:24:00");
    EXPECT_EQ(iso(DateTime::fromIso("2006-04-28")), "2006-04-28 00:00:00");
}

TEST(Clock, FixedClockStandsStillAndSystemClockIsNow) {
    vexa::FixedClock clock(DateTime::fromFields(2006, 4, 28, 10, 24));
    EXPECT_EQ(iso(clock.now()), "2006-04-28 10:24:00");
    EXPECT_GT(vexa::SystemClock().now().year(), 2020);
}

// Built during static initialisation, before or after the library's own constants.
static const DateTime kEarly = DateTime::fromFields(2006, 12, 15, 11, 20, 5);

TEST(DateTime, DatesBuiltDuringStaticInitialisationAgree) {
    EXPECT_EQ(kEarly.totalSeconds(), DateTime::fromFields(2006, 12, 15, 11, 20, 5).totalSeconds());
}
