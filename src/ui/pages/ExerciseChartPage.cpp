/*
 * Puts a profit/loss canvas beside a vertical zoom slider and feeds the canvas through hooks. The
 * canvas pulls its chart input, drawable flag, clock and positions test from the page. The page
 * recomputes the curve points of the document's strategy when the canvas resizes or the slider
 * moves. A canvas click is stored in the window state as text and read back as the chart's click
 * x.
 */
#include "ui/pages/ExerciseChartPage.h"

#include "ui/ProfitLossCanvas.h"

#include <QHBoxLayout>
#include <QSlider>

namespace vexa {

ExerciseChartPage::ExerciseChartPage(const PageContext& ctx, QWidget* parent)
    : Page(ctx, "ExerciseChartPage", parent) {
    ProfitLossCanvas::Hooks hooks;
    hooks.input = [this] { return chartInput(); };
    hooks.drawable = [this] { return ctx_.doc.change; };
    hooks.now = [this] { return ctx_.clock.now(); };
    hooks.hasPositions = [this] { return ctx_.doc.hasPositions(); };
    hooks.clicked = [this](double pictureX, int y) {
        // Stored as "x y" text; chartInput reads back only the first field.
        ctx_.state.theClick = QString::number(pictureX) + QLatin1Char(' ') + QString::number(y);
    };
    hooks.resized = [this] {
        // Hidden pages skip sampling; refresh samples again once the window calls it on the shown
        // page.
        if (isVisible()) sample();
    };
    canvas_ = new ProfitLossCanvas(hooks, this);
    canvas_->setObjectName(QStringLiteral("CallPGraph"));
    slider_ = new QSlider(Qt::Vertical, this);
    slider_->setObjectName(QStringLiteral("ChartMover"));
    // The range runs from 1 to 199 with 100 in the middle; the curves receive it as chartMover.
    slider_->setRange(1, 199);
    slider_->setSingleStep(1);
    slider_->setPageStep(5);
    slider_->setValue(100);
    slider_->setInvertedAppearance(true); // up zooms in: a smaller value
    slider_->setFixedWidth(16);
    slider_->setToolTip(QStringLiteral(
        "Slide this bar upwards to decreases the Y axis scale (zoom in on the graph) or slide in downwards to "
        "increase the Y axis scale (zoom out)."));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(canvas_, 1);
    layout->addWidget(slider_);
    // Each slider move samples the curve again and repaints.
    connect(slider_, &QSlider::valueChanged, this, &ExerciseChartPage::refresh);
}

CurveContext ExerciseChartPage::curveContext() const {
    CurveContext ctx;
    ctx.width = canvas_->width();
    ctx.height = canvas_->height();
    ctx.margin = Drafting::margin;
    ctx.chain = ctx_.doc.selectedChain().get();
    ctx.chartMover = {slider_->minimum(), slider_->maximum(), slider_->value()};
    ctx.exitMover = ctx.chartMover; // the exit chart's slider comes with the exit chart
    const Preference& prefs = ctx_.doc.prefs();
    ctx.rfRate = prefs.rfRate;
    ctx.flatFee = prefs.flatFee;
    ctx.CperT = prefs.CperT;
    ctx.now = ctx_.clock.now();
    return ctx;
}

Drafting::ChartInput ExerciseChartPage::chartInput() const {
    Drafting::ChartInput in;
    in.strategy = ctx_.doc.stratego.get();
    if (const ChainPtr chain = ctx_.doc.selectedChain()) {
        in.bid = chain->bid;
        in.aveVol = chain->aveVol;
        in.histVol = chain->histVol;
    }
    const Preference& prefs = ctx_.doc.prefs();
    in.whiteBackground = prefs.background;
    in.font = QString::fromStdString(prefs.userFont);
    in.textSize = ctx_.state.charttextsize;
    if (!ctx_.state.theClick.isEmpty()) {
        bool ok = false;
        // Only the first space-separated field, the picture x, is used. Text that is not a number
        // leaves clickX unset.
        const double x = ctx_.state.theClick.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
        if (ok) in.clickX = x;
    }
    return in;
}

void ExerciseChartPage::sample() {
    Strategy* strategy = ctx_.doc.stratego.get();
    const CurveContext ctx = curveContext();
    // Nothing is sampled without a strategy, without positions, or without a positive bid. Written
    // as !(bid > 0), the test also rejects a NaN bid, which would otherwise reach the division
    // below.
    if (!strategy || (strategy->assets.empty() && strategy->options.empty()) || !(ctx.bid() > 0)) return;
    // For example, width 800, margin 50 and bid 100 give 0.5 * 700 / 100 = 3.5 pixels per price
    // unit, so the bid lands halfway across the drawable width.
    strategy->scaleX = 0.5 * (ctx.width - 2 * ctx.margin) / ctx.bid();
    strategy->getScaleY(0, ctx);
    strategy->findPoints(0, ctx.now, ctx);
}

void ExerciseChartPage::refresh() {
    sample();
    canvas_->update();
}

} // namespace vexa
