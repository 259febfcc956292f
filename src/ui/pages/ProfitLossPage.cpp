/*
 * Draws either the exercise or the exit profit/loss chart, as chosen by kind, beside a zoom
 * slider. sample takes the document's strategy into curve_ and finds its points, at now for
 * exercise or at the valuation date for exit. It then derives plot_, which maps between prices and
 * picture x, and outlook_. chartInput packs these with the chain, the preferences and the
 * sensitivities for painting. Canvas clicks become priceMarked or resultsRequested through plot_,
 * and each resize or slider move samples again.
 */
#include "ui/pages/ProfitLossPage.h"

#include "ui/ProfitLossCanvas.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>

namespace vexa {

ProfitLossPage::ProfitLossPage(const PageContext& ctx, Kind kind, QWidget* parent)
    : Page(ctx, kind == Exercise ? "ExerciseChartPage" : "ExitChartPage", parent), kind_(kind) {
    curve_.init();
    ProfitLossCanvas::Hooks hooks;
    hooks.paint = [this](QPainter& p, const QSize& size) { paintChart(p, size); };
    hooks.picture = [this](const QSize& size) {
        // The picture is kStatusStrip pixels shorter than the canvas.
        return Drafting::pl_chart(size.width(), size.height() - Drafting::kStatusStrip, chartInput());
    };
    hooks.hasPositions = [this] { return ctx_.doc.hasPositions(); };
    hooks.clicked = [this](double pictureX, int) {
        // Clicks before plot_ is valid are dropped. Otherwise the picture x is converted to a
        // price.
        if (plot_.valid()) Q_EMIT priceMarked(plot_.price(pictureX));
    };
    hooks.contextClick = [this](const QPoint& global, double pictureX) {
        if (plot_.valid()) Q_EMIT resultsRequested(global, plot_.price(pictureX));
    };
    hooks.resized = [this] {
        if (isVisible()) sample();
    };
    canvas_ = new ProfitLossCanvas(hooks, this);
    canvas_->setObjectName(kind == Exercise ? QStringLiteral("CallPGraph") : QStringLiteral("ValuePrice"));
    slider_ = new QSlider(Qt::Vertical, this);
    slider_->setObjectName(kind == Exercise ? QStringLiteral("ChartMover") : QStringLiteral("ExitMover"));
    slider_->setRange(1, 199);
    slider_->setSingleStep(1);
    slider_->setPageStep(5);
    slider_->setValue(100);
    slider_->setInvertedAppearance(true); // up zooms in: a smaller value
    slider_->setFixedWidth(16);
    slider_->setToolTip(QStringLiteral("Slide this bar upwards to decreases the Y axis scale (zoom in on the "
                                       "graph) or slide in downwards to "
                                       "increase the Y axis scale (zoom out)."));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(canvas_, 1);
    layout->addWidget(slider_);
    connect(slider_, &QSlider::valueChanged, this, &ProfitLossPage::refresh);
}

Drafting::ChartInput ProfitLossPage::chartInput() const {
    Drafting::ChartInput in;
    in.strategy = &curve_;
    in.plot = plot_;
    if (const ConstChainPtr chain = ctx_.doc.selectedChain()) {
        in.bid = chain->bid;
        in.ask = chain->ask;
        in.aveVol = chain->aveVol;
        in.histVol = chain->histVol;
    }
    const Preference& prefs = ctx_.doc.prefs();
    in.rfRate = prefs.rfRate;
    in.whiteBackground = prefs.background;
    in.font = QString::fromStdString(prefs.userFont);
    in.textSize = ctx_.state.charttextsize;
    in.markedPrice = ctx_.doc.markedPrice();
    const Strategy& positions = ctx_.doc.strategy();
    in.years = years();
    in.outlook = outlook_;
    // Sensitivities are worked out only when there are positions, valued at the document's
    // valuation date.
    if (!positions.options.empty() || !positions.assets.empty())
        in.sensitivities = positions.sensitivities(ctx_.doc.valuationDate(), valuationOf(ctx_.doc));
    return in;
}

void ProfitLossPage::paintChart(QPainter& p, const QSize& size) const {
    const Drafting::ChartInput in = chartInput();
    const QRect area(QPoint(0, 0), size);
    const DateTime now = ctx_.doc.now();
    // The exercise chart paints without an exit canvas; the exit chart adds the valuation context
    // and the chart date.
    if (kind_ == Exercise) {
        Drafting::paintCanvas(p, area, in, ctx_.doc.chartsReady(), now);
        return;
    }
    // curve lives until paintCanvas returns, and exit points to it only for that call.
    const CurveContext curve = valuationOf(ctx_.doc);
    Drafting::ExitCanvas exit{&curve, ctx_.doc.chartDate()};
    Drafting::paintCanvas(p, area, in, ctx_.doc.chartsReady(), now, &exit);
}

double ProfitLossPage::nudged(double price, int pixels) const {
    // Moves a price by a number of pixels along the price axis. Without a valid transform, the
    // price comes back unchanged.
    return plot_.valid() ? plot_.price(plot_.pictureX(price) + pixels) : price;
}

double ProfitLossPage::years() const {
    // The likelihood spreads over the time to the last expiration, or to the chart date.
    return Drafting::chartYears(ctx_.doc.strategy(), ctx_.doc.now(),
                                kind_ == Exit ? std::optional<DateTime>(ctx_.doc.valuationDate())
                                              : std::nullopt);
}

void ProfitLossPage::sample() {
    curve_ = ctx_.doc.strategy();
    // Clearing the transform and outlook first means an early return leaves nothing stale, and
    // clicks are ignored until the next successful sample.
    plot_ = {};
    outlook_ = {};
    const CurveContext ctx = valuationOf(ctx_.doc);
    // Without a positive bid, which also rules out NaN, no axis is placed and plot_ stays empty.
    if (!(ctx.bid() > 0)) return;
    const Drafting::ZoomSlider zoom{slider_->minimum(), slider_->maximum(), slider_->value()};
    const Drafting::PriceView view{ctx_.state.pzoom, ctx_.state.pcentre};
    const double width = canvas_->width(), height = canvas_->height();
    // Nothing to draw: the price axis alone places the marks.
    if (curve_.assets.empty() && curve_.options.empty()) {
        plot_ = Drafting::PlotTransform::priceAxis(width, height, ctx.bid(), view);
        return;
    }
    // Exercise samples at now with index 0. Exit samples at the valuation date with index 1, but
    // only when canDraw allows. Otherwise just the price axis is placed.
    if (kind_ == Exercise) {
        curve_.findPoints(0, ctx.now, ctx);
    } else if (curve_.canDraw(ctx)) {
        curve_.findPoints(1, ctx_.doc.valuationDate(), ctx);
    } else {
        plot_ = Drafting::PlotTransform::priceAxis(width, height, ctx.bid(), view);
        return;
    }
    // The transform is fitted to the sampled curve, the slider's zoom and the window's price zoom
    // and centre.
    plot_ = Drafting::PlotTransform::forCurve(curve_, ctx.bid(), width, height, zoom, view);
    // What the curve may be expected to do, worked out with it rather than at every paint.
    outlook_ = Drafting::chartOutlook(curve_, kind_ == Exit, ctx, years());
}

void ProfitLossPage::refresh() {
    sample();
    // Repaints after sampling, so the canvas draws from the fresh curve and transform.
    canvas_->update();
}

} // namespace vexa
