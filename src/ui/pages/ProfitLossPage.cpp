#include "ui/pages/ProfitLossPage.h"

#include "ui/ProfitLossCanvas.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>

namespace vexa {

ProfitLossPage::ProfitLossPage(const PageContext& ctx, Kind kind, QWidget* parent)
    : Page(ctx, kind == Exercise ? "ExerciseChartPage" : "ExitChartPage", parent), kind_(kind) {
    ProfitLossCanvas::Hooks hooks;
    hooks.paint = [this](QPainter& p, const QSize& size) { paintChart(p, size); };
    hooks.picture = [this](const QSize& size) {
        return Drafting::pl_chart(size.width(), size.height() - Drafting::kStatusStrip, chartInput());
    };
    hooks.hasPositions = [this] { return ctx_.doc.hasPositions(); };
    hooks.clicked = [this](double pictureX, int y) {
        ctx_.state.theClick = QString::number(pictureX) + QLatin1Char(' ') + QString::number(y);
    };
    hooks.contextClick = [this](const QPoint& global, double pictureX) {
        Q_EMIT resultsRequested(global, pictureX);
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

CurveContext ProfitLossPage::curveContext() const {
    CurveContext ctx;
    ctx.width = canvas_->width();
    ctx.height = canvas_->height();
    ctx.margin = Drafting::margin;
    ctx.chain = ctx_.doc.selectedChain().get();
    const ZoomSlider zoom{slider_->minimum(), slider_->maximum(), slider_->value()};
    ctx.chartMover = zoom;
    ctx.exitMover = zoom;
    const Preference& prefs = ctx_.doc.prefs();
    ctx.rfRate = prefs.rfRate;
    ctx.flatFee = prefs.flatFee;
    ctx.CperT = prefs.CperT;
    ctx.now = ctx_.clock.now();
    return ctx;
}

Drafting::ChartInput ProfitLossPage::chartInput() const {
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
        const double x = ctx_.state.theClick.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
        if (ok) in.clickX = x;
    }
    if (in.strategy && (!in.strategy->options.empty() || !in.strategy->assets.empty()))
        in.sensitivities = in.strategy->sensitivities(valuationDate(), curveContext());
    return in;
}

DateTime ProfitLossPage::valuationDate() const {
    return ctx_.state.chartDate.value_or(ctx_.clock.now());
}

void ProfitLossPage::paintChart(QPainter& p, const QSize& size) const {
    const Drafting::ChartInput in = chartInput();
    const QRect area(QPoint(0, 0), size);
    if (kind_ == Exercise) {
        Drafting::paintCanvas(p, area, in, ctx_.doc.change, ctx_.clock.now());
        return;
    }
    const CurveContext curve = curveContext();
    Drafting::ExitCanvas exit{&curve, ctx_.state.chartDate};
    Drafting::paintCanvas(p, area, in, ctx_.doc.change, ctx_.clock.now(), &exit);
}

void ProfitLossPage::sample() {
    Strategy* strategy = ctx_.doc.stratego.get();
    const CurveContext ctx = curveContext();
    if (!strategy || (strategy->assets.empty() && strategy->options.empty()) || !(ctx.bid() > 0)) return;
    strategy->scaleX = 0.5 * (ctx.width - 2 * ctx.margin) / ctx.bid();
    if (kind_ == Exercise) {
        strategy->getScaleY(0, ctx);
        strategy->findPoints(0, ctx.now, ctx);
    } else if (strategy->canDraw(ctx)) {
        strategy->getScaleY(2, ctx);
        strategy->findPoints(1, valuationDate(), ctx);
    }
}

void ProfitLossPage::refresh() {
    sample();
    canvas_->update();
}

} // namespace vexa
