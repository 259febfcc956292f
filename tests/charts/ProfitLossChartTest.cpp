#include "charts/ProfitLossChart.h"

#include "support/Positions.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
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
        input.plot = PlotTransform::forStrategy(strategy, 0, ctx, 564, 340, {});
        strategy.findPoints(0, kNow, ctx);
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
// fill the plot's height, times the zoom slider's factor; a click's picture x is a price.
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
    EXPECT_DOUBLE_EQ(t.y(0), 50 + 0.5 * (340 - 100 - 25));
    // The long call loses its premium and commission (212) at most, and over the prices
    // shown (up to 100) gains up to 100 × (100 − 50) − 212: the range fills 240 pixels.
    const ResultRange range = strategy.resultRange(0, 50 / t.scaleX(), 514 / t.scaleX(), ctx);
    EXPECT_DOUBLE_EQ(range.lo, -212);
    EXPECT_DOUBLE_EQ(t.scaleY(), 240 / (range.hi - range.lo));
    // The slider at 1 nearly doubles the scale, at 199 shrinks it to a hundredth.
    EXPECT_DOUBLE_EQ(PlotTransform::forStrategy(strategy, 0, ctx, 564, 340, {1, 199, 1}).scaleY(),
                     t.scaleY() * 199 / 100);
    EXPECT_DOUBLE_EQ(PlotTransform::forStrategy(strategy, 0, ctx, 564, 340, {1, 199, 199}).scaleY(),
                     t.scaleY() / 100);
    // A flat curve takes the slider's value over its maximum.
    Strategy flat;
    EXPECT_DOUBLE_EQ(PlotTransform::forStrategy(flat, 0, ctx, 564, 340, {}).scaleY(), 100.0 / 199);
}

TEST_F(Chart, NoStrategyGivesABlankPicture) {
    input.strategy = nullptr;
    const QImage img = draw();
    EXPECT_EQ(px(img, 282, 100), 0xFFFFFFu);
}

TEST(StatusStrip, Texts) {
    const StatusTexts t = statusTexts(55, 50, 0.3, -12.5, -212);
    EXPECT_EQ(t.price, QStringLiteral("Predicted Stock Price US$ 55.00 ( +10.00%)"));
    EXPECT_EQ(t.total, QStringLiteral("Total Loss US$ -12.50 ( +94.10%)"));
    EXPECT_TRUE(t.probability.startsWith(QStringLiteral("Probability = ")));
    const StatusTexts zero = statusTexts(0, 50, 0.3, 0, -212);
    EXPECT_EQ(zero.price, QStringLiteral("Predicted Stock Price US$ .00 ( -100.00%)"));
    EXPECT_EQ(zero.total, QStringLiteral("Total Profit US$ .00 ( +100.00%)"));
    EXPECT_EQ(zero.probability, QStringLiteral("Probability = .09% (1:1172)"));
    // Beyond the table no chance is left and the odds have no finite value.
    EXPECT_EQ(statusTexts(0, 50, 0.1, 0, -212).probability, QStringLiteral("Probability = .00% (1:\u221E)"));
    // z = 0 at the bid: certain, odds 1:1.
    EXPECT_EQ(statusTexts(50, 50, 0.3, 0, -1).probability, QStringLiteral("Probability = 100.00% (1:1)"));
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
