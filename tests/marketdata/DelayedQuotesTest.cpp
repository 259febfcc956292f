/*
 * Tests the reader of the delayed-quote service's JSON answers against two references: the
 * quote-file reader and a second parser built on Qt's JSON document. The Delayed fixture fixes the
 * clock and offers two ways in. readAnswer parses an answer's bytes, and readFile parses the same
 * quotes written as an OSI quote file, so expectSameChain can compare the two chains field for
 * field. Other tests cover refused, damaged and oversized answers, skipped options and their
 * warning text, and the age and ahead-of-clock limits. They also cover snapshots on disk, symbol,
 * address and file-name forms, and turning daily prices into a historical file.
 */
#include "marketdata/DelayedQuotes.h"

#include "ReaderFixture.h"
#include "marketdata/Historical.h"
#include "marketdata/QuoteFile.h"
#include "support/DelayedAnswers.h"

#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>
#include <tuple>

using namespace vexa;
using namespace vexa::test;

namespace {

// Copies the string's bytes, embedded NULs included, into a QByteArray. The cast is needed because
// QByteArray counts its size in qsizetype, not std::size_t.
QByteArray bytes(const std::string& s) {
    return {s.data(), static_cast<qsizetype>(s.size())};
}

// ReaderFixture comes first among the bases, so its clock, prefs and context exist before the body
// runs. The clock is fixed at noon of the quote day, 15 minutes after the answers' quote time, so
// age and ahead-of-clock limits are measured from a known instant.
struct Delayed : ReaderFixture, ::testing::Test {
    Delayed() { clock = FixedClock(DateTime::fromFields(2024, 3, 15, 12, 0, 0)); }

    // Parses a JSON answer with the fixture's context, so any clock or prefs a test changes
    // beforehand apply to this read.
    ChainResult readAnswer(const std::string& json) { return readDelayedQuotes(bytes(json), context()); }
    // Reads quote-file text through Globals::writeoptions from a stream local to the call. The
    // result is the chain that an answer's chain is held against.
    ChainResult readFile(const std::string& text) {
        std::istringstream in(text);
        return Globals::writeoptions(in, context());
    }
};

// Two figures are the same when both are NaN (none given) or equal.
bool same(double a, double b) {
    // NaN compares unequal to itself, so a plain EXPECT_EQ would fail whenever both sides lack a
    // quoted figure.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Compares chain-level figures, every expiration in order, the underlying, and each option.
// Options are matched by Ticker because the two sources list them in different orders. Figures the
// reader derives are compared with EXPECT_DOUBLE_EQ, and quoted figures that may be missing are
// compared with same().
void expectSameChain(const Chain& file, const Chain& answer) {
    EXPECT_EQ(answer.asset, file.asset);
    EXPECT_EQ(answer.bid, file.bid);
    EXPECT_EQ(answer.ask, file.ask);
    // Dates are compared as total seconds, so both the day and the time of day must agree.
    EXPECT_EQ(answer.chainDate.totalSeconds(), file.chainDate.totalSeconds());
    EXPECT_EQ(answer.callVolume, file.callVolume);
    EXPECT_EQ(answer.putVolume, file.putVolume);
    EXPECT_EQ(answer.minStrike, file.minStrike);
    EXPECT_EQ(answer.maxStrike, file.maxStrike);
    EXPECT_EQ(answer.multiple, file.multiple);
    EXPECT_DOUBLE_EQ(answer.aveVol, file.aveVol);
    EXPECT_EQ(answer.span, file.span);
    // The size mismatch is only expected, not asserted, so the loop below still reports which
    // positions differ. It runs to the shorter length to stay in range.
    EXPECT_EQ(answer.expirations.size(), file.expirations.size());
    for (std::size_t i = 0; i < std::min(answer.expirations.size(), file.expirations.size()); ++i)
        EXPECT_EQ(answer.expirations[i].totalSeconds(), file.expirations[i].totalSeconds()) << i;
    // Asserting stops the check here if either chain has no underlying, because the lines after it
    // dereference both.
    ASSERT_TRUE(answer.underlying && file.underlying);
    EXPECT_EQ(answer.underlying->bid, file.underlying->bid);
    EXPECT_EQ(answer.underlying->ask, file.underlying->ask);
    EXPECT_EQ(answer.underlying->market, file.underlying->market);
    EXPECT_EQ(answer.underlying->assetType, file.underlying->assetType);

    // The file lists a call and a put of a strike together, the answer by code: the same
    // options, each with the same figures.
    std::map<std::string, const Option*> fromFile;
    // Keyed by Ticker: if the file held one Ticker twice, the later option would replace the
    // earlier in the map.
    for (const OptionPtr& o : file.loadedOptions)
        fromFile[o->Ticker] = o.get();
    // Equal counts, plus every answer Ticker being found in the map, make the two option sets
    // match as long as no Ticker repeats.
    ASSERT_EQ(answer.loadedOptions.size(), file.loadedOptions.size());
    for (const OptionPtr& a : answer.loadedOptions) {
        SCOPED_TRACE(a->Ticker);
        // This must be an assertion: the next line uses operator[], which on a missing key would
        // insert a null pointer and then dereference it.
        ASSERT_TRUE(fromFile.count(a->Ticker));
        const Option& f = *fromFile[a->Ticker];
        EXPECT_EQ(a->type, f.type);
        EXPECT_EQ(a->strike, f.strike);
        EXPECT_EQ(a->expiration.totalSeconds(), f.expiration.totalSeconds());
        EXPECT_EQ(a->expired, f.expired);
        EXPECT_EQ(a->bid, f.bid);
        EXPECT_EQ(a->ask, f.ask);
        EXPECT_EQ(a->volume, f.volume);
        EXPECT_EQ(a->oi, f.oi);
        EXPECT_EQ(a->multiple, f.multiple);
        EXPECT_EQ(a->market, f.market);
        EXPECT_EQ(a->asset, f.asset);
        EXPECT_DOUBLE_EQ(a->implied, f.implied);
        EXPECT_DOUBLE_EQ(a->intrinsic, f.intrinsic);
        EXPECT_DOUBLE_EQ(a->timePremium, f.timePremium);
        EXPECT_DOUBLE_EQ(a->relativeStrike, f.relativeStrike);
        EXPECT_DOUBLE_EQ(a->relativeExpiration, f.relativeExpiration);
        EXPECT_EQ(a->inTheMoney, f.inTheMoney);
        EXPECT_DOUBLE_EQ(a->delta, f.delta);
        EXPECT_DOUBLE_EQ(a->gamma, f.gamma);
        EXPECT_DOUBLE_EQ(a->theta, f.theta);
        EXPECT_DOUBLE_EQ(a->vega, f.vega);
        EXPECT_TRUE(same(a->quotedImplied, f.quotedImplied));
        EXPECT_TRUE(same(a->quotedDelta, f.quotedDelta));
        EXPECT_TRUE(same(a->quotedGamma, f.quotedGamma));
        EXPECT_EQ(a->currentDate.totalSeconds(), f.currentDate.totalSeconds());
    }
}

} // namespace

// An equity chain and an index chain are each read twice, once from a quote file and once from an
// answer built from the same quotes. The two reads must give the same warnings and figures; only
// the delayed flag tells them apart.
TEST_F(Delayed, AnAnswerGivesTheChainTheSameQuotesGiveInAQuoteFile) {
    struct Case {
        const char* name;
        QuotedUnderlying underlying;
        std::vector<QuotedOption> options;
    };
    // Each Case takes its underlying and option list from the support helpers, and SCOPED_TRACE
    // names the case in any failure.
    for (const Case& c : {Case{"equity", equity(), equityOptions()}, Case{"index", spx(), indexOptions()}}) {
        SCOPED_TRACE(c.name);
        const ChainResult file = readFile(osiQuoteFile(c.underlying, c.options));
        const ChainResult answer = readAnswer(delayedAnswer(c.underlying, c.options));
        ASSERT_TRUE(file.ok()) << file.message();
        ASSERT_TRUE(answer.ok()) << answer.message();
        // Warnings are compared as well, so the answer reader may not warn more or less than the
        // quote-file reader on the same quotes.
        EXPECT_EQ(answer.warnings(), file.warnings());
        expectSameChain(*file.value(), *answer.value());
        EXPECT_TRUE(answer.value()->delayed);
        EXPECT_FALSE(file.value()->delayed);
    }

    // What only the answer gives: the exchange's theta, vega and rho, the quote time to the
    // second (New York's) and the shares of the underlying traded.
    const ChainResult answer = readAnswer(delayedAnswer(equity(), equityOptions()));
    // The plain equity answer holds ten options, which is why nine are expected after the one
    // without open interest is dropped.
    ASSERT_TRUE(answer.ok());
    const Chain& chain = *answer.value();
    EXPECT_EQ(chain.asset, "XYZ");
    EXPECT_EQ(chain.chainDate.toIso(), "2024-03-15 11:45:00");
    EXPECT_EQ(chain.quoteZone, "ET");
    EXPECT_EQ(chain.underlyingVolume, 1234567);
    EXPECT_EQ(chain.loadedOptions.size(), 9u); // the call without open interest is left out
    for (const OptionPtr& o : chain.loadedOptions) {
        SCOPED_TRACE(o->Ticker);
        if (o->Ticker == "XYZ240419P00055000") { // the blank quote: no figures of the exchange
            EXPECT_TRUE(std::isnan(o->quotedImplied));
            EXPECT_EQ(o->bid, 0);
            continue;
        }
        // Every quoted option carries the same gamma, theta and vega. Rho alone differs by type,
        // which checks that puts and calls keep their own figures.
        EXPECT_DOUBLE_EQ(o->quotedGamma, 0.031);
        EXPECT_DOUBLE_EQ(o->quotedTheta, -0.045);
        EXPECT_DOUBLE_EQ(o->quotedVega, 0.082);
        EXPECT_DOUBLE_EQ(o->quotedRho, o->type == "Put" ? -0.021 : 0.024);
        // rfind with position 0 is a starts-with test. Tickers beginning XYZ7 are expected to have
        // a multiple of 10, all others 100.
        EXPECT_EQ(o->multiple, o->Ticker.rfind("XYZ7", 0) == 0 ? 10 : 100);
    }
    // The index answer has no bid or ask for its underlying. The last price fills both, and the
    // warning quotes that price.
    const ChainResult index = readAnswer(delayedAnswer(spx(), indexOptions()));
    ASSERT_TRUE(index.ok());
    EXPECT_EQ(index.value()->asset, "^SPX");
    EXPECT_EQ(index.value()->bid, 5117.94); // the last price stands for the missing quote
    EXPECT_EQ(index.warningText(), "The underlying's bid or ask is missing from this file; its last price, "
                                   "5117.94, stands for both.");
}

// Bodies that are not answers, or answers without the needed structure, all give
// kNotADelayedAnswer. This includes HTML, an empty body, a cut-off answer, a list, missing data,
// options that are not a list, and a missing or impossible quote time. An empty option list, no
// usable price and a price that is not a number each get their own message naming the symbol or
// quoting the text.
TEST_F(Delayed, WhatIsNotAnAnswerOfTheServiceSaysSo) {
    const std::string good = delayedAnswer(equity(), equityOptions());
    struct Case {
        const char* name;
        std::string body;
        std::string message;
    };
    // The last price is zero and the next two price fields are null, so nothing in the answer can
    // serve as the underlying's price.
    const std::string noPrice =
        delayedAnswer({"XYZ", "0", "null", "null", "2024-03-15 11:45:00", ""}, equityOptions());
    const std::vector<Case> cases = {
        {"an HTML page", "<!DOCTYPE html><html><body>Access denied</body></html>", kNotADelayedAnswer},
        {"nothing", "", kNotADelayedAnswer},
        {"a cut-off answer", good.substr(0, good.size() / 2), kNotADelayedAnswer},
        {"a list", "[1, 2, 3]", kNotADelayedAnswer},
        {"no data", "{\"timestamp\": \"2024-03-15 11:45:00\"}", kNotADelayedAnswer},
        {"options not a list", "{\"timestamp\": \"2024-03-15 11:45:00\", \"data\": {\"options\": 3}}",
         kNotADelayedAnswer},
        {"no quote time", "{\"data\": {\"symbol\": \"XYZ\", \"current_price\": 5, \"options\": []}}",
         kNotADelayedAnswer},
        {"a quote time that is none",
         "{\"timestamp\": \"2024-02-30 11:45:00\", \"data\": {\"symbol\": \"XYZ\", \"options\": []}}",
         kNotADelayedAnswer},
        {"no options", delayedAnswer(equity(), {}), "The exchange lists no options for XYZ."},
        {"no price of the underlying", noPrice, "This file gives no usable price of its underlying, XYZ."},
        {"a price that is no number",
         delayedAnswer({"XYZ", "\"n/a\"", "null", "null", "2024-03-15 11:45:00", ""}, equityOptions()),
         "This file cannot be read: the underlying's last price \u201Cn/a\u201D is not a number."},
    };
    // Every case must fail, and with exactly its message, so a change that fails for a different
    // reason still shows up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChainResult r = readAnswer(c.body);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.message(), c.message);
    }
    // The message names the index without the underscore of the service's form.
    EXPECT_EQ(aboutAnswer("_SPX", kNotADelayedAnswer),
              "The exchange's answer for SPX is not a delayed-quote answer.");
}

// Four options are spoiled in four different ways: a code that is no OSI code, a bid string with a
// decimal comma, negative open interest, and a boolean theta. Of the ten options, these four plus
// the one without open interest are left out, so 5 load. Only the four spoiled ones appear in the
// warning, numbered from one in answer order, each with its bad text quoted.
TEST_F(Delayed, OptionsWithACodeOrFigureThatCannotBeRightAreLeftOutAndNamed) {
    std::vector<QuotedOption> options = equityOptions();
    options[1].code = "XYZ CALL 50"; // option 2: no OSI code
    // The extra quotes make the bid a JSON string, so the reader sees the text 1,05 rather than a
    // number.
    options[3].bid = "\"1,05\"";     // option 4: no number
    options[4].oi = -5;              // option 5: negative
    options[8].theta = "true";       // option 9: no number
    const ChainResult r = readAnswer(delayedAnswer(equity(), options));
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r.value()->loadedOptions.size(), 5u);
    EXPECT_EQ(
        r.warningText(),
        "4 options skipped: option 2 (its code \u201CXYZ CALL 50\u201D is not an option code), option 4 (the "
        "call's bid \u201C1,05\u201D is not a number), option 5 (the put's open interest \u201C-5\u201D is "
        "negative), option 9 (the call's theta \u201Ctrue\u201D is not a number).");
}

// The clock is at noon and the quote time is 09:30, so the answer is two and a half hours old. A
// maxLapse of 1 refuses it with the same message as an old quote file, and 3 accepts it.
TEST_F(Delayed, AnAnswerOlderThanTheLimitIsRefusedAsAnyOldFileIs) {
    prefs.maxLapse = 1;
    QuotedUnderlying old = equity();
    old.timestamp = "2024-03-15 09:30:00";
    EXPECT_EQ(readAnswer(delayedAnswer(old, equityOptions())).message(), kQuoteFileTooOld);
    prefs.maxLapse = 3;
    EXPECT_TRUE(readAnswer(delayedAnswer(old, equityOptions())).ok());
}

// A saved answer is read through readAnyQuotes, which must tell a snapshot from an old-layout
// quote file by its content. It must also ignore a leading byte-order mark and blanks, and name a
// broken snapshot by its file name.
TEST_F(Delayed, ASnapshotReadsLikeAnyQuoteFile) {
    QTemporaryDir dir;
    const std::string answer = delayedAnswer(equity(), equityOptions());
    // The snapshot name is symbol, date and hour-minute: minute 45 of hour 11 becomes 1145 in the
    // name checked below.
    const std::string snapshot =
        dir.filePath(QString::fromStdString(snapshotName("XYZ", DateTime::fromFields(2024, 3, 15, 11, 45))))
            .toStdString();
    EXPECT_EQ(QFileInfo(QString::fromStdString(snapshot)).fileName(),
              QStringLiteral("XYZ_2024-03-15_1145.json"));
    {
        // The inner scope closes the stream, which flushes the file before it is read back.
        std::ofstream out(snapshot, std::ios::binary);
        out << "\xEF\xBB\xBF  \n" << answer; // a byte-order mark and blanks before it change nothing
    }
    const ChainResult r =
        readQuoteFile(snapshot, [&](std::istream& in) { return readAnyQuotes(in, context()); });
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_TRUE(r.value()->delayed);
    EXPECT_EQ(r.value()->loadedOptions.size(), 9u);
    {
        std::ifstream in(snapshot, std::ios::binary);
        // The quote time read from the snapshot is the answer's timestamp to the second. The
        // current time is passed in alongside it.
        EXPECT_EQ(anyQuoteTime(in, clock.now()).toIso(), "2024-03-15 11:45:00");
    }

    // A quote file of the old layouts still goes to its own reader.
    const std::string file = dir.filePath(QStringLiteral("QuoteData.dat")).toStdString();
    {
        std::ofstream out(file, std::ios::binary);
        out << osiQuoteFile(equity(), equityOptions());
    }
    const ChainResult old =
        readQuoteFile(file, [&](std::istream& in) { return readAnyQuotes(in, context()); });
    ASSERT_TRUE(old.ok()) << old.message();
    EXPECT_FALSE(old.value()->delayed);

    // A snapshot that is not an answer is named as a file.
    const std::string broken = dir.filePath(QStringLiteral("XYZ_2024-03-15_1200.json")).toStdString();
    {
        std::ofstream out(broken, std::ios::binary);
        // Only the first 100 bytes are written, leaving JSON that is cut off partway.
        out << answer.substr(0, 100);
    }
    EXPECT_EQ(readQuoteFile(broken, [&](std::istream& in) { return readAnyQuotes(in, context()); }).message(),
              "The file \u201CXYZ_2024-03-15_1200.json\u201D is not a delayed-quote answer.");
}

namespace {

// The sheet an answer gives read as it stands, held against the one Qt's JSON document gives.
void expectSheetOfTheDocument(const std::string& answer) {
    const Result<Globals::QuoteSheet> read = delayedQuoteSheet(bytes(answer));
    const Result<Globals::QuoteSheet> document = delayedQuoteSheetByDocument(bytes(answer));
    // Both readings must succeed or both fail. On a mismatch, the message of whichever side failed
    // is printed.
    ASSERT_EQ(read.ok(), document.ok()) << (read.ok() ? document.message() : read.message());
    if (!read.ok()) {
        // When both fail, the messages must match exactly, so the faster reading cannot give a
        // different reason.
        EXPECT_EQ(read.message(), document.message());
        return;
    }
    const Globals::QuoteSheet &a = read.value(), &b = document.value();
    EXPECT_EQ(a.asset, b.asset);
    EXPECT_EQ(a.last, b.last);
    EXPECT_EQ(a.bid, b.bid);
    EXPECT_EQ(a.ask, b.ask);
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.quoteTime, b.quoteTime);
    EXPECT_EQ(a.delayed, b.delayed);
    EXPECT_EQ(a.skipped, b.skipped);
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const Globals::QuoteSheet::Row &x = a.rows[i], &y = b.rows[i];
        SCOPED_TRACE(y.code);
        // std::tie builds tuples of references, so a whole row compares in one expectation and
        // gtest prints both tuples when they differ.
        EXPECT_EQ(std::tie(x.number, x.bytes, x.code, x.put, x.year, x.month, x.day, x.strike),
                  std::tie(y.number, y.bytes, y.code, y.put, y.year, y.month, y.day, y.strike));
        EXPECT_EQ(std::tie(x.bid, x.ask, x.volume, x.oi, x.iv, x.delta, x.gamma, x.theta, x.vega, x.rho),
                  std::tie(y.bid, y.ask, y.volume, y.oi, y.iv, y.delta, y.gamma, y.theta, y.vega, y.rho));
    }
}

// Only the first occurrence is replaced. When the pattern is absent, the text comes back
// unchanged, so a case whose pattern does not occur tests the plain answer.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
    const std::size_t at = text.find(what);
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

} // namespace

// An answer of the service's usual shape is read without a JSON document, any other through
// one: either way the sheet is the document's, figure for figure, or so is the message.
TEST(DelayedQuotes, AnAnswerReadAsItStandsGivesTheSheetOfTheDocument) {
    // The unaltered answer that the cases below rearrange, duplicate into or damage.
    const std::string equityAnswer = delayedAnswer(equity(), equityOptions());
    // Figures in every form JSON has, for the first option's bid.
    for (const char* figure : {"2.45",
                               "2.450",
                               "-0",
                               "-0.0",
                               "0.0",
                               "0",
                               "1e2",
                               "2.5E-1",
                               "12345678901234567",
                               "0.30000000000000004",
                               "123456789012345.5",
                               "123456789012345",
                               "1234567890123456.25",
                               "9007199254740993",
                               "100000000000000000000",
                               "0.000000000000000000001",
                               "0.1000000000000000055511151231257827021181583404541015625",
                               "007",
                               "1.",
                               "-",
                               ".5",
                               "+1",
                               "1e",
                               "1e400",
                               "1e-400",
                               "\"2.45\"",
                               "\" 2.45 \"",
                               "\"2\\u002E45\"",
                               "\"2.45\u00E9\"",
                               "\"\t2.45\"",
                               "null",
                               "true",
                               "false",
                               "[1, 2]",
                               "{\"a\": [1]}",
                               "[]",
                               "nul",
                               "tru"}) {
        SCOPED_TRACE(figure);
        std::vector<QuotedOption> options = equityOptions();
        // Each form is placed in the first option's bid and the third option's iv, so a number
        // form is exercised in two different fields in one answer.
        options[0].bid = figure;
        options[2].iv = figure;
        expectSheetOfTheDocument(delayedAnswer(equity(), options));
    }
    // The opening of the first option object. The duplicate-code case inserts an "option" key
    // before this one, so the object holds the key twice.
    const std::string firstOption = "{\"option\": \"XYZ240322C00050000\"";
    // Each case changes layout or content in a way JSON allows or forbids: key order, repeated
    // keys, stray items, escapes, blanks, control characters, a byte-order mark, trailing text,
    // deep nesting or truncation. For every one, the direct reading must reach the document's
    // result.
    const std::vector<std::pair<const char*, std::string>> answers = {
        {"an equity's", equityAnswer},
        {"an index's", delayedAnswer(spx(), indexOptions())},
        {"the options before the underlying, the quote time last",
         "{\"data\": {\"options\": [{\"option\": \"XYZ240419C00050000\", \"bid\": 3.1, \"ask\": 3.25, "
         "\"open_interest\": 5}], \"ask\": 52.15, \"bid\": 52.05, \"current_price\": 52.1, \"symbol\": "
         "\"XYZ\"}, "
         "\"timestamp\": \"2024-03-15 11:45:00\"}"},
        {"a code given twice",
         replaced(equityAnswer, firstOption, "{\"option\": \"none\", " + firstOption.substr(1))},
        {"a bid given twice", replaced(equityAnswer, "\"bid\": 2.45,", "\"bid\": 2.45, \"bid\": 7,")},
        {"the symbol given twice",
         replaced(equityAnswer, "\"symbol\": \"XYZ\"", "\"symbol\": \"XYZ\", \"symbol\": \"ABC\"")},
        {"the quote time given twice",
         replaced(equityAnswer, "{\"timestamp\"", "{\"timestamp\": \"2024-03-15 10:00:00\", \"timestamp\"")},
        {"data given twice", replaced(equityAnswer, "{\"timestamp\"", "{\"data\": {}, \"timestamp\"")},
        {"items that are no options",
         replaced(equityAnswer, "\"options\": [", "\"options\": [1, \"x\", [], null, {}, ")},
        {"no symbol", replaced(equityAnswer, "\"symbol\": \"XYZ\"", "\"symbol\": 7")},
        {"a symbol that is none", replaced(equityAnswer, "\"symbol\": \"XYZ\"", "\"symbol\": \"X Y\"")},
        {"a key with an escape", replaced(equityAnswer, "\"option\":", "\"opt\\u0069on\":")},
        {"a code with a blank around it",
         replaced(equityAnswer, "\"XYZ240322C00050000\"", "\" XYZ240322C00050000  \"")},
        {"a control character in a text", replaced(equityAnswer, "\"tick\": \"up\"", "\"tick\": \"u\x01p\"")},
        {"a byte-order mark", "\xEF\xBB\xBF" + equityAnswer},
        {"tabs and line ends", replaced(replaced(equityAnswer, ", ", ",\r\n\t"), ": ", "\t:\n ")},
        {"no blanks", replaced(replaced(equityAnswer, ", ", ","), ": ", ":")},
        {"blanks after it", equityAnswer + " \r\n"},
        {"more after it", equityAnswer + "{}"},
        {"nested deep", replaced(equityAnswer, "\"tick\": \"up\"",
                                 "\"tick\": " + std::string(80, '[') + std::string(80, ']'))},
        {"no options", delayedAnswer(equity(), {})},
        {"no price", replaced(replaced(equityAnswer, "\"current_price\": 52.1", "\"current_price\": 0"),
                              "\"bid\": 52.05, \"ask\": 52.15", "\"bid\": 0, \"ask\": 0")},
        {"a cut-off answer", equityAnswer.substr(0, equityAnswer.size() - 3)},
    };
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        expectSheetOfTheDocument(answer);
    }
    // Answers damaged at random: a character replaced, left out or added, or the end cut off.
    std::mt19937 random(20240315);
    const std::string characters = "{}[]:,\"\\ -.eE01nt\x7F\xC3";
    // i % 4 rotates through four damages: replacing a character, deleting one, inserting one, and
    // cutting the answer off.
    for (int i = 0; i < 3000; ++i) {
        std::string damaged = equityAnswer;
        // at is always below the size, so replace and erase stay in range, and truncating at 0
        // leaves an empty body.
        const std::size_t at = random() % damaged.size();
        const char c = characters[random() % characters.size()];
        switch (i % 4) {
        case 0:
            damaged[at] = c;
            break;
        case 1:
            damaged.erase(at, 1);
            break;
        case 2:
            damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), c);
            break;
        default:
            damaged.resize(at);
        }
        SCOPED_TRACE(damaged);
        expectSheetOfTheDocument(damaged);
        // Stops at the first divergence, so one mismatch does not repeat thousands of traces in
        // the log.
        if (HasFailure()) break;
    }
}

// From the cases: serviceSymbol trims blanks, uppercases, and turns a leading caret into an
// underscore. It gives none for more than twelve characters, for blanks, slashes, percent signs or
// non-ASCII letters inside, for a doubled underscore, and for anything not starting with a letter
// after the index mark.
TEST(DelayedQuotes, SymbolsAreTheServicesOrNone) {
    struct Case {
        const char* typed;
        const char* symbol; // none: not a symbol
    };
    for (const Case c :
         {Case{"aapl", "AAPL"}, Case{" BRK.B ", "BRK.B"}, Case{"^spx", "_SPX"}, Case{"_VIX", "_VIX"},
          Case{"X", "X"}, Case{"ABCDEFGHIJKL", "ABCDEFGHIJKL"}, Case{"ABCDEFGHIJKLM", nullptr},
          Case{"", nullptr}, Case{"^", nullptr}, Case{"../etc", nullptr}, Case{"A B", nullptr},
          Case{"A/B", nullptr}, Case{"%2F", nullptr}, Case{"__X", nullptr}, Case{"ÄPFEL", nullptr},
          // A symbol begins with a letter, so that none names a snapshot "._…" or "-V_…".
          Case{".", nullptr}, Case{"..", nullptr}, Case{"-", nullptr}, Case{"-v", nullptr},
          Case{"^.X", nullptr}, Case{"_1X", nullptr}, Case{"1X", nullptr}, Case{"x-1", "X-1"}}) {
        SCOPED_TRACE(c.typed);
        const std::optional<std::string> s = serviceSymbol(c.typed);
        // value_or makes a missing symbol print as (none) in the failure instead of throwing.
        if (c.symbol)
            EXPECT_EQ(s.value_or("(none)"), c.symbol);
        else
            EXPECT_FALSE(s.has_value()) << *s;
    }
    // indexForm adds the underscore to a bare index name and gives nothing for a name already in
    // that form.
    EXPECT_EQ(indexForm("SPX").value_or(""), "_SPX");
    EXPECT_FALSE(indexForm("_SPX"));
    // The symbol is picked out of a described asset whether it stands before the parentheses, as
    // for the index, or inside them, as for the company. A plain symbol comes back as it is.
    EXPECT_EQ(symbolOfAsset("^SPX (S&P 500 INDEX)").value_or(""), "_SPX");
    EXPECT_EQ(symbolOfAsset("XYZ CORP (XYZ)").value_or(""), "XYZ");
    EXPECT_EQ(symbolOfAsset("XYZ").value_or(""), "XYZ");
    // The base is joined with one slash whether or not it ends in one, as the two calls show.
    EXPECT_EQ(chainAddress("https://cdn.example/api/", "_SPX"), "https://cdn.example/api/options/_SPX.json");
    EXPECT_EQ(historyAddress("https://cdn.example/api", "XYZ"),
              "https://cdn.example/api/charts/historical/XYZ.json");
    // The name drops the index underscore and pads month, day, hour and minute to two digits: hour
    // 9, minute 5 becomes 0905.
    EXPECT_EQ(snapshotName("_SPX", DateTime::fromFields(2026, 1, 2, 9, 5)), "SPX_2026-01-02_0905.json");
}

// dailyHistoryText turns the service's daily prices into CSV, newest day first, with
// day-month-year dates. readHistorical then reads that text as it reads any historical file.
TEST(DelayedQuotes, DailyPricesBecomeAHistoricalFileNewestFirst) {
    const DateTime now = DateTime::fromFields(2024, 3, 15, 12, 0);
    const DateTime newest = DateTime::fromFields(2024, 3, 14);
    std::string answer = dailyPricesAnswer("XYZ", newest, 400, 40);
    // A day with a figure that is no number and one that is no day are left out.
    answer.insert(answer.size() - 2,
                  ", {\"date\": \"2024-03-13\", \"open\": \"x\", \"high\": 1, \"low\": 1, \"close\": 1}"
                  ", {\"date\": \"yesterday\", \"open\": 1, \"high\": 1, \"low\": 1, \"close\": 1}");
    const Result<std::string> text = dailyHistoryText(bytes(answer));
    ASSERT_TRUE(text.ok()) << text.message();
    std::istringstream lines(text.value());
    std::string heading, first, second;
    std::getline(lines, heading);
    std::getline(lines, first);
    std::getline(lines, second);
    // The heading names the columns the historical reader takes.
    EXPECT_EQ(heading, "Date,Open,High,Low,Close,Volume");
    EXPECT_EQ(first, "14-Mar-24,139.65,140.15,139.25,139.75,1000399");
    EXPECT_EQ(second.substr(0, 10), "13-Mar-24,");

    // The reader of historical files takes it as it took the old service's.
    Chain chain;
    chain.init();
    std::istringstream in(text.value());
    EXPECT_TRUE(readHistorical(chain, in, now).ok());
    EXPECT_EQ(chain.quotes.size(), 366u); // the days of the last year
    // The highest close in the kept year equals the newest day's close.
    EXPECT_DOUBLE_EQ(chain.close_max, 139.75);
    EXPECT_GT(chain.histVol, 0);

    // Text that is not JSON, and JSON without the daily prices, both give the shared not-an-answer
    // message.
    EXPECT_EQ(dailyHistoryText(bytes("<html></html>")).message(), kNotADelayedAnswer);
    EXPECT_EQ(dailyHistoryText(bytes("{\"symbol\": \"XYZ\", \"data\": {}}")).message(), kNotADelayedAnswer);
}

// What no answer of the service holds is refused before it is taken apart, the same way on
// either reading, so that what the reading takes stays small: a NUL inside a text, more items
// or options than any chain, items none of which is an option's quote.
TEST_F(Delayed, AnAnswerNoServiceSendsIsRefusedAndNamedOnEitherReading) {
    const std::string good = delayedAnswer(equity(), equityOptions());
    // Puts the given items at the front of the good answer's option list, keeping its real options
    // after them.
    const auto withOptions = [&](const std::string& items) {
        return replaced(good, "\"options\": [", "\"options\": [" + items);
    };
    // One zero plus kMaxDelayedItems more gives one item over the limit before the answer's own
    // items are even counted.
    std::string tiny = "0";
    for (std::int64_t i = 0; i < kMaxDelayedItems; ++i)
        tiny += ",0";
    // Likewise kMaxDelayedOptions + 1 empty objects, one more than any option limit allows.
    std::string empties = "{}";
    for (std::int64_t i = 0; i < kMaxDelayedOptions; ++i)
        empties += ",{}";
    // An answer with no options given two items, a number and an empty object, neither of which is
    // an option's quote. This gives the count of 2 in the message.
    const std::string noQuote =
        replaced(delayedAnswer(equity(), {}), "\"options\": []", "\"options\": [1, {}]");
    struct Case {
        const char* name;
        std::string body;
        std::string message;
        bool timeless = true; // its quote time is not read either
    };
    const std::vector<Case> cases = {
        {"a NUL inside a text", replaced(good, "\"tick\": \"up\"", std::string("\"tick\": \"u\0p\"", 14)),
         "This file holds binary data (a NUL character); it is not a delayed-quote answer."},
        {"millions of tiny items", replaced(good, "\"options\": [", "\"options\": [" + tiny + ","),
         "This file holds more than 4,000,000 items, far more than any delayed-quote answer; it was not "
         "read."},
        {"more options than any chain", withOptions(empties + ","),
         "This file lists more than 250,000 options, far more than any chain; it was not read.", false},
        {"items none an option's quote", noQuote,
         "This file lists 2 items but no option's quote of XYZ; nothing was read.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The direct reading, the document reading and the full chain reading must all give the
        // same message.
        const Result<Globals::QuoteSheet> fast = delayedQuoteSheet(bytes(c.body));
        const Result<Globals::QuoteSheet> document = delayedQuoteSheetByDocument(bytes(c.body));
        EXPECT_EQ(fast.message(), c.message);
        EXPECT_EQ(document.message(), c.message);
        EXPECT_EQ(readAnswer(c.body).message(), c.message);
        // The first two cases are refused before even the quote time is read. The last two still
        // give one.
        EXPECT_EQ(delayedQuoteTime(bytes(c.body)).isNull(), c.timeless);
    }
}

// A quote time more than a day ahead of the clock is no quote time of the service's; one
// a little ahead (the clocks of two computers) is taken.
TEST_F(Delayed, AQuoteTimeMoreThanADayAheadIsRefused) {
    QuotedUnderlying ahead = equity();
    // A quote time thousands of years ahead is named, with its minutes, in the refusal.
    ahead.timestamp = "9999-03-15 11:45:00";
    EXPECT_EQ(
        readAnswer(delayedAnswer(ahead, equityOptions())).message(),
        "This file gives a quote time, 9999-03-15 11:45, more than a day ahead of this computer's clock; it "
        "cannot be a quote time of the exchange.");
    // With the clock at noon, 11:59 the next day is under a day ahead and is taken, while 12:01 is
    // over and refused, so the limit lies between them.
    ahead.timestamp = "2024-03-16 11:59:00";
    EXPECT_TRUE(readAnswer(delayedAnswer(ahead, equityOptions())).ok());
    ahead.timestamp = "2024-03-16 12:01:00";
    EXPECT_FALSE(readAnswer(delayedAnswer(ahead, equityOptions())).ok());
}

// A bid above its ask is kept as quoted and marked crossed; the option beside it is not.
TEST_F(Delayed, ABidAboveItsAskIsKeptAndMarkedCrossed) {
    std::vector<QuotedOption> options = equityOptions();
    options[0].bid = "3.40";
    options[0].ask = "3.10";
    const ChainResult r = readAnswer(delayedAnswer(equity(), options));
    ASSERT_TRUE(r.ok()) << r.message();
    const Chain& chain = *r.value();
    // Exactly one option must be marked, so a cross on the first option cannot spread to the
    // others.
    const auto crossed = std::count_if(chain.loadedOptions.begin(), chain.loadedOptions.end(),
                                       [](const OptionPtr& o) { return o->crossed; });
    EXPECT_EQ(crossed, 1);
    for (const OptionPtr& o : chain.loadedOptions) {
        SCOPED_TRACE(o->Ticker);
        EXPECT_EQ(o->crossed, o->Ticker == options[0].code);
        if (o->crossed) {
            // Bid and ask stay as quoted, not swapped.
            EXPECT_EQ(std::pair(o->bid, o->ask), std::pair(3.40, 3.10));
        }
    }
}
