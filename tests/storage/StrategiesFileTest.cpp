/*
 * Tests the strategy template file: writeXMLStrategies saves a list, readStrategies appends what a
 * file holds, and strategiesLines gives the text lines the writer uses. Templates are built with
 * small helpers. readText wraps a hand-written body in the file's header and root element, so the
 * reader can be fed input the writer would never produce. The cases cover an exact round trip, the
 * exact layout, tolerant reading rules, a skipped template with a warning, a file that cannot be
 * parsed, a missing file, and a folder that cannot be written.
 */
#include "storage/StrategiesFile.h"

#include "StorageFixture.h"

using namespace vexa;
using namespace vexa::FileHandling;

namespace {

// Arguments in the order the legs keep them: direction (1 reads back as Buy, 0 as Sale or Sell),
// asset, in-the-money, then strike, amount and date texts. Each text is a word and a number, as in
// "Higher 0".
Option_op leg(int type, std::string asset, int itm, std::string strike = {}, std::string amount = {},
              std::string date = {}) {
    return Option_op{type, std::move(asset), itm, std::move(strike), std::move(amount), std::move(date)};
}

// Description and purpose are made from the name, so every text field differs between templates
// and a mix-up would show in the round trip.
StrategyPtr strategy(std::string name, bool enabled, std::string risk, std::vector<Option_op> ops) {
    auto s = std::make_shared<Strategy>();
    s->name = std::move(name);
    s->description = s->name + " description";
    s->purpose = s->name + " purpose";
    s->enabled = enabled;
    s->risk = std::move(risk);
    s->ops = std::move(ops);
    return s;
}

class StrategiesFile : public StorageTest {
protected:
    // The root always says count 1 whatever the body holds, since these cases rely on the reader
    // not checking that count against the templates.
    Status readText(const std::string& strategies, std::vector<StrategyPtr>& into) {
        write(path("strategies.xml"),
              "<?xml version='1.0' encoding='UTF-8' standalone='no'?>\n"
              "<!DOCTYPE strategies SYSTEM {'http://h/software/DTDs/vexastrats10.dtd'}>\n"
              "<strategies count=\"1\">\n" +
                  strategies + "</strategies>\n");
        return readStrategies(path("strategies.xml"), into);
    }
};

} // namespace

// The second template puts &, quotes and angle brackets into its name, risk and description, so
// the writer's escaping and the reader's unescaping must match. pre_ops joins direction, asset,
// in-the-money and the three texts with commas; leg(1, "Call", -1) gives "Buy,Call,-1,,,".
TEST_F(StrategiesFile, RoundTripKeepsTemplatesAndLegTexts) {
    std::vector<StrategyPtr> library = {
        strategy("Bull Call Spread", true, "Limited",
                 {leg(1, "Call", -1), leg(0, "Call", 1, "Higher 0", "1 0", "Equal 0")}),
        strategy("Covered & \"safe\" <call>", false, "Sub<stantial> & \"more\"",
                 {leg(1, "Stock", 0), leg(0, "Call", 0, "", "2 0", "")}),
    };
    library[1]->description = "Own shares & sell calls < 1 year \"out\"";
    ASSERT_TRUE(writeXMLStrategies(path("strategies.xml"), library).ok());

    std::vector<StrategyPtr> back;
    const Status r = readStrategies(path("strategies.xml"), back);
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(back.size(), 2U);
    for (std::size_t i = 0; i < library.size(); ++i) {
        const Strategy& a = *library[i];
        const Strategy& b = *back[i];
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.description, a.description);
        EXPECT_EQ(b.purpose, a.purpose);
        EXPECT_EQ(b.enabled, a.enabled);
        EXPECT_EQ(b.risk, a.risk);
        ASSERT_EQ(b.ops.size(), a.ops.size());
        for (std::size_t k = 0; k < a.ops.size(); ++k) {
            EXPECT_EQ(b.ops[k].type, a.ops[k].type);
            EXPECT_EQ(b.ops[k].asset, a.ops[k].asset);
            EXPECT_EQ(b.ops[k].inTheMoney, a.ops[k].inTheMoney);
            EXPECT_EQ(b.ops[k].relativeStrike, a.ops[k].relativeStrike);
            EXPECT_EQ(b.ops[k].relativeAmount, a.ops[k].relativeAmount);
            EXPECT_EQ(b.ops[k].relativeDate, a.ops[k].relativeDate);
        }
    }
    EXPECT_EQ(back[0]->pre_ops,
              (std::vector<std::string>{"Buy,Call,-1,,,", "Sell,Call,1,Higher 0,1 0,Equal 0"}));
    EXPECT_EQ(back[1]->pre_ops, (std::vector<std::string>{"Buy,Stock,0,,,", "Sell,Call,0,,2 0,"}));
}

// lines[1] is taken from the output itself because the DOCTYPE line is checked apart, by its start
// and end. A leg text splits into element text and opNumber: "Lower 0" is written as opNumber="0"
// with text Lower. An empty text gives opNumber="" with no text, and in-the-money -1 gives an
// empty element.
TEST_F(StrategiesFile, LinesOfOneTemplate) {
    const std::vector<std::string> lines =
        strategiesLines({strategy("Spread", true, "Limited", {leg(0, "Put", -1, "Lower 0", "", "Equal 0")})});
    const std::vector<std::string> expected = {
        "<?xml version='1.0' encoding='UTF-8' standalone='no'?>",
        lines[1],
        "<strategies count=\"1\">",
        "\t<strategy enabled=\"True\" opCount=\"1\" risk=\"Limited\">",
        "\t\t<name>Spread</name>",
        "\t\t<description>Spread description</description>",
        "\t\t<purpose>Spread purpose</purpose>",
        "\t\t<operation type=\"Sale\">",
        "\t\t\t<asset>Put</asset>",
        "\t\t\t<inTheMoney></inTheMoney>",
        "\t\t\t<relativeStrike opNumber=\"0\">Lower</relativeStrike>",
        "\t\t\t<relativeAmount opNumber=\"\"></relativeAmount>",
        "\t\t\t<relativeDate opNumber=\"0\">Equal</relativeDate>",
        "\t\t</operation>",
        "\t</strategy>",
        "</strategies>",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(lines[1].starts_with("<!DOCTYPE strategies SYSTEM {'") &&
                lines[1].ends_with("/software/DTDs/vexastrats10.dtd'}>"));
    // An empty list still gives the header and a root with count 0.
    EXPECT_EQ(strategiesLines({}),
              (std::vector<std::string>{expected[0], lines[1], "<strategies count=\"0\">", "</strategies>"}));
}

// Reading is lenient. "true", "purchase" and "SALE" are taken in any case, a missing risk is
// empty, and a repeated name keeps the last one. An opCount of 9 over two operations and an
// unknown element are both ignored. A missing inTheMoney reads as 0 and "maybe" as -1. A text
// without opNumber keeps a trailing space: "Higher" becomes "Higher ".
TEST_F(StrategiesFile, ReadingRules) {
    std::vector<StrategyPtr> library;
    const Status r = readText("<strategy enabled=\"true\" opCount=\"9\">"
                              "<name>First</name><name>Second</name>"
                              "<operation type=\"purchase\"><asset>Call</asset>"
                              "<relativeStrike>Higher</relativeStrike></operation>"
                              "<operation type=\"SALE\"><asset>Put</asset><inTheMoney>maybe</inTheMoney>"
                              "<relativeAmount opNumber=\"0\"></relativeAmount></operation>"
                              "<other/></strategy>\n",
                              library);
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(library.size(), 1U);
    const Strategy& s = *library[0];
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.risk, "");
    EXPECT_EQ(s.name, "Second");
    ASSERT_EQ(s.ops.size(), 2U);
    EXPECT_EQ(s.ops[0].inTheMoney, 0);             // no inTheMoney element
    EXPECT_EQ(s.ops[0].relativeStrike, "Higher "); // text without opNumber
    EXPECT_EQ(s.ops[1].inTheMoney, -1);
    EXPECT_EQ(s.ops[1].relativeAmount, ""); // empty text
    EXPECT_EQ(s.pre_ops, (std::vector<std::string>{"Buy,Call,0,Higher ,,", "Sell,Put,-1,,,"}));

    // Reading again appends again.
    ASSERT_TRUE(readStrategies(path("strategies.xml"), library).ok());
    EXPECT_EQ(library.size(), 2U);
}

// An unknown direction ("Borrow") drops only its own template. The read still succeeds, the
// following template is kept, and the warning names the dropped one in curly quotes.
TEST_F(StrategiesFile, ALegOfUnknownDirectionLeavesItsTemplateOut) {
    std::vector<StrategyPtr> library;
    const Status r = readText("<strategy enabled=\"True\"><name>Odd</name>"
                              "<operation type=\"Borrow\"><asset>Call</asset></operation></strategy>"
                              "<strategy enabled=\"True\"><name>Fine</name>"
                              "<operation type=\"Sale\"><asset>Put</asset></operation></strategy>",
                              library);
    EXPECT_TRUE(r.ok());
    ASSERT_EQ(library.size(), 1U);
    EXPECT_EQ(library[0]->name, "Fine");
    EXPECT_NE(r.warningText().find("\u201COdd\u201D"), std::string::npos) << r.warningText();
}

// A truncated file fails with a message and appends nothing, whereas a file that does not exist is
// read as ok and empty.
TEST_F(StrategiesFile, UnparsableFileAddsNothing) {
    std::vector<StrategyPtr> library;
    const Status r = readText("<strategy><name>Open", library);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.message().empty());
    EXPECT_TRUE(library.empty());
    EXPECT_TRUE(readStrategies(path("nothing.xml"), library).ok());
}

// The parent of the target is a regular file, so even root cannot create it, and the failure is
// reported with "could not be saved".
TEST_F(StrategiesFile, SaveIntoAFolderThatCannotBeWrittenIsReported) {
    const Status r = writeXMLStrategies(unwritablePath("strategies.xml"), {});
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message().find("could not be saved"), std::string::npos) << r.message();
}
