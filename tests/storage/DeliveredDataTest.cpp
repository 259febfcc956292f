// The data files delivered with the application, as the build lays them out.
#include "StorageFixture.h"
#include "model/Text.h"
#include "storage/FileHandling.h"
#include "storage/PrefsFile.h"
#include "storage/ReferenceFiles.h"
#include "storage/StrategiesFile.h"

#include <algorithm>
#include <set>

using namespace vexa;
using namespace vexa::FileHandling;

namespace {

QString delivered(const char* name) {
    const QString folder = deliveredDataFolder();
    return folder.isEmpty() ? QString() : pathIn(folder, name);
}

} // namespace

// Fails at once when no delivered folder is found, then checks each of the three delivered files
// by name, so a failure message names exactly the file that is missing.
TEST(DeliveredData, FoundBesideTheBuiltPrograms) {
    const QString folder = deliveredDataFolder();
    ASSERT_FALSE(folder.isEmpty());
    for (const char* name : {kStrategiesFileName, kAssetListFileName, kCalendarFileName})
        EXPECT_TRUE(QFileInfo::exists(pathIn(folder, name))) << name;
}

// The calendar goes through the readPrefs overload that fills a vector of expiration-date lists;
// the delivered file must hold exactly one list, of type "equity".
TEST(DeliveredData, CalendarHoldsTheMonthlyEquityExpirations) {
    std::vector<ExpirationDatePtr> calendar;
    const Status r = readPrefs(delivered(kCalendarFileName), calendar);
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(calendar.size(), 1U);
    EXPECT_EQ(calendar[0]->type, "equity");
    const std::vector<DateTime>& dates = calendar[0]->fechas;
    // 36 years times 12 months gives 432 dates, one for each month, in order; the loop below
    // depends on that order.
    ASSERT_EQ(dates.size(), 36U * 12U); // every month from January 2000 to December 2035
    for (const DateTime& known :
         {DateTime::fromFields(2006, 10, 21, 23, 59), DateTime::fromFields(2015, 1, 17, 23, 59),
          DateTime::fromFields(2015, 2, 20, 23, 59), DateTime::fromFields(2026, 1, 16, 23, 59)})
        EXPECT_NE(std::find(dates.begin(), dates.end(), known), dates.end()) << known.toIso();
    // Index i fixes the year and month: i = 185 gives 2000 + 185 / 12 = 2015 and month 1 + 185 %
    // 12 = 6, so June 2015.
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const DateTime& d = dates[i];
        EXPECT_EQ(d.year(), 2000 + static_cast<int>(i / 12));
        EXPECT_EQ(d.month(), 1 + static_cast<int>(i % 12));
        EXPECT_EQ(d.hour(), 23);
        EXPECT_EQ(d.minute(), 59);
        // Through January 2015 the dates fall on a Saturday; from February 2015 on, they fall on a
        // Friday, or on the Thursday before when that Friday is a holiday.
        const bool saturdays = d.year() < 2015 || (d.year() == 2015 && d.month() == 1);
        if (saturdays) {
            // The Saturday after the third Friday: the 16th to the 22nd.
            EXPECT_EQ(d.dayOfWeek(), 7) << d.toIso();
            EXPECT_TRUE(d.day() >= 16 && d.day() <= 22) << d.toIso();
        } else if (d.dayOfWeek() == 6) {
            // A third Friday always falls on the 15th to the 21st, because the first Friday falls
            // on the 1st to the 7th.
            EXPECT_TRUE(d.day() >= 15 && d.day() <= 21) << d.toIso();
        } else {
            // A third Friday on which the exchange is closed: the Thursday before.
            EXPECT_EQ(d.dayOfWeek(), 5) << d.toIso();
            EXPECT_TRUE(d.day() >= 14 && d.day() <= 20) << d.toIso();
        }
    }
    // Good Friday 2019 was the third Friday of April.
    EXPECT_NE(std::find(dates.begin(), dates.end(), DateTime::fromFields(2019, 4, 18, 23, 59)), dates.end());
}

// The asset list read by readKinds must hold at least the five named index underlyings, each with
// multiple 100 on market "cboe" and with a description that is not empty.
TEST(DeliveredData, AssetListOfIndexUnderlyings) {
    std::vector<UnderlyingKindPtr> kinds;
    const Status r = readKinds(delivered(kAssetListFileName), kinds);
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_GE(kinds.size(), 5U);
    std::set<std::string> names;
    for (const UnderlyingKindPtr& k : kinds) {
        names.insert(k->asset);
        EXPECT_EQ(k->type, "index") << k->asset;
        EXPECT_EQ(k->multiple, 100) << k->asset;
        EXPECT_EQ(k->market, "cboe");
        EXPECT_FALSE(k->description.empty());
        EXPECT_EQ(k->asset.find(' '), std::string::npos) << "kinds are looked up by one word";
    }
    for (const char* expected : {"SPX", "NDX", "RUT", "DJX", "OEX"})
        EXPECT_TRUE(names.count(expected)) << expected;
    // The first entry is checked by its description, so the order of the file matters as well as
    // its contents.
    EXPECT_EQ(kinds[0]->description, "S&P 500 Index");
    // The file is exactly what the writer makes of it.
    EXPECT_EQ(assetListLines(kinds), StorageTest::lines(delivered(kAssetListFileName)));
}

// Reading must succeed with an empty message, which means no warnings either. Each strategy must
// also carry all three descriptive texts, one to three legs, and one pre_ops string per leg.
TEST(DeliveredData, StrategyLibraryAnOptionTraderExpects) {
    std::vector<StrategyPtr> library;
    const Status r = readStrategies(delivered(kStrategiesFileName), library);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_TRUE(r.message().empty()) << r.message();
    std::set<std::string> names;
    for (const StrategyPtr& s : library) {
        names.insert(s->name);
        EXPECT_FALSE(s->description.empty()) << s->name;
        EXPECT_FALSE(s->purpose.empty()) << s->name;
        EXPECT_FALSE(s->risk.empty()) << s->name;
        ASSERT_GE(s->ops.size(), 1U) << s->name;
        EXPECT_LE(s->ops.size(), 3U) << s->name << ": the search takes at most three legs";
        ASSERT_EQ(s->pre_ops.size(), s->ops.size());
        for (std::size_t i = 0; i < s->ops.size(); ++i) {
            const Option_op& leg = s->ops[i];
            EXPECT_TRUE(leg.asset == "Call" || leg.asset == "Put" || leg.asset == "Stock") << s->name;
            EXPECT_TRUE(leg.inTheMoney >= -1 && leg.inTheMoney <= 1) << s->name;
            // Relative fields name an earlier leg.
            for (const std::string& rel : {leg.relativeStrike, leg.relativeAmount, leg.relativeDate}) {
                if (rel.empty()) continue;
                const double other = text::val(text::field(rel, ' ', 2));
                EXPECT_LT(other, static_cast<double>(i)) << s->name << " leg " << i << ": " << rel;
            }
            if (!leg.relativeStrike.empty()) {
                const std::string_view word = text::field(leg.relativeStrike, ' ', 1);
                EXPECT_TRUE(word == "Higher" || word == "Lower" || word == "Equal") << s->name;
            }
        }
        // Strategies that start with a stock leg are exempt from this check.
        if (s->ops.size() == 3 && s->ops[0].asset != "Stock") {
            // Three option legs: the search compares leg 1 with leg 0 by strike.
            EXPECT_EQ(text::field(s->ops[1].relativeStrike, ' ', 2), "0") << s->name;
        }
    }
    for (const char* expected :
         {"Long Call", "Long Put", "Short Put", "Covered Call", "Protective Put", "Bull Call Spread",
          "Bear Put Spread", "Bull Put Spread", "Bear Call Spread", "Long Straddle", "Short Straddle",
          "Long Strangle", "Short Strangle", "Call Ratio Spread", "Put Ratio Spread", "Call Butterfly",
          "Put Butterfly", "Collar"})
        EXPECT_TRUE(names.count(expected)) << expected;
    // The set drops duplicates, so equal sizes prove that no two strategies share a name.
    EXPECT_EQ(names.size(), library.size()) << "names are unique";

    // The butterflies: two at the middle strike, one on each wing, one expiration.
    const auto butterfly = std::find_if(library.begin(), library.end(),
                                        [](const StrategyPtr& s) { return s->name == "Call Butterfly"; });
    ASSERT_NE(butterfly, library.end());
    // Each pre_ops string is a leg written as comma-separated fields. "Sell,Call,-1,Lower 0,2
    // 0,Equal 0" sells a call whose strike is lower than leg 0's, whose amount is based on leg 0,
    // and whose expiration equals leg 0's. The third leg's strike is lower than leg 1's, so the
    // strikes descend from leg 0 to leg 2.
    EXPECT_EQ((*butterfly)->pre_ops,
              (std::vector<std::string>{"Buy,Call,-1,,,", "Sell,Call,-1,Lower 0,2 0,Equal 0",
                                        "Buy,Call,-1,Lower 1,1 0,Equal 0"}));
    // The file is exactly what the writer makes of it.
    EXPECT_EQ(strategiesLines(library), StorageTest::lines(delivered(kStrategiesFileName)));
}
