/*
 * Drives DataParser, which accepts XML text in one or more pieces and fills the targets it was
 * built with. A portfolio document adds Asset records, an assetlist adds UnderlyingKinds, an
 * expcalendar adds ExpirationDates, and a preferences document sets Preference and MenuMarks
 * fields. Element and attribute names become case-insensitive Dictionary keys, such as
 * underlying_market, from which each record is built. The fixture makes a new parser per call over
 * the same target fields and a fixed clock, and tests inspect those targets once Parse returns.
 */
#include "storage/DataParser.h"

#include "StorageFixture.h"

using namespace vexa;

namespace {

// Keeps the dictionary each portfolio record was built from, through makeAsset's result.
class DataParserTest : public StorageTest {
protected:
    Portfolio portfolio;
    Preference prefs;
    MenuMarks marks;
    std::vector<UnderlyingKindPtr> kinds;
    std::vector<ExpirationDatePtr> expirations;
    // Fixed at 5 January 2026, 09:00, so any date the parser takes from the clock is repeatable.
    FixedClock clock{DateTime::fromFields(2026, 1, 5, 9, 0)};

    DataParser parser() {
        DataParser::Targets t;
        t.portfolio = &portfolio;
        t.prefs = &prefs;
        t.marks = &marks;
        t.kinds = &kinds;
        t.expirations = &expirations;
        // The test's temporary directory serves as the parser's settings folder.
        t.settingsFolder = tmp.path();
        t.clock = &clock;
        // Each call gives a parser with fresh state over the same targets, so records made by
        // several parsers in one test accumulate in the fixture.
        return DataParser(t);
    }
};

} // namespace

TEST_F(DataParserTest, FlattenedKeysOfAStockPosition) {
    DataParser p = parser();
    // Parse's second argument marks the last piece; it is true here because the whole document is
    // passed at once.
    ASSERT_TRUE(
        p.Parse("<portfolio>\n\t<underlying market=\"CBOE\">\n\t<index>2</index>\n"
                "\t<ASSET>IBM</ASSET>\n\t<currentDate day=\"7\" month=\"2\" year=\"2006\" hour=\"9\" "
                "minute=\"5\"></currentDate>\n\t<op_amount>\t</op_amount>\n</underlying>\n</portfolio>",
                true))
        << p.errorMessage();
    EXPECT_EQ(p.root(), "portfolio");
    ASSERT_EQ(portfolio.assets.size(), 1U);
    const Asset& a = *portfolio.assets[0];
    EXPECT_EQ(a.market, "CBOE");
    EXPECT_EQ(a.asset, "IBM");
    // "2" is only one character long and still reads as 2.
    EXPECT_EQ(a.index, 2);                                            // a one-character text
    EXPECT_EQ(a.currentDate, DateTime::fromFields(2006, 2, 7, 9, 5)); // keys ignore case
    EXPECT_EQ(a.op_amount, 0);                                        // a lone tab is no text
}

TEST_F(DataParserTest, DictionaryLookups) {
    DataParser::Dictionary d;
    // set replaces a key's value, append adds to it, and lookups ignore the key's letter case.
    d.set("Underlying_Market", "CBOE");
    d.set("op_amount", "12.9 shares");
    d.append("asset", "A & ");
    d.append("asset", "B");
    EXPECT_TRUE(d.has("underlying_market"));
    EXPECT_EQ(d.get("underlying_market"), "CBOE");
    // whole reads the leading number and truncates it, so "12.9 shares" gives 12.
    EXPECT_EQ(d.whole("op_amount"), 12);
    // A missing key reads as 0 from number.
    EXPECT_EQ(d.number("missing"), 0);
    // The two appends concatenate: "A & " followed by "B" gives "A & B".
    EXPECT_EQ(d.get("asset"), "A & B");
    EXPECT_FALSE(d.has("missing"));
}

TEST_F(DataParserTest, TextAroundReferencesIsKeptWhole) {
    DataParser p = parser();
    // Character references are decoded in place, and the text around them stays one value:
    // "AT&amp;T &lt;...&gt;" becomes "AT&T <T>".
    ASSERT_TRUE(p.Parse(
        "<portfolio><underlying><asset>AT&amp;T &lt;&#84;&gt;</asset></underlying></portfolio>", true));
    ASSERT_EQ(portfolio.assets.size(), 1U);
    EXPECT_EQ(portfolio.assets[0]->asset, "AT&T <T>");
}

TEST_F(DataParserTest, TextMayArriveInPieces) {
    DataParser p = parser();
    // The first two calls pass false, so the text "Inter" and "national" is joined across calls.
    EXPECT_TRUE(p.Parse("<?xml version='1.0'?>\n<portfolio><underlying><asset>Inter", false));
    EXPECT_TRUE(p.Parse("national</asset></underlying>", false));
    // The underlying element closed in the second piece, so its record exists before the document
    // has ended.
    EXPECT_TRUE(portfolio.assets.size() == 1U && portfolio.assets[0]->asset == "International");
    EXPECT_FALSE(p.Parse("<underlying>", true)); // the document ends unfinished
    EXPECT_FALSE(p.errorMessage().empty());
}

TEST_F(DataParserTest, OtherKindsOfFileBuildTheirRecords) {
    DataParser kindsParser = parser();
    // The assetlist's market attribute does not reach its kinds, and the third asset, which has no
    // name, is dropped.
    ASSERT_TRUE(kindsParser.Parse(
        "<assetlist market=\"cboe\">\n\t<asset name=\"SPX\" type=\"index\" multiple=\"100\">"
        "S&#38;P 500</asset>\n\t<asset name=\"EMPTY\" type=\"equity\" multiple=\"10.5\">"
        "</asset>\n\t<asset type=\"nameless\"/>\n</assetlist>",
        true));
    ASSERT_EQ(kinds.size(), 2U);
    EXPECT_EQ(kinds[0]->asset, "SPX");
    EXPECT_EQ(kinds[0]->description, "S&P 500");
    EXPECT_EQ(kinds[0]->market, "");
    // multiple "10.5" is truncated to 10.
    EXPECT_EQ(kinds[1]->multiple, 10);
    EXPECT_EQ(kinds[1]->description, "");
    EXPECT_TRUE(portfolio.assets.empty());

    DataParser calendarParser = parser();
    ASSERT_TRUE(calendarParser.Parse(
        "<expcalendar market=\"cboe\"><expiration type=\"equity\" day=\"17\" month=\"6\" year=\"2006\"/>"
        "<expiration type=\"index\" day=\"14\" month=\"7\" year=\"2006\"/>"
        "<expiration type=\"Equity\" day=\"22\" month=\"7\" year=\"2006\"/>"
        "<expiration type=\"equity\"/></expcalendar>",
        true));
    // Expirations are grouped by type regardless of letter case, so "equity" and "Equity" share
    // one record, and each date gets the time 23:59. The last entry has no date and adds nothing.
    ASSERT_EQ(expirations.size(), 2U);
    EXPECT_EQ(expirations[0]->fechas, (std::vector<DateTime>{DateTime::fromFields(2006, 6, 17, 23, 59),
                                                             DateTime::fromFields(2006, 7, 22, 23, 59)}));
    EXPECT_EQ(expirations[1]->type, "index");

    // background and priceWidth are moved away from their values to show that a preferences parse
    // resets them even when their keys are absent, unlike maxLoss.
    prefs.background = false;
    prefs.priceWidth = 7;
    DataParser prefsParser = parser();
    ASSERT_TRUE(
        prefsParser.Parse("<preferences><flatFee>4.5</flatFee><enLT>1</enLT><viewDecimal>1</viewDecimal>"
                          "<dataSource market=\"CBOE\">https://q.example</dataSource>"
                          "<windowSize width=\"700\" height=\"500\"/><brindle login=\"me\" password=\"\"/>"
                          "<showintimechart>1</showintimechart><datapath>/data</datapath></preferences>",
                          true));
    EXPECT_EQ(prefs.flatFee, 4.5);
    EXPECT_TRUE(prefs.enLT);
    // viewDecimal sets the flag in both Preference and MenuMarks.
    EXPECT_TRUE(prefs.viewDecimal && marks.viewDecimal);
    // A dataSource element with market CBOE fills CBOEURL with its text.
    EXPECT_EQ(prefs.CBOEURL, "https://q.example");
    EXPECT_EQ(prefs.winWidth, 700);
    EXPECT_EQ(prefs.winHeight, 500);
    EXPECT_EQ(prefs.brindle_login, "me");
    // showintimechart 1 sets showExitProfits in the marks.
    EXPECT_TRUE(marks.showExitProfits);
    EXPECT_EQ(prefs.dataPath, "/data");
    EXPECT_EQ(prefs.priceWidth, 2.0); // no pricewidth key
    EXPECT_TRUE(prefs.background);    // no background key
    EXPECT_EQ(prefs.maxLoss, 0);      // keys that are missing change nothing
}

// After the blanks around it are trimmed, "1" sets the mark and "0" clears it; any other text, the
// empty one included, leaves the mark as it was.
TEST_F(DataParserTest, ExitChartMarkIgnoresBlanksAroundItsValue) {
    const std::string padding(40, ' ');
    const struct Case {
        std::string text;
        bool before, after;
    } cases[] = {
        {"1", false, true},
        {" \n\t0\n ", true, false},
        {padding + "1" + padding, false, true}, // longer than a short string's own buffer
        {padding + "0" + padding, true, false},
        {"2", true, true}, // neither value: the mark stays
        {"", false, false},
    };
    for (const Case& c : cases) {
        marks.showExitProfits = c.before;
        // A new parser for each case keeps parse state from carrying over between documents.
        DataParser p = parser();
        ASSERT_TRUE(p.Parse(QByteArray::fromStdString("<preferences><showintimechart>" + c.text +
                                                      "</showintimechart></preferences>"),
                            true))
            << p.errorMessage();
        EXPECT_EQ(marks.showExitProfits, c.after) << "\"" << c.text << "\"";
    }
}

TEST_F(DataParserTest, AnUnknownDocumentStopsAtItsRoot) {
    DataParser p = parser();
    // Parse returns false for a root that has no records, yet root() still reports it.
    EXPECT_FALSE(p.Parse("<strategies><strategy><name>x</name></strategy></strategies>", true));
    EXPECT_EQ(p.root(), "strategies");
    EXPECT_FALSE(DataParser::knowsRoot(p.root()));
    // knowsRoot ignores letter case, so "PortFolio" is known.
    EXPECT_TRUE(DataParser::knowsRoot("PortFolio"));
}
