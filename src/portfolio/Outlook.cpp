#include "portfolio/Outlook.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexa {
namespace {

double normalCdf(double x) {
    if (x == std::numeric_limits<double>::infinity()) return 1;
    if (x == -std::numeric_limits<double>::infinity()) return 0;
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// A straight piece of the result: from price a to price b (b may be infinite), the result
// at a and the slope.
struct Piece {
    double a, b, at, slope;
    double valueAt(double p) const { return at + slope * (p - a); }
};

std::vector<Piece> piecesOf(const std::vector<curvePoint>& curve) {
    std::vector<Piece> pieces;
    if (curve.empty()) return pieces;
    if (curve.size() == 1) {
        pieces.push_back({0, std::numeric_limits<double>::infinity(), curve[0].result, 0});
        return pieces;
    }
    auto slope = [&](std::size_t i) {
        const double dp = curve[i + 1].assetValue - curve[i].assetValue;
        return dp > 0 ? (curve[i + 1].result - curve[i].result) / dp : 0.0;
    };
    // Below the first corner along the first slope, down to 0.
    const curvePoint& first = curve.front();
    if (first.assetValue > 0) {
        const double m = slope(0);
        pieces.push_back({0, first.assetValue, first.result - m * first.assetValue, m});
    }
    for (std::size_t i = 0; i + 1 < curve.size(); ++i)
        if (curve[i + 1].assetValue > curve[i].assetValue)
            pieces.push_back(
                {std::max(0.0, curve[i].assetValue), curve[i + 1].assetValue, curve[i].result, slope(i)});
    const std::size_t last = curve.size() - 1;
    pieces.push_back({curve[last].assetValue, std::numeric_limits<double>::infinity(), curve[last].result,
                      slope(last - 1)});
    return pieces;
}

} // namespace

Outlook lognormalOutlook(const std::vector<curvePoint>& curve, double S, double r, double sigma,
                         double years) {
    Outlook out;
    const std::vector<Piece> pieces = piecesOf(curve);
    if (pieces.empty() || !(S > 0)) return out;
    const double T = std::max(0.0, years);
    const double s = sigma > 0 ? sigma * std::sqrt(T) : 0.0;
    if (!(s > 0)) {
        // No spread: the price grows at the rate for certain.
        const double p = S * std::exp(r * T);
        for (const Piece& piece : pieces)
            if (p >= piece.a && p <= piece.b) {
                out.expectedResult = piece.valueAt(p);
                out.chanceOfProfit = out.expectedResult > 0 ? 1 : 0;
                break;
            }
        return out;
    }
    const double mu = std::log(S) + (r - 0.5 * sigma * sigma) * T;
    const double grown = std::exp(mu + 0.5 * s * s); // the mean price
    auto d = [&](double p) {
        if (p <= 0) return -std::numeric_limits<double>::infinity();
        if (std::isinf(p)) return std::numeric_limits<double>::infinity();
        return (std::log(p) - mu) / s;
    };
    // P(lo < S_T < hi) and E[S_T; lo < S_T < hi].
    auto chance = [&](double lo, double hi) { return normalCdf(d(hi)) - normalCdf(d(lo)); };
    auto partialMean = [&](double lo, double hi) {
        return grown * (normalCdf(d(hi) - s) - normalCdf(d(lo) - s));
    };
    for (const Piece& piece : pieces) {
        const double lo = piece.a, hi = piece.b;
        // The result a + m·p on this piece, written as c + m·p.
        const double c = piece.at - piece.slope * piece.a;
        out.expectedResult += c * chance(lo, hi) + piece.slope * partialMean(lo, hi);
        // Where on the piece the result is above 0: its exact root splits it.
        if (piece.slope == 0) {
            if (piece.at > 0) out.chanceOfProfit += chance(lo, hi);
            continue;
        }
        const double root = -c / piece.slope;
        if (piece.slope > 0)
            out.chanceOfProfit += chance(std::clamp(root, lo, hi), hi);
        else
            out.chanceOfProfit += chance(lo, std::clamp(root, lo, hi));
    }
    out.chanceOfProfit = std::clamp(out.chanceOfProfit, 0.0, 1.0);
    return out;
}

std::optional<double> chanceBeyond(double price, double S, double r, double sigma, double years) {
    const double T = years;
    if (!(T > 0) || !(sigma > 0) || !(S > 0) || !(price >= 0) || !std::isfinite(price)) return std::nullopt;
    if (price <= 0) return 1.0; // at or below 0: a price never goes lower
    const double d = (std::log(price / S) - (r - 0.5 * sigma * sigma) * T) / (sigma * std::sqrt(T));
    return price >= S ? normalCdf(-d) : normalCdf(d);
}

std::vector<curvePoint> exerciseCorners(const Strategy& strategy, const DateTime& now, double S) {
    std::vector<double> prices{0.0};
    double highest = S;
    for (const OptionPtr& o : strategy.options) {
        if (!o || !(o->strike > 0)) continue; // an expired one adds a corner of no use, nothing more
        prices.push_back(o->strike);
        highest = std::max(highest, o->strike);
    }
    prices.push_back(2 * std::max(highest, 1.0));
    std::sort(prices.begin(), prices.end());
    prices.erase(std::unique(prices.begin(), prices.end()), prices.end());
    std::vector<curvePoint> corners;
    corners.reserve(prices.size());
    for (const double p : prices)
        corners.push_back({p, strategy.findResult(p, now)});
    return corners;
}

} // namespace vexa
