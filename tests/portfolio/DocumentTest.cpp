#include "portfolio/Document.h"

#include "portfolio/ResultFigures.h"
#include "support/Positions.h"
#include "support/TinyChain.h"

#include <gtest/gtest.h>

using namespace vexa;

namespace {

const DateTime kNow = DateTime::fromFields(2024, 3, 15, 12, 0, 0);

// A document on the tiny chain of "XYZ CORP (XYZ)", recording what it tells its observers.
struct DocumentFixture : ::testing::Test {
    Preference prefs;
    FixedClock clock{kNow};
    std::unique_ptr<Document> doc;
    std::vector<DocumentChange> told;

    void SetUp() override {
        prefs.setFirstStartValues({});
        doc = std::make_unique<Document>(prefs, clock);
        doc->observe([this](DocumentChange c) { told.push_back(c); });
    }

    ChainPtr chainOn(const std::string& asset, int hour) {
        ChainPtr c = tinyChain(asset);
        c->chainDate = DateTime::fromFields(2024, 3, 15, hour, 0, 0);
        return c;
    }

    AssetPtr buy(OpKind kind, int option, double quantity = 1) {
        const ConstChainPtr chain = doc->selectedChain();
        TradeTicket t{kind, option, quantity, 0, newCommission(prefs, quantity)};
        t.price = proposedPrice(*chain, t);
        return doc->recordTrade(*chain, t);
    }
    const Portfolio& portfolio() const { return doc->portfolio(); }
};

} // namespace

TEST_F(DocumentFixture, ChainsReplaceOlderOnesInPlaceAndTheLastIsSelected) {
    const ChainPtr xyz10 = chainOn("XYZ CORP (XYZ)", 10);
    const ChainPtr abc = chainOn("ABC INC (ABC)", 10);
    EXPECT_TRUE(doc->addChain(xyz10).appended);
    EXPECT_TRUE(doc->addChain(abc).appended);
    EXPECT_EQ(doc->selectedChainRow(), 1);

    struct Case {
        const char* asset;
        int hour;
        bool replaces;
    };
    for (const Case c : {Case{"xyz corp (xyz)", 10, false}, Case{"XYZ CORP (XYZ)", 9, false},
                         Case{"XYZ Corp (XYZ)", 11, true}}) {
        SCOPED_TRACE(c.hour);
        const ConstChainPtr before = doc->chain(0);
        const ChainPtr fresh = chainOn(c.asset, c.hour);
        const Document::ChainMerge merge = doc->addChain(fresh);
        EXPECT_FALSE(merge.appended);
        EXPECT_EQ(merge.kept, !c.replaces);
        ASSERT_EQ(doc->chainCount(), 2u);
        EXPECT_EQ(doc->chain(0), c.replaces ? fresh : before);
        EXPECT_EQ(doc->chain(1), abc);
        EXPECT_EQ(doc->selectedChainRow(), 1); // the last row, in all cases
    }
    EXPECT_EQ(told.back(), DocumentChange::Chains);

    doc->selectChain(0);
    EXPECT_EQ(doc->selectedChain(), doc->chain(0));
    doc->selectChain(7);
    EXPECT_EQ(doc->selectedChain(), nullptr);
}

TEST_F(DocumentFixture, PositionsFindTheirChainByTheFirstWord) {
    doc->addChain(chainOn("XYZ CORP (XYZ)", 10));
    const AssetPtr stock = buy(OpKind::BuyStock, -1, 100);
    const AssetPtr call = buy(OpKind::BuyCalls, 0);
    ASSERT_TRUE(stock && call);
    EXPECT_EQ(doc->chainRowFor(*stock), 0);
    EXPECT_EQ(doc->chainRowFor(*call), 0);
    call->asset = "XYZW HOLDINGS";
    EXPECT_EQ(doc->chainRowFor(*call), -1);
    call->asset = "xyz";
    EXPECT_EQ(doc->chainRowFor(*call), 0);
}

TEST_F(DocumentFixture, ChangesSinceTheLastSaveAreTracked) {
    doc->addChain(chainOn("XYZ CORP (XYZ)", 10));
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(buy(OpKind::BuyCalls, 2, 0), nullptr); // nothing recorded: nothing changed
    EXPECT_FALSE(doc->isModified());
    ASSERT_TRUE(buy(OpKind::BuyCalls, 0));
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(told.back(), DocumentChange::Positions);
    doc->markSaved();
    EXPECT_FALSE(doc->isModified());

    EXPECT_EQ(doc->addOptionsByCode({"XYZ MJ", "NOPE", "xyz mk"}, true).recorded, 2);
    // No option at a price of 0: the put no one quotes is not sold, the call without an ask
    // is not bought; their codes come back.
    const Document::CodesAdded refused = doc->addOptionsByCode({"XYZ NJ"}, true);
    EXPECT_EQ(refused.recorded, 0);
    EXPECT_EQ(refused.unquoted, std::vector<std::string>{"XYZ NJ"});
    EXPECT_EQ(doc->addOptionsByCode({"XYZ BJ"}, false).unquoted, std::vector<std::string>{"XYZ BJ"});
    EXPECT_TRUE(doc->isModified());
    ASSERT_EQ(portfolio().options.size(), 3u);
    EXPECT_EQ(portfolio().options[1]->op_type, "Sell");
    EXPECT_DOUBLE_EQ(portfolio().options[1]->op_commission, prefs.flatFee + prefs.CperT);
    doc->markSaved();
    EXPECT_EQ(told.back(), DocumentChange::Saved);

    EXPECT_FALSE(doc->removePositions({}));
    EXPECT_FALSE(doc->isModified());
    EXPECT_TRUE(doc->removePositions({portfolio().options[0].get()}));
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(portfolio().options.size(), 2u);
    doc->markSaved();

    // A position's mark is no part of the file: toggling it changes nothing to save.
    const Asset* marked = portfolio().options[0].get();
    doc->toggleSavedMark(marked);
    EXPECT_TRUE(portfolio().options[0]->saved);
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(told.back(), DocumentChange::Positions);

    doc->clearAll();
    EXPECT_TRUE(doc->isModified());
    EXPECT_FALSE(doc->hasPositions());
    EXPECT_DOUBLE_EQ(portfolio().value, 0);
    EXPECT_EQ(told.back(), DocumentChange::Cleared);
}

TEST_F(DocumentFixture, PositionsReadFromAFileCountAsSavedOnlyInAnEmptyPortfolio) {
    doc->addChain(chainOn("XYZ CORP (XYZ)", 10));
    const AssetPtr call = buy(OpKind::BuyCalls, 0);
    EXPECT_DOUBLE_EQ(portfolio().value, 0); // a trade alone does not revalue
    Portfolio file;
    file.init();
    file.options = {std::static_pointer_cast<Option>(call->clone())};
    file.filename = "/portfolios/held.xml";

    // Read whole into an empty portfolio: what its file holds, nothing to save.
    Document fresh(prefs, clock);
    fresh.addChain(chainOn("XYZ CORP (XYZ)", 10));
    fresh.appendPositions(file, true);
    EXPECT_FALSE(fresh.isModified());
    EXPECT_EQ(fresh.portfolio().filename, "/portfolios/held.xml");
    // With positions left out of it, saving must ask for a new file.
    Document partly(prefs, clock);
    Portfolio leftOut = file;
    leftOut.filename.clear();
    partly.appendPositions(leftOut, true);
    EXPECT_TRUE(partly.portfolio().filename.empty());

    doc->markSaved();
    doc->appendPositions(file, true); // added to positions the file does not hold
    EXPECT_TRUE(doc->isModified());
    ASSERT_EQ(portfolio().options.size(), 1u); // the same operation at the same price: merged
    EXPECT_EQ(portfolio().options[0]->op_amount, 2);
    // Revalued from the chain: two calls bought at the ask of 3.20 and quoted 3.10 bid, 100
    // shares a contract, less the commissions of 12 each.
    EXPECT_NEAR(portfolio().value, -44, 1e-9);
}

TEST_F(DocumentFixture, AFoundStrategyReplacesThePortfolioWithCopiesOfItsPositions) {
    doc->addChain(chainOn("XYZ CORP (XYZ)", 10));
    buy(OpKind::BuyStock, -1, 100);
    Strategy found;
    found.init();
    found.options = {
        test::heldOption("Call", 50).buy(3.2).expiring(tinyChain()->loadedOptions[0]->expiration)};
    found.options[0]->asset = "XYZ CORP (XYZ)";
    doc->setFoundStrategies({std::make_shared<Strategy>(found)});
    EXPECT_EQ(told.back(), DocumentChange::Found);
    ASSERT_EQ(doc->foundStrategies().size(), 1u);
    doc->replacePortfolio(*doc->foundStrategies()[0]);
    EXPECT_TRUE(portfolio().assets.empty());
    ASSERT_EQ(portfolio().options.size(), 1u);
    EXPECT_NE(portfolio().options[0], found.options[0]); // a copy
    EXPECT_TRUE(doc->isModified());
}

// What the window, the charts and the strategy maker set through the document, and the
// one "now" it keeps.
TEST_F(DocumentFixture, ClockChartMarksPredictionAndChainFigures) {
    EXPECT_EQ(doc->now(), kNow);
    EXPECT_FALSE(doc->analysedAsOfQuoteTime());
    const DateTime quoted = DateTime::fromFields(2023, 1, 6, 15, 30, 0);
    doc->analyseAsOf(quoted);
    EXPECT_EQ(doc->now(), quoted);
    EXPECT_EQ(doc->clock().now(), quoted);
    EXPECT_EQ(doc->tradingDay(), quoted);
    EXPECT_TRUE(doc->analysedAsOfQuoteTime());
    EXPECT_EQ(told.back(), DocumentChange::Clock);
    doc->setTradingDay(DateTime::fromFields(2023, 1, 5));
    EXPECT_EQ(doc->tradingDay(), DateTime::fromFields(2023, 1, 5));

    EXPECT_EQ(doc->valuationDate(), quoted); // without a chart date: now
    const DateTime later = DateTime::fromFields(2023, 2, 1, 12, 0, 0);
    doc->setChartDate(later);
    EXPECT_EQ(doc->valuationDate(), later);
    EXPECT_EQ(told.back(), DocumentChange::ChartDate);
    doc->setMarkedPrice(51.25);
    EXPECT_EQ(doc->markedPrice(), 51.25);
    doc->setPrediction(Prediction{later, 57.5});
    ASSERT_TRUE(doc->prediction().has_value());
    EXPECT_EQ(doc->prediction()->day, later);
    EXPECT_EQ(told.back(), DocumentChange::Prediction);

    const ChainPtr xyz = chainOn("XYZ CORP (XYZ)", 10);
    doc->addChain(xyz);
    doc->setChainKind(0, "index", 10);
    EXPECT_EQ(xyz->multiple, 10);
    EXPECT_EQ(xyz->underlying->assetType, "index");
    doc->setChainSpan(0, 365);
    EXPECT_EQ(xyz->span, 365);
    EXPECT_EQ(told.back(), DocumentChange::ChainFigures);
    // History goes to the chain it was read for, as long as the document holds it.
    Chain read = *xyz;
    read.histVol = 0.21;
    read.quotes = {std::make_shared<stockQuote>()};
    EXPECT_TRUE(doc->setChainHistory(xyz.get(), read));
    EXPECT_DOUBLE_EQ(xyz->histVol, 0.21);
    EXPECT_EQ(xyz->quotes.size(), 1u);
    const Chain stranger = *xyz;
    EXPECT_FALSE(doc->setChainHistory(&stranger, read));
}

TEST_F(DocumentFixture, TheStrategyHoldsTheSelectionOnChartPagesOnly) {
    doc->addChain(chainOn("XYZ CORP (XYZ)", 10));
    const AssetPtr stock = buy(OpKind::BuyStock, -1, 100);
    const AssetPtr put = buy(OpKind::BuyPuts, 1);
    const AssetPtr call = buy(OpKind::BuyCalls, 0);

    EXPECT_FALSE(doc->buildStrategy(0)); // nothing selected
    EXPECT_TRUE(doc->strategy().options.empty() && doc->strategy().assets.empty());

    doc->setSelection({call.get(), put.get(), stock.get()});
    for (const int tab : {0, 1, 2}) {
        SCOPED_TRACE(tab);
        doc->holdCharts();
        EXPECT_FALSE(doc->chartsReady());
        EXPECT_TRUE(doc->buildStrategy(tab));
        EXPECT_TRUE(doc->chartsReady());
        ASSERT_EQ(doc->strategy().options.size(), 2u);
        EXPECT_EQ(doc->strategy().options[0].get(), put.get()); // portfolio order
        EXPECT_EQ(doc->strategy().options[1].get(), call.get());
        ASSERT_EQ(doc->strategy().assets.size(), 1u);
    }
    for (const int tab : {3, 4}) {
        EXPECT_FALSE(doc->buildStrategy(tab));
        EXPECT_TRUE(doc->strategy().options.empty());
    }
    // A selected position whose chain is not loaded leaves the strategy empty.
    put->asset = "ABC INC (ABC)";
    EXPECT_FALSE(doc->selectionHasChains());
    EXPECT_FALSE(doc->buildStrategy(0));
    EXPECT_TRUE(doc->strategy().options.empty() && doc->strategy().assets.empty());
    EXPECT_EQ(told.back(), DocumentChange::Strategy);

    // Removed positions leave the selection.
    put->asset = "XYZ CORP (XYZ)";
    doc->removePositions({put.get()});
    EXPECT_EQ(doc->selection().count(put.get()), 0u);
    EXPECT_TRUE(doc->buildStrategy(0));
    EXPECT_EQ(doc->strategy().options.size(), 1u);
}

TEST(Document, ThePredictionDateIsNowMovedOnByTheWholeHoursOfTheLag) {
    Preference prefs;
    for (const auto& [lag, hour] : {std::pair{0.0, 12}, {1.5, 13}, {14.0, 26}}) {
        prefs.lag = lag;
        const FixedClock clock(kNow);
        const Document doc(prefs, clock);
        EXPECT_EQ(doc.preddate(), DateTime::fromFields(2024, 3, 15, hour, 0, 0)) << lag;
    }
}

TEST_F(DocumentFixture, ResultFiguresOfABoughtCall) {
    doc->addChain(chainOn("XYZ CORP (XYZ)", 10));
    const AssetPtr call = buy(OpKind::BuyCalls, 0, 2); // two contracts at 3.20, commission 14
    ASSERT_TRUE(call);
    Strategy s;
    s.init();
    s.options.push_back(std::static_pointer_cast<Option>(call));
    struct Case {
        double price;
        const char* perShare;
        const char* total;
        const char* beforeCommissions;
        Rgb colour;
    };
    // At 60: 2 × 100 × (10 − 3.20) − 14 = 1346; at 50: −640 − 14 = −654.
    for (const Case c : {Case{60, "6.73", "1,346.00", "1,360.00", 0x00A900},
                         Case{50, "(3.27)", "(654.00)", "(640.00)", 0xD90000}}) {
        SCOPED_TRACE(c.price);
        const ResultFigures f = resultFigures(s, c.price, s.findResult(c.price, kNow));
        EXPECT_EQ(f.texts[0], "1");
        EXPECT_EQ(f.texts[1], "654.00"); // paid: 640 and the commission
        EXPECT_EQ(f.colours[1], 0xD90000u);
        EXPECT_EQ(f.texts[2], c.perShare);
        EXPECT_EQ(f.texts[5], c.total);
        EXPECT_EQ(f.texts[4], c.beforeCommissions);
        EXPECT_EQ(f.colours[5], c.colour);
        EXPECT_EQ(f.texts[7], c.price == 60 ? "60.00" : "50.00");
    }
    // A sale brings cash in: black, even where the position loses. Two calls sold at 3.10,
    // commission 14: 2 × 100 × 3.10 − 14 = 606 received; at 60 the result is
    // 2 × 100 × (3.10 − 10) − 14 = −1394.
    const AssetPtr sale = buy(OpKind::SellCalls, 0, 2);
    ASSERT_TRUE(sale);
    Strategy credit;
    credit.init();
    credit.options.push_back(std::static_pointer_cast<Option>(sale));
    ASSERT_DOUBLE_EQ(credit.findCost(), 606);
    const ResultFigures sold = resultFigures(credit, 60, credit.findResult(60, kNow));
    EXPECT_EQ(sold.texts[0], "1");
    EXPECT_EQ(sold.texts[1], "606.00");
    EXPECT_EQ(sold.colours[1], 0u);
    EXPECT_EQ(sold.texts[5], "(1,394.00)");
    EXPECT_EQ(sold.colours[5], 0xD90000u);
    // Nothing held: no cash either way, black as well.
    const ResultFigures none = resultFigures(Strategy{}, 50, 0);
    EXPECT_EQ(none.colours[1], 0u);
    EXPECT_EQ(none.texts[0], "0");
}

TEST(StrategySensitivities, TheSumOfThePositionsAndAStraddleAtTheMoney) {
    const DateTime now = DateTime::fromFields(2024, 3, 15, 12, 0, 0);
    DateTime expiry = now;
    expiry.setDay(now.day() + 60);
    auto leg = [&](const char* type, const char* op, int quantity) {
        OptionPtr o = test::heldOption(type, 50).trade(op, 2.0, quantity).expiring(expiry);
        o->stockAsk = 50;
        return o;
    };
    Chain chain;
    chain.init();
    chain.bid = 49.9;
    chain.ask = 50;
    chain.aveVol = 0.3;
    CurveContext ctx;
    ctx.chain = &chain;
    ctx.rfRate = 0.03;

    Strategy straddle;
    straddle.init();
    straddle.options = {leg("Call", "Buy", 2), leg("Put", "Buy", 2)};
    const Sensitivities s = straddle.sensitivities(now, ctx);
    // Worked with Black–Scholes (S = X = 50, T = 60/365, r = 0.03, v = 0.30): d1 = 0.1014,
    // d2 = −0.0203, N(d1) = 0.5404, N(d2) = 0.4919, n(d1) = 0.3969, √T = 0.4054. Per share a
    // call has delta N(d1) = 0.5404, gamma n(d1)/(S·v·√T) = 0.06526, vega S·n(d1)·√T/100 =
    // 0.08046 and rho X·T·e^(−rT)·N(d2)/100 = 0.04023 a point, theta
    // (−S·n(d1)·v/(2√T) − r·X·e^(−rT)·N(d2))/365 = −0.02213 a day; a put the same gamma and
    // vega, and delta N(d1) − 1. The positions are valued on the ten-step tree, which
    // stays within 0.01 of each of these deltas and some 15 % of the rest; the American
    // put, which may be exercised early, falls a little faster than the European.
    // Two contracts of 100 shares each way: 200 × (2 × 0.5404 − 1) = 16.15 of delta,
    // 400 × 0.06526 = 26.10 of gamma, 400 × 0.08046 = 32.18 of vega.
    EXPECT_NEAR(s.delta, 16.15, 2 * 200 * 0.01);
    EXPECT_NEAR(s.gamma, 26.10, 0.15 * 26.10);
    EXPECT_NEAR(s.vega, 32.18, 0.15 * 32.18);
    EXPECT_LT(s.theta, 0);

    // The sum of its positions', each times quantity, contract size and the operation's sign.
    Strategy mixed;
    mixed.init();
    const AssetPtr stock = test::heldStock("XYZ").sell(0, 100).commission(0);
    mixed.assets = {stock};
    mixed.options = {leg("Call", "Buy", 1), leg("Call", "Sell", 3)};
    const Sensitivities sum = mixed.sensitivities(now, ctx);
    // 100 shares sold and two calls sold on balance: −100 − 200 × 0.5404 = −208.07 of delta,
    // −200 × 0.06526 = −13.05 of gamma, −200 × 0.08046 = −16.09 of vega, −200 × 0.04023 =
    // −8.05 of rho and −200 × −0.02213 = 4.43 of theta a day.
    EXPECT_NEAR(sum.delta, -208.07, 200 * 0.01);
    EXPECT_NEAR(sum.gamma, -13.05, 0.15 * 13.05);
    EXPECT_NEAR(sum.vega, -16.09, 0.15 * 16.09);
    EXPECT_NEAR(sum.rho, -8.05, 0.15 * 8.05);
    EXPECT_NEAR(sum.theta, 4.43, 0.15 * 4.43);
    EXPECT_NEAR(positionSensitivities(*stock, now, 0.03, 0.3).delta, -100, 1e-12);
    EXPECT_DOUBLE_EQ(positionSensitivities(*stock, now, 0.03, 0.3).gamma, 0);
}
