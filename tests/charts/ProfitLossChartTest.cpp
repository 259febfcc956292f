#include "charts/ProfitLossChart.h"

#include "charts/ChartText.h"
#include "portfolio/ResultFigures.h"
#include "support/Positions.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::Drafting;

namespace {

const DateTime kNow = DateTime::fromFields(2006, 12, 15, 10, 0);

// A long call at 50 bought for 2.00 with 12 dollars commission; the chain's bid is 50.
struct Chart : ::testing::Test {
    Chain chain;
    Strategy strategy;
    CurveContext ctx;
    ChartInput input;
    Chart() {
        chain.init();
        chain.bid = 50;
        chain.aveVol = 0.3;
        ctx.chain = &chain;
        ctx.now = kNow;
        strategy.options.push_back(
            test::heldOption("Call", 50).buy(2).expiring(DateTime::fromFields(2007, 1, 19, 23, 59)));
        strategy.findPoints(0, kNow, ctx);
        input.plot = PlotTransform::forCurve(strategy, 50, 564, 340, {});
        input.strategy = &strategy;
        input.bid = 50;
        input.aveVol = 0.3;
    }
    QImage draw() { return pl_chart(564, 315, input); }
};

QRgb px(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFF;
}

} // namespace

TEST_F(Chart, CurrentPriceLineGridAndBackground) {
    const QImage img = draw();
    const int centre = 50 + (564 - 100) / 2;
    EXPECT_EQ(px(img, centre, 100), 0xD90000u);       // red current-price line in the centre column
    EXPECT_EQ(px(img, 5, 5), 0xFFFFFFu);              // white outside the plot
    EXPECT_EQ(px(img, 50 + 464 / 20, 60), 0xCCCCCCu); // first grid column
    EXPECT_EQ(px(img, 50, 120), 0x000000u);           // the frame

    input.whiteBackground = false;
    const QImage dark = draw();
    EXPECT_EQ(px(dark, 5, 5), 0x000000u);
    EXPECT_EQ(px(dark, 50 + 464 / 20, 60), 0x323232u);
    EXPECT_EQ(px(dark, 50, 120), 0xFFFFFFu);
    EXPECT_EQ(px(dark, centre, 100), 0xD90000u);
}

TEST_F(Chart, CurveColoursChangeAtTheBreakEven) {
    const QImage img = draw();
    // Loss (flat) part left of the strike and profit far right: look for the curve's
    // colours along the columns.
    auto columnHas = [&](int x, QRgb colour) {
        for (int y = 50; y < 315 - 50; ++y)
            if (px(img, x, y) == colour) return true;
        return false;
    };
    const double xLoss = input.plot.x(40);   // price 40
    const double xProfit = input.plot.x(70); // price 70
    EXPECT_TRUE(columnHas(static_cast<int>(xLoss), 0xD90000u));
    EXPECT_FALSE(columnHas(static_cast<int>(xLoss), 0x00A900u));
    EXPECT_TRUE(columnHas(static_cast<int>(xProfit), 0x00A900u));
}

TEST_F(Chart, PredictedPriceLineAfterAClickOnly) {
    const int x = 400;
    EXPECT_NE(px(draw(), x, 60), 0x0000FFu);
    input.markedPrice = input.plot.price(x);
    EXPECT_EQ(px(draw(), x, 60), 0x0000FFu);
    input.markedPrice = 0; // on the plot's edge: not drawn
    EXPECT_NE(px(draw(), 50, 60), 0x0000FFu);
}

// Prices run from 0 at the plot's left edge to twice the bid at its right edge; results
// have 0 in the middle and the curve's largest loss and profit inside the plot, times the
// zoom slider's factor; a click's picture x is a price.
TEST_F(Chart, ThePlotTransformMapsPricesAndResultsOntoTheCanvas) {
    const PlotTransform& t = input.plot;
    ASSERT_TRUE(t.valid());
    EXPECT_DOUBLE_EQ(t.scaleX(), 0.5 * 464 / 50);
    EXPECT_DOUBLE_EQ(t.x(50), 50 + 464 / 2.0); // the bid in the middle
    EXPECT_NEAR(t.x(0), 50, 1e-9);             // price 0 at the left edge
    EXPECT_NEAR(t.x(100), 514, 1e-9);          // twice the bid at the right edge
    EXPECT_NEAR(t.price(t.pictureX(61.25)), 61.25, 1e-12);
    EXPECT_NEAR(t.price(t.x(42)), 42, 1e-9);
    // Results: zero on the middle row of the picture above the status strip.
    const double middle = 50 + 0.5 * (340 - 100 - 25);
    EXPECT_DOUBLE_EQ(t.y(0), middle);
    // The long call loses its premium and commission (212) at most and, on the curve up to
    // 1.75 × 50, gains 100 × (87.49 − 50) − 212 = 3537 at most: that profit, the larger of
    // the two, stays inside the plot's upper half, close to its edge.
    const double top = 3537;
    EXPECT_NEAR(largestResult(strategy.points, 0, 100), top, 1.0);
    EXPECT_GE(t.y(top), 50.0);
    EXPECT_LT(t.y(top), 50.0 + 0.1 * (middle - 50));
    EXPECT_LE(t.y(-212), 340 - 50 - 25);
    // The slider at 1 nearly doubles the scale, at 199 shrinks it to a hundredth.
    EXPECT_DOUBLE_EQ(PlotTransform::forCurve(strategy, 50, 564, 340, {1, 199, 1}).scaleY(),
                     t.scaleY() * 199 / 100);
    EXPECT_DOUBLE_EQ(PlotTransform::forCurve(strategy, 50, 564, 340, {1, 199, 199}).scaleY(),
                     t.scaleY() / 100);
    // A flat curve takes the slider's value over its maximum.
    Strategy flat;
    EXPECT_DOUBLE_EQ(PlotTransform::forCurve(flat, 50, 564, 340, {}).scaleY(), 100.0 / 199);
}

// A range that only held the results' spread, not their distance from the zero row in the
// middle, put a lopsided curve's larger side off the plot: a short put's loss, a long
// call's profit.
TEST_F(Chart, TheDefaultRangeHoldsTheCurvesLargestLossAndProfit) {
    struct Case {
        const char* name;
        test::HeldOption leg;
    };
    const DateTime expiry = DateTime::fromFields(2007, 1, 19, 23, 59);
    for (const Case& c : {Case{"long call", test::heldOption("Call", 50).buy(2).expiring(expiry)},
                          Case{"short put", test::heldOption("Put", 45).sell(1).expiring(expiry)},
                          Case{"long put", test::heldOption("Put", 55).buy(6).expiring(expiry)}}) {
        SCOPED_TRACE(c.name);
        Strategy s;
        s.options.push_back(c.leg);
        s.findPoints(0, kNow, ctx);
        const PlotTransform t = PlotTransform::forCurve(s, 50, 564, 340, {});
        for (const curvePoint& pt : s.points) {
            EXPECT_GE(t.y(pt.result), 50.0 - 1e-9) << pt.assetValue;
            EXPECT_LE(t.y(pt.result), 340.0 - 50 - 25 + 1e-9) << pt.assetValue;
        }
    }
}

// Zoomed in, the price axis narrows around the centre it was given (the predicted price)
// and the result axis fits the curve over the narrower range; zoomed out it spans 0 to
// twice the bid again.
TEST_F(Chart, ZoomNarrowsThePriceRangeAroundTheCentre) {
    const PlotTransform whole = input.plot;
    const PlotTransform four = PlotTransform::forCurve(strategy, 50, 564, 340, {}, {4, 60});
    EXPECT_DOUBLE_EQ(four.lowPrice(), 60 - 12.5);
    EXPECT_DOUBLE_EQ(four.highPrice(), 60 + 12.5);
    EXPECT_NEAR(four.x(60), 50 + 464 / 2.0, 1e-9);
    EXPECT_NEAR(four.price(four.pictureX(58.3)), 58.3, 1e-12);
    // Over 47.50 to 72.50 the call makes 100 × 22.50 − 212 at most: a larger scale.
    EXPECT_NEAR(largestResult(strategy.points, 47.5, 72.5), 2038, 1.0);
    EXPECT_GT(four.scaleY(), whole.scaleY() * 1.5);
    // Near 0 the range stops at 0; a centre off the curve zooms around the bid.
    EXPECT_DOUBLE_EQ(PlotTransform::priceAxis(564, 340, 50, {2, 14}).lowPrice(), 0);
    EXPECT_DOUBLE_EQ(PlotTransform::priceAxis(564, 340, 50, {2, 500}).lowPrice(), 25);
    EXPECT_DOUBLE_EQ(PlotTransform::priceAxis(564, 340, 50, {1, 60}).lowPrice(), 0);
    // The picture's price labels follow the view: the left edge reads 47.50.
    input.plot = four;
    const QImage zoomed = draw();
    const QImage unzoomed = [&] {
        input.plot = whole;
        return draw();
    }();
    EXPECT_NE(zoomed, unzoomed);
}

// The result labels right of the plot: an index's results in whole dollars or a smaller
// text, never past the picture's edge; on a short canvas every second or fifth row only,
// never one over another.
TEST_F(Chart, ResultLabelsFitBesideThePlotAndDoNotOverlap) {
    Chain index;
    index.init();
    index.bid = 4000;
    index.aveVol = 0.2;
    CurveContext indexCtx = ctx;
    indexCtx.chain = &index;
    Strategy s;
    s.options.push_back(
        test::heldOption("Call", 4000).buy(90, 10).expiring(DateTime::fromFields(2007, 1, 19, 23, 59)));
    s.findPoints(0, kNow, indexCtx);
    input.strategy = &s;
    input.bid = 4000;
    for (const int height : {315, 160}) {
        SCOPED_TRACE(height);
        input.plot = PlotTransform::forCurve(s, 4000, 564, height + kStatusStrip, {});
        const QImage img = pl_chart(564, height, input);
        auto inkOnRow = [&](int y, int from, int to) {
            for (int x = from; x < to; ++x)
                if (qGray(img.pixel(x, y)) < 160) return true; // text, smoothed at its edges
            return false;
        };
        // Nothing written in the picture's last two columns.
        for (int y = 0; y < height; ++y)
            ASSERT_FALSE(inkOnRow(y, 562, 564)) << "a label runs off the picture at row " << y;
        // Rows of text beside the plot come in runs no taller than one line.
        const int line = QFontMetrics(chartFont(input.font, input.textSize)).height();
        int run = 0, runs = 0;
        for (int y = 0; y < height; ++y) {
            if (inkOnRow(y, 516, 562)) {
                if (run++ == 0) ++runs;
                EXPECT_LE(run, line) << "labels overlap at row " << y;
            } else {
                run = 0;
            }
        }
        EXPECT_GE(runs, 3); // the labels are there
    }
}

TEST_F(Chart, NoStrategyGivesABlankPicture) {
    input.strategy = nullptr;
    const QImage img = draw();
    EXPECT_EQ(px(img, 282, 100), 0xFFFFFFu);
}

TEST(StatusStrip, Texts) {
    const StatusTexts t = statusTexts(55, 50, 0.3, -12.5, -212);
    EXPECT_EQ(t.price, QStringLiteral("Predicted Stock Price US$ 55.00 ( +10.00%)"));
    EXPECT_TRUE(t.probability.startsWith(QStringLiteral("A move this large either way: ")));
    const StatusTexts zero = statusTexts(0, 50, 0.3, 0, -212);
    EXPECT_EQ(zero.price, QStringLiteral("Predicted Stock Price US$ .00 ( -100.00%)"));
    EXPECT_EQ(zero.probability, QStringLiteral("A move this large either way: .09%, 1 in 1172"));
    // Beyond the table no chance is left and the odds have no finite value: none given.
    EXPECT_EQ(statusTexts(0, 50, 0.1, 0, -212).probability,
              QStringLiteral("A move this large either way: .00%"));
    // z = 0 at the bid: certain, 1 in 1.
    EXPECT_EQ(statusTexts(50, 50, 0.3, 0, -1).probability,
              QStringLiteral("A move this large either way: 100.00%, 1 in 1"));
}

// Beside the two-sided figure, the chance of ending at or beyond the clicked price under the
// lognormal law of the chance of profit, from the middle of bid and ask. Worked: S = 50,
// σ = 30 %, r = 2 %, T = 0.25: d = (ln(P / S) − (r − σ²/2)·T) / (σ·√T); at or above 55 is
// N(−d) = 24.92 %, at or below 45 is N(d) = 25.44 %.
TEST(StatusStrip, TheOneSidedChanceOfEndingBeyondTheClickedPrice) {
    EXPECT_EQ(statusTexts(55, 49.9, 0.3, 0, -100, 0.25, 50.1, 0.02).beyond,
              QStringLiteral("At or above 55.00: 24.9%"));
    EXPECT_EQ(statusTexts(45, 49.9, 0.3, 0, -100, 0.25, 50.1, 0.02).beyond,
              QStringLiteral("At or below 45.00: 25.4%"));
    EXPECT_NEAR(*chanceBeyond(55, 50, 0.02, 0.3, 0.25), 0.2491814482, 1e-9);
    EXPECT_NEAR(*chanceBeyond(45, 50, 0.02, 0.3, 0.25), 0.2543905690, 1e-9);
    EXPECT_EQ(statusTexts(2682.98, 2304.5, 0.3, 0, -100, 0.25, 2305.1, 0.02).beyond.left(22),
              QStringLiteral("At or above 2,682.98: "));
    // No time left (the exit chart at now): no chance of any kind, and the strip says why.
    for (const double years : {0.0, -0.1}) {
        const StatusTexts none = statusTexts(55, 49.9, 0.3, 0, -100, years, 50.1, 0.02);
        EXPECT_EQ(none.probability, QStringLiteral("No time left: pick a later chart date for the chances"));
        EXPECT_TRUE(none.beyond.isEmpty());
        EXPECT_FALSE(chanceBeyond(55, 50, 0.02, 0.3, years));
    }
    EXPECT_FALSE(chanceBeyond(55, 50, 0.02, 0, 0.25)); // no volatility
}

// The percentage beside the total is the return on the outlay with its sign, the figure
// of the result window: a profit of 6 on 244 is +2.46 %, not |6 / −244 − 1|.
TEST(StatusStrip, ThePercentageIsTheReturnOfTheResultWindow) {
    struct Case {
        double result, cost;
        const char* total;
    };
    for (const Case& c : {Case{6, -244, "Total Profit US$ 6.00 ( +2.46%)"},
                          Case{-829, -1000, "Total Loss US$ -829.00 ( -82.90%)"},
                          Case{-212, -212, "Total Loss US$ -212.00 ( -100.00%)"},
                          Case{150, 300, "Total Profit US$ 150.00 ( +50.00%)"}}) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(statusTexts(55, 50, 0.3, c.result, c.cost).total, QString::fromLatin1(c.total));
        const ResultFigures figures = [&] {
            Strategy s;
            s.options.push_back(test::heldOption("Call", 50).buy(-c.cost / 100 - 0.12));
            return resultFigures(s, 55, c.result);
        }();
        // The result window's return, "#,##0.00" percent, is the strip's figure.
        const QString strip = statusTexts(55, 50, 0.3, c.result, c.cost).total;
        const QString figure = QString::fromStdString(figures.texts[6])
                                   .remove(QLatin1Char(','))
                                   .remove(QLatin1Char('('))
                                   .remove(QLatin1Char(')'));
        EXPECT_TRUE(strip.contains(figure + QLatin1Char('%')))
            << strip.toStdString() << " / " << figure.toStdString();
    }
}

// The chance of the price moving as far as the clicked one counts the time left: σ√T, not
// σ. Worked: 4 dollars from a bid of 50 at 30 % a year is z = 4 / (0.3 · 50 · √T).
TEST(StatusStrip, TheProbabilityCountsTheTimeLeft) {
    for (const double days : {3.0, 300.0}) {
        SCOPED_TRACE(days);
        const double years = days * 86400 / kSecondsPerYear;
        const double z = 4 / (0.3 * 50 * std::sqrt(years));
        const double expected = std::erfc(z / std::sqrt(2.0)); // both tails
        const QString text = statusTexts(54, 50, 0.3, 0, -100, years).probability;
        const QString percent = text.section(QStringLiteral(": "), 1).section(QLatin1Char('%'), 0, 0);
        EXPECT_NEAR(percent.toDouble() / 100, expected, 0.0006) << text.toStdString();
    }
    // 3 days: about a third of a percent; 300 days: about three in four.
    EXPECT_TRUE(statusTexts(54, 50, 0.3, 0, -100, 3 * 86400 / kSecondsPerYear)
                    .probability.startsWith(QStringLiteral("A move this large either way: .3")));
    // Which moment: the last expiration on the exercise chart, the chart date on the exit chart.
    const DateTime now = DateTime::fromFields(2024, 3, 15, 12, 0);
    Strategy s;
    s.options.push_back(
        test::heldOption("Call", 50).buy(2).expiring(DateTime::fromFields(2024, 3, 18, 12, 0)));
    s.options.push_back(
        test::heldOption("Call", 55).sell(1).expiring(DateTime::fromFields(2024, 4, 17, 12, 0)));
    EXPECT_DOUBLE_EQ(chartYears(s, now, std::nullopt), 33 * 86400 / kSecondsPerYear);
    EXPECT_DOUBLE_EQ(chartYears(s, now, DateTime::fromFields(2024, 3, 25, 12, 0)),
                     10 * 86400 / kSecondsPerYear);
    EXPECT_DOUBLE_EQ(chartYears(Strategy(), now, std::nullopt), 1.0);
}

// Dark pixels (text) in the part of the strip around x.
int inkAround(const QImage& canvas, int x) {
    int ink = 0;
    for (int dx = -40; dx <= 40; ++dx)
        for (int y = canvas.height() - 22; y < canvas.height() - 2; ++y)
            ink += qGray(canvas.pixel(x + dx, y)) < 128;
    return ink;
}

TEST_F(Chart, StatusStripLabelsAfterAClickAndABlankCanvasWithoutPositions) {
    QImage canvas(564, 340, QImage::Format_RGB32);
    {
        QPainter p(&canvas);
        paintCanvas(p, canvas.rect(), input, true, kNow); // no click yet: the strip is empty
    }
    for (const double at : {0.2, 0.5, 0.8})
        EXPECT_EQ(inkAround(canvas, static_cast<int>(at * 564)), 0) << at;

    input.markedPrice = input.plot.price(400); // price, probability and total are written
    {
        QPainter p(&canvas);
        paintCanvas(p, canvas.rect(), input, true, kNow);
    }
    for (const double at : {0.2, 0.5, 0.8})
        EXPECT_GT(inkAround(canvas, static_cast<int>(at * 564)), 20) << at;

    Strategy empty;
    input.strategy = &empty;
    {
        QPainter p(&canvas);
        paintCanvas(p, canvas.rect(), input, true, kNow);
    }
    int nonWhite = 0;
    for (int y = 0; y < canvas.height(); y += 3)
        for (int x = 0; x < canvas.width(); x += 3)
            nonWhite += px(canvas, x, y) != 0xFFFFFFu;
    EXPECT_EQ(nonWhite, 0); // an empty strategy leaves the whole canvas blank
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
