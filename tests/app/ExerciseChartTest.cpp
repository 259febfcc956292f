#include "AppFixture.h"
#include "portfolio/Trade.h"
#include "support/TinyChain.h"
#include "ui/PortfolioTableModel.h"
#include "ui/ProfitLossCanvas.h"
#include "ui/TableViews.h"
#include "ui/pages/ProfitLossPage.h"

#include <QSlider>
#include <QTabWidget>
#include <QTest>

using namespace vexa;

namespace {

// A window with the tiny chain and one bought call at 50, on the exercise chart.
class ExerciseChart : public AppFixture {
protected:
    MainWindow* w = nullptr;
    ChainPtr xyz;

    void SetUp() override {
        AppFixture::SetUp();
        w = &openWindow();
        w->resize(900, 560);
        w->show();
        xyz = tinyChain();
        w->document().addChain(xyz);
        TradeTicket t{OpKind::BuyCalls, 0, 1, 0, newCommission(app->prifs, 1)};
        t.price = proposedPrice(*xyz, t);
        ASSERT_NE(w->document().recordTrade(*xyz, t), nullptr);
        w->shifter()->setCurrentIndex(MainWindow::ExerciseChart);
        QApplication::processEvents();
    }

    int positionRow() {
        for (int row = 0; row < w->portfolioModel()->rowCount(); ++row)
            if (w->portfolioModel()->positionAt(row)) return row;
        return -1;
    }
    void selectPosition() {
        w->summaryBox()->selectionModel()->select(w->portfolioModel()->index(positionRow(), 0),
                                                  QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    }
    QImage canvas() { return w->callPGraph()->grab().toImage(); }
};

QRgb rgb(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFF;
}

} // namespace

TEST_F(ExerciseChart, SelectingAPositionBuildsAndDrawsItsStrategy) {
    EXPECT_TRUE(w->doc().strategy().options.empty());
    selectPosition();
    ASSERT_EQ(w->doc().strategy().options.size(), 1u);
    const double width = w->callPGraph()->width();
    EXPECT_NEAR(w->exercisePage()->plot().scaleX(), 0.5 * (width - 100) / 49.9, 1e-9);
    EXPECT_FALSE(w->exercisePage()->curve().points.empty());
    const QImage img = canvas();
    // The picture is drawn 25 pixels left and up: the current-price line stands at the
    // plot's centre, m + PW / 2 − 25 on the canvas.
    const int centre = static_cast<int>(50 + (width - 100) / 2 - 25);
    bool red = false;
    for (int dx = -1; dx <= 1; ++dx)
        red = red || rgb(img, centre + dx, 60) == 0xD90000u;
    EXPECT_TRUE(red);
}

TEST_F(ExerciseChart, AClickSetsThePredictedPriceAndTheStatusStrip) {
    selectPosition();
    const int x = w->callPGraph()->width() * 3 / 4;
    QTest::mouseClick(w->callPGraph(), Qt::LeftButton, {}, QPoint(x, 100));
    // The picture x of the canvas x (the picture is drawn 25 pixels to the left), as a price.
    ASSERT_TRUE(w->doc().markedPrice().has_value());
    EXPECT_NEAR(*w->doc().markedPrice(), w->exercisePage()->plot().price(x + 25), 1e-9);
    const QImage img = canvas();
    bool blue = false;
    for (int y = 40; y < 200 && !blue; ++y)
        blue = rgb(img, x, y) == 0x0000FFu;
    EXPECT_TRUE(blue);
}

TEST_F(ExerciseChart, NothingSelectedLeavesTheCanvasBlankAndTheSliderRescales) {
    const QImage blank = canvas();
    EXPECT_EQ(rgb(blank, blank.width() / 2, blank.height() / 2), 0xFFFFFFu);
    selectPosition();
    const double before = w->exercisePage()->plot().scaleY();
    w->chartMover()->setValue(199); // slid down: zoomed out
    EXPECT_LT(w->exercisePage()->plot().scaleY(), before);
    // With no chain for the selected position nothing is drawn.
    w->summaryBox()->clearSelection();
    EXPECT_TRUE(w->doc().strategy().options.empty());
}
