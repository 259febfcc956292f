#pragma once

#include "portfolio/Strategy.h"

#include <cstdint>

namespace vexa::Drafting {

// Blank border around every plot area, pixels.
inline constexpr int margin = 50;
// Height of the status strip under a chart picture, pixels.
inline constexpr int kStatusStrip = 25;

// A vertical zoom slider of the profit/loss charts: 1 to 199, starting at 100.
struct ZoomSlider {
    std::int32_t minimum = 1;
    std::int32_t maximum = 199;
    std::int32_t value = 100;
};

// Where prices and results go on the picture of a profit/loss canvas. The price axis runs
// from 0 at the plot's left edge to twice the bid at its right edge; the result axis is
// scaled so that the results over the prices shown fill the plot's height, times the zoom
// slider's factor. A page keeps its own transform, made for its canvas as it is now.
class PlotTransform {
public:
    PlotTransform() = default;
    // For a canvas of `width` × `height` pixels (status strip included) centred on `bid`,
    // the results taken from `strategy` at exercise (chart 0) or on exit (chart 2).
    static PlotTransform forStrategy(const Strategy& strategy, std::int32_t chart, const CurveContext& ctx,
                                     double width, double height, const ZoomSlider& slider);
    // The price axis alone, for a canvas whose curve is not drawn.
    static PlotTransform priceAxis(double width, double height, double bid);

    double width() const { return width_; }
    double height() const { return height_; }
    double bid() const { return bid_; }
    double scaleX() const { return scaleX_; } // pixels per dollar of stock price
    double scaleY() const { return scaleY_; } // pixels per dollar of result
    bool valid() const { return scaleX_ > 0; }

    // The picture x of a stock price, and the stock price at a picture x.
    double x(double price) const { return margin + 0.5 * (width_ - 2 * margin) + (price - bid_) * scaleX_; }
    double price(double pictureX) const { return (pictureX - margin) / scaleX_; }
    // The picture x of a stock price as a click there gives it back: price() undone. A
    // price a click made lands on the clicked pixel, not a rounding error beside it.
    double pictureX(double price) const;
    // The picture y of a result.
    double y(double result) const {
        return margin + 0.5 * (height_ - 2 * margin - kStatusStrip) - result * scaleY_;
    }

private:
    double width_ = 0, height_ = 0, bid_ = 0;
    double scaleX_ = 0, scaleY_ = 0;
};

} // namespace vexa::Drafting
