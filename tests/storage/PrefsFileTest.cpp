/*
 * Checks the preferences file through its writer and both of its readers. writeXMLPrefs turns
 * settings and menu marks into lines, and savePrefs writes them to disk. readPrefs fills a
 * PrefsTarget and may make a data folder in the settings folder; the event-driven DataParser is
 * what Open Portfolio uses. A fixed set of elements is always written, and each optional element
 * adds one line before the closing tag only when its setting has something to keep, so the
 * sample's 27 lines become 28. Most tests read the same text with both readers and expect them to
 * agree, down to which figures fall back to their first-start values.
 */
#include "storage/PrefsFile.h"

#include "StorageFixture.h"
#include "storage/DataParser.h"
#include "storage/FileHandling.h"

using namespace vexa;
using namespace vexa::FileHandling;

namespace {

// Non-default figures and texts that need escaping, in both element text and attributes; none of
// the optional elements is triggered, which keeps the writer at 27 lines.
Preference sample() {
    Preference p;
    p.flatFee = 9.95;
    p.CperT = 1.25;
    p.lag = -6;
    p.maxLoss = 2500;
    p.rfRate = 0.0425;
    p.maxLapse = 48.5;
    p.dataOptions = 3;
    p.enLT = true;
    p.userFont = "DejaVu Sans";
    p.graphSpeed = 4;
    p.defaultAsset = "IBM";
    // The ampersand and angle brackets come out as entities in the dataSource line.
    p.CBOEURL = "https://example.org/q?a=1&b=<2>";
    p.winWidth = 800;
    p.winHeight = 600;
    p.stratWidth = 300;
    p.stratHeight = 200;
    p.priceWidth = 1.5;
    p.columnWidths = "60,40,*";
    p.AssetTableWidths = "50,50";
    // A data path with reserved characters must come back unchanged; being non-empty, it makes
    // readPrefs create no data folder.
    p.dataPath = "/home/t/R&D \"data\" <new>";
    p.historical = "https://quotes.example/table.csv?";
    p.background = false;
    // Written as an attribute of the brindle element, so its ampersand is escaped there.
    p.brindle_login = "trader&co";
    return p;
}

class PrefsFile : public StorageTest {
protected:
    Preference prefs;
    MenuMarks marks;
    // The settings folder is the test's temporary folder, where an empty data path gets its
    // Additional Data folder.
    PrefsTarget target() { return {prefs, marks, tmp.path()}; }

    // What the event-driven reader (of "Open Portfolio") takes from `text`.
    struct Parsed {
        Preference prefs;
        MenuMarks marks;
        bool ok = false;
    };
    // Only prefs and marks are targeted; the short bodies in later tests show the text needs no
    // declaration or doctype.
    static Parsed parse(const QByteArray& text) {
        Parsed parsed;
        DataParser::Targets targets;
        targets.prefs = &parsed.prefs;
        targets.marks = &parsed.marks;
        DataParser parser(targets);
        parsed.ok = parser.Parse(text, true);
        return parsed;
    }

    // Each call overwrites General.xml in the test folder and reads it into the fixture's reused
    // prefs and marks, so tests that loop reset prefs first.
    Status readText(const std::string& body) {
        write(path("General.xml"), body);
        return readPrefs(path("General.xml"), target());
    }
    // Wraps the children in the declaration, doctype and root tag the writer itself produces, so
    // readPrefs sees a preferences file.
    static std::string document(const std::string& children) {
        return "<?xml version='1.0' encoding='UTF-8'?>\n"
               "<!DOCTYPE preferences SYSTEM 'http://dtd.example/software/DTDs/vexaprefs10.dtd'>\n"
               "<preferences version='2.0' autorun='False'>\n" +
               children + "</preferences>\n";
    }
};

} // namespace

// Twenty-seven lines are the declaration, the doctype, the root tag, twenty-three settings and the
// closing tag: 3 + 23 + 1.
TEST_F(PrefsFile, TwentySevenLinesInTheirOrder) {
    const Preference p = sample();
    const std::vector<std::string> lines = writeXMLPrefs(p, {true, true});
    ASSERT_EQ(lines.size(), 27U);
    EXPECT_EQ(lines[0], "<?xml version='1.0' encoding='UTF-8'?>");
    EXPECT_EQ(lines[1].rfind("<!DOCTYPE preferences SYSTEM '", 0), 0U);
    EXPECT_TRUE(lines[1].ends_with("/software/DTDs/vexaprefs10.dtd'>"));
    EXPECT_EQ(lines[2], "<preferences version='2.0' autorun='False'>");
    EXPECT_EQ(lines[3], "\t<flatFee>9.95</flatFee>");
    EXPECT_EQ(lines[9], "\t<dataOptions>3</dataOptions>");
    EXPECT_EQ(lines[10], "\t<enLT>1</enLT>");
    // This mark comes from the menu marks passed in, not from the Preference.
    EXPECT_EQ(lines[13], "\t<viewDecimal>1</viewDecimal>");
    EXPECT_EQ(lines[15],
              "\t<dataSource market=\"CBOE\">https://example.org/q?a=1&amp;b=&lt;2&gt;</dataSource>");
    EXPECT_EQ(lines[16], "\t<windowSize width=\"800\" height=\"600\"></windowSize>");
    EXPECT_EQ(lines[17], "\t<stratSize width=\"300\" height=\"200\"></stratSize>");
    EXPECT_EQ(lines[18], "\t<pricewidth>1.5</pricewidth>");
    // A false background is written as black, while a fresh record's true is white.
    EXPECT_EQ(lines[23], "\t<background>black</background>");
    // The password attribute is written empty; the round-trip test shows that a set password is
    // not stored either.
    EXPECT_EQ(lines[24], "\t<brindle login=\"trader&amp;co\" password=\"\"></brindle>");
    EXPECT_EQ(lines[25], "\t<showintimechart>1</showintimechart>");
    EXPECT_EQ(lines[26], "</preferences>");
}

// Setting any of the three help addresses adds one webAddresses line before the closing tag; the
// unset exchange and data-service addresses are written as empty attributes and read back empty.
TEST_F(PrefsFile, HelpAddressesAreWrittenOnlyOnceSetAndReadByBothReaders) {
    Preference p = sample();
    p.helpServer = "https://help.example";
    p.subscribePage = "https://data.example/subscribe?a=1&b=2";
    p.eodServer = "https://eod.example";
    const std::vector<std::string> lines = writeXMLPrefs(p, {true, true});
    ASSERT_EQ(lines.size(), 28U);
    EXPECT_EQ(lines[26], "\t<webAddresses help=\"https://help.example\" exchange=\"\" dataService=\"\" "
                         "subscribe=\"https://data.example/subscribe?a=1&amp;b=2\" "
                         "eodDownload=\"https://eod.example\"></webAddresses>");
    ASSERT_TRUE(savePrefs(path("General.xml"), p, {true, true}).ok());
    ASSERT_TRUE(readPrefs(path("General.xml"), target()).ok());
    EXPECT_EQ(prefs.helpServer, p.helpServer);
    EXPECT_EQ(prefs.subscribePage, p.subscribePage);
    EXPECT_EQ(prefs.eodServer, p.eodServer);
    EXPECT_TRUE(prefs.exchangeSite.empty());

    // The event-driven reader of "Open Portfolio" takes them too.
    std::string body;
    // The parser gets the writer's lines from the doctype on, each ended by a newline.
    for (std::size_t i = 1; i < lines.size(); ++i)
        body += lines[i] + "\n";
    const Parsed viaParser = parse(QByteArray::fromStdString(body));
    ASSERT_TRUE(viaParser.ok);
    EXPECT_EQ(viaParser.prefs.helpServer, p.helpServer);
    EXPECT_EQ(viaParser.prefs.subscribePage, p.subscribePage);
    EXPECT_EQ(viaParser.prefs.eodServer, p.eodServer);
}

// "Maximum loss only along the drawn path": a line of its own only when on, read back; a file
// without it, or with any other text, keeps the loss at expiration checked.
TEST_F(PrefsFile, TheMaximumLossAlongThePathOnlyIsWrittenOnlyWhenOn) {
    Preference p = sample();
    EXPECT_EQ(writeXMLPrefs(p, {true, true}).size(), 27U);
    // This is the only change from the sample, so the extra line lands at index 26, just before
    // the closing tag.
    p.maxLossPathOnly = true;
    const std::vector<std::string> lines = writeXMLPrefs(p, {true, true});
    ASSERT_EQ(lines.size(), 28U);
    EXPECT_EQ(lines[26], "\t<maxLossPathOnly>1</maxLossPathOnly>");
    ASSERT_TRUE(savePrefs(path("General.xml"), p, {true, true}).ok());
    ASSERT_TRUE(readPrefs(path("General.xml"), target()).ok());
    EXPECT_TRUE(prefs.maxLossPathOnly);
    for (const char* body : {"<maxLoss>500</maxLoss>", "<maxLossPathOnly>0</maxLossPathOnly>",
                             "<maxLossPathOnly>yes</maxLossPathOnly>"}) {
        prefs = Preference{};
        ASSERT_TRUE(readText(document(body)).ok()) << body;
        EXPECT_FALSE(prefs.maxLossPathOnly) << body;
    }
}

// The pricing model: the market's by default and not written; the tree at the preferences'
// rate written as <pricing model="tree"></pricing> and read back by both readers of the file.
TEST_F(PrefsFile, ThePricingModelIsWrittenOnlyWhenNotTheMarkets) {
    Preference p = sample();
    EXPECT_EQ(p.pricing, Preference::Pricing::Market);
    const std::size_t plain = writeXMLPrefs(p, {true, true}).size();
    p.pricing = Preference::Pricing::Tree;
    const std::vector<std::string> lines = writeXMLPrefs(p, {true, true});
    ASSERT_EQ(lines.size(), plain + 1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\t<pricing model=\"tree\"></pricing>"), lines.end());
    ASSERT_TRUE(savePrefs(path("General.xml"), p, {true, true}).ok());
    prefs = Preference{};
    ASSERT_TRUE(readPrefs(path("General.xml"), target()).ok());
    EXPECT_EQ(prefs.pricing, Preference::Pricing::Tree);
    // An absent element, the explicit market model and an unknown model name all read as the
    // market's model.
    for (const char* body :
         {"<maxLoss>500</maxLoss>", "<pricing model=\"market\"/>", "<pricing model=\"binomial\"/>"}) {
        prefs = Preference{};
        ASSERT_TRUE(readText(document(body)).ok()) << body;
        EXPECT_EQ(prefs.pricing, Preference::Pricing::Market) << body;
    }
}

// The delayed-quote service's address only once changed, and the symbols last downloaded:
// one element, written when either is there, read by both readers; symbols that are none
// are left out.
TEST_F(PrefsFile, TheDelayedQuotesElementIsWrittenOnlyWhenThereIsSomethingToKeep) {
    Preference p = sample();
    EXPECT_EQ(writeXMLPrefs(p, {true, true}).size(), 27U);
    // Symbols alone are enough to write the element, with the service attribute empty.
    p.recentSymbols = {"XYZ", "_SPX", "BRK.B"};
    std::vector<std::string> lines = writeXMLPrefs(p, {true, true});
    ASSERT_EQ(lines.size(), 28U);
    EXPECT_EQ(lines[26], "\t<delayedQuotes service=\"\" symbols=\"XYZ,_SPX,BRK.B\"></delayedQuotes>");
    p.delayedQuotes = "https://quotes.example/api";
    ASSERT_TRUE(savePrefs(path("General.xml"), p, {true, true}).ok());
    ASSERT_TRUE(readPrefs(path("General.xml"), target()).ok());
    EXPECT_EQ(prefs.delayedQuotes, p.delayedQuotes);
    EXPECT_EQ(prefs.recentSymbols, p.recentSymbols);

    // Symbols are upper-cased and ^ becomes _, so aapl gives AAPL and ^vix gives _VIX; the later
    // AAPL is then a duplicate and is dropped, and the path, the empty entry and the one with a
    // space are left out. The address read before is not kept, since this file has no service.
    ASSERT_TRUE(readText(document("<delayedQuotes symbols=\"aapl,../../x,AAPL,,^vix,A B\"/>")).ok());
    EXPECT_EQ(prefs.recentSymbols, (std::vector<std::string>{"AAPL", "_VIX"}));
    EXPECT_TRUE(prefs.delayedQuotes.empty());

    const Parsed viaParser = parse(
        "<preferences><delayedQuotes service=\"https://q.example\" symbols=\"XYZ,_SPX\"/></preferences>");
    ASSERT_TRUE(viaParser.ok);
    EXPECT_EQ(viaParser.prefs.delayedQuotes, "https://q.example");
    EXPECT_EQ(viaParser.prefs.recentSymbols, (std::vector<std::string>{"XYZ", "_SPX"}));
}

// The download limits (the least pace, the most a day may unpack to): one element, written
// only once changed, read by both readers; a figure that is no limit leaves the default.
TEST_F(PrefsFile, TheDownloadLimitsAreWrittenOnlyOnceChangedAndReadByBothReaders) {
    Preference p = sample();
    EXPECT_EQ(writeXMLPrefs(p, {true, true}).size(), 27U);
    // A rate of 0 is accepted as a limit here, and together with 512 it adds the downloads line.
    p.minTransferRate = 0;
    p.maxUnpackedMiB = 512;
    const std::vector<std::string> lines = writeXMLPrefs(p, {true, true});
    ASSERT_EQ(lines.size(), 28U);
    EXPECT_EQ(lines[26], "\t<downloads minRate=\"0\" maxUnpacked=\"512\"></downloads>");
    ASSERT_TRUE(savePrefs(path("General.xml"), p, {true, true}).ok());
    ASSERT_TRUE(readPrefs(path("General.xml"), target()).ok());
    EXPECT_EQ(prefs.minTransferRate, 0);
    EXPECT_EQ(prefs.maxUnpackedMiB, 512);
    const Parsed viaParser =
        parse("<preferences><downloads minRate=\"2048\" maxUnpacked=\"100\"/></preferences>");
    ASSERT_TRUE(viaParser.ok);
    EXPECT_EQ(viaParser.prefs.minTransferRate, 2048);
    EXPECT_EQ(viaParser.prefs.maxUnpackedMiB, 100);
    // A negative rate and an unpack limit of 0 are no limits, so each falls back to its default.
    ASSERT_TRUE(readText(document("<downloads minRate=\"-5\" maxUnpacked=\"0\"/>")).ok());
    EXPECT_EQ(prefs.minTransferRate, kDefaultMinTransferRate);
    EXPECT_EQ(prefs.maxUnpackedMiB, kDefaultMaxUnpackedMiB);
}

// File ▸ Open Recent: the files, newest first, in one element written only when there are
// some, read by both readers; a path with the characters XML escapes comes back whole.
TEST_F(PrefsFile, TheRecentFilesAreWrittenOnlyWhenThereAreSomeAndReadByBothReaders) {
    Preference p = sample();
    // The second path holds an ampersand, quotes and angle brackets, so it must survive escaping
    // and reading back.
    MenuMarks withFiles{true, true, {"/home/a/spread.xml", "/home/a/Q&A \"2016\" <1>.dat"}};
    EXPECT_EQ(writeXMLPrefs(p, {true, true}).size(), 27U);
    const std::vector<std::string> lines = writeXMLPrefs(p, withFiles);
    ASSERT_EQ(lines.size(), 28U);
    // Only the start of the element is matched, since the escaped second path follows on the same
    // line.
    EXPECT_NE(lines[26].find("<recentFiles file1=\"/home/a/spread.xml\""), std::string::npos) << lines[26];
    ASSERT_TRUE(savePrefs(path("General.xml"), p, withFiles).ok());
    ASSERT_TRUE(readPrefs(path("General.xml"), target()).ok());
    EXPECT_EQ(marks.recentFiles, withFiles.recentFiles);

    const Parsed viaParser = parse(read(path("General.xml")));
    ASSERT_TRUE(viaParser.ok);
    EXPECT_EQ(viaParser.marks.recentFiles, withFiles.recentFiles);
}

// The menu marks passed to savePrefs are what the file keeps for view-decimal, so the false in the
// Preference comes back true; the password must be absent from the file's bytes and reads back
// empty.
TEST_F(PrefsFile, RoundTripKeepsEveryFieldAndTheMenuMarks) {
    Preference p = sample();
    p.brindle_password = "s3cret";
    p.viewDecimal = false; // the menu's mark is what is stored
    ASSERT_TRUE(savePrefs(path("General.xml"), p, {true, true}).ok());
    EXPECT_FALSE(read(path("General.xml")).contains("s3cret"));

    const Status r = readPrefs(path("General.xml"), target());
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(prefs.flatFee, p.flatFee);
    EXPECT_EQ(prefs.CperT, p.CperT);
    EXPECT_EQ(prefs.lag, p.lag);
    EXPECT_EQ(prefs.maxLoss, p.maxLoss);
    EXPECT_EQ(prefs.rfRate, p.rfRate);
    EXPECT_EQ(prefs.maxLapse, p.maxLapse);
    EXPECT_EQ(prefs.dataOptions, p.dataOptions);
    EXPECT_EQ(prefs.enLT, p.enLT);
    EXPECT_EQ(prefs.userFont, p.userFont);
    EXPECT_EQ(prefs.graphSpeed, p.graphSpeed);
    EXPECT_TRUE(prefs.viewDecimal);
    EXPECT_EQ(prefs.defaultAsset, p.defaultAsset);
    EXPECT_EQ(prefs.CBOEURL, p.CBOEURL);
    EXPECT_EQ(prefs.winWidth, 800);
    EXPECT_EQ(prefs.winHeight, 600);
    EXPECT_EQ(prefs.stratWidth, 300);
    EXPECT_EQ(prefs.stratHeight, 200);
    EXPECT_EQ(prefs.priceWidth, p.priceWidth);
    EXPECT_EQ(prefs.columnWidths, p.columnWidths);
    EXPECT_EQ(prefs.AssetTableWidths, p.AssetTableWidths);
    EXPECT_EQ(prefs.dataPath, p.dataPath);
    EXPECT_EQ(prefs.historical, p.historical);
    EXPECT_FALSE(prefs.background);
    EXPECT_EQ(prefs.brindle_login, p.brindle_login);
    EXPECT_EQ(prefs.brindle_password, "");
    EXPECT_TRUE(marks.viewDecimal);
    EXPECT_TRUE(marks.showExitProfits);
}

// The settings' figures are plain decimals, the shortest that read back as the same
// doubles: a loss limit of a billion and a rate of a hundredth of a percent are written out
// in digits.
TEST_F(PrefsFile, FiguresAreTheShortestPlainDecimals) {
    Preference p = sample();
    p.flatFee = 7.5 + 0.01;
    p.maxLoss = 1e9;
    p.rfRate = 0.0001;
    const std::vector<std::string> lines = writeXMLPrefs(p, {true, true});
    // flatFee is the first setting line; maxLoss and rfRate are the fourth and fifth.
    EXPECT_EQ(lines[3], "\t<flatFee>7.51</flatFee>");
    EXPECT_EQ(lines[6], "\t<maxLoss>1000000000</maxLoss>");
    EXPECT_EQ(lines[7], "\t<rfRate>0.0001</rfRate>");

    ASSERT_TRUE(savePrefs(path("General.xml"), p, {true, true}).ok());
    const Status r = readPrefs(path("General.xml"), target());
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(prefs.flatFee, p.flatFee);
    EXPECT_EQ(prefs.maxLoss, p.maxLoss);
    EXPECT_EQ(prefs.rfRate, p.rfRate);
}

// The mark is set beforehand so that a showintimechart of 0 visibly clears it; viewDecimal 0
// clears the other mark.
TEST_F(PrefsFile, MissingAndEmptyElements) {
    marks.showExitProfits = true;
    const Status r =
        readText(document("\t<datapath></datapath>\n\t<historical></historical>\n"
                          "\t<showintimechart>0</showintimechart>\n\t<viewDecimal>0</viewDecimal>\n"));
    ASSERT_TRUE(r.ok()) << r.message();
    // No background element: a fresh record's white stays.
    EXPECT_TRUE(prefs.background);
    // An empty historical element keeps the service's address.
    EXPECT_EQ(prefs.historical, kHistoricalServiceAddress);
    EXPECT_EQ(prefs.priceWidth, 2.0);
    // An empty data path makes "Additional Data" in the settings folder.
    const QString additional = path("Additional Data");
    EXPECT_TRUE(QFileInfo(additional).isDir());
    EXPECT_EQ(prefs.dataPath, QDir(additional).absolutePath().toStdString());
    EXPECT_FALSE(marks.showExitProfits);
    EXPECT_FALSE(marks.viewDecimal);

    // A missing file is not an error and leaves the record untouched, so its flat fee stays 0.
    Preference untouched;
    EXPECT_TRUE(readPrefs(path("absent.xml"), PrefsTarget{untouched, marks, tmp.path()}).ok());
    EXPECT_EQ(untouched.flatFee, 0);
}

// The upper-case FLATFEE is read, and a figure followed by text keeps its leading number. A word
// gives 0, a fraction for a whole-number setting is cut to 2, and yes is not true. A dataSource
// for another market and an unknown element are ignored; windowSize takes 640 from 640.7 and the
// missing height is 0.
TEST_F(PrefsFile, ValuesAsTheyAreRead) {
    const Status r = readText(document(
        "<FLATFEE>12.5abc</FLATFEE><maxLoss>lots</maxLoss><dataOptions>2.9</dataOptions><enLT>yes</enLT>"
        "<dataSource market=\"other\">https://elsewhere</dataSource><background>White</background>"
        "<showintimechart>1</showintimechart><unknown>x</unknown><windowSize width=\"640.7\"/>"));
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(prefs.flatFee, 12.5);
    EXPECT_EQ(prefs.maxLoss, 0);
    EXPECT_EQ(prefs.dataOptions, 2);
    EXPECT_FALSE(prefs.enLT);
    EXPECT_EQ(prefs.CBOEURL, "");
    EXPECT_TRUE(prefs.background);
    EXPECT_TRUE(marks.showExitProfits);
    EXPECT_EQ(prefs.winWidth, 640);
    EXPECT_EQ(prefs.winHeight, 0);
}

TEST_F(PrefsFile, ABrokenFileIsReportedOnceAndChangesNothing) {
    // The mismatched closing tag makes the read fail with the file's name and a line in the
    // message, and the flatFee before it is not applied.
    const Status broken = readText(document("<flatFee>3</flatFee><maxLoss>5</maxLapse>"));
    EXPECT_FALSE(broken.ok());
    EXPECT_NE(broken.message().find("General.xml"), std::string::npos);
    EXPECT_NE(broken.message().find("line"), std::string::npos) << broken.message();
    EXPECT_EQ(prefs.flatFee, 0);

    // A well-formed file with another kind's root is refused for its root.
    write(path("General.xml"), std::string("<?xml version='1.0'?>\n<assetlist market=\"cboe\"/>\n"));
    const Status wrongKind = readPrefs(path("General.xml"), target());
    EXPECT_FALSE(wrongKind.ok());
    EXPECT_NE(wrongKind.message().find("is not a preferences file"), std::string::npos)
        << wrongKind.message();
}

TEST_F(PrefsFile, FiguresThatWouldBreakTheirSettingKeepTheFirstStartValueInBothReaders) {
    // Each case names a setting through a member pointer. maxLapse falls back to 200 when empty,
    // not a number, negative, infinite, overflowing or followed by text, but surrounding spaces
    // are allowed and 0 is kept. pricewidth falls back to 2, lag to 0 for 1e300 and -25 while -6
    // stays, and rfRate to 0.03 for 1e300 while -0.005 stays.
    const struct Case {
        const char* children;
        double Preference::*field;
        double expected;
    } cases[] = {
        // The hours after which a quote file is too old: 0 or less would make every one so.
        {"", &Preference::maxLapse, 200},
        {"<maxLapse></maxLapse>", &Preference::maxLapse, 200},
        {"<maxLapse>nan</maxLapse>", &Preference::maxLapse, 200},
        {"<maxLapse>-1</maxLapse>", &Preference::maxLapse, 200},
        {"<maxLapse>inf</maxLapse>", &Preference::maxLapse, 200},
        {"<maxLapse>1e309</maxLapse>", &Preference::maxLapse, 200},
        {"<maxLapse>12 hours</maxLapse>", &Preference::maxLapse, 200},
        {"<maxLapse> 48.5 </maxLapse>", &Preference::maxLapse, 48.5},
        {"<maxLapse>0</maxLapse>", &Preference::maxLapse, 0}, // the user's own choice
        {"<pricewidth>-1</pricewidth>", &Preference::priceWidth, 2},
        {"<pricewidth>1e300</pricewidth>", &Preference::priceWidth, 2},
        {"<pricewidth>0.5</pricewidth>", &Preference::priceWidth, 0.5},
        {"<lag>1e300</lag>", &Preference::lag, 0},
        {"<lag>-25</lag>", &Preference::lag, 0},
        {"<lag>-6</lag>", &Preference::lag, -6},
        {"<rfRate>1e300</rfRate>", &Preference::rfRate, 0.03},
        {"<rfRate>-0.005</rfRate>", &Preference::rfRate, -0.005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        prefs = Preference();
        prefs.maxLapse = 7; // what an earlier file said
        ASSERT_TRUE(readText(document(c.children)).ok());
        EXPECT_EQ(prefs.*c.field, c.expected);

        // "Open Portfolio" on a preferences file.
        Preference parsed;
        parsed.maxLapse = 7;
        MenuMarks parsedMarks;
        DataParser::Targets targets;
        targets.prefs = &parsed;
        targets.marks = &parsedMarks;
        DataParser parser(targets);
        ASSERT_TRUE(parser.Parse(QByteArray::fromStdString(document(c.children)), true))
            << parser.errorMessage();
        EXPECT_EQ(parsed.*c.field, c.expected);
    }
}
