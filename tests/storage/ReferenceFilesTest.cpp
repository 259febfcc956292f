/*
 * Tests the asset list and expiration calendar files. Each test builds records or raw XML in the
 * fixture's folder, then writes or reads it through the storage functions and checks the exact
 * lines or records that result. The asset list tests cover escaping and round trips of awkward
 * text, reading that appends, files that cannot be read, and assets skipped for a bad multiple.
 * The calendar tests cover grouping dates by type, dropping past years when writing, and files
 * whose root is not a calendar.
 */
#include "storage/ReferenceFiles.h"

#include "StorageFixture.h"
#include "storage/PrefsFile.h"
#include "storage/XmlDocument.h"

using namespace vexa;
using namespace vexa::FileHandling;

namespace {

// Sets market to a value no test expects, so a read-back that shows "cboe" proves the market comes
// from the file's root element and not from each record.
UnderlyingKindPtr kind(std::string asset, std::string type, int multiple, std::string description) {
    auto k = std::make_shared<UnderlyingKind>();
    k->asset = std::move(asset);
    k->type = std::move(type);
    k->multiple = multiple;
    k->description = std::move(description);
    k->market = "not written";
    return k;
}

ExpirationDatePtr entry(std::string type, std::vector<DateTime> dates) {
    auto e = std::make_shared<ExpirationDate>();
    e->type = std::move(type);
    e->fechas = std::move(dates);
    return e;
}

// Dates are built at 23:59 because the calendar reader gives every expiration that time, so
// equality with read-back dates depends on it.
DateTime expiry(int y, int m, int d) {
    return DateTime::fromFields(y, m, d, 23, 59);
}

using AssetListFile = StorageTest;
using CalendarFile = StorageTest;

} // namespace

TEST_F(AssetListFile, LinesAndRoundTripOfAwkwardTexts) {
    const std::vector<UnderlyingKindPtr> kinds = {
        kind("T", "equity", 100, "AT&T Inc."),
        kind("Q\"<&>", "in\"dex", 10, "Less <than> & \"quoted\" 'single' text"),
        kind("EMPTY", "currency", 1000, ""),
    };
    const std::vector<std::string> lines = assetListLines(kinds);
    // Seven lines: three header lines, one line for each of the three assets, and the closing root
    // tag.
    ASSERT_EQ(lines.size(), 7U);
    EXPECT_EQ(lines[0], R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)");
    EXPECT_TRUE(lines[1].starts_with("<!DOCTYPE assetlist SYSTEM \"") &&
                lines[1].ends_with("/software/DTDs/assetlist10.dtd\">"));
    EXPECT_EQ(lines[2], R"(<assetlist market="cboe">)");
    // The ampersand and the full stop in the description are written as numeric character
    // references, and the market attribute is the fixed "cboe", not the record's own value.
    EXPECT_EQ(lines[3], "\t<asset name=\"T\" type=\"equity\" multiple=\"100\">AT&#38;T Inc&#46;</asset>");
    EXPECT_EQ(lines[6], "</assetlist>");

    ASSERT_TRUE(writeXMLKind(path("AssetList.xml"), kinds).ok());
    std::vector<UnderlyingKindPtr> back;
    const Status r = readKinds(path("AssetList.xml"), back);
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(back.size(), 3U);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(back[i]->asset, kinds[i]->asset);
        EXPECT_EQ(back[i]->type, kinds[i]->type);
        EXPECT_EQ(back[i]->multiple, kinds[i]->multiple);
        EXPECT_EQ(back[i]->description, kinds[i]->description);
        EXPECT_EQ(back[i]->market, "cboe"); // the root's market
    }
    // Reading appends; the list is not emptied first.
    ASSERT_TRUE(readKinds(path("AssetList.xml"), back).ok());
    EXPECT_EQ(back.size(), 6U);
}

TEST_F(AssetListFile, UnreadableFileAddsNothingAndSaysWhy) {
    std::vector<UnderlyingKindPtr> kinds;
    // A missing file is not an error: the call succeeds and adds nothing.
    EXPECT_TRUE(readKinds(path("missing.xml"), kinds).ok());
    // The root and asset elements are never closed, so parsing fails partway through.
    write(path("AssetList.xml"), std::string("<assetlist market=\"cboe\"><asset name=\"A\" multiple=\"1\">"));
    const Status r = readKinds(path("AssetList.xml"), kinds);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message().find("AssetList.xml"), std::string::npos) << r.message();
    // The asset element that opens before the parse error is not added either, so a failed read
    // leaves the list untouched.
    EXPECT_TRUE(kinds.empty());
}

TEST_F(AssetListFile, AnAssetWhoseMultipleCannotBeRightIsLeftOutAndNamed) {
    write(
        path("AssetList.xml"),
        std::string("<assetlist market=\"cboe\"><asset name=\"A\" multiple=\"-10\">a</asset>"
                    "<asset name=\"B\" multiple=\"10\">b</asset><asset name=\"C\" multiple=\"nan\">c</asset>"
                    "<asset name=\"D\" multiple=\"5e9\">d</asset><asset name=\"E\">e</asset></assetlist>"));
    std::vector<UnderlyingKindPtr> kinds;
    const Status r = readKinds(path("AssetList.xml"), kinds);
    EXPECT_TRUE(r.ok());
    // Assets are numbered from 1 in file order: A is 1, C is 3 and D is 4. E, which has no
    // multiple, is kept, so only three are named.
    EXPECT_EQ(r.warningText(),
              xmlfile::inFile(path("AssetList.xml"),
                              "3 assets skipped: asset 1 (the multiple \u201C-10\u201D is negative), "
                              "asset 3 (the multiple \u201Cnan\u201D is not a number), asset 4 (the "
                              "multiple \u201C5e9\u201D is out of range)."));
    // Only B and E survive the read, and they keep their file order.
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0]->asset, "B");
    EXPECT_EQ(kinds[0]->multiple, 10);
    EXPECT_EQ(kinds[1]->multiple, 0); // none given: as before
}

TEST_F(CalendarFile, EntriesByTypeAtTheEndOfTheDay) {
    write(path("ExpCalendar.xml"),
          std::string("<?xml version='1.0' encoding='UTF-8' standalone='no'?>\n"
                      "<!DOCTYPE expcalendar SYSTEM {'http://h/software/DTDs/cboecalendar10.dtd'}>\n"
                      "<expcalendar market=\"cboe\">\n"
                      "\t<expiration type=\"equity\" day=\"17\" month=\"6\" year=\"2006\"></expiration>\n"
                      "\t<expiration type=\"index\" day=\"14\" month=\"7\" year=\"2006\"></expiration>\n"
                      "\t<expiration type=\"EQUITY\" day=\"22\" month=\"7\" year=\"2006\"></expiration>\n"
                      "\t<expiration type=\"equity\" day=\"31\" month=\"4\" year=\"2006\"></expiration>\n"
                      "</expcalendar>\n"));
    std::vector<ExpirationDatePtr> calendar;
    const Status r = readPrefs(path("ExpCalendar.xml"), calendar);
    ASSERT_TRUE(r.ok()) << r.message();
    // Four expiration elements give two entries. "EQUITY" joins the "equity" entry, so types match
    // regardless of case, and April 31 is not a real date, so it is dropped.
    ASSERT_EQ(calendar.size(), 2U);
    EXPECT_EQ(calendar[0]->type, "equity");
    // Dates keep file order within their type, and types keep the order of their first appearance.
    EXPECT_EQ(calendar[0]->fechas, (std::vector<DateTime>{expiry(2006, 6, 17), expiry(2006, 7, 22)}));
    EXPECT_EQ(calendar[1]->type, "index");
    EXPECT_EQ(calendar[1]->fechas, std::vector<DateTime>{expiry(2006, 7, 14)});
}

TEST_F(CalendarFile, PastYearsAreShedOnWriting) {
    const std::vector<ExpirationDatePtr> calendar = {
        entry("equity", {expiry(2025, 12, 19), expiry(2026, 1, 16), expiry(2027, 1, 15)}),
        entry("in&\"dex<", {expiry(2026, 3, 20)}),
    };
    // With now in January 2026, the December 2025 date is dropped. The January 16 date is kept
    // even though it is before now, so dates are shed by year, not by day.
    const DateTime now = DateTime::fromFields(2026, 1, 20, 9, 30);
    const std::vector<std::string> lines = calendarLines(calendar, now);
    // Seven lines: three header lines, the two remaining equity dates, the one index date, and the
    // closing tag.
    ASSERT_EQ(lines.size(), 7U);
    EXPECT_EQ(lines[0], "<?xml version='1.0' encoding='UTF-8' standalone='no'?>");
    EXPECT_TRUE(lines[1].starts_with("<!DOCTYPE expcalendar SYSTEM {'") &&
                lines[1].ends_with("/software/DTDs/cboecalendar10.dtd'}>"));
    EXPECT_EQ(lines[2], "<expcalendar market=\"cboe\">");
    EXPECT_EQ(lines[3], "\t<expiration type=\"equity\" day=\"16\" month=\"1\" year=\"2026\"></expiration>");
    EXPECT_EQ(lines[6], "</expcalendar>");

    ASSERT_TRUE(writeXMLCalendar(path("ExpCalendar.xml"), calendar, now).ok());
    std::vector<ExpirationDatePtr> back;
    ASSERT_TRUE(readPrefs(path("ExpCalendar.xml"), back).ok());
    ASSERT_EQ(back.size(), 2U);
    EXPECT_EQ(back[0]->fechas, (std::vector<DateTime>{expiry(2026, 1, 16), expiry(2027, 1, 15)}));
    // A type holding quote, ampersand and angle-bracket characters comes back unchanged after
    // escaping.
    EXPECT_EQ(back[1]->type, "in&\"dex<");
}

TEST_F(CalendarFile, NotACalendarIsReported) {
    // The file is well-formed XML but has a different root, so the reader rejects it with a
    // message and adds no entries.
    write(path("ExpCalendar.xml"), std::string("<strategies count=\"0\"></strategies>"));
    std::vector<ExpirationDatePtr> calendar;
    const Status r = readPrefs(path("ExpCalendar.xml"), calendar);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message().find("is not an expiration calendar"), std::string::npos) << r.message();
    EXPECT_TRUE(calendar.empty());
}
