#pragma once

#include "charts/TimeChart.h"
#include "ui/pages/Page.h"

#include <QImage>

class QSlider;

namespace vexa {

// "Time Chart": the selected positions over the plane of day and stock price, coloured by
// profit and loss up to the last expiration, with the price history left of today
// (canvas `TimeChart`, scrolled by `DayMover`). The picture is three canvas widths wide
// (times the zoom) and kept until the strategy, the pick or the colours change. The page
// computes the bands on its own copy of the document's strategy.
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
    // What the last build found (its frame, scales, chart date, pick texts).
    const Drafting::TimeChartState& lastBuild() const { return state_; }
    // How many times the picture was built so far.
    int builds() const { return builds_; }
    // The bands of the strategy as last built.
    const Strategy& bands() const { return bands_; }
    // Paints the canvas of `size` onto any surface, the chart drawn afresh (for export).
    void paintChart(QPainter& painter, const QSize& size);
    // Picks the moment at picture x `pictureX`, as a click there does.
    void pick(double pictureX);
    // Moves the pick `pixels` pixels right (left when negative).
    void nudgePick(int pixels);
    // The end point clicked in strategy mode becomes the prediction it stands for.
    void confirmEndPoint();

Q_SIGNALS:
    // A long build is about to start (`true`) or has ended.
    void busy(bool on);
    // A build found the chart date of the pick.
    void chartDatePicked(const vexa::DateTime& date);
    // A click in strategy mode set the trend's end point.
    void trendClicked();
    // The end point stands for this prediction.
    void predicted(const vexa::Prediction& prediction);

private:
    int builds_ = 0;
    Drafting::TimeChartInput input();
    void build();
    void paintCanvas(QPainter& painter, const QSize& size);
    void pressed(const QPoint& at, bool contextual, bool shift);

    QWidget* canvas_ = nullptr;
    QSlider* dayMover_ = nullptr;
    QImage picture_;
    Strategy bands_;
    Drafting::TimeChartState state_;
};

} // namespace vexa
