// The document window's charts: the strategy built from the selected positions and the
// exercise chart drawn from it.
#include "model/Text.h"
#include "ui/MainWindow.h"
#include "ui/PortfolioTableModel.h"
#include "ui/ProfitLossCanvas.h"
#include "ui/TableViews.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QSlider>
#include <QTabWidget>

#include <set>

namespace vexa {

// Builds the exercise chart page. The canvas holds no data of its own: it pulls the chart input,
// the drawable flag, the time and whether any positions exist through these hooks on each call. A
// click is kept as text in theClick, which chartInput reads back.
QWidget* MainWindow::buildExerciseChartPage() {
    auto* page = new QWidget;
    ProfitLossCanvas::Hooks hooks;
    hooks.input = [this] { return chartInput(); };
    hooks.drawable = [this] { return change; };
    hooks.now = [this] { return now(); };
    hooks.hasPositions = [this] { return portfolioModel_ && portfolioModel_->rowCount() > 0; };
    // The click is stored as "pictureX y". chartInput reads only the first word, so y is kept but
    // not used on this path.
    hooks.clicked = [this](double pictureX, int y) {
        theClick = QString::number(pictureX) + QLatin1Char(' ') + QString::number(y);
    };
    // A resize resamples the curve only while the exercise tab is current and a strategy exists.
    // Otherwise the next doTheUpdateThing samples it.
    hooks.resized = [this] {
        if (shifter_ && shifter_->currentIndex() == ExerciseChart && stratego) sampleExerciseCurve();
    };
    callPGraph_ = new ProfitLossCanvas(hooks, page);
    callPGraph_->setObjectName(QStringLiteral("CallPGraph"));
    chartMover_ = new QSlider(Qt::Vertical, page);
    chartMover_->setObjectName(QStringLiteral("ChartMover"));
    // The range 1 to 199 starts at 100, its middle, so the zoom can move the same number of steps
    // either way.
    chartMover_->setRange(1, 199);
    chartMover_->setSingleStep(1);
    chartMover_->setPageStep(5);
    chartMover_->setValue(100);
    chartMover_->setInvertedAppearance(true); // up zooms in: a smaller value
    chartMover_->setFixedWidth(16);
    chartMover_->setToolTip(QStringLiteral(
        "Slide this bar upwards to decreases the Y axis scale (zoom in on the graph) or slide in downwards to "
        "increase the Y axis scale (zoom out)."));
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(callPGraph_, 1);
    layout->addWidget(chartMover_);
    // The curve is resampled before the repaint, so the new slider value is used in the very next
    // paint.
    connect(chartMover_, &QSlider::valueChanged, this, [this] {
        if (stratego) sampleExerciseCurve();
        callPGraph_->update();
    });
    return page;
}

// When there is no canvas, width and height keep CurveContext's defaults. The slider triple is
// filled only when the slider exists.
CurveContext MainWindow::curveContext() const {
    CurveContext ctx;
    if (callPGraph_) {
        ctx.width = callPGraph_->width();
        ctx.height = callPGraph_->height();
    }
    ctx.margin = Drafting::margin;
    ctx.chain = selectedChain().get();
    if (chartMover_) ctx.chartMover = {chartMover_->minimum(), chartMover_->maximum(), chartMover_->value()};
    ctx.exitMover = ctx.chartMover; // the exit chart's slider comes with the exit chart
    ctx.rfRate = prefs_.rfRate;
    ctx.flatFee = prefs_.flatFee;
    ctx.CperT = prefs_.CperT;
    ctx.now = now();
    return ctx;
}

// The bid and the volatilities are set only when a chain is selected. clickX is set only when the
// first word of theClick parses as a number.
Drafting::ChartInput MainWindow::chartInput() const {
    Drafting::ChartInput in;
    in.strategy = stratego.get();
    if (const ChainPtr chain = selectedChain()) {
        in.bid = chain->bid;
        in.aveVol = chain->aveVol;
        in.histVol = chain->histVol;
    }
    in.whiteBackground = prefs_.background;
    in.font = QString::fromStdString(prefs_.userFont);
    in.textSize = charttextsize;
    if (!theClick.isEmpty()) {
        bool ok = false;
        const double x = theClick.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
        if (ok) in.clickX = x;
    }
    return in;
}

void MainWindow::sampleExerciseCurve() {
    const CurveContext ctx = curveContext();
    // The bid must be positive, because it is a divisor below. A NaN bid also fails this test.
    if (!stratego || !(ctx.bid() > 0)) return;
    // This puts the bid at half the drawable width. For example, with width 600, margin 50 and bid
    // 100: 0.5 × 500 / 100 = 2.5 pixels per unit of price, so price 100 lands 250 pixels in.
    stratego->scaleX = 0.5 * (ctx.width - 2 * ctx.margin) / ctx.bid();
    stratego->getScaleY(0, ctx);
    stratego->findPoints(0, ctx.now, ctx);
}

// Each call throws away the old strategy and starts a fresh one. It is filled only when a position
// is selected, every selected position's chain is loaded, and one of the three chart tabs is
// current. In every other case the strategy stays empty after init.
void MainWindow::doTheUpdateThing() {
    if (!summaryBox_ || !portfolioModel_ || !shifter_) return;
    // The selected positions, each of which must have its chain loaded.
    std::set<const Asset*> chosen;
    // selectedIndexes returns one index per selected cell. The set collapses several cells of the
    // same row into one position.
    if (summaryBox_->selectionModel())
        for (const QModelIndex& index : summaryBox_->selectionModel()->selectedIndexes())
            if (const AssetPtr p = portfolioModel_->positionAt(index.row())) chosen.insert(p.get());
    bool everyChainLoaded = true;
    for (const Asset* p : chosen) {
        // An option is matched through its asset field and any other position through its Ticker.
        // In both cases the match is against the first word of a loaded chain's asset.
        const std::string& symbol = p->isOption() ? p->asset : p->Ticker;
        const bool found = std::any_of(montages.begin(), montages.end(),
                                       [&](const ChainPtr& c) { return c && text::sameFirstWord(c->asset, symbol); });
        everyChainLoaded = everyChainLoaded && found;
    }

    // This raises the flag that the canvas's drawable hook returns.
    change = true;
    stratego = std::make_shared<Strategy>();
    stratego->init();
    const int tab = shifter_->currentIndex();
    if (everyChainLoaded && !chosen.empty() && tab >= 0 && tab <= 2) {
        // Positions are added in portfolio order, not in the order they were selected.
        for (const AssetPtr& a : myPortfolio.assets)
            if (chosen.count(a.get())) stratego->assets.push_back(a);
        for (const OptionPtr& o : myPortfolio.options)
            if (chosen.count(o.get())) stratego->options.push_back(o);
        if (tab == ExerciseChart) sampleExerciseCurve();
    }
    // The canvas repaints even when the strategy stayed empty.
    if (tab == ExerciseChart && callPGraph_) callPGraph_->update();
}

} // namespace vexa
