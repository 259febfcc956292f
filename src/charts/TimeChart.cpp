// The time chart: the plane of calendar day and stock price, today in the middle, the
// history of closes to its left and the strategy's profit and loss bands to its right.
#include "charts/TimeChart.h"

#include "charts/ChartText.h"
#include "charts/ProfitLossChart.h"
#include "model/Format.h"
#include "model/Messages.h"
#include "model/Months.h"
#include "model/Text.h"
#include "pricing/NormalTable.h"

#include <QDate>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace vexa::Drafting {
namespace {

// Days the chart covers when the chain names no span of its own (the quote readers' value).
constexpr int kDefaultSpan = 730;
// Text sizes in pixels: month labels and the price scale, the pick's texts two sizes
// smaller, the expiration dates.
constexpr int kLabelSize = 12;
constexpr int kPickSize = kLabelSize - 2;
constexpr int kExpirationSize = 10;
// A pick further from today than this many seconds (some 30,000 years) names no
// representable day.
constexpr double kFarthestPickSeconds = 1e12;

const QColor kBlue(0, 0, 255);
const QColor kArrowRed(255, 0, 0);
const QColor kExpirationText(217, 0, 0);
const QColor kEndPoint(0, 153, 204);

// A coordinate as a whole pixel; coordinates far off any picture are held at a distance
// that integer arithmetic survives.
int pixel(double v) {
    constexpr double kFar = 1e7;
    return static_cast<int>(std::lround(std::clamp(v, -kFar, kFar)));
}

// Whole days from `from` to `to`, the fraction dropped (towards zero).
std::int64_t wholeDays(const DateTime& from, const DateTime& to) {
    return (to.totalSeconds() - from.totalSeconds()) / 86400;
}

// A day written as total seconds; a figure beyond any calendar is held at its edge, so
// that a damaged text cannot overflow the conversion.
DateTime dayOfSeconds(std::string_view text) {
    constexpr double kFar = 1e13;
    return DateTime::fromTotalSeconds(static_cast<std::int64_t>(std::clamp(text::val(text), -kFar, kFar)));
}

QString shortDate(const DateTime& d) {
    return QLocale(QLocale::English)
        .toString(QDate(d.year(), d.month(), d.day()), QStringLiteral("d MMM yy"));
}

using Frame = TimeFrame;

// Pixels per dollar: the larger distance from the bid to the history's extremes fills half
// the plot height; without history the ask does (the bid, then one dollar, when the chain
// has no ask, so that the scale stays finite).
double priceScale(const Chain& c, double PH) {
    double half = 0;
    if (c.close_max > c.close_min) {
        const double up = c.close_max - c.bid, down = c.bid - c.close_min;
        half = down <= up ? up : down;
    } else {
        half = c.ask > 0 ? c.ask : c.bid > 0 ? c.bid : 1.0;
    }
    return 0.5 * PH / half;
}

// A boundary point "price&&&seconds" on the picture.
QPoint dotPoint(const std::string& dot, const Frame& f) {
    const double price = text::val(text::field(dot, '&', 1));
    const std::size_t at = dot.rfind("&&&");
    const double x = f.xOfDay(
        dayOfSeconds(at == std::string::npos ? std::string_view() : std::string_view(dot).substr(at + 3)));
    return {pixel(x), pixel(f.yOfPrice(price))};
}

struct Figure {
    QPolygon polygon;
    QColor fill;
};

// The band between breaks `index` and `index + 1`: along the upper boundary, back along
// the lower one, in the colour below the upper boundary, translucent so that grid, history
// and axes show through.
Figure figureFromBlock(const Strategy& s, std::size_t index, const Frame& f) {
    const TimeBreak& lower = s.breeks[index];
    const TimeBreak& upper = s.breeks[index + 1];
    Figure fig;
    fig.polygon.reserve(static_cast<int>(upper.dot.size() + lower.dot.size()));
    for (const std::string& d : upper.dot)
        fig.polygon << dotPoint(d, f);
    for (auto it = lower.dot.rbegin(); it != lower.dot.rend(); ++it)
        fig.polygon << dotPoint(*it, f);
    fig.fill = rgb(upper.lowColor);
    fig.fill.setAlphaF(0.4f);
    return fig;
}

void drawDot(QPainter& p, int x, int y) {
    p.setPen(Qt::NoPen);
    p.setBrush(kEndPoint);
    p.drawEllipse(QRect(x - 5, y - 5, 10, 10));
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(x - 2, y - 2, 4, 4));
}

void drawMonths(QPainter& p, const Frame& f, int span, const ChartColours& colours, const QString& font) {
    p.setFont(chartFont(font, kLabelSize));
    const auto k = static_cast<int>(std::ceil(6.0 * span / 365.0));
    for (int i = -k; i <= k; ++i) {
        const DateTime first = DateTime::fromFields(f.now.year(), f.now.month() - i, 1, f.now.hour(),
                                                    f.now.minute(), f.now.second());
        const double x = f.x0 - f.sx * static_cast<double>(wholeDays(first, f.now));
        if (x < f.m || x > f.Wp - f.m) continue;
        p.setPen(QPen(colours.grid, 1));
        p.drawLine(QPointF(x, f.m), QPointF(x, f.Hp - f.m));
        p.setPen(QPen(colours.axis, 1));
        // Two-digit years: the last two digits, so the label also reads right outside 2000–2099.
        const int yy = ((first.year() % 100) + 100) % 100;
        p.drawText(QPointF(x, f.Hp - f.m + 15),
                   QString::fromStdString(Globals::monthText(first.month(), "Short")) + QStringLiteral(" '") +
                       fmt(yy, "00"));
    }
}

// How likely each price is, beside today: the normal upper tail of its distance from the
// bid, widest at the current price.
void drawLikelihood(QPainter& p, const Frame& f, const Chain& c, const ChartColours& colours) {
    const double v = c.histVol > 0 ? c.histVol : c.aveVol;
    if (v <= 0 || f.bid <= 0) return;
    std::vector<QPointF> outline;
    outline.reserve(static_cast<std::size_t>(f.PH / 2) + 1);
    for (int i = 0; i <= f.PH; i += 2) {
        const double z = std::fabs(i - f.PH / 2) / (f.sy * v * f.bid);
        outline.emplace_back(f.x0 + occurrence(z) * f.PW, i + f.m);
    }
    drawFrame(p, outline, pixel(f.x0), QStringLiteral("x"), colours.grid);
}

// The closes, each at its day back from now and its price against the bid.
void drawHistory(QPainter& p, const Frame& f, const Chain& c) {
    auto at = [&](const stockQuote& q) {
        return QPointF(f.Wp / 2 - f.sx * daysBetween(q.fecha, f.now), f.Hp / 2 - f.sy * (q.close - c.bid));
    };
    p.setPen(QPen(kBlue, 1));
    for (std::size_t i = c.quotes.size() >= 2 ? c.quotes.size() - 1 : 0; i-- > 0;) {
        const stockQuote* newer = c.quotes[i].get();
        const stockQuote* older = c.quotes[i + 1].get();
        if (!newer || !older) continue;
        const QPointF to = at(*newer);
        if (to.x() < f.m) continue;
        p.drawLine(at(*older), to);
    }
}

// The close at `t` read off the history (held newest first), linear in time between the
// two closes around it; none before the oldest close or after the newest.
std::optional<double> closeAt(const Chain& c, const DateTime& t) {
    for (std::size_t i = 0; i + 1 < c.quotes.size(); ++i) {
        const stockQuote* newer = c.quotes[i].get();
        const stockQuote* older = c.quotes[i + 1].get();
        if (!newer || !older) continue;
        if (newer->fecha > t && t >= older->fecha) {
            const double span =
                static_cast<double>(newer->fecha.totalSeconds() - older->fecha.totalSeconds());
            const double along = static_cast<double>(t.totalSeconds() - older->fecha.totalSeconds()) / span;
            return older->close + (newer->close - older->close) * along;
        }
    }
    return std::nullopt;
}

void drawPick(QPainter& p, const Frame& f, const Strategy& s, const Chain& c, const DateTime& t,
              TimeChartState& state) {
    const double x = f.xOfMoment(t);
    if (!std::isfinite(x)) return;
    p.setPen(QPen(kBlue, 1));
    p.drawLine(QPointF(x, f.m), QPointF(x, f.Hp - f.m));
    auto write = [&](const QString& text, double y) {
        p.drawText(QPointF(x + 5, y), text);
        state.pickTexts.push_back(text);
    };
    write(shortDate(t), f.m + 20);

    if (t > f.now) {
        state.chartDate = Globals::copyDate(t);
        for (const std::string& line : s.bliks) {
            if (!Globals::sameDate(dayOfSeconds(text::field(line, ' ', 2)), t)) continue;
            // The first and last crossings are the ends of the computed range, not break-evens.
            const int n = static_cast<int>(text::val(text::field(line, ' ', 1)));
            for (int j = 2; j <= n - 1; ++j) {
                const double price = text::val(text::field(text::field(line, ' ', j + 2), '&', 1));
                write(QStringLiteral("Breakeven #") + QString::number(j - 1) + QStringLiteral(" : ") +
                          fmt(price, "\\U\\S\\$\\ #.00"),
                      f.m + 40 + (j - 2) * 20);
            }
        }
    } else {
        if (const std::optional<double> close = closeAt(c, t))
            write(fmt(*close, "\\U\\S\\$\\ #.00"), f.m + 40);
        state.chartDate = f.now;
    }
}

void drawExpirations(QPainter& p, const Frame& f, const Chain& c, bool onBlack, const QString& font) {
    // The marker without its box, so that markers a few days apart do not cover each other.
    QImage arrow = redarrow(onBlack).convertToFormat(QImage::Format_ARGB32);
    const QRgb box = (onBlack ? QColor(Qt::black) : QColor(Qt::white)).rgba();
    for (int y = 0; y < arrow.height(); ++y)
        for (int x = 0; x < arrow.width(); ++x)
            if (arrow.pixel(x, y) == box) arrow.setPixel(x, y, qRgba(0, 0, 0, 0));
    p.setFont(chartFont(font, kExpirationSize));
    p.setPen(QPen(kExpirationText, 1));
    for (const DateTime& e : c.expirations) {
        if (e.isNull()) continue;
        p.drawImage(QPoint(pixel(f.xOfDay(e)) - 9, static_cast<int>(f.m) - 24), arrow);
    }
    // Dates that would run into one another are left out: the monthly expirations (the
    // third week's) first, then the others where there is room.
    std::vector<std::pair<int, int>> taken;
    for (const bool monthly : {true, false}) {
        for (const DateTime& e : c.expirations) {
            if (e.isNull() || (e.day() >= 15 && e.day() <= 21) != monthly) continue;
            const int x = pixel(f.xOfDay(e));
            const QString text = shortDate(e);
            const int half = p.fontMetrics().horizontalAdvance(text) / 2 + 3;
            const bool overlaps = std::any_of(taken.begin(), taken.end(), [&](const std::pair<int, int>& t) {
                return x - half < t.second && t.first < x + half;
            });
            if (overlaps) continue;
            taken.emplace_back(x - half, x + half);
            centredText(p, x, f.m - 29, text);
        }
    }
}

// The strategy maker's prediction: the bar from today's price to the predicted price at its
// expiration.
void drawPrediction(QPainter& p, const Frame& f, const Chain& c, const Prediction& prediction) {
    const int i = expirationOn(c, prediction.day);
    if (i < 0 || !(f.sy != 0)) return;
    drawStratBar(p, pixel(f.x0), pixel(f.m + 0.5 * f.PH),
                 pixel(f.xOfDay(c.expirations[static_cast<std::size_t>(i)])),
                 pixel(f.yOfPrediction(prediction.price)), true);
}

} // namespace

double TimeFrame::xOfDay(const DateTime& d) const {
    return x0 + sx * static_cast<double>(wholeDays(now, d));
}

double TimeFrame::xOfMoment(const DateTime& t) const {
    return x0 + sx * static_cast<double>(t.totalSeconds() - now.totalSeconds()) / 86400.0;
}

std::optional<DateTime> TimeFrame::momentAt(double pictureX) const {
    if (!(sx > 0)) return std::nullopt;
    const double offset = (pictureX - x0) * 86400.0 / sx;
    if (!(std::fabs(offset) <= kFarthestPickSeconds)) return std::nullopt;
    return DateTime::fromTotalSeconds(now.totalSeconds() + std::llround(offset));
}

std::optional<Prediction> TimeFrame::predictionAt(const Chain& c, double xs, double ys) const {
    std::optional<std::size_t> chosen;
    int chosenX = 0;
    for (std::size_t i = 0; i < c.expirations.size(); ++i) {
        if (c.expirations[i].isNull()) continue;
        const int x = pixel(xOfDay(c.expirations[i]));
        if (!chosen || std::fabs(x - xs) < std::fabs(chosenX - xs)) {
            chosen = i;
            chosenX = x;
        }
    }
    if (!chosen || !(sy != 0)) return std::nullopt;
    return Prediction{c.expirations[*chosen], ask + (Hp / 2 - ys) / sy};
}

TimeFrame timeFrame(int width, int height, const Chain& c, const DateTime& now) {
    Frame f;
    f.Wp = width;
    f.Hp = height;
    f.PW = f.Wp - 2 * f.m;
    f.PH = f.Hp - 2 * f.m;
    f.x0 = f.Wp / 2;
    f.y0 = f.Hp / 2;
    f.bid = c.bid;
    f.ask = c.ask;
    f.now = now;
    // A picture with no room inside its border has no plot to scale.
    if (f.PW <= 0 || f.PH <= 0) return f;
    f.sy = priceScale(c, f.PH);
    const int span = c.span > 0 ? c.span : kDefaultSpan;
    f.sx = f.PW / span;
    return f;
}

TimeChartState paintTimeChart(QPainter& p, int width, int height, TimeChartInput& in) {
    TimeChartState state;
    Strategy* s = in.strategy;
    const Chain* c = in.chain;
    if (!s || !c) return state;

    const Frame f = timeFrame(width, height, *c, in.curve.now);
    state.frame = f;

    const ChartColours colours = coloursFor(in.whiteBackground);
    p.save();
    // The picture ends at its edges, also when painted onto a larger surface.
    p.setClipRect(QRect(0, 0, width, height), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    p.fillRect(QRect(0, 0, width, height), colours.background);
    // A picture with no room inside its border has no plot to scale.
    if (f.PW <= 0 || f.PH <= 0) {
        p.restore();
        return state;
    }
    const int span = c->span > 0 ? c->span : kDefaultSpan;
    state.tScaleX = f.sx;
    state.tScaleY = f.sy;

    drawMonths(p, f, span, colours, in.font);

    p.setPen(QPen(colours.grid, 1));
    for (int j = 1; j <= 20; ++j)
        p.drawLine(QPointF(f.m, f.m + j * f.PH / 20), QPointF(f.Wp - f.m, f.m + j * f.PH / 20));

    drawLikelihood(p, f, *c, colours);
    drawHistory(p, f, *c);
    // Without closes the past half would be empty: it says how to fill it.
    const auto closes =
        std::count_if(c->quotes.begin(), c->quotes.end(), [](const StockQuotePtr& q) { return q; });
    if (closes < 2 && f.x0 - f.m > 40) {
        p.setPen(QPen(colours.axis, 1));
        p.setFont(chartFont(in.font, kExpirationSize));
        // Just left of today, where the past half begins on screen whatever the scroll.
        const double left = std::max(f.m + 8, f.x0 - 300);
        const QRectF half(left, f.m + f.PH / 4 - 20, f.x0 - 8 - left, 40);
        p.drawText(half, Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8(kNoHistoryOnChart));
        state.historyNote = true;
    }

    p.setPen(QPen(colours.axis, 1));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(f.m, f.m + 0.5 * f.PH), QPointF(f.Wp - f.m, f.m + 0.5 * f.PH));
    p.drawRect(QRectF(f.m, f.m, f.PW, f.PH));
    p.drawLine(QPointF(f.x0, f.m), QPointF(f.x0, f.Hp - f.m));

    if (s->breeks.empty()) {
        CurveContext ctx = in.curve;
        ctx.chain = c;
        s->makeTimeBlocks(ctx, f.halfRange(), in.exitMode);
    }
    p.setPen(Qt::NoPen);
    for (std::size_t i = 0; i + 1 < s->breeks.size(); ++i) {
        if (s->breeks[i].segment != s->breeks[i + 1].segment) continue;
        const Figure fig = figureFromBlock(*s, i, f);
        p.setBrush(fig.fill);
        p.drawPolygon(fig.polygon);
    }
    p.setBrush(Qt::NoBrush);

    p.setFont(chartFont(in.font, kPickSize));
    if (in.pick) drawPick(p, f, *s, *c, *in.pick, state);
    drawExpirations(p, f, *c, !in.whiteBackground, in.font);
    if (in.prediction) drawPrediction(p, f, *c, *in.prediction);
    p.restore();
    return state;
}

QImage t_chart(int width, int height, TimeChartInput& input, TimeChartState* state) {
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const TimeChartState built = paintTimeChart(p, image.width(), image.height(), input);
    p.end();
    if (state) *state = built;
    return image;
}

QImage redarrow(bool onBlack) {
    QImage image(18, 24, QImage::Format_RGB32);
    image.fill(onBlack ? Qt::black : Qt::white);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(kArrowRed);
    p.drawPolygon(QPolygon({QPoint(0, 12), QPoint(18, 12), QPoint(9, 24)}));
    p.drawRect(QRect(5, 0, 8, 12));
    return image;
}

void drawStratBar(QPainter& p, int x1, int y1, int x2, int y2, bool withBar) {
    p.save();
    if (withBar) {
        // The pen is centred on its line, so the bar runs through the dots' centres.
        p.setPen(QPen(kEndPoint, 4, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPoint(x1, y1), QPoint(x2, y2));
        drawDot(p, x1, y1);
    }
    drawDot(p, x2, y2);
    p.restore();
}

void paintTimeCanvas(QPainter& p, const QRect& canvas, const TimeCanvas& in) {
    const ChartColours colours = coloursFor(in.whiteBackground);
    p.fillRect(canvas, colours.background);
    const bool chainShown = in.picture || (in.input && in.input->chain);
    if (!chainShown) return;
    const int W = canvas.width(), H = canvas.height(), m = margin;
    p.save();
    p.translate(canvas.topLeft());
    p.setClipRect(QRect(0, 0, W, H));

    double scaleY = in.tScaleY;
    if (in.picture) {
        p.drawImage(QPoint(-in.offset, 0), *in.picture);
    } else {
        const int width = in.pictureWidth > 0 ? in.pictureWidth : 3 * W;
        p.save();
        p.translate(-in.offset, 0);
        scaleY = paintTimeChart(p, width, H, *in.input).tScaleY;
        p.restore();
    }

    p.fillRect(QRect(W - m, 0, m, H), colours.background);
    // A build without a scale (no strategy, or no room for a plot) has no prices to show.
    if (scaleY > 0) {
        p.setPen(QPen(colours.axis, 1));
        p.setFont(chartFont(in.font, kLabelSize));
        for (int i = 1; i <= 20; ++i) {
            const double price = in.bid + (H - 2.0 * m) * (i - 10) / 20.0 / scaleY;
            p.drawText(QPointF(W - m, (H - m) - (H - 2.0 * m) * i / 20.0), fmt(price, "#.00"));
        }
    }

    if (in.pendingEnd)
        drawStratBar(p, 0, 0, pixel(in.pendingEnd->x() - in.offset), pixel(in.pendingEnd->y()), false);
    p.restore();
}

} // namespace vexa::Drafting
