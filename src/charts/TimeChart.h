#pragma once

#include "portfolio/Strategy.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

namespace vexa::Drafting {

// What the time chart is drawn from. The strategy's bands (`breeks`, `bliks`) are computed
// into it when they are empty; the chain's quotes get their picture positions, and a
// confirmed strategy end point sets the chain's `stratExpiration` and `stratPrice`.
struct TimeChartInput {
    Strategy* strategy = nullptr; // none: a blank picture
    Chain* chain = nullptr;       // the selected chain; none: a blank picture
    CurveContext curve;           // rate, fees, "now" and the chain, for the bands
    bool exitMode = false;        // bands from exit results instead of results at exercise
    bool whiteBackground = true;
    QString font;          // the user's font; empty: DejaVu Sans
    QString timeClick;     // last pick: picture x, a blank, canvas y; empty: none
    QString stratEndPoint; // strategy end point "x y", confirmed as "x y Full"; empty: none
};

// What a build found out.
struct TimeChartState {
    double tScaleX = 0; // pixels per day
    double tScaleY = 0; // pixels per dollar of stock price
    // The picked day: a day in the future, or now after a pick in the past; none without a pick.
    std::optional<DateTime> chartDate;
    // The texts written beside the pick line: the day, then the break-even prices or the
    // close read off the history.
    std::vector<QString> pickTexts;
};

// Paints the time chart picture of width × height pixels with its top-left corner at the
// painter's origin: month lines and labels, price grid, likelihood outline, the history of
// closes, axes and today's line, the profit and loss bands, the pick, the expiration arrows
// and the strategy end point. Serves the cached picture and vector export alike.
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
// end point not yet confirmed, its dot. `picture` is drawn when given; otherwise the chart
// is painted afresh from `input` (for vector export).
struct TimeCanvas {
    const QImage* picture = nullptr;
    TimeChartInput* input = nullptr; // used when there is no picture
    int pictureWidth = 0;            // with `input`: the picture's width (3 × canvas width × zoom)
    int offset = 0;                  // the day slider's value
    double bid = 0;
    double tScaleY = 0; // of the build shown
    bool whiteBackground = true;
    QString font;
    QString stratEndPoint;
};
void paintTimeCanvas(QPainter& painter, const QRect& canvas, const TimeCanvas& canvasInput);

} // namespace vexa::Drafting
