#pragma once

#include "portfolio/Strategy.h"

#include <array>
#include <string>

namespace vexa {

// The eight figures of the result window at one stock price: operations, cash to pay
// (red) or to receive (black), profit or loss per share, per operation, before and after
// commissions, return on investment in percent, and the price. Results are green when
// positive and red when negative.
struct ResultFigures {
    std::array<std::string, 8> texts;
    std::array<Rgb, 8> colours{};
};

// `result` is the strategy's result at `price`, commissions taken off (US$ for the whole
// strategy).
ResultFigures resultFigures(const Strategy& strategy, double price, double result);

} // namespace vexa
