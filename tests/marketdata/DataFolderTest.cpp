/*
 * Tests the naming of a day's folder, archive and quote files, and the choice of the latest
 * trading day to fetch. It also tests reading a stock file into rows, looking up a row by symbol
 * and turning a row into the underlying Asset. Stock rows keep short lines with zero fields, drop
 * lines without a symbol and cap volumes at the 32-bit maximum. Lines whose volume is not a number
 * or is negative are skipped with a warning.
 */
#include "marketdata/DataFolder.h"

#include <gtest/gtest.h>
#include <optional>
#include <sstream>

using namespace vexa;

TEST(DataFolder, NamesOfADay) {
    const DateTime march5 = DateTime::fromFields(2006, 3, 5);
    EXPECT_EQ(dayFolderName(march5), "data_20060305");
    EXPECT_EQ(dayArchiveName(march5), "data_20060305.zip");
    // Month, day and two-digit year follow m, d and y with no zero padding, as 3 and 5 here.
    EXPECT_EQ(stockFileName(march5), "Equitiesm3d5y06.txt");
    EXPECT_EQ(optionFileName(march5), "Optionsm3d5y06.txt");
    EXPECT_EQ(stockFileName(DateTime::fromFields(2006, 12, 15)), "Equitiesm12d15y06.txt");
    // dataFolderDay reads back the date a folder name was made from.
    EXPECT_EQ(dataFolderDay("data_20061215"), DateTime::fromFields(2006, 12, 15));
}

TEST(DataFolder, TheLatestTradingDayWithItsArchive) {
    struct Case {
        int y, m, d, h, min;
        double lag;
        const char* archive;
    };
    // Weekends and times before 17:00 fall back to the previous weekday. The lag in hours is
    // subtracted from the time before that check.
    const Case cases[] = {
        {2006, 10, 14, 12, 0, 0, "data_20061013.zip"},  // Saturday
        {2006, 10, 15, 12, 0, 0, "data_20061013.zip"},  // Sunday
        {2006, 10, 16, 9, 0, 0, "data_20061013.zip"},   // Monday morning: Friday's data
        {2006, 10, 16, 18, 0, 0, "data_20061016.zip"},  // Monday after 17:00
        {2006, 10, 16, 17, 0, 0, "data_20061016.zip"},  // 17:00 sharp is ready
        {2006, 11, 1, 10, 0, 0, "data_20061031.zip"},   // across a month
        {2006, 10, 17, 18, 30, 2, "data_20061016.zip"}, // the lag moves 18:30 to 16:30 Eastern
        {2007, 1, 1, 9, 0, 0, "data_20061229.zip"},     // a Monday across a year
    };
    for (const Case& c : cases) {
        const DateTime now = DateTime::fromFields(c.y, c.m, c.d, c.h, c.min);
        EXPECT_EQ(dayArchiveName(latestTradingDay(now, c.lag)), c.archive) << now.toIso() << " lag " << c.lag;
    }
}

TEST(DataFolder, StockFileRowsAndTheirLookup) {
    // Five lines: one with a CRLF end, one with an empty symbol, two whose symbol holds a blank,
    // and one with a single field.
    std::istringstream in("XYZ,XYZ Corp,x,10.5,11.25,10,11,123456\r\n"
                          ",No symbol,x,1,1,1,1,1\n"
                          "QQQ TRUST,Nasdaq 100,x,40,41,39,40.5,4e9\n"
                          "QQQ TRUST,Nasdaq 100,x,40,41,39,40.5,9e8\n"
                          "bad\n");
    const DateTime day = DateTime::fromFields(2006, 10, 13);
    const Result<std::vector<StockQuotePtr>> read = readStockFile(in, day, nullptr);
    const std::vector<StockQuotePtr>& rows = read.value();
    // The line with no symbol is dropped with no warning, and the single-field line is kept with
    // zero prices.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(read.warningText(), "");
    EXPECT_EQ(rows[0]->asset, "XYZ");
    EXPECT_EQ(rows[0]->description, "XYZ Corp");
    EXPECT_DOUBLE_EQ(rows[0]->open, 10.5);
    EXPECT_DOUBLE_EQ(rows[0]->high, 11.25);
    EXPECT_DOUBLE_EQ(rows[0]->low, 10);
    EXPECT_DOUBLE_EQ(rows[0]->close, 11);
    EXPECT_EQ(rows[0]->volume, 123456);
    EXPECT_EQ(rows[0]->fecha, day);
    EXPECT_EQ(rows[1]->volume, 2147483647); // 4e9, held within 32 bits
    EXPECT_EQ(rows[2]->volume, 900000000);
    EXPECT_EQ(rows[3]->asset, "bad");
    EXPECT_DOUBLE_EQ(rows[3]->close, 0);

    // Symbols match case aside, and of two matching rows the first is returned.
    EXPECT_EQ(findAssetRow(rows, "xyz"), 0u);
    EXPECT_EQ(findAssetRow(rows, "QQQ"), 1u); // the symbol up to its first blank
    EXPECT_EQ(findAssetRow(rows, "ABC"), std::nullopt);

    const AssetPtr underlying = assetFromStockQuote(*rows[0], day);
    const Asset& a = *underlying;
    EXPECT_EQ(a.Ticker, "XYZ");
    EXPECT_EQ(a.asset, "XYZ");
    // Both bid and ask take the row's close, 11.
    EXPECT_DOUBLE_EQ(a.bid, 11);
    EXPECT_DOUBLE_EQ(a.ask, 11);
    EXPECT_EQ(a.currentDate, day);
    EXPECT_EQ(a.market, "cboe");
}

// A stock's volume is only shown: one beyond 32 bits keeps its line, held at 2,147,483,647;
// a volume that is not a number, or is negative, still costs the line.
TEST(DataFolder, AStockVolumeBeyond32BitsIsHeldAtTheLargestAndOnlyAFaultyOneCostsTheLine) {
    // Each case reads one line with the given volume. Large values are capped with no warning,
    // while a faulty one removes the line, and the warning names the line and its value.
    const struct {
        const char* volume;
        std::optional<std::int32_t> kept;
        const char* warning;
    } cases[] = {
        {"2147483647", 2147483647, ""},
        {"4294967296", 2147483647, ""},
        {"99999999999", 2147483647, ""},
        {"12abc", std::nullopt, "1 line skipped: line 1 (the volume \u201C12abc\u201D is not a number)."},
        {"-5", std::nullopt, "1 line skipped: line 1 (the volume \u201C-5\u201D is negative)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        std::istringstream in(std::string("XYZ,XYZ Corp,x,10.5,11.25,10,11,") + c.volume + "\n");
        const Result<std::vector<StockQuotePtr>> read = readStockFile(in, DateTime::fromFields(2006, 10, 13));
        EXPECT_EQ(read.warningText(), c.warning);
        ASSERT_EQ(read.value().size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(read.value()[0]->volume, *c.kept);
            EXPECT_DOUBLE_EQ(read.value()[0]->close, 11);
        }
    }
}
