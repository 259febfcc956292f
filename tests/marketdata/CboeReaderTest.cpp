/*
 * Exercises the reader of option-chain quote files through ReaderFixture, whose clock, prefs,
 * calendar and kinds each test sets before calling read with a header and option lines. The cases
 * cover the header: asset, underlying bid and ask, quote time and its age limit. They also cover
 * how each line's call and put become options, the merging of per-exchange quotes of one code, and
 * the stop a consolidated quote puts on such quotes. Open interest, strike range, kinds, line
 * ends, encodings, malformed input and progress reporting follow. The last test checks that
 * Globals::writeoptions gives, field for field, the chain writeoptionsSearchingEveryQuote gives.
 */
#include "ReaderFixture.h"
#include "marketdata/SampleQuotes.h"
#include "model/Format.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

using namespace vexa;

namespace {

// Joins the gtest base with ReaderFixture, so TEST_F bodies can call read, header and line and set
// clock, prefs, calendar and kinds directly.
class CboeReader : public ::testing::Test, public ReaderFixture {};

// Searches linearly on the exact ticker and returns nullptr when nothing matches. The pointer is
// good only while the chain holding the option lives.
const Option* find(const Chain& c, const std::string& ticker) {
    for (const OptionPtr& o : c.loadedOptions)
        if (o->Ticker == ticker) return o.get();
    return nullptr;
}

} // namespace

TEST_F(CboeReader, ReadsTheUnderlyingAndTheQuoteTime) {
    const ChainResult r = read(header() + line("XYZ FE", 1.0, 1.2, 10, 100, "XYZ RE", 0.8, 0.9, 5, 50));
    ASSERT_TRUE(r.ok()) << r.message();
    const Chain& c = *r.value();
    EXPECT_EQ(c.asset, "XYZ CORP (XYZ)");
    EXPECT_DOUBLE_EQ(c.bid, 24.9);
    EXPECT_DOUBLE_EQ(c.ask, 25.1);
    // Fields taken together; only the seconds come from the moment of reading.
    EXPECT_EQ(c.chainDate.toIso(), "2006-04-28 10:24:37");
    EXPECT_EQ(c.span, 730);
    EXPECT_EQ(c.multiple, 100);
    ASSERT_TRUE(c.underlying);
    EXPECT_EQ(c.underlying->market, "XYZ");
    EXPECT_EQ(c.underlying->Ticker, c.asset);
    EXPECT_EQ(c.underlying->assetType, "equity");
    EXPECT_EQ(c.underlying->currentDate, c.chainDate);
    ASSERT_EQ(c.loadedOptions.size(), 2u);
    ASSERT_EQ(c.quotes.size(), 0u);

    const Option& call = *c.loadedOptions[0];
    EXPECT_EQ(call.type, "Call");
    EXPECT_EQ(call.market, "cboe");
    EXPECT_EQ(call.count, 1);
    EXPECT_DOUBLE_EQ(call.strike, 25);
    EXPECT_NEAR(call.relativeStrike, 0.1, 1e-12); // strike − underlying bid
    EXPECT_NEAR(call.intrinsic, 0.1, 1e-12);      // underlying ask − strike
    EXPECT_TRUE(call.inTheMoney);
    EXPECT_NEAR(call.timePremium, 1.1, 1e-12);
    EXPECT_EQ(call.expiration.toIso(), "2006-06-19 23:59:00"); // no calendar: the 19th
    // Options are stamped with the clock's time, whereas the chain's date comes from the header.
    EXPECT_EQ(call.currentDate, clock.now());
    EXPECT_NEAR(call.relativeExpiration, daysBetween(clock.now(), call.expiration), 1e-12);
    EXPECT_EQ(call.summary, "Jun 06 25.00 Call");
    const Option& put = *c.loadedOptions[1];
    EXPECT_NEAR(put.relativeStrike, -0.1, 1e-12); // strike − underlying ask
    EXPECT_NEAR(put.intrinsic, 0.1, 1e-12);       // strike − underlying bid
    // Volumes are summed per side over the file: the call's 10 and the put's 5.
    EXPECT_EQ(c.callVolume, 10);
    EXPECT_EQ(c.putVolume, 5);
    ASSERT_EQ(c.expirations.size(), 1u);
}

// Reading on May 31 a file quoted on April 28, about 33 days earlier, needs maxLapse raised to 960
// hours. The chain keeps April 28 with the clock's seconds (12), not the reading day.
TEST_F(CboeReader, FileDatedInAnEarlierMonthKeepsItsOwnDate) {
    clock.set(DateTime::fromFields(2006, 5, 31, 9, 0, 12));
    prefs.maxLapse = 24 * 40;
    const ChainResult r = read(header("Apr 28 2006 @ 16:05 ET"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value()->chainDate.toIso(), "2006-04-28 16:05:12");
}

TEST_F(CboeReader, BidAndAskFallBackToTheLastPrice) {
    // A zero bid, a zero ask, or both, make the chain take the last price, 25.0, for both sides.
    for (auto [bid, ask] : {std::pair{0.0, 0.0}, {24.9, 0.0}, {0.0, 25.1}}) {
        const ChainResult r = read(header("Apr 28 2006 @ 10:24 ET", bid, ask));
        ASSERT_TRUE(r.ok());
        EXPECT_DOUBLE_EQ(r.value()->bid, 25.0);
        EXPECT_DOUBLE_EQ(r.value()->ask, 25.0);
    }
}

TEST_F(CboeReader, AgeLimitIsInclusiveAndUnreadableTimesAreRejected) {
    // 1.5 hours is below the 1.6 hours since the quote, so the file is refused.
    prefs.maxLapse = 1.5; // 10:24 to 12:00 is 1.6 hours
    EXPECT_EQ(read(header()).message(), kQuoteFileTooOld);
    prefs.maxLapse = 1.6;
    // The clock is set with zero seconds, so the age is exactly 1.6 hours with no remainder.
    clock.set(DateTime::fromFields(2006, 4, 28, 12, 0, 0));
    EXPECT_TRUE(read(header()).ok()); // exactly maxLapse hours old
    for (const char* when : {"", "Foo 28 2006 @ 10:24 ET", "Apr 28 2006 @ late", "garbage"})
        EXPECT_EQ(read(header(when)).message(), kQuoteFileTooOld) << when;
    // An empty time, an unknown month, an unreadable hour, a text with no date and a file with no
    // header at all are each refused with the same too-old message.
    EXPECT_EQ(read("").message(), kQuoteFileTooOld);
}

TEST_F(CboeReader, PerExchangeQuotesOfOneCodeAreAveraged) {
    const ChainResult r = read(header() + line("XYZ FE-E", 1.0, 1.2, 10, 100, "", 0, 0, 0, 0) +
                               line("XYZ FE-A", 1.1, 1.4, 20, 100, "", 0, 0, 0, 0) +
                               line("xyz fe-e", 1.3, 1.3, 30, 100, "", 0, 0, 0, 0) +
                               line("XYZ FE-P", 0.9, 1.0, 5, 100, "", 0, 0, 0, 0));
    ASSERT_TRUE(r.ok());
    const Chain& c = *r.value();
    // FE-E and fe-e merge, case aside. FE-A and FE-P are other exchanges' codes and stay apart,
    // which leaves three options.
    ASSERT_EQ(c.loadedOptions.size(), 3u);
    const Option& e = *c.loadedOptions[0];
    EXPECT_EQ(e.Ticker, "XYZ FE-E");
    EXPECT_EQ(e.count, 2);
    // These are the means of the two merged quotes: bid 1.15, ask 1.25. Their volumes add, 10 +
    // 30.
    EXPECT_DOUBLE_EQ(e.bid, (1.0 + 1.3) / 2);
    EXPECT_DOUBLE_EQ(e.ask, (1.2 + 1.3) / 2);
    EXPECT_EQ(e.volume, 40);
    // Call volume counts all four quotes: 10 + 20 + 30 + 5 = 65.
    EXPECT_EQ(c.callVolume, 65);
}

TEST_F(CboeReader, ThreeQuotesMergeWithRunningMeans) {
    const ChainResult r = read(header() + line("XYZ FE-E", 1.0, 2.0, 1, 10, "", 0, 0, 0, 0) +
                               line("XYZ FE-E", 2.0, 3.0, 2, 10, "", 0, 0, 0, 0) +
                               line("XYZ FE-E", 4.5, 4.0, 3, 10, "", 0, 0, 0, 0));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value()->loadedOptions.size(), 1u);
    const Option& o = *r.value()->loadedOptions[0];
    EXPECT_EQ(o.count, 3);
    // After two quotes the bid mean is 1.5, and the third gives (1.5 × 2 + 4.5) / 3 = 2.5, so the
    // mean is weighted by count. The ask goes to 2.5, then (2.5 × 2 + 4.0) / 3 = 3.0.
    EXPECT_DOUBLE_EQ(o.bid, ((1.0 + 2.0) / 2 * 2 + 4.5) / 3);
    EXPECT_DOUBLE_EQ(o.ask, 3.0);
    EXPECT_EQ(o.volume, 6);
}

TEST_F(CboeReader, ConsolidatedQuoteEndsPerExchangeFilingForCallsAndPuts) {
    const ChainResult r =
        read(header() + line("XYZ FE-E", 1.0, 1.2, 1, 10, "XYZ RE-E", 1.0, 1.2, 1, 10) +
             line("XYZ GE", 1.0, 1.2, 1, 0, "", 0, 0, 0, 0) +    // consolidated, no open interest: not seen
             line("XYZ FE-A", 2.0, 2.2, 1, 10, "", 0, 0, 0, 0) + // still merged
             line("", 0, 0, 0, 0, "XYZ SE", 0.5, 0.6, 2, 20) +   // consolidated put with interest
             line("XYZ FE-P", 3.0, 3.2, 1, 10, "XYZ TE-P", 1, 1, 1, 10) // both ignored now
             + line("XYZ HE", 1.0, 1.1, 1, 5, "", 0, 0, 0, 0));         // consolidated still filed
    ASSERT_TRUE(r.ok());
    const Chain& c = *r.value();
    std::vector<std::string> tickers;
    for (const OptionPtr& o : c.loadedOptions)
        tickers.push_back(o->Ticker);
    // GE, dropped for zero open interest, does not stop per-exchange quotes, so FE-A is still
    // filed. SE, which is kept, does stop them, so FE-P and TE-P after it are dropped. HE, a
    // consolidated quote, is still kept.
    EXPECT_EQ(tickers, (std::vector<std::string>{"XYZ FE-E", "XYZ RE-E", "XYZ FE-A", "XYZ SE", "XYZ HE"}));
    // FE-A is another exchange's code, so FE-E was not merged with it and counts one quote.
    EXPECT_EQ(find(c, "XYZ FE-E")->count, 1);
    // Dropped quotes still count in the volumes.
    EXPECT_EQ(c.callVolume, 5);
    // Calls take 1 each from FE-E, GE, FE-A, FE-P and HE, 5 in all. Puts take 1 + 2 + 1 from RE-E,
    // SE and TE-P.
    EXPECT_EQ(c.putVolume, 4);
}

TEST_F(CboeReader, PutIsAppendedWhenItsCallWasMerged) {
    const ChainResult r = read(header() + line("XYZ FE-E", 1, 1, 1, 10, "", 0, 0, 0, 0) +
                               line("XYZ FE-E", 1, 1, 1, 10, "XYZ RE-E", 2, 2, 1, 10));
    ASSERT_TRUE(r.ok());
    // Merging the second line's call into the first does not stop that line's put from being
    // appended as a new option.
    ASSERT_EQ(r.value()->loadedOptions.size(), 2u);
    EXPECT_EQ(r.value()->loadedOptions[1]->Ticker, "XYZ RE-E");
}

TEST_F(CboeReader, ZeroOpenInterestDropsTheOptionButCountsVolumeAndStrikes) {
    const ChainResult r =
        read(header() + line("XYZ FE", 1, 1, 7, 100, "XYZ RE", 1, 1, 3, 100, "06 Jun 25.00") +
             line("XYZ FA", 1, 1, 11, 0, "", 0, 0, 0, 0, "06 Jun 5.00") +       // last built on its line
             line("XYZ FZ", 1, 1, 2, 0, "XYZ RZ", 1, 1, 4, 9, "06 Jun 95.00") + // put built last
             line("XYZ FY", 1, 1, 1, 0, "XYZ RY", 1, 1, 6, 0, "06 Jun 120.00"));
    ASSERT_TRUE(r.ok());
    const Chain& c = *r.value();
    // Only FE, RE and RZ have open interest, so three options are kept.
    EXPECT_EQ(c.loadedOptions.size(), 3u);
    // Dropped options still count: calls 7 + 11 + 2 + 1 = 21, puts 3 + 4 + 6 = 13.
    EXPECT_EQ(c.callVolume, 7 + 11 + 2 + 1);
    EXPECT_EQ(c.putVolume, 3 + 4 + 6);
    // 5 comes from FA and 120 from the last line, though all of those options were dropped. Each
    // line's strike is read from the last option built on it.
    EXPECT_DOUBLE_EQ(c.minStrike, 5.0);
    EXPECT_DOUBLE_EQ(c.maxStrike, 120.0);
}

TEST_F(CboeReader, OnlyTheLastOptionOfALineWidensTheStrikeRange) {
    // The call's strike (10) is not looked at: the put is built after it on the same line.
    const ChainResult r = read(header() + line("XYZ FE", 1, 1, 1, 1, "", 0, 0, 0, 0, "06 Jun 30.00") +
                               "06 Jun 10.00 (XYZ FB),0,0,1,1,1,1,06 Jun 40.00 (XYZ RB),0,0,1,1,1,1,\n");
    ASSERT_TRUE(r.ok());
    // Had the call's 10 been read, the minimum would be 10, not 30.
    EXPECT_DOUBLE_EQ(r.value()->minStrike, 30.0);
    EXPECT_DOUBLE_EQ(r.value()->maxStrike, 40.0);
}

TEST_F(CboeReader, KindsGiveTypeAndMultipleLastMatchWins) {
    auto kind = [](const char* asset, const char* type, int multiple) {
        auto k = std::make_shared<UnderlyingKind>();
        k->asset = asset;
        k->type = type;
        k->multiple = multiple;
        return k;
    };
    // Asset names match case aside. The first and last kinds both match, and the last, ETF Option
    // with 50, is the one applied.
    kinds = {kind("xyz corp (xyz)", "Index Option", 10), kind("OTHER", "equity", 1),
             kind("XYZ CORP (XYZ)", "ETF Option", 50)};
    const ChainResult r = read(header() + line("XYZ FE", 1, 1, 1, 1, "", 0, 0, 0, 0));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value()->underlying->assetType, "ETF Option");
    EXPECT_EQ(r.value()->multiple, 50);
    // The kind's multiple reaches both the chain and each option.
    EXPECT_DOUBLE_EQ(r.value()->loadedOptions[0]->multiple, 50.0);
}

TEST_F(CboeReader, LineEndsAndEncodingsAreAllAccepted) {
    std::string body = header() + line("XYZ FE", 1, 1, 1, 1, "XYZ RE", 1, 1, 1, 1);
    // One variant turns each newline into CR and another into CRLF. All three must yield the same
    // two options.
    std::string cr = body, crlf;
    for (char& ch : cr)
        if (ch == '\n') ch = '\r';
    for (char ch : body)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    for (const std::string& variant : {body, cr, crlf}) {
        const ChainResult r = read(variant);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value()->loadedOptions.size(), 2u);
    }
    std::string latin = body;
    latin.replace(0, 3, "X\xe9Z"); // a Latin-1 byte in the name
    const ChainResult r = read(latin);
    ASSERT_TRUE(r.ok());
    // The byte is re-encoded as UTF-8 in the asset name.
    EXPECT_EQ(r.value()->asset, "X\xc3\xa9Z CORP (XYZ)");
}

TEST_F(CboeReader, MalformedLinesNeverFail) {
    // Control bytes, stray parentheses, empty fields, non-numeric values, an overflowing 1e400,
    // negative numbers and a 5000-comma line must all be read without failing the file.
    const std::string junk = std::string("\x01\x02,,,,,,,,,,,,,,\n") + "(,),(,(,\n" +
                             ",,,,,,,,,,,,,,,,,,,,,,,,\n" + "99 Foo abc (XYZ QQ-),x,y,z,1e400,-5,-7\n" +
                             "(((((((\n" + std::string(5000, ',') + "\n";
    const ChainResult r = read(header() + junk);
    ASSERT_TRUE(r.ok()) << r.message();
    // Whatever options the junk yields must still have a finite time to expiration.
    for (const OptionPtr& o : r.value()->loadedOptions)
        EXPECT_TRUE(std::isfinite(o->relativeExpiration));
}

TEST_F(CboeReader, UnknownMonthWordIsNotMatchedByTheCalendar) {
    auto entry = std::make_shared<ExpirationDate>();
    entry->type = "equity";
    entry->fechas = {DateTime::fromFields(2005, 12, 17, 23, 59)};
    calendar = {entry};
    // Jnu is no month, so the December 17 entry must not be applied. The option still gets a date,
    // one that counts as expired.
    const ChainResult r = read(header() + line("XYZ FE", 1, 1, 1, 1, "", 0, 0, 0, 0, "06 Jnu 25.00"));
    ASSERT_TRUE(r.ok());
    const Option& o = *r.value()->loadedOptions[0];
    EXPECT_NE(o.expiration.day(), 17);
    EXPECT_TRUE(o.expired);
}

TEST_F(CboeReader, ProgressAdvancesByLineBytesAndYieldsEveryFourthLine) {
    // Sums the byte counts reported and counts each yield to the event loop.
    struct Counter : ProgressSink {
        std::int64_t bytes = 0;
        int yields = 0;
        void advance(std::int64_t n) override { bytes += n; }
        void letEventsRun() override { ++yields; }
    } counter;
    std::string lines;
    for (int i = 0; i < 9; ++i)
        lines += line("XYZ FE", 1, 1, 1, 1, "", 0, 0, 0, 0);
    // The header's bytes are not reported; each option line reports its own length.
    const ChainResult r = read(header() + lines, &counter);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(counter.bytes, static_cast<std::int64_t>(lines.size()) - 9); // without line ends
    EXPECT_EQ(counter.yields, 3);                                          // lines 0, 4 and 8
}

// Searching volatilities only for the options kept, each from its own quote, gives the same
// chain, field for field, as searching every quote of the file as it is read.
TEST_F(CboeReader, SearchingOnlyKeptOptionsGivesTheSameChain) {
    struct Case {
        int expirations, strikes;
        double price;
    };
    // 10 × 150 series: over 2,000 options, whose searches run on the other cores as the
    // file is read.
    struct File {
        std::string name, body;
        bool merges = false; // holds per-exchange quotes to merge
        DateTime now;        // the clock it is read by; none: the fixture's
    };
    std::vector<File> files;
    // Four generated files of different sizes and price levels. Those with 15 or more strikes are
    // expected to hold per-exchange quotes.
    for (const Case c : {Case{6, 15, 50}, Case{10, 40, 500}, Case{2, 5, 8}, Case{10, 150, 500}}) {
        SampleSpec sample;
        sample.now = clock.now();
        // The sample is quoted an hour before the clock, so its quote time is not ahead of the
        // clock.
        sample.now.setHour(sample.now.hour() - 1);
        sample.expirations = c.expirations;
        sample.strikes = c.strikes;
        sample.price = c.price;
        files.push_back(
            {std::to_string(c.strikes) + " strikes", makeSampleQuotes(sample), c.strikes >= 15, DateTime()});
    }
    // Files whose texts name the expiration's day, a weekly beside the monthly.
    // Each read on its own day: a quote time ahead of the clock is refused.
    const std::pair<const char*, DateTime> fixtures[] = {
        {"aapl-2013.dat", DateTime::fromFields(2013, 10, 18, 16, 30, 5)},
        {"aapl-2016.dat", DateTime::fromFields(2016, 11, 4, 16, 30, 5)},
        {"spx-2020.dat", DateTime::fromFields(2020, 3, 20, 16, 30, 5)}};
    for (const auto& [name, day] : fixtures) {
        // Opened in binary, so the file's own line ends reach the reader unchanged.
        std::ifstream in(std::string(VEXA_QUOTE_FIXTURES) + "/" + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files.push_back({name, text.str(), false, day});
    }
    // The fixture's clock is saved before the loop sets a clock for each file.
    const DateTime fixtureNow = clock.now();
    for (const auto& [name, body, merges, now] : files) {
        SCOPED_TRACE(name);
        clock.set(now.isNull() ? fixtureNow : now);
        // Each read consumes its stream, so each path gets its own copy of the text.
        std::istringstream a(body), b(body);
        ChainResult fast = Globals::writeoptions(a, context());
        const ChainResult slow = Globals::writeoptionsSearchingEveryQuote(b, context());
        ASSERT_TRUE(fast.ok() && slow.ok());
        const Chain &f = *fast.value(), &s = *slow.value();
        ASSERT_EQ(f.loadedOptions.size(), s.loadedOptions.size());
        // EXPECT_EQ on doubles compares exactly, so both paths must compute identical values, not
        // merely close ones.
        EXPECT_EQ(f.aveVol, s.aveVol);
        EXPECT_EQ(f.callVolume, s.callVolume);
        EXPECT_EQ(f.putVolume, s.putVolume);
        EXPECT_EQ(f.minStrike, s.minStrike);
        EXPECT_EQ(f.maxStrike, s.maxStrike);
        EXPECT_EQ(f.expirations, s.expirations);
        int perExchange = 0;
        for (std::size_t i = 0; i < f.loadedOptions.size(); ++i) {
            const Option &x = *f.loadedOptions[i], &y = *s.loadedOptions[i];
            SCOPED_TRACE(x.Ticker);
            EXPECT_EQ(x.Ticker, y.Ticker);
            EXPECT_EQ(x.bid, y.bid);
            EXPECT_EQ(x.ask, y.ask);
            EXPECT_EQ(x.implied, y.implied);
            EXPECT_EQ(x.timePremium, y.timePremium);
            EXPECT_EQ(x.intrinsic, y.intrinsic);
            EXPECT_EQ(x.volume, y.volume);
            EXPECT_EQ(x.count, y.count);
            EXPECT_EQ(x.expiration, y.expiration);
            EXPECT_EQ(x.inTheMoney, y.inTheMoney);
            EXPECT_EQ(x.summary, y.summary);
            EXPECT_EQ(x.description, y.description);
            EXPECT_EQ(x.delta, y.delta);
            EXPECT_EQ(x.vega, y.vega);
            EXPECT_EQ(x.gamma, y.gamma);
            EXPECT_EQ(x.theta, y.theta);
            EXPECT_EQ(x.rho, y.rho);
            EXPECT_EQ(x.relativeExpiration, y.relativeExpiration);
            EXPECT_EQ(x.expired, y.expired);
            EXPECT_EQ(x.namesDay, y.namesDay);
            // Counts options built from more than one quote.
            perExchange += x.count > 1;
        }
        if (merges) {
            EXPECT_GT(perExchange, 0); // merged quotes were there to get wrong
        }
        if (name == "aapl-2016.dat") {
            EXPECT_TRUE(f.loadedOptions.front()->namesDay); // texts that name the day were there too
        }
        // An option outlives the reading and the chain it came from.
        const OptionPtr kept = f.loadedOptions.back();
        const std::string ticker = s.loadedOptions.back()->Ticker;
        { const ChainResult gone = std::move(fast); }
        EXPECT_EQ(kept->Ticker, ticker);
    }
}
