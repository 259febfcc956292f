#include "charts/ReplayChart.h"

#include "charts/ChartColors.h"
#include "charts/ChartText.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vexa::Drafting {
namespace {

const QColor kResultColour(20, 70, 200);
const QColor kPriceColour(230, 130, 20);
const QColor kGridColour(225, 225, 225);

// A value range widened to round steps, with at least some height.
struct Axis {
    double lo = 0, hi = 1, step = 1;
    double y(double v, const QRectF& plot) const {
        return plot.bottom() - (v - lo) / (hi - lo) * plot.height();
    }
};

Axis axisOver(double lo, double hi, bool withZero) {
    if (withZero) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    if (!(hi > lo)) {
        const double half = std::max(1.0, std::abs(hi) * 0.05);
        lo -= half;
        hi += half;
    }
    Axis a;
    a.step = niceStep(hi - lo, 5);
    a.lo = std::floor(lo / a.step) * a.step;
    a.hi = std::ceil(hi / a.step) * a.step;
    if (!(a.hi > a.lo)) a.hi = a.lo + a.step;
    return a;
}

QString dateText(const DateTime& t) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int m = std::clamp(t.month(), 1, 12);
    return QStringLiteral("%1 %2").arg(t.day()).arg(QString::fromLatin1(months[m - 1]));
}

} // namespace

double niceStep(double span, int lines) {
    if (!(span > 0) || !std::isfinite(span) || lines < 1) return 1;
    const double raw = span / lines;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double f : {1.0, 2.0, 5.0})
        if (f * power >= raw) return f * power;
    return 10 * power;
}

void paintReplayChart(QPainter& p, const QRectF& area, const std::vector<ReplayStep>& steps) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(area, Qt::white);
    const QFontMetricsF metrics(p.font());
    const double line = metrics.height();
    if (steps.empty()) {
        p.setPen(Qt::darkGray);
        p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("Choose quote files of the positions' underlying to replay them on."));
        p.restore();
        return;
    }

    double rlo = steps.front().result, rhi = rlo, plo = steps.front().price, phi = plo;
    for (const ReplayStep& s : steps) {
        rlo = std::min(rlo, s.result);
        rhi = std::max(rhi, s.result);
        plo = std::min(plo, s.price);
        phi = std::max(phi, s.price);
    }
    const Axis results = axisOver(rlo, rhi, true);
    const Axis prices = axisOver(plo, phi, false);
    const char* resultMask = results.step >= 1 ? "#,##0;-#,##0" : "#,##0.00;-#,##0.00";
    auto resultText = [&](double v) { return fmt(v, resultMask); };
    auto priceText = [&](double v) { return fmt(v, prices.step >= 1 ? "0" : "0.00"); };

    double leftWidth = 0, rightWidth = 0;
    for (double v = results.lo; v <= results.hi + results.step / 2; v += results.step)
        leftWidth = std::max(leftWidth, metrics.horizontalAdvance(resultText(v)));
    for (double v = prices.lo; v <= prices.hi + prices.step / 2; v += prices.step)
        rightWidth = std::max(rightWidth, metrics.horizontalAdvance(priceText(v)));
    const QRectF plot(area.left() + leftWidth + 12, area.top() + 2 * line,
                      area.width() - leftWidth - rightWidth - 24, area.height() - 4 * line);
    if (plot.width() < 20 || plot.height() < 20) {
        p.restore();
        return;
    }

    const double t0 = static_cast<double>(steps.front().quoteTime.totalSeconds());
    const double span = static_cast<double>(steps.back().quoteTime.totalSeconds()) - t0;
    auto x = [&](const ReplayStep& s) {
        if (!(span > 0)) return plot.center().x();
        return plot.left() + (static_cast<double>(s.quoteTime.totalSeconds()) - t0) / span * plot.width();
    };

    // Grid and the axes' labels: results at the left, prices at the right.
    p.setPen(kGridColour);
    for (double v = results.lo; v <= results.hi + results.step / 2; v += results.step) {
        const double y = results.y(v, plot);
        p.setPen(kGridColour);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(kResultColour);
        const QString text = resultText(v);
        p.drawText(QPointF(plot.left() - 6 - metrics.horizontalAdvance(text), y + metrics.ascent() / 2 - 1),
                   text);
    }
    p.setPen(kPriceColour);
    for (double v = prices.lo; v <= prices.hi + prices.step / 2; v += prices.step)
        p.drawText(QPointF(plot.right() + 6, prices.y(v, plot) + metrics.ascent() / 2 - 1), priceText(v));

    // Quote dates along the bottom, as many as fit.
    p.setPen(Qt::black);
    double lastRight = -1e9;
    for (const ReplayStep& s : steps) {
        const QString text = dateText(s.quoteTime);
        const double w = metrics.horizontalAdvance(text);
        const double cx = x(s);
        // The first and last dates stay under the plot, clear of the axes' figures.
        const double tx = std::clamp(cx, plot.left() + w / 2, plot.right() - w / 2);
        if (tx - w / 2 < lastRight + metrics.horizontalAdvance(QStringLiteral("  "))) continue;
        p.setPen(kGridColour);
        p.drawLine(QPointF(cx, plot.top()), QPointF(cx, plot.bottom()));
        p.setPen(Qt::black);
        centredText(p, tx, plot.bottom() + line, text);
        lastRight = tx + w / 2;
    }

    // The zero line, the frame.
    p.setPen(QPen(Qt::black, 1));
    const double zero = results.y(0, plot);
    p.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);

    // The price, then the result above it.
    QPainterPath price, result;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const QPointF atPrice(x(steps[i]), prices.y(steps[i].price, plot));
        const QPointF atResult(x(steps[i]), results.y(steps[i].result, plot));
        if (i == 0) {
            price.moveTo(atPrice);
            result.moveTo(atResult);
        } else {
            price.lineTo(atPrice);
            result.lineTo(atResult);
        }
    }
    p.setPen(QPen(kPriceColour, 1.5, Qt::DashLine));
    p.drawPath(price);
    p.setPen(QPen(kResultColour, 2.5));
    p.drawPath(result);
    for (const ReplayStep& s : steps) {
        const QColor dot = s.result < 0 ? colors::loss() : colors::profit();
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(QPointF(x(s), results.y(s.result, plot)), 3, 3);
    }

    // The legend above the plot.
    p.setBrush(Qt::NoBrush);
    const double ly = area.top() + line;
    double lx = plot.left();
    p.setPen(QPen(kResultColour, 2.5));
    p.drawLine(QPointF(lx, ly - metrics.ascent() / 3), QPointF(lx + 24, ly - metrics.ascent() / 3));
    p.setPen(Qt::black);
    const QString resultLabel = QStringLiteral("Profit/Loss (US$)");
    p.drawText(QPointF(lx + 30, ly), resultLabel);
    lx += 30 + metrics.horizontalAdvance(resultLabel) + 24;
    p.setPen(QPen(kPriceColour, 1.5, Qt::DashLine));
    p.drawLine(QPointF(lx, ly - metrics.ascent() / 3), QPointF(lx + 24, ly - metrics.ascent() / 3));
    p.setPen(Qt::black);
    p.drawText(QPointF(lx + 30, ly), QStringLiteral("Underlying's price (US$, right)"));
    p.restore();
}

} // namespace vexa::Drafting
