#include "charts/ProfitLossChart.h"

#include "charts/ChartColors.h"
#include "charts/ChartText.h"
#include "model/Format.h"
#include "pricing/NormalTable.h"

#include <QDate>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vexa::Drafting {
ChartColours coloursFor(bool white) {
    if (white) return {Qt::white, QColor(204, 204, 204), Qt::black};
    return {Qt::black, QColor(50, 50, 50), Qt::white};
}

void drawFrame(QPainter& painter, const std::vector<QPointF>& points, int baseline, const QString& axis,
               const QColor& colour) {
    if (points.empty()) return;
    double d = std::numeric_limits<double>::infinity();
    const bool alongY = axis == QStringLiteral("y"), alongX = axis == QStringLiteral("x");
    for (const QPointF& pt : points) {
        if (alongY)
            d = std::min(d, std::max(0.0, baseline - pt.y()));
        else if (alongX)
            d = std::min(d, std::max(0.0, pt.x() - baseline));
    }
    if (!alongY && !alongX) d = 0;
    QPolygon polygon;
    polygon.reserve(static_cast<int>(points.size()));
    for (const QPointF& pt : points) {
        const int x = static_cast<int>(std::lround(pt.x())), y = static_cast<int>(std::lround(pt.y()));
        if (alongY)
            polygon << QPoint(x, static_cast<int>(std::lround(y + d)));
        else if (alongX)
            polygon << QPoint(static_cast<int>(std::lround(x - d)), y);
        else
            polygon << QPoint(x, y);
    }
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(polygon);
}

QImage pl_chart(int width, int height, const ChartInput& in) {
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!in.strategy) return image;
    QPainter p(&image);
    paintPlChart(p, width, height, in);
    return image;
}

void paintPlChart(QPainter& p, int width, int height, const ChartInput& in) {
    const Strategy* s = in.strategy;
    if (!s) return;
    const PlotTransform& plot = in.plot;
    const ChartColours colours = coloursFor(in.whiteBackground);
    p.save();
    p.setClipRect(QRect(0, 0, width, height), Qt::IntersectClip);
    p.fillRect(QRect(0, 0, width, height), colours.background);

    const double m = margin, W = width, Hp = height;
    const double PW = W - 2 * m, PH = Hp - 2 * m;
    const double v = (in.histVol > 0 ? in.histVol : in.aveVol) * std::sqrt(std::max(0.0, in.years));

    p.setPen(QPen(colours.grid, 1));
    for (int j = 1; j <= 20; ++j) {
        p.drawLine(QPointF(m + j * PW / 20, m), QPointF(m + j * PW / 20, Hp - m));
        p.drawLine(QPointF(m, m + j * PH / 20), QPointF(W - m, m + j * PH / 20));
    }

    // How likely each price is: the normal upper tail of its distance from the bid.
    if (v > 0 && plot.scaleX() > 0 && in.bid > 0) {
        std::vector<QPointF> outline;
        outline.reserve(static_cast<std::size_t>(PW) + 1);
        for (int u = static_cast<int>(m); u <= static_cast<int>(W - m); ++u) {
            const double price = plot.price(u);
            const double z = std::fabs(price - in.bid) / v / in.bid;
            outline.emplace_back(u, (Hp - m) - occurrence(z) * Hp);
        }
        drawFrame(p, outline, static_cast<int>(Hp - m), QStringLiteral("y"), colours.grid);
    }

    p.setPen(QPen(colours.axis, 1));
    p.drawLine(QPointF(m, m + 0.5 * PH), QPointF(W - m, m + 0.5 * PH));
    p.drawRect(QRectF(m, m, PW, PH));
    // The current price, where the view shows it.
    const double bidX = plot.valid() && in.bid > 0 ? plot.pictureX(in.bid) : m + 0.5 * PW;
    if (bidX >= m && bidX <= W - m) {
        p.setPen(QPen(rgb(0xD90000), 1));
        p.drawLine(QPointF(bidX, m), QPointF(bidX, Hp - m));
    }

    p.setPen(QPen(colours.axis, 1));
    const QFont labelFont = chartFont(in.font, in.textSize);
    p.setFont(labelFont);
    // Labels that would run into each other are thinned to every second, fifth or tenth
    // one, so the middle row and column keep theirs.
    auto thinned = [](double room, double needed) {
        for (const int every : {1, 2, 5, 10})
            if (needed <= every * room) return every;
        return 20;
    };
    if (plot.scaleX() != 0) {
        const int widest = p.fontMetrics().horizontalAdvance(fmt(plot.highPrice(), "#.00;(#.00)"));
        const int every = thinned(PW / 20, widest + 4);
        for (int j = 0; j <= 20; j += every) {
            const QString price = fmt(plot.lowPrice() + j / 20.0 * PW / plot.scaleX(), "#.00;(#.00)");
            centredText(p, m + j * PW / 20, (Hp - m) + in.textSize + price.size(), price);
        }
    }
    if (plot.scaleY() != 0) {
        // The results have the margin right of the plot: whole dollars once a row is worth
        // a dollar or more, then a smaller text, rather than running off the picture.
        const double step = PH / 20 / plot.scaleY();
        const char* mask = "#.00;(#.00)";
        auto result = [&](int j) { return fmt((j / 20.0 - 0.5) * PH / plot.scaleY(), mask); };
        const double room = m - 4;
        auto widest = [&] {
            return std::max(p.fontMetrics().horizontalAdvance(result(0)),
                            p.fontMetrics().horizontalAdvance(result(20)));
        };
        if (widest() > room && step >= 1) mask = "#;(#)";
        for (int size = in.textSize - 1; size >= 6 && widest() > room; --size)
            p.setFont(chartFont(in.font, size));
        const int every = thinned(PH / 20, p.fontMetrics().height());
        for (int j = 0; j <= 20; j += every)
            p.drawText(QPointF(W - m + 2, Hp - j * PH / 20 - m), result(j));
        p.setFont(labelFont);
    }

    // Results beyond the plot's range would run over the labels: the curve stays inside.
    p.save();
    p.setClipRect(QRectF(m, m, PW + 1, PH + 1));
    for (std::size_t j = 0; j + 1 < s->points.size(); ++j) {
        const curvePoint& a = s->points[j];
        const curvePoint& b = s->points[j + 1];
        p.setPen(QPen(b.loss() ? colors::loss() : colors::profit(), 2));
        p.drawLine(QPointF(plot.x(a.assetValue), plot.y(a.result)),
                   QPointF(plot.x(b.assetValue), plot.y(b.result)));
    }
    p.restore();

    if (in.markedPrice && plot.valid()) {
        const double x = plot.pictureX(*in.markedPrice);
        if (m < x && x < W - m) {
            p.setPen(QPen(QColor(0, 0, 255), 1));
            p.drawLine(QPointF(x, m), QPointF(x, Hp - m));
        }
    }
    p.restore();
}

StatusTexts statusTexts(double P, double b, double a, double result, double cost, double years, double ask,
                        double rfRate) {
    StatusTexts t;
    t.price = QStringLiteral("Predicted Stock Price ") + fmt(P, "\\U\\S\\$\\ #.00") + QStringLiteral(" ( ") +
              fmt(b != 0 ? (P - b) / b : 0.0, "+#.00%;-#.00%") + QStringLiteral(")");
    const double change = cost != 0 ? result / std::fabs(cost) : 0.0;
    t.total = (result < 0 ? QStringLiteral("Total Loss ") : QStringLiteral("Total Profit ")) +
              fmt(result, "\\U\\S\\$\\ #.00") + QStringLiteral(" ( ") + fmt(change, "+#.00%;-#.00%") +
              QStringLiteral(")");
    // At the very moment the chart values at, the price is what it is: no chance to speak of.
    if (!(years > 0)) {
        t.probability = QStringLiteral("No time left: pick a later chart date for the chances");
        return t;
    }
    const double spread = a * std::sqrt(years);
    const double z =
        (spread > 0 && b != 0) ? std::fabs(P - b) / spread / b : std::numeric_limits<double>::infinity();
    const double q = 2 * occurrence(z);
    // With no chance at all the odds have no finite value and are left out.
    t.probability = QStringLiteral("A move this large either way: ") + fmt(q, "#.00%") +
                    (q > 0 ? QStringLiteral(", 1 in ") + QString::number(std::llround(1 / q)) : QString());
    const double S = ask > 0 && b > 0 ? 0.5 * (b + ask) : b;
    if (const std::optional<double> chance = chanceBeyond(P, S, rfRate, a, years))
        t.beyond = (P >= S ? QStringLiteral("At or above ") : QStringLiteral("At or below ")) +
                   fmt(P, "#,##0.00") + QStringLiteral(": ") + fmt(*chance, "0.0%");
    return t;
}

ChartOutlook chartOutlook(const Strategy& sampled, bool exitChart, const CurveContext& ctx, double years) {
    ChartOutlook out;
    // At the moment the chart values at nothing is left to chance.
    if (!ctx.chain || (sampled.options.empty() && sampled.assets.empty()) || !(years > 0)) return out;
    const Chain& c = *ctx.chain;
    const double S = c.ask > 0 && c.bid > 0 ? 0.5 * (c.bid + c.ask) : c.bid;
    if (!(S > 0)) return out;
    const std::vector<curvePoint> curve = exitChart ? sampled.points : exerciseCorners(sampled, ctx.now, S);
    if (curve.empty()) return out;
    if (c.aveVol > 0) out.implied = lognormalOutlook(curve, S, ctx.rfRate, c.aveVol, years);
    if (c.histVol > 0) out.historical = lognormalOutlook(curve, S, ctx.rfRate, c.histVol, years);
    return out;
}

QString outlookText(const ChartOutlook& o) {
    if (!o.implied) return {};
    const char* money = "\\U\\S\\$\\ #,##0.00;\\U\\S\\$\\ -#,##0.00";
    QString text = QStringLiteral("Chance of Profit ") + fmt(o.implied->chanceOfProfit, "0.00%") +
                   QStringLiteral(" \u00B7 Expected ") + fmt(o.implied->expectedResult, money);
    if (o.historical)
        text += QStringLiteral(" (history: ") + fmt(o.historical->chanceOfProfit, "0.00%") +
                QStringLiteral(" \u00B7 ") + fmt(o.historical->expectedResult, money) + QLatin1Char(')');
    return text;
}

double chartYears(const Strategy& strategy, const DateTime& now, const std::optional<DateTime>& exitDate) {
    if (exitDate) return std::max(0.0, yearsBetween(now, *exitDate));
    std::optional<DateTime> last;
    for (const OptionPtr& o : strategy.options)
        if (o && !o->expiration.isNull() && (!last || o->expiration > *last)) last = o->expiration;
    if (!last) return 1.0;
    return std::max(0.0, yearsBetween(now, *last));
}

void paintCanvas(QPainter& p, const QRect& canvas, const ChartInput& in, bool draw, const DateTime& now,
                 const ExitCanvas* exit) {
    const ChartColours colours = coloursFor(in.whiteBackground);
    p.fillRect(canvas, colours.background);
    const Strategy* s = in.strategy;
    if (!draw || !s || (s->assets.empty() && s->options.empty())) return;
    if (exit && !(exit->ctx && s->canDraw(*exit->ctx))) return;
    const int W = canvas.width(), H = canvas.height();
    p.save();
    p.setClipRect(canvas, Qt::IntersectClip);
    p.translate(canvas.topLeft());
    p.save();
    p.translate(-margin / 2.0, -margin / 2.0);
    paintPlChart(p, W, H - kStatusStrip, in);
    p.restore();
    p.setPen(QPen(colours.axis, 1));
    p.setBrush(Qt::NoBrush);
    if (exit && exit->chartDate) {
        p.setFont(chartFont(in.font, in.textSize));
        p.drawText(QPointF(5, H - 30), QStringLiteral("Chart Date: ") + longDateText(*exit->chartDate));
    }
    if (const QString outlook = outlookText(in.outlook); !outlook.isEmpty()) {
        p.setFont(chartFont(in.font, in.textSize));
        p.drawText(QPointF(5, exit && exit->chartDate ? H - 30 - p.fontMetrics().height() : H - 30), outlook);
    }
    if (in.sensitivities) {
        p.setFont(chartFont(in.font, in.textSize));
        const QString text = sensitivitiesText(*in.sensitivities);
        p.drawText(QPointF(W - 5 - p.fontMetrics().horizontalAdvance(text), H - 30), text);
    }
    p.drawRect(QRect(0, H - kStatusStrip, W - 1, kStatusStrip - 1));
    if (in.markedPrice && in.plot.scaleX() != 0) {
        const double P = *in.markedPrice;
        const double result =
            exit ? s->findExitResult(P, exit->chartDate.value_or(now), *exit->ctx) : s->findResult(P, now);
        StatusTexts t = statusTexts(P, in.bid, in.aveVol, result, s->findCost(), in.years, in.ask, in.rfRate);
        if (exit && !s->checkValidness(now))
            t.total = QStringLiteral("At least one of the selected options  has expired.");
        // The price and the total have a third of the strip less a little each, the chances
        // the middle, on two lines when they have two; a narrow canvas writes them smaller
        // rather than over one another.
        const double side = W * 0.3 - 4, middle = W * 0.4 - 4;
        const bool twoLines = !t.beyond.isEmpty();
        int size = in.textSize + 2;
        auto fits = [&] {
            const QFontMetrics metrics(chartFont(in.font, size));
            const bool sides =
                std::max(metrics.horizontalAdvance(t.price), metrics.horizontalAdvance(t.total)) <= side;
            const bool centre = std::max(metrics.horizontalAdvance(t.probability),
                                         metrics.horizontalAdvance(t.beyond)) <= middle;
            const bool high = !twoLines || 2 * metrics.height() <= kStatusStrip;
            return sides && centre && high;
        };
        while (size > 6 && !fits())
            --size;
        p.setFont(chartFont(in.font, size));
        centredText(p, 0.15 * W + 2, H - 8, t.price);
        centredText(p, 0.85 * W - 2, H - 8, t.total);
        if (twoLines) {
            const int line = p.fontMetrics().height();
            centredText(p, 0.5 * W, H - 4 - line, t.probability);
            centredText(p, 0.5 * W, H - 4, t.beyond);
        } else {
            centredText(p, 0.5 * W, H - 8, t.probability);
        }
    }
    p.restore();
}

QString sensitivitiesText(const Sensitivities& s) {
    const char* mask = "#,##0.00;-#,##0.00;0.00";
    return QStringLiteral("\u0394 ") + fmt(s.delta, mask) + QStringLiteral("  \u0393 ") + fmt(s.gamma, mask) +
           QStringLiteral("  \u0398 ") + fmt(s.theta, mask) + QStringLiteral("  \u03BD ") +
           fmt(s.vega, mask) + QStringLiteral("  \u03C1 ") + fmt(s.rho, mask);
}

QString longDateText(const DateTime& date) {
    const QDate day(date.year(), date.month(), date.day());
    return QLocale(QLocale::English).toString(day, QLocale::LongFormat);
}

} // namespace vexa::Drafting
