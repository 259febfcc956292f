#pragma once

#include "charts/ProfitLossChart.h"
#include "portfolio/Strategy.h"
#include "ui/pages/Page.h"

class QSlider;

namespace vexa {

class ProfitLossCanvas;

// A profit/loss chart page: "Exercise Chart" (the selected positions held to expiration,
// canvas `CallPGraph`, slider `ChartMover`) or "Exit Chart" (everything closed on the chart
// date, canvas `ValuePrice`, slider `ExitMover`, the chart date above the status strip).
// The vertical slider beside the canvas zooms the result scale.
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

    // The chart geometry, the selected chain and the user's figures for the curves.
    CurveContext curveContext() const;
    // What the profit/loss chart draws.
    Drafting::ChartInput chartInput() const;
    // The day the exit chart values the positions on: the chart date, or now.
    DateTime valuationDate() const;
    // Paints the whole canvas, as the screen shows it, onto any surface of `size`.
    void paintChart(QPainter& painter, const QSize& size) const;

Q_SIGNALS:
    // A contextual click at `global` on the screen, at this picture x (the predicted price).
    void resultsRequested(const QPoint& global, double pictureX);

private:
    void sample();

    Kind kind_;
    ProfitLossCanvas* canvas_ = nullptr;
    QSlider* slider_ = nullptr;
};

} // namespace vexa
