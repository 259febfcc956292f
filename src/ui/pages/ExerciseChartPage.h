#pragma once

#include "charts/ProfitLossChart.h"
#include "portfolio/Strategy.h"
#include "ui/pages/Page.h"

#include <functional>

class QSlider;

namespace vexa {

class ProfitLossCanvas;

// "Exercise Chart": the profit or loss of the selected positions at expiration
// (`CallPGraph`), with the vertical zoom slider `ChartMover` beside it.
class ExerciseChartPage : public Page {
    Q_OBJECT
public:
    explicit ExerciseChartPage(const PageContext& ctx, QWidget* parent = nullptr);

    // Samples the curve of the document's strategy for the canvas as it is now, then redraws.
    void refresh() override;

    ProfitLossCanvas* canvas() const { return canvas_; }
    QSlider* slider() const { return slider_; }

    // The chart geometry, the selected chain and the user's figures for the curves.
    CurveContext curveContext() const;
    // What the profit/loss chart draws.
    Drafting::ChartInput chartInput() const;

private:
    void sample();

    ProfitLossCanvas* canvas_ = nullptr;
    QSlider* slider_ = nullptr;
};

} // namespace vexa
