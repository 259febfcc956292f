#include "charts/PlotTransform.h"

#include <cmath>

namespace vexa::Drafting {

double PlotTransform::pictureX(double price) const {
    const double x = margin + price * scaleX_;
    const double pixel = std::round(x);
    return std::fabs(x - pixel) < 1e-7 ? pixel : x;
}

PlotTransform PlotTransform::priceAxis(double width, double height, double bid) {
    PlotTransform t;
    t.width_ = width;
    t.height_ = height;
    t.bid_ = bid;
    t.scaleX_ = 0.5 * (width - 2 * margin) / bid;
    return t;
}

PlotTransform PlotTransform::forStrategy(const Strategy& strategy, std::int32_t chart,
                                         const CurveContext& ctx, double width, double height,
                                         const ZoomSlider& slider) {
    PlotTransform t = priceAxis(width, height, ctx.bid());
    const double m = margin;
    ResultRange range;
    if (t.scaleX_ > 0 && std::isfinite(t.scaleX_))
        range = strategy.resultRange(chart, m / t.scaleX_, (width - m) / t.scaleX_, ctx);
    if (range.hi > range.lo) {
        t.scaleY_ = (height - 2 * m) / (range.hi - range.lo);
        if (slider.maximum + slider.minimum != 0)
            t.scaleY_ = t.scaleY_ * 2 * (slider.maximum - slider.value + 1) /
                        static_cast<double>(slider.maximum + slider.minimum);
    } else {
        // A flat curve: the zoom slider alone sets the scale.
        t.scaleY_ = slider.maximum != 0 ? static_cast<double>(slider.value) / slider.maximum : 0.0;
    }
    return t;
}

} // namespace vexa::Drafting
