#pragma once

#include "charts/PlotTransform.h"
#include "portfolio/Outlook.h"
#include "portfolio/Strategy.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

namespace vexa::Drafting {

// The chance of profit and the expected result at the moment a chart values at, under the
// chain's average implied volatility and, with a history loaded, its historical one.
struct ChartOutlook {
    std::optional<Outlook> implied, historical;
};
// For `sampled` as a chart drew it: at exercise (its corners, exactly) or on exit (the
// sampled curve), with the underlying at the middle of the chain's bid and ask, the rate of
// `ctx`, over `years`.
ChartOutlook chartOutlook(const Strategy& sampled, bool exitChart, const CurveContext& ctx, double years);
// "Chance of Profit 54.20% · Expected US$ 12.34 (history: 51.02% · US$ 10.90)"; empty
// without an implied outlook.
QString outlookText(const ChartOutlook& outlook);

// What a profit/loss chart is drawn from: a strategy with its curve sampled, the transform
// that places it on this canvas, the selected chain's figures, the user's choices and the
// price the last click marked.
struct ChartInput {
    const Strategy* strategy = nullptr; // none: a blank picture
    PlotTransform plot;
    double bid = 0;
    double ask = 0;     // with the bid, the price the one-sided chance starts from
    double rfRate = 0;  // annual: the drift of the lognormal price of the one-sided chance
    double aveVol = 0;  // average implied volatility of the chain
    double histVol = 0; // historical volatility, preferred for the likelihood outline
    // Years from now to the moment the chart values at: the volatility of the likelihood
    // outline and of the probability is the annual one times its square root.
    double years = 1;
    bool whiteBackground = true;
    QString font;
    int textSize = 8;
    // The price the last click on a profit/loss chart marked (the predicted price); none
    // before the first.
    std::optional<double> markedPrice;
    // What the strategy may be expected to do, written above the status strip.
    ChartOutlook outlook;
    // The strategy's sensitivities, written above the status strip; none: nothing written.
    std::optional<Sensitivities> sensitivities;
};

// "Δ 20.00  Γ 0.30  Θ -1.20  ν 5.10  ρ 2.00": a strategy's sensitivities in US$ (theta per
// day, vega and rho per point).
QString sensitivitiesText(const Sensitivities& s);

// Colours of one background.
struct ChartColours {
    QColor background, grid, axis;
};
ChartColours coloursFor(bool whiteBackground);

// The chart picture of `width` × `height` pixels: grid, likelihood outline, zero line,
// frame, current-price line, labels, curve and predicted-price line.
QImage pl_chart(int width, int height, const ChartInput& input);
// The same painted with its top-left corner at the painter's origin, onto any surface
// (a picture, a widget, an SVG file, a printer).
void paintPlChart(QPainter& painter, int width, int height, const ChartInput& input);

// The closed outline of a line of picture points, in `colour`, moved onto a baseline: axis
// "y" lowers it to the row `baseline`, "x" moves it left to the column `baseline`, anything
// else leaves it.
void drawFrame(QPainter& painter, const std::vector<QPointF>& points, int baseline, const QString& axis,
               const QColor& colour);

// The status strip's texts at the predicted price: price and change; the chances of the
// price getting there (the two-sided figure of a move this large either way from the bid,
// under a normal law, and the one-sided chance of ending at or beyond it from the middle of
// bid and ask, under the lognormal law of the chance of profit, both with the annual
// `aveVol` over `years`); total profit or loss with its return (result over the outlay,
// signed, as the result window's "Return on Investment (%)"). `result` and `cost` are the
// strategy's at that price. With no time left (`years` 0) no chance is given: `probability`
// asks for a later chart date and `beyond` is empty.
struct StatusTexts {
    QString price, probability, total;
    QString beyond; // "At or above 2,682.98: 12.1%"
};
StatusTexts statusTexts(double predictedPrice, double bid, double aveVol, double result, double cost,
                        double years = 1, double ask = 0, double rfRate = 0);

// Years from `now` to the moment a chart values `strategy` at: the exit chart's chart date
// (`exitDate`), else the last expiration of its options; 0 when that moment has passed, 1
// (a year) for stock alone on the exercise chart.
double chartYears(const Strategy& strategy, const DateTime& now, const std::optional<DateTime>& exitDate);

// What the exit chart adds to a canvas: results if everything were closed on the chart
// date (now when none is set), and the chart date above the status strip.
struct ExitCanvas {
    const CurveContext* ctx = nullptr;
    std::optional<DateTime> chartDate;
};

// A whole canvas of the given size: the picture 25 pixels up and left, the status strip
// below it and, after a click, its texts (the strategy valued at `now`, or on exit when
// `exit` is given). `draw` false leaves the canvas blank (nothing to show yet); so does an
// exit chart whose strategy cannot be valued on exit.
void paintCanvas(QPainter& painter, const QRect& canvas, const ChartInput& input, bool draw,
                 const DateTime& now, const ExitCanvas* exit = nullptr);

// "Friday, 15 March 2024": the long form of a date.
QString longDateText(const DateTime& date);

} // namespace vexa::Drafting
