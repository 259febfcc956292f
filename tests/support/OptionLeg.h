#pragma once

#include "model/Records.h"

#include <memory>
#include <string>

// One traded contract of a hand-made strategy: `op` "Buy" at the ask `price` or "Sell" at
// the bid, implied volatility 0.30, 100 shares, a commission of 12.
inline vexa::OptionPtr optionLeg(const char* type, double strike, const char* op, double price,
                                 const vexa::DateTime& expiration) {
    auto o = std::make_shared<vexa::Option>();
    o->type = type;
    o->strike = strike;
    o->multiple = 100;
    o->expiration = expiration;
    o->implied = 0.3;
    o->op_type = op;
    o->op_amount = 1;
    (std::string(op) == "Buy" ? o->op_ask : o->op_bid) = price;
    o->op_commission = 12;
    return o;
}
