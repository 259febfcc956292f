#include "charts/PlotTransform.h"

#include <algorithm>
#include <cmath>

namespace vexa::Drafting {

namespace {

// Room left between the curve's extreme and the plot's edge, as a share of the half-height.
constexpr double kHeadroom = 0.95;

} // namespace

double PlotTransform::pictureX(double price) const {
    const double x = margin + (price - left_) * scaleX_;
    const double pixel = std::round(x);
    return std::fabs(x - pixel) < 1e-7 ? pixel : x;
}

PlotTransform PlotTransform::priceAxis(double width, double height, double bid, const PriceView& view) {
    PlotTransform t;
    t.width_ = width;
    t.height_ = height;
    t.bid_ = bid;
    const double zoom = view.zoom > 1 && std::isfinite(view.zoom) ? view.zoom : 1.0;
    t.scaleX_ = 0.5 * (width - 2 * margin) * zoom / bid;
    if (zoom > 1 && std::isfinite(t.scaleX_)) {
        // Off the sampled curve (0.25 to 1.75 times the bid) a centre shows nothing: the bid.
        const bool onCurve = view.centre > 0.25 * bid && view.centre < 1.75 * bid;
        const double centre = onCurve ? view.centre : bid;
        t.left_ = std::max(0.0, centre - bid / zoom);
    }
    return t;
}

double largestResult(const std::vector<curvePoint>& points, double low, double high) {
    double largest = 0;
    auto take = [&](double r) {
        if (std::isfinite(r)) largest = std::max(largest, std::fabs(r));
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const curvePoint& pt = points[i];
        if (pt.assetValue >= low && pt.assetValue <= high) take(pt.result);
        if (i + 1 == points.size()) break;
        // An edge of the view between two corners: the curve's value there.
        const curvePoint& next = points[i + 1];
        for (const double edge : {low, high}) {
            if (pt.assetValue < edge && edge < next.assetValue) {
                const double along = (edge - pt.assetValue) / (next.assetValue - pt.assetValue);
                take(pt.result + (next.result - pt.result) * along);
            }
        }
    }
    return largest;
}

PlotTransform PlotTransform::forCurve(const Strategy& sampled, double bid, double width, double height,
                                      const ZoomSlider& slider, const PriceView& view) {
    PlotTransform t = priceAxis(width, height, bid, view);
    const double largest = t.valid() && std::isfinite(t.scaleX_)
                               ? largestResult(sampled.points, t.lowPrice(), t.highPrice())
                               : 0.0;
    if (largest > 0) {
        const double halfHeight = 0.5 * (height - 2 * margin - kStatusStrip);
        t.scaleY_ = kHeadroom * halfHeight / largest;
        if (slider.maximum + slider.minimum != 0)
            t.scaleY_ = t.scaleY_ * 2 * (slider.maximum - slider.value + 1) /
                        static_cast<double>(slider.maximum + slider.minimum);
    } else {
        // A flat curve at 0: the zoom slider alone sets the scale.
        t.scaleY_ = slider.maximum != 0 ? static_cast<double>(slider.value) / slider.maximum : 0.0;
    }
    return t;
}

} // namespace vexa::Drafting
