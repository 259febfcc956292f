/*
 * Tests the historical daily-price code. Free functions build the request address, name the cache
 * file, parse quote days, judge freshness, read a CSV into a Chain with a one-year window, a line
 * cap and statistics, and delete an old file. getHistorical chooses between the cache and a
 * download, which a FakeDownloader only records. The helpers quoteLine and history write
 * newest-first CSV text, and every age is judged against kNow.
 */
#include "marketdata/Historical.h"

#include "model/Format.h"
#include "model/Months.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

using namespace vexa;

namespace {

// 15 December 2006 at 11:20:05 is "now" for every test in this file.
const DateTime kNow = DateTime::fromFields(2006, 12, 15, 11, 20, 5);

// "15-Dec-06,open,high,low,close,volume" lines, newest first as the service writes them.
std::string quoteLine(const DateTime& day, double high, double low, double close) {
    // Writes the day, the short month name and a two-digit year, then open 1, high, low, close and
    // volume 1000.
    return std::to_string(day.day()) + "-" + Globals::monthText(day.month(), "Short") + "-" +
           formatNumber(day.year() % 100, "00") + ",1," + decimalText(high) + "," + decimalText(low) + "," +
           decimalText(close) + ",1000\n";
}

// Each line is one day older than the last; high cycles through 51 to 53 and close through 50 to
// 54.
std::string history(const DateTime& newest, int days) {
    std::string out = "Date,Open,High,Low,Close,Volume,Adj Close\n";
    for (int i = 0; i < days; ++i) {
        DateTime d = newest;
        d.setDay(newest.day() - i);
        out += quoteLine(d, 51 + i % 3, 49, 50 + i % 5);
    }
    return out;
}

// Counts calls and keeps the last request and target file; it never calls the callback, so no
// download finishes.
struct FakeDownloader : Downloader {
    int calls = 0;
    std::string url, symbol;
    QString file;
    void fetch(const HistoryRequest& r, const QString& f, std::function<void(const Status&)>) override {
        ++calls;
        url = r.url;
        symbol = r.symbol;
        file = f;
    }
};

} // namespace

TEST(Historical, RequestAddressCarriesTheYearAndAnEncodedSymbol) {
    // The symbol is the text inside the parentheses; a, b and c give month, day and year a year
    // before kNow, and d, e and f give kNow's month, day and year.
    EXPECT_EQ(historicalRequest("XYZ CORP (XYZ)", "http://127.0.0.1/table.csv?", kNow),
              "http://127.0.0.1/table.csv?s=XYZ&a=12&b=15&c=2005&d=12&e=15&f=2006&g=d&ignore=.csv");
    // & = # and / in the symbol are percent-encoded as %26, %3D, %23 and %2F; an empty address
    // falls back to kDefaultHistoricalAddress, and 4 March 2007 gives a=03, b=04, c=2006.
    const std::string hostile = historicalRequest("A&b=1#x/y CORP", "", DateTime::fromFields(2007, 3, 4));
    EXPECT_EQ(hostile.rfind(kDefaultHistoricalAddress, 0), 0u);
    EXPECT_NE(hostile.find("s=A%26b%3D1%23x%2Fy&a=03&b=04&c=2006"), std::string::npos) << hostile;
}

TEST(Historical, CacheFileNeverLeavesTheDataFolder) {
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).absolutePath();
    EXPECT_EQ(historicalFile(base, "XYZ CORP (XYZ)"), base + QStringLiteral("/XYZ CORP (XYZ).csv"));
    for (const std::string& name :
         {std::string("../../etc/passwd"), std::string("a/b\\c"), std::string(".."), std::string("x\0y", 3),
          std::string("tab\there"), std::string(10000, 'A'), std::string("...."), std::string("/")}) {
        const QString path = historicalFile(base, name);
        // An empty path means the name was refused; any other path must sit directly in base, with
        // a name of at most 130 characters and no NUL.
        if (path.isEmpty()) continue; // refused
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), base) << name.substr(0, 40);
        EXPECT_LE(info.fileName().size(), 130);
        EXPECT_FALSE(info.fileName().contains(QChar(0)));
    }
    // Empty or blank names, and an empty folder, are refused.
    EXPECT_TRUE(historicalFile(base, "").isEmpty());
    EXPECT_TRUE(historicalFile(base, "  ").isEmpty());
    EXPECT_TRUE(historicalFile(QString(), "XYZ").isEmpty());
}

// In these cases two-digit years 19 and 26 fall in the 2000s and 27 and 99 in the 1900s; a
// four-digit year is taken as written, and 31 April, a heading or an unknown month give a null
// date.
TEST(Historical, QuoteDaysAndTheirCentury) {
    struct Case {
        const char* text;
        const char* iso;
    } cases[] = {{"15-Dec-06", "2006-12-15"},
                 {"1-jan-99", "1999-01-01"},
                 {"3-Mar-19", "2019-03-03"},
                 {"3-Mar-26", "2026-03-03"},
                 {"3-Mar-27", "1927-03-03"},
                 {"7-Feb-2006", "2006-02-07"},
                 {"31-Apr-06", ""},
                 {"Date", ""},
                 {"12-Foo-06", ""}};
    for (const Case& c : cases) {
        const DateTime d = parseQuoteDay(c.text, kNow);
        EXPECT_EQ(d.isNull() ? std::string() : d.toIso().substr(0, 10), c.iso) << c.text;
    }
}

TEST(Historical, FreshnessIsUnderThreeDays) {
    // Ages of 0 and 2 days are fresh, while 3 and 30 are not.
    for (auto [age, fresh] : {std::pair{0, true}, {2, true}, {3, false}, {30, false}}) {
        DateTime newest = kNow;
        newest.setDay(kNow.day() - age);
        Chain c;
        std::istringstream in(history(newest, 10));
        EXPECT_EQ(checkQuotes(c, in, kNow), fresh) << age;
        // finish is the newest line's date at kNow's time of day, and start is the oldest of the
        // ten lines, nine days earlier.
        EXPECT_EQ(c.finish.toIso().substr(0, 10), newest.toIso().substr(0, 10));
        EXPECT_EQ(c.finish.hour(), kNow.hour()); // at the time of day of now
        DateTime oldest = newest;
        oldest.setDay(newest.day() - 9);
        EXPECT_EQ(c.start.toIso().substr(0, 10), oldest.toIso().substr(0, 10));
    }
}

TEST(Historical, OneYearWindowLineCapAndStatistics) {
    Chain c;
    c.asset = "XYZ";
    std::istringstream twoYears(history(kNow, 730));
    EXPECT_TRUE(readHistorical(c, twoYears, kNow).ok());
    // Only days after a year ago count: 15 December 2005 at 16:30 is still inside.
    EXPECT_EQ(c.quotes.size(), 366u);
    // Closes cycle 50 + i % 5, so they span 50 to 54.
    EXPECT_DOUBLE_EQ(c.close_min, 50);
    EXPECT_DOUBLE_EQ(c.close_max, 54);
    EXPECT_EQ(c.quotes.front()->fecha.hour(), 16);
    EXPECT_EQ(c.quotes.front()->fecha.minute(), 30);

    // Mid prices 50, 51 and 52: mean 51, sample deviation 1, so 1/51.
    std::string three = "Date\n" + quoteLine(DateTime::fromFields(2006, 12, 14), 51, 49, 50) +
                        quoteLine(DateTime::fromFields(2006, 12, 13), 53, 49, 50) +
                        quoteLine(DateTime::fromFields(2006, 12, 12), 55, 49, 50);
    std::istringstream small(three);
    EXPECT_TRUE(readHistorical(c, small, kNow).ok());
    ASSERT_EQ(c.quotes.size(), 3u);
    EXPECT_NEAR(c.histVol, 1.0 / 51.0, 1e-15);

    std::istringstream one("Date\n" + quoteLine(DateTime::fromFields(2006, 12, 14), 51, 49, 50));
    EXPECT_TRUE(readHistorical(c, one, kNow).ok());
    EXPECT_EQ(c.histVol, 0.0); // one quote: no deviation to speak of
    std::istringstream none("");
    EXPECT_TRUE(readHistorical(c, none, kNow).ok());
    EXPECT_EQ(c.histVol, 0.0);
    // No quotes: no range of closes either, rather than the search's starting values.
    EXPECT_TRUE(c.quotes.empty());
    EXPECT_EQ(c.close_min, 0.0);
    EXPECT_EQ(c.close_max, 0.0);
}

// A day's volume is only shown: one beyond 32 bits keeps its line, held at 2,147,483,647;
// a volume that is not a number, or is negative, still costs the line.
TEST(Historical, AVolumeBeyond32BitsIsHeldAtTheLargestAndOnlyAFaultyOneCostsTheLine) {
    const struct {
        const char* volume;
        std::optional<std::int32_t> kept;
        const char* warning;
    } cases[] = {
        {"2147483647", 2147483647, ""},
        {"4294967296", 2147483647, ""},
        {"99999999999", 2147483647, ""},
        {"12abc", std::nullopt, "1 line skipped: line 2 (the volume \u201C12abc\u201D is not a number)."},
        {"-5", std::nullopt, "1 line skipped: line 2 (the volume \u201C-5\u201D is negative)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        Chain chain;
        std::istringstream in(std::string("Date,Open,High,Low,Close,Volume\n14-Dec-06,50,51,49,50.5,") +
                              c.volume + "\n");
        const Status r = readHistorical(chain, in, kNow);
        EXPECT_EQ(r.warningText(), c.warning);
        ASSERT_EQ(chain.quotes.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(chain.quotes[0]->volume, *c.kept);
            EXPECT_DOUBLE_EQ(chain.quotes[0]->close, 50.5);
        }
    }
}

TEST(Historical, TwoYearsOfTradingDaysKeepAboutAYearsWorth) {
    std::string body = "Date,Open,High,Low,Close,Volume\n";
    for (int i = 0; i < 730; ++i) {
        DateTime d = kNow;
        d.setDay(kNow.day() - i);
        // Leaving out two days a week means that a one-year window holds somewhere between 250 and
        // 262 quotes.
        if (d.dayOfWeek() == 1 || d.dayOfWeek() == 7) continue; // no trading at weekends
        body += quoteLine(d, 51, 49, 50);
    }
    Chain c;
    std::istringstream in(body);
    EXPECT_TRUE(readHistorical(c, in, kNow).ok());
    EXPECT_GE(c.quotes.size(), 250u);
    EXPECT_LE(c.quotes.size(), 262u);
}

// 2100 identical lines follow a heading, and 1999 quotes remain, so the cap of 2000 lines includes
// the heading.
TEST(Historical, LineCapCountsTheHeading) {
    std::string body = "Date\n";
    for (int i = 0; i < 2100; ++i)
        body += quoteLine(DateTime::fromFields(2006, 12, 14), 51, 49, 50);
    Chain c;
    std::istringstream in(body);
    EXPECT_TRUE(readHistorical(c, in, kNow).ok());
    EXPECT_EQ(c.quotes.size(), 1999u);
}

TEST(Historical, GetHistoricalUsesAFreshCacheAndFetchesAStaleOne) {
    QTemporaryDir dir;
    Preference prefs;
    prefs.dataPath = dir.path().toStdString();
    prefs.historical = "http://127.0.0.1:9/table.csv?";
    // A cache whose newest day is 2 days old is loaded without a fetch; at 3 days the fetcher is
    // called and no quotes are read.
    for (auto [age, download] : {std::pair{2, false}, {3, true}}) {
        DateTime newest = kNow;
        newest.setDay(kNow.day() - age);
        {
            // The inner scope closes the ofstream so that the file is complete before
            // getHistorical reads it.
            std::ofstream out(dir.filePath(QStringLiteral("XYZ CORP (XYZ).csv")).toStdString());
            out << history(newest, 20);
        }
        Chain c;
        c.init();
        c.asset = "XYZ CORP (XYZ)";
        FakeDownloader fetcher;
        const HistoryState state = getHistorical(c, prefs, kNow, fetcher, nullptr).value();
        EXPECT_EQ(state, download ? HistoryState::Downloading : HistoryState::Loaded) << age;
        EXPECT_EQ(fetcher.calls, download ? 1 : 0);
        EXPECT_EQ(c.quotes.empty(), download);
        if (download) {
            EXPECT_EQ(fetcher.file, dir.filePath(QStringLiteral("XYZ CORP (XYZ).csv")));
            EXPECT_EQ(fetcher.url.rfind(prefs.historical, 0), 0u);
        }
    }
}

// "XYZ.A" becomes the asset "A", and its cache file is A.csv, while the request still carries the
// whole name and no symbol is set.
TEST(Historical, DottedNamesAreCutBeforeTheFileIsLookedUp) {
    QTemporaryDir dir;
    Preference prefs;
    prefs.dataPath = dir.path().toStdString();
    prefs.historical = "http://127.0.0.1:9/table.csv?";
    Chain c;
    c.asset = "XYZ.A";
    FakeDownloader fetcher;
    EXPECT_EQ(getHistorical(c, prefs, kNow, fetcher, nullptr).value(), HistoryState::Downloading);
    EXPECT_EQ(c.asset, "A");
    EXPECT_NE(fetcher.url.find("s=XYZ.A&"), std::string::npos); // the request used the old name
    EXPECT_TRUE(fetcher.symbol.empty());
    EXPECT_EQ(QFileInfo(fetcher.file).fileName(), QStringLiteral("A.csv"));

    Chain refused;
    refused.asset = "";
    // An empty asset is refused without a fetch.
    EXPECT_EQ(getHistorical(refused, prefs, kNow, fetcher, nullptr).value(), HistoryState::Refused);
}

// Without an address of the user's own (none, or the default of the preferences, whose
// service is gone), the daily prices come from the exchange's service, by symbol.
TEST(Historical, WithoutAServiceOfTheirOwnTheExchangesDailyPricesAreAskedFor) {
    QTemporaryDir dir;
    // An empty address, the default and a blank one all fall back to delayedQuotes +
    // "charts/historical/" + symbol + ".json".
    for (const char* set : {"", kDefaultHistoricalAddress, "  "}) {
        Preference prefs;
        prefs.dataPath = dir.path().toStdString();
        prefs.historical = set;
        prefs.delayedQuotes = "http://127.0.0.1:9/api/";
        for (const auto& [asset, symbol] :
             {std::pair{"XYZ CORP (XYZ)", "XYZ"}, {"^SPX (S&P 500 INDEX)", "_SPX"}}) {
            Chain c;
            c.asset = asset;
            FakeDownloader fetcher;
            EXPECT_EQ(getHistorical(c, prefs, kNow, fetcher, nullptr).value(), HistoryState::Downloading);
            EXPECT_EQ(fetcher.symbol, symbol) << set;
            EXPECT_EQ(fetcher.url,
                      std::string("http://127.0.0.1:9/api/charts/historical/") + symbol + ".json");
            // The cache file is still named after the full asset.
            EXPECT_EQ(fetcher.file, historicalFile(dir.path(), asset));
        }
    }
}

// The file's modification time is set to 11:00 on kNow's day; writeHistorical keeps and reads it
// at kNow, and removes it two years later.
TEST(Historical, WriteHistoricalDropsAFileOlderThanAYearAndThreeDays) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OLD.csv"));
    {
        std::ofstream out(path.toStdString());
        out << history(kNow, 5);
    }
    {
        QFile f(path);
        // The file is opened first, because QFileDevice::setFileTime works only on an open file.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            f.setFileTime(QDateTime(QDate(2006, 12, 15), QTime(11, 0)), QFileDevice::FileModificationTime));
    }
    Chain c;
    c.historical_item = path.toStdString();
    EXPECT_TRUE(writeHistorical(c, kNow).ok());
    EXPECT_EQ(c.quotes.size(), 5u);
    EXPECT_TRUE(QFile::exists(path)); // just written

    DateTime muchLater = kNow;
    muchLater.setYear(kNow.year() + 2);
    EXPECT_TRUE(writeHistorical(c, muchLater).ok());
    EXPECT_FALSE(QFile::exists(path));
}
