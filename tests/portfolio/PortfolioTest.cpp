/*
 * Checks that a portfolio's positions are revalued from the option chains passed to updateData,
 * and that summarize merges like positions and writes their texts. Small builders make held stocks
 * and options with a trade, a commission and an expiry, chains quoted at one fixed moment, and
 * option quotes carrying bid, ask, volume and open interest for updateData to copy. Each valuation
 * test holds positions, calls updateData with chains and a rate, then checks value, earnings or
 * market value against numbers worked by hand. The merge is checked on hand-made cases and against
 * a pairwise reference merge over random positions.
 */
#include "portfolio/Portfolio.h"

#include "model/Text.h"
#include "support/Positions.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace vexa;

namespace {

// The moment every test chain is quoted at; refreshed positions take it as their current date, and
// expiry is judged against it.
const DateTime kQuoted = DateTime::fromFields(2006, 12, 15, 16, 0);

// init runs before the fields are set, so the chain starts from its reset state; the options are
// the quotes that held options are matched to by ticker.
ChainPtr chain(const std::string& asset, double bid, double ask, std::vector<OptionPtr> options = {}) {
    auto c = std::make_shared<Chain>();
    c->init();
    c->asset = asset;
    c->bid = bid;
    c->ask = ask;
    c->chainDate = kQuoted;
    c->loadedOptions = std::move(options);
    return c;
}

AssetPtr stock(const std::string& ticker, const std::string& op, int q, double price, double commission) {
    return test::heldStock(ticker).trade(op, price, q).commission(commission);
}

// Every option built here shares one asset name and one January 2007 expiry, so they meet the test
// chains; implied volatility starts at 0.
OptionPtr option(const std::string& ticker, const std::string& type, double strike, const std::string& op,
                 int q, double price, double commission) {
    return test::heldOption(type, strike)
        .trade(op, price, q)
        .commission(commission)
        .ticker(ticker)
        .asset("XYZ CORP (XYZ)")
        .expiring(DateTime::fromFields(2007, 1, 19, 23, 59))
        .implied(0);
}

// A bare quote as a chain lists it: only ticker, bid, ask, volume and open interest are set, the
// fields updateData is expected to copy onto the held option.
OptionPtr quote(const std::string& ticker, double bid, double ask) {
    auto o = std::make_shared<Option>();
    o->Ticker = ticker;
    o->bid = bid;
    o->ask = ask;
    o->volume = 12;
    o->oi = 340;
    return o;
}

} // namespace

// Bought shares are valued at the bid and sold ones at the ask, less commission: 100 × 52 − 10 =
// 5,190 and −100 × 52.10 − 10 = −5,220. Earnings are 100 × (52 − 50) − 10 = 190 and 100 × (50 −
// 52.10) − 10 = −220. The lowercase ticker still finds the XYZ chain, not OTHER.
TEST(Portfolio, StockPositionsValuedAtTheChainsQuote) {
    struct Case {
        const char* op;
        double value, earnings;
    } cases[] = {{"Buy", 5190, 190}, {"Sell", -5220, -220}};
    for (const Case& c : cases) {
        Portfolio p;
        p.assets.push_back(stock("xyz", c.op, 100, 50, 10));
        p.updateData({chain("OTHER", 1, 1), chain("XYZ CORP (XYZ)", 52, 52.10)}, 0.03);
        EXPECT_DOUBLE_EQ(p.value, c.value) << c.op;
        EXPECT_DOUBLE_EQ(p.earnings, c.earnings) << c.op;
        EXPECT_EQ(p.assets[0]->currentDate, kQuoted);
    }
}

TEST(Portfolio, OptionPositionsRefreshFromTheirChain) {
    Portfolio p;
    p.options.push_back(option("XYZ AJ", "Call", 50, "Buy", 2, 3.20, 10));
    p.updateData({chain("xyz corp (XYZ)", 52, 52.2, {quote("XYZ AI", 9, 9), quote("xyz aj", 4.0, 4.2)})},
                 0.03);
    EXPECT_DOUBLE_EQ(p.value, 150);
    EXPECT_DOUBLE_EQ(p.earnings, 150);
    const Option& o = *p.options[0];
    EXPECT_DOUBLE_EQ(o.bid, 4.0);
    EXPECT_DOUBLE_EQ(o.ask, 4.2);
    EXPECT_EQ(o.volume, 12);
    EXPECT_EQ(o.oi, 340);
    EXPECT_DOUBLE_EQ(o.stockAsk, 52.2);
    EXPECT_NEAR(o.intrinsic, 2.2, 1e-12);
    EXPECT_TRUE(o.inTheMoney);
    EXPECT_NEAR(o.timePremium, 2.0, 1e-12);
    EXPECT_NEAR(o.relativeExpiration, daysBetween(kQuoted, o.expiration), 1e-12);
    EXPECT_FALSE(o.expired);
    EXPECT_EQ(o.summary, "Buy 2 Jan 07 50.00 Call");
}

// What the positions would fetch and what they made, worked by hand: a bought call (2 at
// 3.20, now 4.00 bid / 4.20 ask), a sold put (3 at 1.50, now 1.10 / 1.30), 100 shares bought
// at 50 (now 52 / 52.10), each with a commission of 10. The portfolio's `value` keeps
// counting the options' profit and the stock's closing less its commission.
TEST(Portfolio, MarketValueIsWhatThePositionsWouldFetchAndProfitIsItLessTheCost) {
    struct Case {
        const char* name;
        std::function<void(Portfolio&)> hold;
        double marketValue, earnings, value;
    };
    const auto call = [](Portfolio& p) {
        p.options.push_back(option("xyz aj", "Call", 50, "Buy", 2, 3.20, 10));
    };
    const auto put = [](Portfolio& p) {
        p.options.push_back(option("xyz mj", "Put", 50, "Sell", 3, 1.50, 10));
    };
    const auto shares = [](Portfolio& p) { p.assets.push_back(stock("xyz", "Buy", 100, 50, 10)); };
    const Case cases[] = {
        // 2 × 100 × 4.00; 800 − 640 − 10.
        {"bought call", call, 800, 150, 150},
        // −3 × 100 × 1.30; −390 + 450 − 10.
        {"sold put", put, -390, 50, 50},
        // 100 × 52; 5,200 − 5,000 − 10.
        {"stock", shares, 5200, 190, 5190},
        {"all three", [&](Portfolio& p) { call(p), put(p), shares(p); }, 800 - 390 + 5200, 150 + 50 + 190,
         150 + 50 + 5190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Portfolio p;
        c.hold(p);
        p.updateData(
            {chain("XYZ CORP (XYZ)", 52, 52.10, {quote("XYZ AJ", 4.0, 4.2), quote("XYZ MJ", 1.1, 1.3)})},
            0.03);
        EXPECT_NEAR(p.marketValue, c.marketValue, 1e-9);
        EXPECT_NEAR(p.earnings, c.earnings, 1e-9);
        EXPECT_NEAR(p.value, c.value, 1e-9);
    }
}

// A standard and a mini call of one strike, each bought at 3.20 and now bid 4.00: the mini's
// result counts 10 shares a contract.
TEST(Portfolio, AMiniOptionIsValuedAtItsOwnShares) {
    Portfolio p;
    p.options.push_back(option("XYZ AJ", "Call", 50, "Buy", 1, 3.20, 12));
    p.options.push_back(test::heldOption("Call", 50)
                            .buy(3.20)
                            .commission(12)
                            .ticker("XYZ7 AJ")
                            .asset("XYZ CORP (XYZ)")
                            .expiring(DateTime::fromFields(2007, 1, 19, 23, 59))
                            .shares(10));
    p.updateData({chain("XYZ CORP (XYZ)", 52, 52.2, {quote("XYZ AJ", 4.0, 4.2), quote("XYZ7 AJ", 4.0, 4.4)})},
                 0.03);
    // The standard call counts 100 shares and the mini 10: 100 × 0.80 − 12 = 68 and 10 × 0.80 − 12
    // = −4.
    EXPECT_DOUBLE_EQ(p.value, (100 * 0.80 - 12) + (10 * 0.80 - 12));
    // Only the mini's text carries its share count, as a ×10 suffix.
    EXPECT_EQ(p.options[1]->summary, "Buy 1 Jan 07 50.00 Call \u00D710");
}

// A weekly and the monthly of one month held: their texts name the day, before any chain
// is loaded, and once the chain says so for the others.
TEST(Portfolio, HeldExpirationsOfOneMonthNameTheirDay) {
    Portfolio p;
    auto held = [](const char* ticker, int month, int day) {
        return test::heldOption("Call", 110)
            .buy(2.0)
            .ticker(ticker)
            .asset("AAPL")
            .expiring(DateTime::fromFields(2016, month, day, 23, 59));
    };
    p.options.push_back(held("AAPL1618K110", 11, 18));
    p.options.push_back(held("AAPL1611K110", 11, 11));
    p.options.push_back(held("AAPL1616L110", 12, 16));
    // With no chain loaded, summarize names the day for both November expirations, which share a
    // month; the lone December one shows the month only.
    p.summarize();
    EXPECT_EQ(p.options[0]->summary, "Buy 1 18 Nov 16 110.00 Call");
    EXPECT_EQ(p.options[1]->summary, "Buy 1 11 Nov 16 110.00 Call");
    EXPECT_EQ(p.options[2]->summary, "Buy 1 Dec 16 110.00 Call");

    auto quoted = quote("AAPL1616L110", 2.1, 2.2);
    // A chain quote flagged namesDay makes the December option's text name its day once updateData
    // has run.
    quoted->namesDay = true;
    p.updateData({chain("AAPL", 110, 110.1, {quoted})}, 0.03);
    EXPECT_EQ(p.options[2]->summary, "Buy 1 16 Dec 16 110.00 Call");
}

// Held, an option no one quotes now keeps the valuation at its quotes of 0.
TEST(Portfolio, AHeldOptionNoOneQuotesIsValuedAtZero) {
    Portfolio p;
    p.options.push_back(option("XYZ AJ", "Call", 50, "Buy", 1, 3.20, 12));
    p.updateData({chain("XYZ CORP (XYZ)", 52, 52.2, {quote("XYZ AJ", 0, 0)})}, 0.03);
    EXPECT_TRUE(p.options[0]->unquoted());
    // With bid 0 the bought call is worth 100 × (0 − 3.20) − 12 = −332.
    EXPECT_DOUBLE_EQ(p.value, 100 * (0 - 3.20) - 12);
}

TEST(Portfolio, UnmatchedPositionsKeepTheirQuoteAndExpiryIsFlagged) {
    Portfolio p;
    auto sold = option("XYZ MJ", "Put", 50, "Sell", 1, 2.0, 5);
    sold->ask = 1.5;
    sold->expiration = kQuoted; // expires at the quote's moment
    p.options.push_back(sold);
    auto held = stock("ABC", "Buy", 10, 20, 1);
    held->bid = 21;
    p.assets.push_back(held);
    p.updateData({chain("XYZ CORP (XYZ)", 52, 52.2)}, 0.03);
    // The chain quotes neither XYZ MJ nor ABC, so both keep their preset prices: the sold put at
    // ask 1.5 gives 100 × (2.0 − 1.5) − 5 = 45, and the shares at bid 21 give 10 × 21 − 1 = 209 in
    // value and 10 × (21 − 20) − 1 = 9 in earnings.
    EXPECT_DOUBLE_EQ(p.value, (100 * (2.0 - 1.5) - 5) + (10 * 21 - 1));
    EXPECT_DOUBLE_EQ(p.earnings, (100 * (2.0 - 1.5) - 5) + (10 * (21 - 20) - 1));
    EXPECT_FALSE(p.options[0]->expired); // same moment is not earlier

    // Nine in the morning is before the 16:00 quote, so the option now counts as expired.
    p.options[0]->expiration = DateTime::fromFields(2006, 12, 15, 9, 0);
    p.updateData({chain("XYZ CORP (XYZ)", 52, 52.2, {quote("XYZ MJ", 1, 1)})}, 0.03);
    EXPECT_TRUE(p.options[0]->expired);

    // With no positions and no chains, both totals stay 0.
    Portfolio empty;
    empty.updateData({}, 0.03);
    EXPECT_EQ(empty.value, 0);
    EXPECT_EQ(empty.earnings, 0);
}

TEST(Portfolio, SummarizeMergesSameTickerOperationAndPrice) {
    Portfolio p;
    auto first = stock("XYZ", "Buy", 100, 50, 10);
    first->op_bid = 49.9; // the bid at entry, as trade entry records it
    auto second = stock("xyz", "Buy", 100, 51, 12);
    second->op_bid = 49.9;
    p.assets = {first, second, stock("XYZ", "Sell", 100, 50, 10)};
    // The two Buys merge although their asks differ, since their entry bids match and ticker case
    // is ignored. The first keeps its ask of 50 and takes the summed amount and commission; the
    // Sell stays apart.
    p.summarize();
    ASSERT_EQ(p.assets.size(), 2u);
    EXPECT_EQ(p.assets[0]->op_amount, 200);
    EXPECT_DOUBLE_EQ(p.assets[0]->op_ask, 50);
    EXPECT_DOUBLE_EQ(p.assets[0]->op_commission, 22);
    EXPECT_EQ(p.assets[0]->summary, "Buy 200 @ 50.00");
    EXPECT_EQ(p.assets[1]->op_type, "Sell");

    // A matches C and B matches C, A does not match B: C goes into A only, once.
    auto a = option("XYZ AJ", "Call", 50, "Buy", 1, 3.0, 1);
    auto b = option("XYZ AJ", "Call", 50, "Buy", 2, 4.0, 2);
    auto c = option("XYZ AJ", "Call", 50, "Buy", 4, 3.0, 4);
    a->op_bid = 1;
    b->op_bid = 2;
    c->op_bid = 2;
    p.options = {a, b, c};
    // a and c match by ask 3.0, b and c by bid 2; c is taken by the earlier a, giving 1 + 4 = 5,
    // while b keeps 2, and the two stay in their original order.
    p.summarize();
    ASSERT_EQ(p.options.size(), 2u);
    EXPECT_EQ(p.options[0]->op_amount, 5);
    EXPECT_EQ(p.options[1]->op_amount, 2);
    EXPECT_EQ(p.options[0]->summary, "Buy 5 Jan 07 50.00 Call");

    // init empties the stocks, the options and the ticker list.
    p.init();
    EXPECT_TRUE(p.assets.empty() && p.options.empty() && p.tickers.empty());
}

namespace {

// The merge as first written: every position against every later one. The portfolio's own
// merge indexes positions by ticker, operation and price instead; the two must agree.
std::vector<AssetPtr> mergedOneByOne(std::vector<AssetPtr> positions) {
    // Marks positions absorbed into an earlier one; they are then skipped both as absorbers and as
    // candidates.
    std::vector<bool> merged(positions.size(), false);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (merged[i]) continue;
        for (std::size_t l = i + 1; l < positions.size(); ++l) {
            const Asset& first = *positions[i];
            const Asset& later = *positions[l];
            // Prices are compared with the absorbing position's own ask and bid, which merging
            // never changes. NaN never equals itself, so a NaN price matches nothing, while 0 and
            // −0 compare equal.
            if (merged[l] || !text::equalsIgnoreCase(first.Ticker, later.Ticker) ||
                !text::equalsIgnoreCase(first.op_type, later.op_type) ||
                !(first.op_ask == later.op_ask || first.op_bid == later.op_bid))
                continue;
            // Amount and commission are added into the kept position itself, so the caller must
            // pass positions it can spare.
            positions[i]->op_amount += later.op_amount;
            positions[i]->op_commission += later.op_commission;
            merged[l] = true;
        }
    }
    // Survivors keep their original order.
    std::vector<AssetPtr> kept;
    for (std::size_t i = 0; i < positions.size(); ++i)
        if (!merged[i]) kept.push_back(positions[i]);
    return kept;
}

} // namespace

TEST(Portfolio, SummarizeMergesAsComparingEveryPairWould) {
    // Few tickers, operations in mixed case and few prices (−0 and NaN among them), so that
    // chains of matches by ask and by bid are common.
    std::mt19937 random(20261214);
    const std::vector<std::string> tickers = {"XYZ", "xyz", "ABC", "XYZ AJ"};
    const std::vector<std::string> operations = {"Buy", "BUY", "Sell", "sell", ""};
    const std::vector<double> prices = {0.0, -0.0, 1.5, 2.0, 2.25, std::numeric_limits<double>::quiet_NaN()};
    const auto pick = [&](const auto& list) { return list[random() % list.size()]; };
    for (int round = 0; round < 20; ++round) {
        std::vector<AssetPtr> positions;
        for (int i = 0; i < 300; ++i) {
            // Amounts run from 0 to 49 and commissions from 0 to 124.875 in eighths; the entry
            // price of 0 is then replaced by the drawn ask and bid.
            AssetPtr a = stock(pick(tickers), pick(operations), static_cast<int>(random() % 50), 0,
                               static_cast<double>(random() % 1000) / 8);
            a->op_ask = pick(prices);
            a->op_bid = pick(prices);
            positions.push_back(a);
        }
        // The reference merge adds into the positions it keeps, so it works on clones and the
        // portfolio on the originals.
        std::vector<AssetPtr> copies;
        for (const AssetPtr& a : positions)
            copies.push_back(a->clone());
        const std::vector<AssetPtr> expected = mergedOneByOne(copies);
        Portfolio p;
        p.assets = positions;
        p.summarize();
        ASSERT_EQ(p.assets.size(), expected.size()) << "round " << round;
        // Survivors must match one for one and in order, by ticker, summed amount and summed
        // commission.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(p.assets[i]->Ticker, expected[i]->Ticker);
            EXPECT_EQ(p.assets[i]->op_amount, expected[i]->op_amount);
            EXPECT_EQ(p.assets[i]->op_commission, expected[i]->op_commission); // summed in the same order
        }
    }
}
