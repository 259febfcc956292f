/*
 * Turns a strategy's positions, its opening cost and one result into the texts and colours of the
 * result window's eight figures, in the index order that ResultFigures describes.
 */
#include "portfolio/ResultFigures.h"

#include "model/Format.h"

#include <cmath>

namespace vexa {
namespace {

constexpr Rgb kLoss = 0xD90000, kProfit = 0x00A900, kBlack = 0;

Rgb signColour(double v) {
    return v < 0 ? kLoss : v > 0 ? kProfit : kBlack;
}

} // namespace

ResultFigures resultFigures(const Strategy& s, double price, double result) {
    ResultFigures f;
    double shares = 0, commissions = 0;
    for (const AssetPtr& a : s.assets) {
        // Shares add up absolute quantities, with option contracts counted times their multiple,
        // so short positions add to the divisor just as long ones do.
        shares += std::fabs(static_cast<double>(a->op_amount));
        commissions += a->op_commission;
    }
    for (const OptionPtr& o : s.options) {
        shares += std::fabs(static_cast<double>(o->op_amount)) * o->multiple;
        commissions += o->op_commission;
    }
    const auto operations = static_cast<double>(s.assets.size() + s.options.size());
    const double cost = s.findCost();
    const char* money = "#,##0.00;(#,##0.00)";
    auto figure = [&](std::size_t i, double v, const char* mask, Rgb colour) {
        f.texts[i] = formatNumber(v, mask);
        f.colours[i] = colour;
    };
    figure(0, operations, "0", kBlack);
    // A negative opening cash is an outlay.
    figure(1, std::fabs(cost), "#,##0.00", cost < 0 ? kLoss : kBlack);
    // The per-share and per-operation figures fall back to 0 when there is nothing to divide by.
    figure(2, shares > 0 ? result / shares : 0.0, money, signColour(result));
    figure(3, operations > 0 ? result / operations : 0.0, money, signColour(result));
    // Adding the commissions back gives the result before commissions; its colour follows its own
    // sign.
    figure(4, result + commissions, money, signColour(result + commissions));
    figure(5, result, money, signColour(result));
    // Return in percent on the size of the opening cash: a result of 200 on a cost of -1000 gives
    // 20.00.
    figure(6, cost != 0 ? 100 * result / std::fabs(cost) : 0.0, "#,##0.00;(#,##0.00)", signColour(result));
    figure(7, price, "#,##0.00", kBlack);
    return f;
}

} // namespace vexa
