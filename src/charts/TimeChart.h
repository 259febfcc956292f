#pragma once

#include "charts/PlotTransform.h"
#include "portfolio/Search.h"
#include "portfolio/Strategy.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

namespace vexa::Drafting {

// The geometry of one time-chart picture: the plot inside the margin, today at x0 in the
// middle, the bid at y0, `sx` pixels per day and `sy` pixels per dollar of stock price.
struct TimeFrame {
    double m = margin;
    double Wp = 0, Hp = 0, PW = 0, PH = 0;
    double x0 = 0, y0 = 0;
    double sx = 0, sy = 0;
    double bid = 0, ask = 0;
    DateTime now;

    // The x of a day, counted in whole days from now (as the bands and markers are placed).
    double xOfDay(const DateTime& d) const;
    // The x of a moment, to the second (as a pick is drawn where it was made).
    double xOfMoment(const DateTime& t) const;
    double yOfPrice(double p) const { return y0 - sy * (p - bid); }
    // The moment at a picture x; none for a point further from today than any calendar.
    std::optional<DateTime> momentAt(double pictureX) const;
    // The prediction a click at picture (x, y) makes: the expiration whose marker stands
    // nearest to x (the first of equals) and the price at y, measured from the ask. None
    // when the chain lists no expiration.
    std::optional<Prediction> predictionAt(const Chain& chain, double pictureX, double y) const;
    // The picture y of a predicted price (predictionAt undone).
    double yOfPrediction(double price) const { return Hp / 2 - (price - ask) * sy; }
    // Half the range of stock prices the plot's height covers, in dollars.
    double halfRange() const { return sy != 0 ? 0.5 * (Hp - 2 * m) / sy : 0; }
};

// The frame of a picture of `width` × `height` for `chain` as of `now`: the larger distance
// from the bid to the history's extremes fills half the plot's height (without history,
// the ask does), and the chain's span of days fills its width.
TimeFrame timeFrame(int width, int height, const Chain& chain, const DateTime& now);

// What the time chart is drawn from. The strategy's bands (`breeks`, `bliks`) are computed
// into it when they are empty; nothing else is written.
struct TimeChartInput {
    Strategy* strategy = nullptr; // the page's copy of the positions; none: a blank picture
    const Chain* chain = nullptr; // the selected chain; none: a blank picture
    CurveContext curve;           // rate, fees, "now" and the chain, for the bands
    bool exitMode = false;        // bands from exit results instead of results at exercise
    bool whiteBackground = true;
    QString font;                 // the user's font; empty: DejaVu Sans
    std::optional<DateTime> pick; // the moment last picked on the chart; none: no pick
    // The strategy maker's prediction: a bar from today's price to it; none: no bar.
    std::optional<Prediction> prediction;
};

// What a build found out.
struct TimeChartState {
    TimeFrame frame;
    double tScaleX = 0; // pixels per day
    double tScaleY = 0; // pixels per dollar of stock price
    // The chart date the pick makes: the picked day when it lies ahead, now after a pick in
    // the past; none without a pick.
    std::optional<DateTime> chartDate;
    // The texts written beside the pick line: the day, then the break-even prices or the
    // close read off the history.
    std::vector<QString> pickTexts;
    // The past half had no closes to draw and says how to load them.
    bool historyNote = false;
};

// Paints the time chart picture of width × height pixels with its top-left corner at the
// painter's origin: month lines and labels, price grid, likelihood outline, the history of
// closes, axes and today's line, the profit and loss bands, the pick, the expiration arrows
// and the prediction's bar. Serves the cached picture and vector export alike.
TimeChartState paintTimeChart(QPainter& painter, int width, int height, TimeChartInput& input);
// The same into a new picture.
QImage t_chart(int width, int height, TimeChartInput& input, TimeChartState* state = nullptr);

// The red expiration marker, 18 × 24 pixels, on a black or a white box.
QImage redarrow(bool onBlack);
// The strategy end point: with `withBar` a 4-pixel bar from (x1, y1) and a dot there; always
// a dot at (x2, y2).
void drawStratBar(QPainter& painter, int x1, int y1, int x2, int y2, bool withBar);

// The canvas of the time chart: the picture scrolled `offset` pixels to the left, the
// background right of the plot, the price scale at the right edge around `bid` and, for an
// end point clicked but not yet confirmed, its dot. `picture` is drawn when given;
// otherwise the chart is painted afresh from `input` (for vector export).
struct TimeCanvas {
    const QImage* picture = nullptr;
    TimeChartInput* input = nullptr; // used when there is no picture
    int pictureWidth = 0;            // with `input`: the picture's width (3 × canvas width × zoom)
    int offset = 0;                  // the day slider's value
    double bid = 0;
    double tScaleY = 0; // of the build shown
    bool whiteBackground = true;
    QString font;
    // An end point clicked in strategy mode and not yet confirmed, in picture coordinates.
    std::optional<QPointF> pendingEnd;
};
void paintTimeCanvas(QPainter& painter, const QRect& canvas, const TimeCanvas& canvasInput);

} // namespace vexa::Drafting
