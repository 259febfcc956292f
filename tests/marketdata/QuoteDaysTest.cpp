// A series of quote files read for a replay: each file as of its own quote time, in quote
// time order, the end-of-day option files for the positions' underlying, the files that
// cannot be used named with the reason.
#include "marketdata/QuoteDays.h"

#include "marketdata/DataFolder.h"
#include "marketdata/SampleQuotes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace vexa;

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path = fs::temp_directory_path() /
                    ("vexa-quote-days-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder() { fs::create_directories(path); }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string write(const std::string& name, const std::string& text) const {
        const fs::path file = path / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
};

QuoteDayContext context() {
    QuoteDayContext c;
    c.prefs.setFirstStartValues({});
    c.now = DateTime::fromFields(2026, 12, 14, 12, 0);
    return c;
}

std::string sampleOn(const DateTime& when, const std::string& underlying = "XYZ CORP (XYZ)") {
    SampleSpec sample;
    sample.underlying = underlying;
    sample.now = when;
    sample.expirations = 2;
    sample.strikes = 5;
    return makeSampleQuotes(sample);
}

} // namespace

// Files given newest first come back oldest first, each chain dated by its own file, however
// old; a missing file, an empty one and an end-of-day option file without its underlying are
// named with the reason.
TEST(QuoteDays, ReadsEachFileAsOfItsQuoteTimeInOrder) {
    const Folder folder;
    const DateTime monday = DateTime::fromFields(2021, 3, 8, 15, 45),
                   friday = DateTime::fromFields(2021, 3, 12, 15, 45);
    const std::string later = folder.write("later.dat", sampleOn(friday));
    const std::string earlier = folder.write("earlier.dat", sampleOn(monday));
    const std::string empty = folder.write("empty.dat", "");
    const std::string eod = std::string(VEXA_QUOTE_FIXTURES) + "/eod-options-calcs-2024-03-15.csv";
    const QuoteDays days =
        readQuoteDays({later, (folder.path / "missing.dat").string(), earlier, empty, eod}, "", context());
    ASSERT_EQ(days.read.size(), 2U);
    EXPECT_EQ(days.read[0].file, earlier);
    EXPECT_EQ(days.read[0].chain->chainDate, monday);
    EXPECT_EQ(days.read[1].chain->chainDate, friday);
    ASSERT_EQ(days.skipped.size(), 3U);
    EXPECT_NE(days.skipped[0].message.find("missing.dat"), std::string::npos) << days.skipped[0].message;
    EXPECT_NE(days.skipped[1].message.find("empty.dat"), std::string::npos) << days.skipped[1].message;
    EXPECT_NE(days.skipped[2].message.find("eod-options-calcs-2024-03-15.csv"), std::string::npos);
    EXPECT_NE(days.skipped[2].message.find("underlying"), std::string::npos) << days.skipped[2].message;
    EXPECT_FALSE(days.cancelled);

    // With the underlying, the end-of-day file gives its chain as of 15:45 of its day.
    const QuoteDay spx = readQuoteDay(eod, "^SPX", context());
    ASSERT_TRUE(spx.chain) << spx.message;
    EXPECT_EQ(spx.chain->chainDate, DateTime::fromFields(2024, 3, 15, 15, 45));
}

// A day folder of end-of-day data gives the chain of the underlying asked for, as of its day;
// a folder without the day's files, or without that underlying, is named with the reason.
TEST(QuoteDays, ReadsADayFolderOfEndOfDayData) {
    const Folder folder;
    const DateTime day = DateTime::fromFields(2024, 3, 15);
    const SampleEodDay files =
        makeSampleEodDay(day, {{"XYZ", "XYZ Corp", 50.25}, {"QQQ", "Nasdaq-100 Trust", 440.5}});
    const fs::path dayFolder = folder.path / dayFolderName(day);
    fs::create_directories(dayFolder);
    folder.write(dayFolderName(day) + "/" + stockFileName(day), files.stocks);
    folder.write(dayFolderName(day) + "/" + optionFileName(day), files.options);
    fs::create_directories(folder.path / "data_20240314");
    fs::create_directories(folder.path / "notes");

    const QuoteDay xyz = readQuoteDay(dayFolder.string(), "XYZ CORP (XYZ)", context());
    ASSERT_TRUE(xyz.chain) << xyz.message;
    EXPECT_EQ(xyz.chain->chainDate, day);
    EXPECT_FALSE(xyz.chain->loadedOptions.empty());
    EXPECT_DOUBLE_EQ(xyz.chain->bid, 50.25);

    const std::pair<std::string, const char*> refused[] = {
        {dayFolder.string() + "|ABC", "holds no quotes of ABC"},
        {(folder.path / "data_20240314").string() + "|XYZ", "holds no file"},
        {(folder.path / "notes").string() + "|XYZ", "is not a day of end-of-day data"},
    };
    for (const auto& [given, why] : refused) {
        const std::size_t bar = given.find('|');
        const QuoteDay d = readQuoteDay(given.substr(0, bar), given.substr(bar + 1), context());
        EXPECT_FALSE(d.chain) << given;
        EXPECT_NE(d.message.find(why), std::string::npos) << d.message;
    }
    // A folder lists its files and its day folders, nothing else of its subfolders.
    std::string problem;
    const std::vector<std::string> listed = filesInFolder(folder.path.string(), problem);
    EXPECT_TRUE(problem.empty());
    ASSERT_EQ(listed.size(), 2U);
    EXPECT_EQ(fs::path(listed[0]).filename(), "data_20240314");
    EXPECT_EQ(fs::path(listed[1]).filename(), dayFolderName(day));
}

// A replay keeps the days of the positions' underlying and names the others.
TEST(QuoteDays, ReplayLeavesOutTheDaysOfAnotherUnderlying) {
    const Folder folder;
    const DateTime day = DateTime::fromFields(2021, 3, 8, 15, 45);
    const QuoteDays days = readQuoteDays(
        {folder.write("xyz.dat", sampleOn(day)), folder.write("abc.dat", sampleOn(day, "ABC INC (ABC)"))}, "",
        context());
    ASSERT_EQ(days.read.size(), 2U);
    Portfolio positions;
    OptionPtr call = days.read[0].chain->loadedOptions.front()->cloneOption();
    call->op_type = "Buy";
    call->op_amount = 1;
    call->op_ask = call->ask;
    call->operation = day;
    positions.options.push_back(call);
    const ReplayRun run = replayDays(positions, days, 0.03);
    ASSERT_EQ(run.steps.size(), 1U);
    EXPECT_EQ(run.steps[0].quoted, 1);
    ASSERT_EQ(run.skipped.size(), 1U);
    EXPECT_NE(run.skipped[0].message.find("abc.dat"), std::string::npos);
    EXPECT_NE(run.skipped[0].message.find("ABC INC (ABC)"), std::string::npos) << run.skipped[0].message;
}

// Snapshots are found by their symbol and their name's shape alone; an index's end-of-day
// symbol keeps its caret.
TEST(QuoteDays, SnapshotsAndSymbols) {
    const Folder folder;
    for (const char* name : {"XYZ_2026-12-10_1545.json", "xyz_2026-12-11_1545.JSON",
                             "XYZW_2026-12-10_1545.json", "XYZ_notes.json", "XYZ_2026-12-10_1545.dat"})
        folder.write(name, "{}");
    const std::vector<std::string> found = savedSnapshots(folder.path.string(), "XYZ");
    ASSERT_EQ(found.size(), 2U);
    EXPECT_EQ(fs::path(found[0]).filename(), "XYZ_2026-12-10_1545.json");
    EXPECT_EQ(fs::path(found[1]).filename(), "xyz_2026-12-11_1545.JSON");
    EXPECT_TRUE(savedSnapshots((folder.path / "none").string(), "XYZ").empty());

    const std::pair<const char*, const char*> symbols[] = {
        {"XYZ CORP (XYZ)", "XYZ"}, {"^SPX", "^SPX"}, {"AAPL", "AAPL"}, {"", ""}};
    for (const auto& [asset, symbol] : symbols)
        EXPECT_EQ(eodSymbolOf(asset), symbol) << asset;
}

// A month of generated days through the March expiration: a call held deep in the money and
// one far out of it are, from their expiration on, worth their payoff at the underlying's
// price of that day, whatever the price does afterwards; a position opened after its
// expiration is never valued.
TEST(QuoteDays, AnExpiredOptionStaysAtItsPayoffOfItsExpirationDay) {
    const Folder folder;
    const std::vector<SampleDay> walk = sampleWalk(DateTime::fromFields(2021, 3, 31), 30, 50, 11);
    ASSERT_EQ(walk.size(), 30U);
    std::vector<std::string> files;
    for (const SampleDay& d : walk) {
        SampleSpec sample;
        sample.now = d.quoteTime;
        sample.price = d.price;
        sample.expirations = 3;
        sample.strikes = 15;
        sample.strikeStep = 1;
        files.push_back(
            folder.write("day-" + d.quoteTime.toIso().substr(0, 10) + ".dat", makeSampleQuotes(sample)));
    }
    const QuoteDays days = readQuoteDays(files, "", context());
    ASSERT_EQ(days.read.size(), walk.size());

    // The March calls of the first day: its lowest strike and its highest.
    const Chain& first = *days.read.front().chain;
    OptionPtr low, high;
    for (const OptionPtr& o : first.loadedOptions) {
        if (o->type != "Call" || o->expiration.month() != 3 || o->unquoted()) continue;
        if (!low || o->strike < low->strike) low = o;
        if (!high || o->strike > high->strike) high = o;
    }
    ASSERT_TRUE(low && high);
    const DateTime expiry = low->expiration;
    ASSERT_EQ(expiry.day(), 19);
    Portfolio positions;
    for (const OptionPtr& o : {low, high}) {
        OptionPtr held = o->cloneOption();
        held->op_type = "Buy";
        held->op_amount = 1;
        held->op_ask = o->ask;
        held->op_commission = 12;
        held->operation = first.chainDate;
        positions.options.push_back(held);
    }
    // Bought the day after it expired: never held.
    OptionPtr late = low->cloneOption();
    late->op_type = "Buy";
    late->op_amount = 1;
    late->op_ask = 0.10;
    late->operation = DateTime::fromFields(2021, 3, 22, 10, 0);
    positions.options.push_back(late);

    // The expiration day's price, the middle of its file's bid and ask.
    const auto expiryDay = std::find_if(days.read.begin(), days.read.end(), [&](const QuoteDay& d) {
        return d.chain->chainDate.day() == 19 && d.chain->chainDate.month() == 3;
    });
    ASSERT_NE(expiryDay, days.read.end());
    const double S = 0.5 * (expiryDay->chain->bid + expiryDay->chain->ask);
    ASSERT_GT(S, low->strike);  // the low call ends in the money
    ASSERT_LT(S, high->strike); // the high one out of it
    const double inTheMoney = 100 * (S - low->strike - low->ask) - 12;
    const double outOfIt = -100 * high->ask - 12;

    const ReplayRun run = replayDays(positions, days, 0.03);
    ASSERT_EQ(run.steps.size(), walk.size());
    int after = 0;
    for (const ReplayStep& step : run.steps) {
        if (!(step.quoteTime > expiry)) continue;
        SCOPED_TRACE(step.quoteTime.toIso());
        ++after;
        EXPECT_EQ(step.expired, 2);
        EXPECT_EQ(step.quoted + step.modelled + step.notYet, 0);
        EXPECT_NEAR(step.result, inTheMoney + outOfIt, 0.002);
        // What is left is the cash of the exercise.
        EXPECT_NEAR(step.marketValue, 100 * (S - low->strike), 0.002);
    }
    EXPECT_EQ(after, 8); // 22 March to 31 March
    // The underlying moved on after the 19th; the summary's best and worst see no later move.
    EXPECT_NEAR(run.summary.last, inTheMoney + outOfIt, 0.002);
}
