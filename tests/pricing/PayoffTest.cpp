/*
 * Checks Results2, the outcome of a stock or option position at a given underlying price under one
 * of five measures, with 0 for measures outside 0 to 4. It also checks results3, the position
 * valued at a date on a 10-step CRR tree using its implied volatility. Positions come from test
 * helpers, traded at time 0 with bid, ask, amount and commission. A Buy pays the ask and a Sell
 * receives the bid, in contracts of 100 shares for options. Once expired, or with no volatility,
 * results3 must match the net result of Results2.
 */
#include "pricing/Payoff.h"

#include "pricing/Binomial.h"
#include "support/Positions.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace vexa;
using Globals::Results2;
using Globals::results3;

namespace {

// Builds the position with the test helpers' chained setters; the implied volatility is 0 unless a
// test sets it.
OptionPtr optionPosition(const std::string& type, const std::string& side, double strike, double bid,
                         double ask, int amount, double commission) {
    return test::heldOption(type, strike)
        .trade(side, 0, amount)
        .tradedAt(bid, ask)
        .commission(commission)
        .implied(0);
}

AssetPtr stockPosition(const std::string& side, double bid, double ask, int amount, double commission) {
    return test::heldStock("").trade(side, 0, amount).tradedAt(bid, ask).commission(commission);
}

} // namespace

TEST(Results2, OptionPositionsAtExpiration) {
    // For example, 3 contracts bought at an ask of 2 with 10 commission pay 3·100·2 + 10 = 610 up
    // front, and at 55 net 3·100·(5 − 2) − 10 = 890.
    const OptionPtr boughtCall = optionPosition("Call", "Buy", 50, 0, 2, 3, 10);
    // Sold for 1.5 on 2 contracts: 290 net when it expires worthless at 60, and 2·100·(1.5 − 5) −
    // 10 = −710 at 45.
    const OptionPtr soldPut = optionPosition("Put", "Sell", 50, 1.5, 0, 2, 10);
    const OptionPtr soldCall = optionPosition("Call", "Sell", 50, 2.5, 0, 1, 10);
    const OptionPtr boughtPut = optionPosition("Put", "Buy", 50, 0, 1, 1, 10);
    const struct {
        const Option* position;
        double price;
        int measure;
        double expected;
    } cases[] = {
        {boughtCall.get(), 45, kNetResult, -610},
        {boughtCall.get(), 45, kOpeningCashFlow, -610},
        {boughtCall.get(), 55, kNetResult, 890},
        {boughtCall.get(), 55, kResultPerShare, 3},
        {boughtCall.get(), 55, kResultPerContract, 300},
        {boughtCall.get(), 55, kGrossResult, 900},
        {boughtCall.get(), 55, kOpeningCashFlow, -610},
        {soldPut.get(), 60, kNetResult, 290},
        {soldPut.get(), 45, kNetResult, -710},
        {soldPut.get(), 45, kOpeningCashFlow, 290},
        {soldCall.get(), 40, kNetResult, 240},
        {soldCall.get(), 53, kResultPerShare, -0.5},
        {boughtPut.get(), 60, kResultPerShare, -1},
        {boughtPut.get(), 44, kNetResult, 490},
        // On the strike the in-the-money formula gives what the other one would.
        {boughtCall.get(), 50, kResultPerShare, -2},
        {soldPut.get(), 50, kResultPerShare, 1.5},
        {soldCall.get(), 50, kResultPerShare, 2.5},
        {boughtPut.get(), 50, kResultPerShare, -1},
    };
    // A 1e-9 tolerance absorbs rounding in products like 3·100·(55 − 50 − 2).
    for (const auto& c : cases)
        EXPECT_NEAR(Results2(nullptr, c.position, c.price, c.measure), c.expected, 1e-9)
            << c.position->op_type << ' ' << c.position->type << " at " << c.price << " measure "
            << c.measure;
}

TEST(Results2, StockPositionsLeaveTheCommissionOutOfTheCashFlow) {
    const AssetPtr bought = stockPosition("Buy", 0, 20, 100, 10);
    const AssetPtr sold = stockPosition("Sell", 30, 0, 50, 10);
    // 100 shares at the ask of 20 pay 2000, and the 10 commission shows only in the net result.
    EXPECT_DOUBLE_EQ(Results2(bought.get(), nullptr, 25, kOpeningCashFlow), -2000);
    EXPECT_DOUBLE_EQ(Results2(bought.get(), nullptr, 25, kResultPerShare), 5);
    // Per contract equals per share for stock, with no 100 multiplier.
    EXPECT_DOUBLE_EQ(Results2(bought.get(), nullptr, 25, kResultPerContract), 5);
    EXPECT_DOUBLE_EQ(Results2(bought.get(), nullptr, 25, kGrossResult), 500);
    EXPECT_DOUBLE_EQ(Results2(bought.get(), nullptr, 25, kNetResult), 490);
    EXPECT_DOUBLE_EQ(Results2(sold.get(), nullptr, 25, kOpeningCashFlow), 1500);
    // 50 shares sold at 30 and bought back at 25 gain 250, less 10 commission.
    EXPECT_DOUBLE_EQ(Results2(sold.get(), nullptr, 25, kNetResult), 240);
    // A stock position wins over an option given with it.
    const OptionPtr call = optionPosition("Call", "Buy", 10, 0, 1, 1, 0);
    // Passing both pointers, the option's result is not added.
    EXPECT_DOUBLE_EQ(Results2(bought.get(), call.get(), 25, kNetResult), 490);
}

TEST(Results2, PositionsWithoutAKnownSideOrTypeAreWorthNothing) {
    const OptionPtr held = optionPosition("Call", "Hold", 50, 1, 2, 1, 10);
    const OptionPtr future = optionPosition("Future", "Buy", 50, 1, 2, 1, 10);
    const AssetPtr stock = stockPosition("", 1, 2, 1, 10);
    const OptionPtr lowerCase = optionPosition("call", "buy", 50, 0, 2, 3, 10);
    for (int measure = 0; measure <= 4; ++measure) {
        EXPECT_EQ(Results2(nullptr, held.get(), 60, measure), 0.0);
        EXPECT_EQ(Results2(nullptr, future.get(), 60, measure), 0.0);
        EXPECT_EQ(Results2(stock.get(), nullptr, 60, measure), 0.0);
        EXPECT_EQ(Results2(nullptr, nullptr, 60, measure), 0.0);
    }
    // Side and type are matched without regard to letter case: lower-case call and buy give the
    // same 890 as the capitalised position.
    EXPECT_EQ(Results2(nullptr, lowerCase.get(), 55, kNetResult), 890.0);
    // Measure 5 lies outside 0 to 4 and yields 0.
    EXPECT_EQ(Results2(nullptr, lowerCase.get(), 55, 5), 0.0);
}

TEST(Results3, PositionValueOnTheTree) {
    OptionPtr call = optionPosition("Call", "Buy", 50, 0, 2, 3, 10);
    call->expiration = DateTime::fromFields(2007, 1, 20, 23, 59);
    call->implied = 0.3;
    const DateTime date = DateTime::fromFields(2006, 10, 20, 23, 59);
    const double T = yearsBetween(date, call->expiration);
    // The expected value is repriced independently: American call at 52, strike 50, 10 steps, both
    // rates 0.03 and the position's volatility of 0.3.
    const double value = crrBinomial(Exercise::American, OptionRight::Call, 52, 50, T, 0.03, 0.03, 0.3, 10);
    // 3 contracts of 100 shares at the tree value less the ask of 2 paid, less 10 commission.
    EXPECT_DOUBLE_EQ(results3(*call, 52, date, 0.03), 3 * 100 * (value - 2) - 10);

    OptionPtr soldPut = optionPosition("Put", "Sell", 50, 1.5, 0, 2, 10);
    soldPut->expiration = call->expiration;
    soldPut->implied = 0.3;
    const double put = crrBinomial(Exercise::American, OptionRight::Put, 48, 50, T, 0.03, 0.03, 0.3, 10);
    // For the sold put the bid of 1.5 received less the tree value, on 2 contracts, less 10.
    EXPECT_DOUBLE_EQ(results3(*soldPut, 48, date, 0.03), 2 * 100 * (1.5 - put) - 10);
    // Time is worth something to the holder of the call.
    EXPECT_GT(results3(*call, 52, date, 0.03), Results2(nullptr, call.get(), 52, kNetResult));
}

TEST(Results3, OnExpirationOrWithoutVolatilityThePositionIsWorthItsPayoff) {
    OptionPtr call = optionPosition("Call", "Buy", 50, 0, 2, 3, 10);
    OptionPtr put = optionPosition("Put", "Sell", 50, 1.5, 0, 2, 10);
    call->expiration = put->expiration = DateTime::fromFields(2007, 1, 20, 23, 59);
    call->implied = put->implied = 0.25;
    // Both the expiration itself and a date after it count as expired.
    for (const DateTime& date : {call->expiration, DateTime::fromFields(2007, 2, 1)}) {
        for (double price : {40.0, 50.0, 57.5}) {
            EXPECT_NEAR(results3(*call, price, date, 0.03), Results2(nullptr, call.get(), price, kNetResult),
                        1e-9);
            EXPECT_NEAR(results3(*put, price, date, 0.03), Results2(nullptr, put.get(), price, kNetResult),
                        1e-9);
        }
    }
    call->implied = 0;
    // With no volatility a call at 57.5 is worth its payoff: 3·100·(7.5 − 2) − 10 = 1640.
    EXPECT_NEAR(results3(*call, 57.5, DateTime::fromFields(2006, 12, 1), 0.03), 3 * 100 * (7.5 - 2) - 10,
                1e-9);
}
