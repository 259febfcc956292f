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

// Which prices a profit/loss chart shows: twice the bid's width divided by `zoom`, around
// `centre`. At zoom 1 the axis always runs from 0 to twice the bid; zoomed in it stays
// around the centre (the bid when the centre is 0 or off the sampled curve), never below 0.
struct PriceView {
    double zoom = 1;
    double centre = 0;
};

// Where prices and results go on the picture of a profit/loss canvas. Unzoomed, the price
// axis runs from 0 at the plot's left edge to twice the bid at its right edge; the result
// axis has 0 in the middle of the plot and is scaled so that the curve's largest loss and
// profit over the prices shown stay inside the plot, times the zoom slider's factor. A
// page keeps its own transform, made for its canvas as it is now.
class PlotTransform {
public:
    PlotTransform() = default;
    // For a canvas of `width` × `height` pixels (status strip included) around `bid`, the
    // result axis fitted to the curve `sampled` holds (findPoints already run).
    static PlotTransform forCurve(const Strategy& sampled, double bid, double width, double height,
                                  const ZoomSlider& slider, const PriceView& view = {});
    // The price axis alone, for a canvas whose curve is not drawn.
    static PlotTransform priceAxis(double width, double height, double bid, const PriceView& view = {});

    double width() const { return width_; }
    double height() const { return height_; }
    double bid() const { return bid_; }
    double scaleX() const { return scaleX_; } // pixels per dollar of stock price
    double scaleY() const { return scaleY_; } // pixels per dollar of result
    bool valid() const { return scaleX_ > 0; }
    // The stock prices at the plot's left and right edges.
    double lowPrice() const { return left_; }
    double highPrice() const { return left_ + (width_ - 2 * margin) / scaleX_; }

    // The picture x of a stock price, and the stock price at a picture x.
    double x(double price) const { return margin + (price - left_) * scaleX_; }
    double price(double pictureX) const { return left_ + (pictureX - margin) / scaleX_; }
    // The picture x of a stock price as a click there gives it back: price() undone. A
    // price a click made lands on the clicked pixel, not a rounding error beside it.
    double pictureX(double price) const;
    // The picture y of a result.
    double y(double result) const {
        return margin + 0.5 * (height_ - 2 * margin - kStatusStrip) - result * scaleY_;
    }

private:
    double width_ = 0, height_ = 0, bid_ = 0;
    double left_ = 0;
    double scaleX_ = 0, scaleY_ = 0;
};

// The largest distance from 0 of a curve's results at the prices from `low` to `high`
// (the curve read between its corners at both ends); 0 for a curve without points there.
double largestResult(const std::vector<curvePoint>& points, double low, double high);

} // namespace vexa::Drafting
