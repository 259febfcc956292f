/*
 * Checks the portfolio file from both ends. writeXMLPortfolio turns a Portfolio into lines, and
 * savePortfolio puts those same lines on disk. openPortfolio reads a file back through
 * DataParser::Targets into the fixture's portfolio, taking missing dates from its fixed clock. The
 * helpers build one stock and one call whose fields hold distinct values, so each round trip can
 * compare field by field. Further tests cover how figures and reserved characters are written,
 * that opening adds to what is held, and how bad files and failed saves are reported without
 * harming what was there.
 */
#include "storage/PortfolioFile.h"

#include "StorageFixture.h"
#include "support/Positions.h"

#include <algorithm>
#include <bit>
#include <cstdint>

using namespace vexa;
using namespace vexa::FileHandling;

namespace {

// The moment every test writes and reads against: an option expiring before it is written and read
// back as expired, and an option element without dates takes it for all three.
const DateTime kNow = DateTime::fromFields(2026, 3, 2, 14, 30);

// One bought stock with the fields the portfolio file writes filled in; on reading, its type comes
// back as the asset's type while assetType comes back empty.
AssetPtr stock() {
    AssetPtr a = test::heldStock("INTL BUSINESS MACHINES (IBM)")
                     .buy(80.25, 100)
                     .tradedAt(80.1, 80.25)
                     .commission(10)
                     .quoted(81.5, 81.55)
                     .get();
    a->market = "IBM";
    a->assetType = "equity";
    a->currentDate = DateTime::fromFields(2026, 3, 2, 10, 24);
    a->operation = DateTime::fromFields(2026, 2, 27, 15, 1);
    return a;
}

// One sold call with a different value in each current and op_ field, so a round trip that swapped
// two of them would fail; the expiration is a parameter so a test can make a call expired against
// kNow.
OptionPtr call(DateTime expiration) {
    OptionPtr o = test::heldOption("Call", 80)
                      .sell(2.95, 2)
                      .tradedAt(2.95, 3.05)
                      .commission(14)
                      .quoted(3.1, 3.3)
                      .implied(0.2375)
                      .expiring(expiration)
                      .ticker("IBM DP-E")
                      .asset("INTL BUSINESS MACHINES (IBM)")
                      .get();
    o->market = "cboe";
    o->currentDate = DateTime::fromFields(2026, 3, 2, 10, 24);
    o->intrinsic = 1.55;
    o->timePremium = 1.75;
    o->volume = 1234;
    o->oi = 56789;
    o->operation = DateTime::fromFields(2026, 2, 27, 15, 2);
    o->op_intrinsic = 0.1;
    o->op_timePremium = 2.85;
    o->op_implied = 0.25;
    o->op_volume = 77;
    o->op_oi = 5000;
    return o;
}

// openPortfolio writes into these members, and because opening adds positions, portfolio keeps
// whatever earlier opens or the test put there.
class PortfolioFile : public StorageTest {
protected:
    FixedClock clock{kNow};
    Portfolio portfolio;

    DataParser::Targets targets() {
        DataParser::Targets t;
        t.portfolio = &portfolio;
        t.clock = &clock;
        return t;
    }
};

} // namespace

// Forty-six lines are three opening lines (declaration, doctype, root tag), fourteen for the
// stock's underlying element, twenty-eight for the call's option element and the closing root tag:
// 3 + 14 + 28 + 1.
TEST_F(PortfolioFile, OneStockAndOneCallMakeFortySixLines) {
    Portfolio p;
    p.assets.push_back(stock());
    p.options.push_back(call(DateTime::fromFields(2026, 3, 20, 23, 59)));
    const std::vector<std::string> lines = writeXMLPortfolio(p, kNow);
    ASSERT_EQ(lines.size(), 46U);
    EXPECT_EQ(lines[0], "<?xml version='1.0' encoding='UTF-8'?>");
    // Only the two ends of the doctype line are fixed; the path between them is not checked.
    EXPECT_TRUE(lines[1].starts_with("<!DOCTYPE portfolio SYSTEM '") &&
                lines[1].ends_with("/vexa/DTDs/portfolio10.dtd'>"));
    EXPECT_EQ(lines[2], "<portfolio>");
    EXPECT_EQ(lines[3], "<underlying market=\"IBM\">");
    EXPECT_EQ(lines[4], "\t<index>2</index>");
    EXPECT_EQ(lines[6], "\t<type>equity</type>");
    // The underlying element spells this tag currentdate in lower case, while the option element
    // writes currentDate.
    EXPECT_EQ(lines[7],
              "\t<currentdate day=\"2\" month=\"3\" year=\"2026\" hour=\"10\" minute=\"24\"></currentdate>");
    EXPECT_EQ(lines[16], "</underlying>");
    EXPECT_EQ(lines[17], "<option market=\"cboe\" expired=\"NO\" type=\"American\">");
    EXPECT_EQ(lines[18], "\t<index>0</index>");
    EXPECT_EQ(lines[25],
              "\t<currentDate day=\"2\" month=\"3\" year=\"2026\" hour=\"10\" minute=\"24\"></currentDate>");
    // 1.55 is the call's intrinsic value; its implied 0.2375 is not what this element carries.
    EXPECT_EQ(lines[28], "\t<current_iv>1.55</current_iv>");
    EXPECT_EQ(lines[44], "</option>");
    EXPECT_EQ(lines[45], "</portfolio>");

    ASSERT_TRUE(savePortfolio(path("mine.xml"), p, kNow).ok());
    EXPECT_EQ(this->lines(path("mine.xml")), lines);
}

// Two calls, the second expiring before kNow, check that the expired flag is derived on writing
// and restored on reading, besides every field coming back equal.
TEST_F(PortfolioFile, PositionsReadBackWithTheirFields) {
    Portfolio p;
    p.assets.push_back(stock());
    p.options.push_back(call(DateTime::fromFields(2026, 3, 20, 23, 59)));
    p.options.push_back(call(DateTime::fromFields(2026, 2, 20, 23, 59))); // expired
    ASSERT_TRUE(savePortfolio(path("mine.xml"), p, kNow).ok());

    const Status r = openPortfolio(path("mine.xml"), targets());
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(portfolio.assets.size(), 1U);
    ASSERT_EQ(portfolio.options.size(), 2U);

    const Asset& a = *portfolio.assets[0];
    const Asset& s = *p.assets[0];
    EXPECT_EQ(a.market, s.market);
    EXPECT_EQ(a.asset, s.asset);
    EXPECT_EQ(a.Ticker, s.asset);
    EXPECT_EQ(a.type, "equity"); // the kind comes back as the type
    EXPECT_EQ(a.assetType, "");
    EXPECT_EQ(a.index, 2);
    EXPECT_EQ(a.currentDate, s.currentDate);
    EXPECT_EQ(a.operation, s.operation);
    EXPECT_EQ(a.bid, s.bid);
    EXPECT_EQ(a.ask, s.ask);
    EXPECT_EQ(a.op_type, s.op_type);
    EXPECT_EQ(a.op_amount, s.op_amount);
    EXPECT_EQ(a.op_bid, s.op_bid);
    EXPECT_EQ(a.op_ask, s.op_ask);
    EXPECT_EQ(a.op_commission, s.op_commission);
    // Positions read from a file are marked as saved and carry a non-empty description or summary.
    EXPECT_TRUE(a.saved);
    EXPECT_FALSE(a.description.empty());

    const Option& o = *portfolio.options[0];
    const Option& c = *p.options[0];
    EXPECT_EQ(o.market, c.market);
    EXPECT_FALSE(o.expired);
    EXPECT_TRUE(portfolio.options[1]->expired);
    EXPECT_EQ(o.index, 0);
    EXPECT_EQ(o.asset, c.asset);
    EXPECT_EQ(o.Ticker, c.Ticker);
    EXPECT_EQ(o.type, c.type);
    EXPECT_EQ(o.strike, c.strike);
    EXPECT_EQ(o.multiple, c.multiple);
    EXPECT_EQ(o.expiration, c.expiration);
    EXPECT_EQ(o.currentDate, c.currentDate); // written "currentDate", read by its lower-case keys
    EXPECT_EQ(o.operation, c.operation);
    EXPECT_EQ(o.bid, c.bid);
    EXPECT_EQ(o.ask, c.ask);
    EXPECT_EQ(o.intrinsic, c.intrinsic);
    EXPECT_EQ(o.timePremium, c.timePremium);
    EXPECT_EQ(o.implied, c.implied);
    EXPECT_EQ(o.volume, c.volume);
    EXPECT_EQ(o.oi, c.oi);
    EXPECT_EQ(o.op_type, c.op_type);
    EXPECT_EQ(o.op_amount, c.op_amount);
    EXPECT_EQ(o.op_bid, c.op_bid);
    EXPECT_EQ(o.op_ask, c.op_ask);
    EXPECT_EQ(o.op_commission, c.op_commission);
    EXPECT_EQ(o.op_intrinsic, c.op_intrinsic);
    EXPECT_EQ(o.op_timePremium, c.op_timePremium);
    EXPECT_EQ(o.op_implied, c.op_implied);
    EXPECT_EQ(o.op_volume, c.op_volume);
    EXPECT_EQ(o.op_oi, c.op_oi);
    EXPECT_TRUE(o.saved);
    EXPECT_FALSE(o.summary.empty());
}

// A figure is written as the shortest plain decimal that reads back as the same double: a
// sum is "7.51", a whole number has no point, and no figure takes an exponent, however large
// or small. Reading the file gives back the very bits that were saved.
TEST_F(PortfolioFile, FiguresAreTheShortestPlainDecimalsAndReadBackBitForBit) {
    // Each value goes into the call's time premium, which the file writes as current_tp; it must
    // appear as the given text and read back with identical bits.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {7.5 + 0.01, "7.51"},
        {0.1 + 0.2, "0.30000000000000004"}, // "0.3" would read back as another double
        {1.0 / 3, "0.3333333333333333"},
        {100, "100"},
        {0, "0"},
        {-220.5, "-220.5"},
        {1e9, "1000000000"},
        {0.0001, "0.0001"},
        {-1.5e-7, "-0.00000015"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Portfolio p;
        p.options.push_back(call(DateTime::fromFields(2026, 3, 20, 23, 59)));
        p.options[0]->timePremium = c.value; // a figure that may be negative
        const std::vector<std::string> written = writeXMLPortfolio(p, kNow);
        const auto tp = std::find_if(written.begin(), written.end(),
                                     [](const std::string& l) { return l.starts_with("\t<current_tp>"); });
        ASSERT_NE(tp, written.end());
        EXPECT_EQ(*tp, "\t<current_tp>" + std::string(c.text) + "</current_tp>");

        ASSERT_TRUE(savePortfolio(path("figures.xml"), p, kNow).ok());
        // Opening adds to the fixture's portfolio, so the previous pass's call is cleared to leave
        // exactly one option to compare.
        portfolio.options.clear();
        const Status r = openPortfolio(path("figures.xml"), targets());
        ASSERT_TRUE(r.ok()) << r.message();
        ASSERT_EQ(portfolio.options.size(), 1U);
        // Comparing bit patterns rather than doubles also tells apart values that == treats as
        // equal, such as 0 and -0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(portfolio.options[0]->timePremium),
                  std::bit_cast<std::uint64_t>(c.value));
    }
}

// The asset name holds all five characters XML reserves and is element text; the market holds a
// quote and an ampersand and is an attribute, so both kinds of escaping are checked.
TEST_F(PortfolioFile, TextsWithReservedCharactersComeBackUnchanged) {
    Portfolio p;
    p.assets.push_back(stock());
    p.assets[0]->asset = "AT&T <\"Ma Bell\"> 'T'";
    p.assets[0]->market = "a\"b&c";
    ASSERT_TRUE(savePortfolio(path("mine.xml"), p, kNow).ok());
    ASSERT_TRUE(openPortfolio(path("mine.xml"), targets()).ok());
    ASSERT_EQ(portfolio.assets.size(), 1U);
    EXPECT_EQ(portfolio.assets[0]->asset, p.assets[0]->asset);
    EXPECT_EQ(portfolio.assets[0]->market, p.assets[0]->market);
}

// Opening adds the file's positions to those already held rather than replacing them, and records
// the file so that the title and save target come from it.
TEST_F(PortfolioFile, OpeningAddsToThePortfolioAndSavingWritesBackToTheFile) {
    Portfolio p;
    p.assets.push_back(stock());
    const QString file = path("elsewhere/My Positions.xml");
    QDir().mkpath(path("elsewhere"));
    ASSERT_TRUE(savePortfolio(file, p, kNow).ok());

    portfolio.options.push_back(call(kNow));
    ASSERT_TRUE(openPortfolio(file, targets()).ok());
    EXPECT_EQ(portfolio.options.size(), 1U);
    EXPECT_EQ(portfolio.assets.size(), 1U);
    // The title is the file's name without folder or extension; the save target is its absolute
    // path.
    EXPECT_EQ(portfolioTitle(portfolio), "My Positions");
    EXPECT_EQ(portfolioSaveTarget(portfolio), QFileInfo(file).absoluteFilePath());

    ASSERT_TRUE(savePortfolio(portfolioSaveTarget(portfolio), portfolio, kNow).ok());
    // The resave holds the call that was already there and the stock from the file: 3 opening
    // lines, 14 for the stock, 28 for the call and the closing tag.
    EXPECT_EQ(lines(file).size(), 3U + 14U + 28U + 1U);

    // A default portfolio is titled Untitled and has no save target.
    EXPECT_EQ(portfolioTitle(Portfolio()), "Untitled");
    EXPECT_TRUE(portfolioSaveTarget(Portfolio()).isEmpty());
}

// An option element with only a ticker and an amount takes the clock's moment for its expiration,
// current date and operation, and the text yes counts as expired even though the writer writes NO
// for a live option.
TEST_F(PortfolioFile, OptionWithoutDatesTakesTheMomentOfReading) {
    write(path("p.xml"),
          std::string("<?xml version='1.0' encoding='UTF-8'?>\n<portfolio>\n"
                      "<option market=\"cboe\" expired=\"yes\"><ticker>X</ticker><op_amount>2</op_amount>"
                      "</option>\n</portfolio>\n"));
    ASSERT_TRUE(openPortfolio(path("p.xml"), targets()).ok());
    ASSERT_EQ(portfolio.options.size(), 1U);
    const Option& o = *portfolio.options[0];
    EXPECT_EQ(o.expiration, kNow);
    EXPECT_EQ(o.currentDate, kNow);
    EXPECT_EQ(o.operation, kNow);
    EXPECT_TRUE(o.expired);
    EXPECT_EQ(o.op_amount, 2);
}

// A file without the portfolio root, whether plain text or another kind of XML, is refused with
// the same message.
TEST_F(PortfolioFile, FilesThatAreNotPortfoliosAreReportedOnce) {
    write(path("notes.txt"), std::string("Positions: IBM\n"));
    const Status text = openPortfolio(path("notes.txt"), targets());
    EXPECT_FALSE(text.ok());
    EXPECT_NE(text.message().find("is not a Vexa portfolio"), std::string::npos) << text.message();

    write(path("other.xml"), std::string("<?xml version='1.0'?>\n<strategies count=\"0\"></strategies>\n"));
    const Status other = openPortfolio(path("other.xml"), targets());
    EXPECT_FALSE(other.ok());
    EXPECT_NE(other.message().find("is not a Vexa portfolio"), std::string::npos) << other.message();

    // A portfolio broken after its first position: the message names the place, the
    // first position stays and the file does not become the portfolio's file.
    write(path("broken.xml"),
          std::string("<?xml version='1.0' encoding='UTF-8'?>\n<portfolio>\n<underlying market=\"X\">"
                      "<asset>XYZ</asset><op_amount>5</op_amount></underlying>\n"
                      "<underlying><asset>ABC</asset></underlyin>\n</portfolio>\n"));
    // The misspelled closing tag sits on the fourth line of the file, which the message must name
    // together with the file.
    const Status broken = openPortfolio(path("broken.xml"), targets());
    EXPECT_FALSE(broken.ok());
    EXPECT_NE(broken.message().find("broken.xml"), std::string::npos);
    EXPECT_NE(broken.message().find("line 4"), std::string::npos) << broken.message();
    // The position parsed before the error stays in the portfolio, and the broken file is not
    // recorded as the portfolio's file.
    ASSERT_EQ(portfolio.assets.size(), 1U);
    EXPECT_EQ(portfolio.assets[0]->asset, "XYZ");
    EXPECT_TRUE(portfolio.filename.empty());

    EXPECT_FALSE(openPortfolio(path("absent.xml"), targets()).ok());
}

TEST_F(PortfolioFile, AFailedSaveLeavesTheOldFileAsItWas) {
    Portfolio p;
    p.assets.push_back(stock());
    const QString file = path("mine.xml");
    ASSERT_TRUE(savePortfolio(file, p, kNow).ok());
    const QByteArray before = read(file);

    p.options.push_back(call(kNow));
    Status r;
    {
        const FileSizeLimit limit(64); // the new, longer file cannot be written whole
        r = savePortfolio(file, p, kNow);
    }
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message().find("could not be saved"), std::string::npos) << r.message();
    EXPECT_EQ(read(file), before);
    // Nothing is left beside the file: no partly written copy may remain in the folder.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("mine.xml")});

    const Status folder = savePortfolio(unwritablePath("mine.xml"), p, kNow);
    EXPECT_FALSE(folder.ok());
    EXPECT_FALSE(folder.message().empty());
}
