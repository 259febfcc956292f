#pragma once

#include "charts/PlotTransform.h"
#include "charts/ProfitLossChart.h"
#include "portfolio/Strategy.h"
#include "ui/pages/Page.h"

class QSlider;

namespace vexa {

class ProfitLossCanvas;

// A profit/loss chart page: "Exercise Chart" (the selected positions held to expiration,
// canvas `CallPGraph`, slider `ChartMover`) or "Exit Chart" (everything closed on the chart
// date, canvas `ValuePrice`, slider `ExitMover`, the chart date above the status strip).
// The page samples its own copy of the document's strategy for its canvas and keeps the
// transform that places the curve there; the vertical slider beside the canvas zooms the
// result scale.
class ProfitLossPage : public Page {
    Q_OBJECT
public:
    enum Kind { Exercise, Exit };

    ProfitLossPage(const PageContext& ctx, Kind kind, QWidget* parent = nullptr);

    // Samples the curve of the document's strategy for the canvas as it is now, then redraws.
    void refresh() override;

    Kind kind() const { return kind_; }
    ProfitLossCanvas* canvas() const { return canvas_; }
    QSlider* slider() const { return slider_; }
    // Where the curve goes on the canvas as it was last sampled.
    const Drafting::PlotTransform& plot() const { return plot_; }
    // The strategy as last sampled, with its curve.
    const Strategy& curve() const { return curve_; }

    // What the profit/loss chart draws.
    Drafting::ChartInput chartInput() const;
    // Paints the whole canvas, as the screen shows it, onto any surface of `size`.
    void paintChart(QPainter& painter, const QSize& size) const;
    // The price `pixels` pixels right (left when negative) of `price` on this chart.
    double nudged(double price, int pixels) const;

Q_SIGNALS:
    // A click marked this stock price (the predicted price).
    void priceMarked(double price);
    // A contextual click at `global` on the screen, at this stock price.
    void resultsRequested(const QPoint& global, double price);

private:
    void sample();
    // Years from now to the moment the chart values at.
    double years() const;

    Kind kind_;
    ProfitLossCanvas* canvas_ = nullptr;
    QSlider* slider_ = nullptr;
    Strategy curve_;
    Drafting::PlotTransform plot_;
    Drafting::ChartOutlook outlook_; // of the curve as last sampled
};

} // namespace vexa
