#pragma once

// Held positions for tests and benchmarks, built field by field:
//
//   OptionPtr call = heldOption("Call", 50).buy(3.20).expiring(kJanuary);
//   AssetPtr shares = heldStock("XYZ").sell(52.10, 200).commission(20);
//
// An option starts as one contract of 100 shares, implied volatility 0.30 and a commission
// of 12; a stock as 100 shares and a commission of 12. Buying records the price as the ask
// paid, selling as the bid received. Anything else a test needs is set on the record that
// `get()` hands back.

#include "model/Records.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vexa::test {

template <class Record, class Self> class HeldBuilder {
public:
    Self& buy(double ask, int amount) { return trade("Buy", ask, amount); }
    Self& sell(double bid, int amount) { return trade("Sell", bid, amount); }
    // "Buy" at the ask or "Sell" at the bid.
    Self& trade(std::string_view op, double price, int amount) {
        r_->op_type = std::string(op);
        r_->op_amount = amount;
        (op == "Buy" ? r_->op_ask : r_->op_bid) = price;
        return self();
    }
    // Both prices of the trade, whatever its side.
    Self& tradedAt(double bid, double ask) {
        r_->op_bid = bid;
        r_->op_ask = ask;
        return self();
    }
    Self& commission(double dollars) {
        r_->op_commission = dollars;
        return self();
    }
    Self& ticker(std::string ticker) {
        r_->Ticker = std::move(ticker);
        return self();
    }
    Self& asset(std::string asset) {
        r_->asset = std::move(asset);
        return self();
    }
    Self& quoted(double bid, double ask) {
        r_->bid = bid;
        r_->ask = ask;
        return self();
    }

    std::shared_ptr<Record> get() const { return r_; }
    operator std::shared_ptr<Record>() const { return r_; } // NOLINT(google-explicit-constructor)
    operator AssetPtr() const                               // NOLINT(google-explicit-constructor)
        requires(!std::is_same_v<Record, Asset>) {
        return r_;
    }

protected:
    std::shared_ptr<Record> r_ = std::make_shared<Record>();

private:
    Self& self() { return static_cast<Self&>(*this); }
};

class HeldOption : public HeldBuilder<Option, HeldOption> {
public:
    HeldOption(std::string type, double strike) {
        r_->type = std::move(type);
        r_->strike = strike;
        r_->multiple = 100;
        r_->implied = 0.3;
        r_->op_amount = 1;
        r_->op_commission = 12;
    }
    using HeldBuilder::buy;
    using HeldBuilder::sell;
    using HeldBuilder::trade;
    HeldOption& buy(double ask) { return buy(ask, 1); }
    HeldOption& sell(double bid) { return sell(bid, 1); }
    HeldOption& trade(std::string_view op, double price) { return trade(op, price, 1); }
    HeldOption& expiring(const DateTime& expiration) {
        r_->expiration = expiration;
        return *this;
    }
    HeldOption& implied(double volatility) {
        r_->implied = volatility;
        return *this;
    }
    // Shares per contract: 10 for a mini contract.
    HeldOption& shares(double multiple) {
        r_->multiple = multiple;
        return *this;
    }
};

class HeldStock : public HeldBuilder<Asset, HeldStock> {
public:
    explicit HeldStock(const std::string& ticker) {
        r_->Ticker = ticker;
        r_->asset = ticker;
        r_->op_amount = 100;
        r_->op_commission = 12;
    }
};

inline HeldOption heldOption(std::string type, double strike) {
    return {std::move(type), strike};
}
inline HeldStock heldStock(const std::string& ticker) {
    return HeldStock(ticker);
}

} // namespace vexa::test
