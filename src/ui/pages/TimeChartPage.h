#pragma once

#include "charts/TimeChart.h"
#include "ui/pages/Page.h"

#include <QImage>

class QSlider;

namespace vexa {

// "Time Chart": the selected positions over the plane of day and stock price, coloured by
// profit and loss up to the last expiration, with the price history left of today
// (canvas `TimeChart`, scrolled by `DayMover`). The picture is three canvas widths wide
// (times the zoom) and kept until the strategy, the pick or the colours change.
class TimeChartPage : public Page {
    Q_OBJECT
public:
    explicit TimeChartPage(const PageContext& ctx, QWidget* parent = nullptr);

    // Forgets the picture (the strategy was rebuilt) and draws it anew.
    void refresh() override;
    // Forgets the picture without drawing.
    void forgetPicture() { picture_ = QImage(); }

    QWidget* canvas() const { return canvas_; }
    QSlider* dayMover() const { return dayMover_; }
    // The picture for the canvas as it is, built when there is none.
    const QImage& picture();
    // What the last build found (scales, chart date, pick texts).
    const Drafting::TimeChartState& lastBuild() const { return state_; }
    // Paints the canvas of `size` onto any surface, the chart drawn afresh (for export).
    void paintChart(QPainter& painter, const QSize& size);
    // Picks the picture x `pictureX` and canvas height `y`, as a click there does.
    void pick(double pictureX, int y);

Q_SIGNALS:
    // A long build is about to start (`true`) or has ended.
    void busy(bool on);
    // A pick set the chart date.
    void chartDateChanged();
    // A click in strategy mode set the trend's end point.
    void trendClicked();

private:
    Drafting::TimeChartInput input();
    void build();
    void paintCanvas(QPainter& painter, const QSize& size);
    void pressed(const QPoint& at, bool contextual, bool shift);

    QWidget* canvas_ = nullptr;
    QSlider* dayMover_ = nullptr;
    QImage picture_;
    Drafting::TimeChartState state_;
};

} // namespace vexa
