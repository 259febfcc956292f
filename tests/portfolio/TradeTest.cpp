/*
 * Checks the trade-entry figures and the recording of trades into a portfolio. A ticket holds the
 * kind of trade, the index of the chosen option in chain.loadedOptions (−1 for stock), the
 * quantity, a proposed price and a commission taken from the preferences. tradeTotal turns these
 * into a cash amount, and contractShares gives the shares per contract. recordTrade adds a copy of
 * the option, or the stock, carrying the trade's fields to the portfolio. listOptions and
 * optionRowText supply the option list a trade is chosen from.
 */
#include "portfolio/Trade.h"

#include <gtest/gtest.h>

using namespace vexa;

namespace {

// Fixture: an underlying quoted 49.9 / 50.1, calls at indices 0 and 2, puts at 1 and 3, and
// preferences at their first-start values.
struct Trades : ::testing::Test {
    Chain chain;
    Preference prefs;
    const DateTime now = DateTime::fromFields(2006, 12, 15, 10, 0);

    Trades() {
        chain.init();
        chain.asset = "XYZ CORP (XYZ)";
        auto u = Asset().clone();
        u->Ticker = u->asset = chain.asset;
        u->bid = 49.9;
        u->ask = 50.1;
        chain.underlying = u;
        add("XYZ AJ", "Call", 50, 3.10, 3.20, 120);
        add("XYZ MJ", "Put", 50, 1.50, 1.60, 80);
        add("XYZ AK", "Call", 55, 1.00, 1.10, 0); // no open interest: not listed
        add("XYZ MK", "Put", 55, 5.0, 5.2, 10);
        prefs.setFirstStartValues({});
    }
    // Appends an option of 100 shares a contract with implied 0.3 and intrinsic 0.1, all on one
    // expiration; its description is made once the fields are set.
    void add(const char* ticker, const char* type, double strike, double bid, double ask, int oi) {
        auto o = std::make_shared<Option>();
        o->Ticker = ticker;
        o->asset = chain.asset;
        o->type = type;
        o->strike = strike;
        o->bid = bid;
        o->ask = ask;
        o->oi = oi;
        o->multiple = 100;
        o->implied = 0.3;
        o->intrinsic = 0.1;
        o->expiration = DateTime::fromFields(2007, 1, 19, 23, 59);
        o->makeDescription();
        chain.loadedOptions.push_back(o);
    }
    // The commission depends only on the preferences and the quantity; the price is what
    // proposedPrice offers for that option and side.
    TradeTicket ticket(OpKind kind, int index, double quantity) {
        TradeTicket t{kind, index, quantity, 0, newCommission(prefs, quantity)};
        t.price = proposedPrice(chain, t);
        return t;
    }
};

} // namespace

// Buying at the ask 3.20 costs 100·3.20 + 12 = 332 for one contract and 640 + 14 = 654 for two.
// Selling puts at the bid 1.50 brings 150 − 12 = 138, and selling 100 shares at 49.9 brings 4990 −
// 210 = 4780.
TEST_F(Trades, DialogFiguresForCommissionsAndTotals) {
    TradeTicket t = ticket(OpKind::BuyCalls, 0, 1);
    EXPECT_DOUBLE_EQ(t.price, 3.20);
    EXPECT_DOUBLE_EQ(t.commission, 12);
    EXPECT_DOUBLE_EQ(tradeTotal(t.kind, t.price, t.quantity, t.commission), 332);
    t = ticket(OpKind::BuyCalls, 0, 2);
    EXPECT_DOUBLE_EQ(t.commission, 14);
    EXPECT_DOUBLE_EQ(tradeTotal(t.kind, t.price, t.quantity, t.commission), 654);
    t = ticket(OpKind::SellPuts, 1, 1);
    EXPECT_DOUBLE_EQ(t.price, 1.50);
    EXPECT_DOUBLE_EQ(tradeTotal(t.kind, t.price, t.quantity, t.commission), 138);
    // Stock is bought at the ask 50.1; the index is −1 because no option is chosen.
    t = ticket(OpKind::BuyStock, -1, 100);
    EXPECT_DOUBLE_EQ(t.commission, 210);
    EXPECT_DOUBLE_EQ(t.price, 50.1);
    EXPECT_DOUBLE_EQ(tradeTotal(OpKind::SellStock, 49.9, 100, 210), 4780);
}

TEST_F(Trades, ListingShowsOptionsWithOpenInterest) {
    // Calls list only index 0, since index 2 has no open interest; puts list 1 and 3.
    EXPECT_EQ(listOptions(chain, true), (std::vector<int>{0}));
    EXPECT_EQ(listOptions(chain, false), (std::vector<int>{1, 3}));
    EXPECT_EQ(optionRowText(*chain.loadedOptions[0], OpKind::BuyCalls), "Jan 07 50.00 Call @ 3.10 (XYZ AJ)");
    EXPECT_EQ(optionRowText(*chain.loadedOptions[0], OpKind::SellCalls), "Jan 07 50.00 Call @ 3.20 (XYZ AJ)");
}

// A mini option's contract is 10 shares: its cash counts 10 shares a contract, not 100.
TEST_F(Trades, AMiniOptionsCashCountsItsOwnShares) {
    // The mini call lands at index 4; its multiple is set to 10 and its description made again.
    add("XYZ7 AJ", "Call", 50, 3.10, 3.20, 40);
    chain.loadedOptions.back()->multiple = 10;
    chain.loadedOptions.back()->makeDescription();
    const TradeTicket mini = ticket(OpKind::BuyCalls, 4, 1);
    EXPECT_DOUBLE_EQ(contractShares(chain, mini), 10);
    // Cash counts contractShares: 10·3.20 + 12 for one mini bought, 2·100·3.10 − 14 for two
    // standard contracts sold. Stock answers 100.
    EXPECT_DOUBLE_EQ(
        tradeTotal(mini.kind, mini.price, mini.quantity, mini.commission, contractShares(chain, mini)),
        10 * 3.20 + 12);
    const TradeTicket standard = ticket(OpKind::SellCalls, 0, 2);
    EXPECT_DOUBLE_EQ(contractShares(chain, standard), 100);
    EXPECT_DOUBLE_EQ(
        tradeTotal(standard.kind, standard.price, 2, standard.commission, contractShares(chain, standard)),
        200 * 3.10 - 14);
    EXPECT_DOUBLE_EQ(contractShares(chain, ticket(OpKind::BuyStock, -1, 100)), 100);
    EXPECT_EQ(optionRowText(*chain.loadedOptions[4], OpKind::BuyCalls),
              "Jan 07 50.00 Call \u00D710 @ 3.10 (XYZ7 AJ)");
}

// An option no one quotes lists without a price of .00 and proposes none.
TEST_F(Trades, AnUnquotedOptionListsAsSuch) {
    add("XYZ BJ", "Call", 45, 0, 0, 5);
    EXPECT_EQ(optionRowText(*chain.loadedOptions[4], OpKind::BuyCalls),
              "Jan 07 45.00 Call @ no quote (XYZ BJ)");
    EXPECT_DOUBLE_EQ(ticket(OpKind::BuyCalls, 4, 1).price, 0);
}

// A quantity of 2.7 is recorded as 2 contracts. The portfolio gets a new option object rather than
// the chain's, with op_ask holding the typed price and operation the given time.
TEST_F(Trades, OkRecordsCopiesWithTheTradeFields) {
    Portfolio p;
    TradeTicket t = ticket(OpKind::BuyCalls, 0, 2.7);
    t.price = 3.0; // typed, below the market ask
    const AssetPtr rec = recordTrade(p, chain, t, now);
    ASSERT_TRUE(rec);
    ASSERT_EQ(p.options.size(), 1u);
    const Option& o = *p.options[0];
    EXPECT_NE(&o, chain.loadedOptions[0].get());
    EXPECT_EQ(o.op_type, "Buy");
    EXPECT_EQ(o.op_amount, 2);
    EXPECT_DOUBLE_EQ(o.op_ask, 3.0);
    EXPECT_DOUBLE_EQ(o.op_bid, 3.10); // the bid at entry
    EXPECT_DOUBLE_EQ(o.op_implied, 0.3);
    EXPECT_DOUBLE_EQ(o.op_intrinsic, 0.1);
    EXPECT_EQ(o.op_oi, 120);
    EXPECT_EQ(o.operation, now);
    EXPECT_EQ(o.summary, "Buy 2 Jan 07 50.00 Call");

    // A stock sale goes to p.assets with both sides of the underlying's quote. Its description
    // records side, quantity, asset, price and commission.
    const AssetPtr sale = recordTrade(p, chain, ticket(OpKind::SellStock, -1, 100), now);
    ASSERT_EQ(p.assets.size(), 1u);
    EXPECT_EQ(sale->op_type, "Sell");
    EXPECT_DOUBLE_EQ(sale->op_bid, 49.9);
    EXPECT_DOUBLE_EQ(sale->op_ask, 50.1);
    EXPECT_EQ(p.assets[0]->description, "Sell 100 XYZ CORP (XYZ) @ US$ 49.90 for a total of US$ 5200.00, "
                                        "including commissions of US$ 210.00");
}

// Zero quantity, an option kind with index −1, and an index past the four options each return a
// null pointer and leave the portfolio empty.
TEST_F(Trades, NothingRecordedWithoutQuantityOrOption) {
    Portfolio p;
    EXPECT_FALSE(recordTrade(p, chain, ticket(OpKind::BuyStock, -1, 0), now));
    EXPECT_FALSE(recordTrade(p, chain, ticket(OpKind::BuyCalls, -1, 1), now));
    EXPECT_FALSE(recordTrade(p, chain, ticket(OpKind::BuyCalls, 99, 1), now));
    EXPECT_TRUE(p.assets.empty() && p.options.empty());
}

// Two buys of the same call, each followed by summarize, end as one position of 2 contracts whose
// commissions add up, 12 + 12 = 24.
TEST_F(Trades, SameCallTwiceMergesIntoOnePosition) {
    Portfolio p;
    recordTrade(p, chain, ticket(OpKind::BuyCalls, 0, 1), now);
    p.summarize();
    recordTrade(p, chain, ticket(OpKind::BuyCalls, 0, 1), now);
    p.summarize();
    ASSERT_EQ(p.options.size(), 1u);
    EXPECT_EQ(p.options[0]->op_amount, 2);
    EXPECT_DOUBLE_EQ(p.options[0]->op_commission, 24);
}
