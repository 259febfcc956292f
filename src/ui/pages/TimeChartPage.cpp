/*
 * Draws the time chart by building one wide picture and letting the slider choose the slice the
 * canvas shows. The picture is `3 * canvas width * tzoom` pixels wide and as tall as the canvas.
 * `Drafting::t_chart` builds it from `input()` over the page's own copy of the strategy (`bands_`)
 * and records its frame, scales and chart date in `state_`. `refresh()` takes a fresh copy and
 * drops the picture, and `picture()` rebuilds it whenever it is missing or its size no longer
 * matches. Canvas clicks reach `pressed()`, which either picks a moment or, in strategy mode,
 * stores a pending end point that `confirmEndPoint()` later turns into a prediction using the
 * frame of the current build.
 */
#include "ui/pages/TimeChartPage.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QVBoxLayout>
#include <functional>

namespace vexa {
namespace {

// The canvas hands its painting and its clicks to the page.
class TimeCanvasWidget : public QWidget {
public:
    // Set by the page; while empty, `paintEvent` paints nothing.
    std::function<void(QPainter&, const QSize&)> paint;
    std::function<void(const QPoint&, bool contextual, bool shift)> pressed;

    explicit TimeCanvasWidget(QWidget* parent) : QWidget(parent) { setMinimumSize(240, 160); }
    QSize sizeHint() const override { return {580, 325}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (paint) paint(p, size());
    }
    void mousePressEvent(QMouseEvent* event) override {
        // The right button, or any button with Control held, counts as a contextual click.
        const bool contextual =
            event->button() == Qt::RightButton || (event->modifiers() & Qt::ControlModifier);
        // The point is in canvas coordinates; the page adds the slider offset to get a picture x.
        if (pressed) pressed(event->position().toPoint(), contextual, event->modifiers() & Qt::ShiftModifier);
    }
};

} // namespace

TimeChartPage::TimeChartPage(const PageContext& ctx, QWidget* parent) : Page(ctx, "TimeChartPage", parent) {
    bands_.init();
    auto* canvas = new TimeCanvasWidget(this);
    canvas->setObjectName(QStringLiteral("TimeChart"));
    canvas->paint = [this](QPainter& p, const QSize& size) { paintCanvas(p, size); };
    canvas->pressed = [this](const QPoint& at, bool contextual, bool shift) {
        pressed(at, contextual, shift);
    };
    canvas_ = canvas;
    dayMover_ = new QSlider(Qt::Horizontal, this);
    dayMover_->setObjectName(QStringLiteral("DayMover"));
    dayMover_->setPageStep(7);
    dayMover_->setSingleStep(1);
    // With the hinted width of 580 and a zoom of 1, the picture is 1740 wide, so offsets from 0 to
    // 1160 reach its right edge.
    dayMover_->setRange(0, 2 * 580);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(canvas_, 1);
    layout->addWidget(dayMover_);
    // Moving the slider only repaints, because the built picture already covers every offset.
    connect(dayMover_, &QSlider::valueChanged, canvas_, qOverload<>(&QWidget::update));
}

Drafting::TimeChartInput TimeChartPage::input() {
    Drafting::TimeChartInput in;
    in.strategy = &bands_;
    in.chain = ctx_.doc.selectedChain().get();
    const Preference& prefs = ctx_.doc.prefs();
    in.curve = valuationOf(ctx_.doc);
    in.exitMode = ctx_.state.exitBands;
    in.whiteBackground = prefs.background;
    in.font = QString::fromStdString(prefs.userFont);
    in.pick = ctx_.state.timePick;
    // A new end point clicked and not yet confirmed hides the bar of the last prediction.
    if (!ctx_.state.pendingEnd) in.prediction = ctx_.doc.prediction();
    return in;
}

void TimeChartPage::build() {
    // The chain and the document's strategy outlive the build: it runs to its end here.
    const ConstChainPtr chain = ctx_.doc.selectedChain();
    Drafting::TimeChartInput in = input();
    // For example, a 500-pixel canvas at zoom 1.5 gives a 2250-pixel picture; the `max` keeps a
    // zero-width canvas from asking for an empty one.
    const int width = std::max(1, static_cast<int>(3 * canvas_->width() * ctx_.state.tzoom));
    ++builds_;
    Q_EMIT busy(true);
    picture_ = Drafting::t_chart(width, std::max(1, canvas_->height()), in, &state_);
    Q_EMIT busy(false);
    // Emitted only when the build found a date that differs from the document's, so a build does
    // not echo the current date back.
    if (state_.chartDate && state_.chartDate != ctx_.doc.chartDate())
        Q_EMIT chartDatePicked(*state_.chartDate);
}

const QImage& TimeChartPage::picture() {
    // A picture built for another canvas size is of no use: its today would be off centre.
    const QSize wanted(std::max(1, static_cast<int>(3 * canvas_->width() * ctx_.state.tzoom)),
                       std::max(1, canvas_->height()));
    if (picture_.isNull() || picture_.size() != wanted) build();
    return picture_;
}

void TimeChartPage::refresh() {
    forgetPicture();
    // The bands are built for the strategy as it is now.
    bands_ = ctx_.doc.strategy();
    bands_.breeks.clear();
    // A hidden page only forgets its picture; `picture()` builds it on the next paint.
    if (isVisible()) build();
    canvas_->update();
}

void TimeChartPage::paintCanvas(QPainter& p, const QSize& size) {
    const ConstChainPtr chain = ctx_.doc.selectedChain();
    const Preference& prefs = ctx_.doc.prefs();
    Drafting::TimeCanvas c;
    c.whiteBackground = prefs.background;
    c.font = QString::fromStdString(prefs.userFont);
    // Without a chain, the canvas is just the background colour, and no picture is built.
    if (!chain) {
        p.fillRect(QRect(QPoint(0, 0), size), prefs.background ? QColor(Qt::white) : QColor(Qt::black));
        return;
    }
    // This may build the picture during the paint.
    c.picture = &picture();
    c.offset = dayMover_->value();
    c.bid = chain->bid;
    c.tScaleY = state_.tScaleY;
    c.pendingEnd = ctx_.state.pendingEnd;
    Drafting::paintTimeCanvas(p, QRect(QPoint(0, 0), size), c);
}

void TimeChartPage::paintChart(QPainter& p, const QSize& size) {
    const ConstChainPtr chain = ctx_.doc.selectedChain();
    if (!chain) {
        paintCanvas(p, size);
        return;
    }
    // Works on a copy, so the export leaves `bands_` as the cached picture left it.
    Strategy copy = bands_;
    Drafting::TimeChartInput in = input();
    in.strategy = &copy;
    Drafting::TimeCanvas c;
    c.input = &in;
    // The width follows the export size, not the canvas: a 1200-wide export at zoom 1 gives 3600.
    c.pictureWidth = static_cast<int>(3 * size.width() * ctx_.state.tzoom);
    c.offset = dayMover_->value();
    c.bid = chain->bid;
    c.tScaleY = state_.tScaleY;
    c.whiteBackground = in.whiteBackground;
    c.font = in.font;
    c.pendingEnd = ctx_.state.pendingEnd;
    Drafting::paintTimeCanvas(p, QRect(QPoint(0, 0), size), c);
}

void TimeChartPage::pick(double pictureX) {
    // This brings `state_.frame` up to date with the canvas size before the x is turned into a
    // moment.
    picture(); // the frame the click was made on
    ctx_.state.timePick = state_.frame.momentAt(pictureX);
    // The rebuild is what shows the new pick.
    build();
    canvas_->update();
}

void TimeChartPage::nudgePick(int pixels) {
    // Without a pick or a positive x scale there is nothing to move. Only the pick changes here;
    // the picture is not rebuilt.
    if (!ctx_.state.timePick || !(state_.frame.sx > 0)) return;
    ctx_.state.timePick = state_.frame.momentAt(state_.frame.xOfMoment(*ctx_.state.timePick) + pixels);
}

void TimeChartPage::confirmEndPoint() {
    // The end point is read and cleared before `predicted` is emitted, so `input()` no longer
    // hides the prediction bar.
    const std::optional<QPointF> end = ctx_.state.pendingEnd;
    const ConstChainPtr chain = ctx_.doc.selectedChain();
    ctx_.state.pendingEnd.reset();
    if (end && chain) {
        picture(); // the frame the click was made on
        // If no prediction stands at that point, nothing is emitted.
        if (const std::optional<Prediction> made = state_.frame.predictionAt(*chain, end->x(), end->y()))
            Q_EMIT predicted(*made);
    }
    // The picture is forgotten in every case, so the next paint rebuilds it without the pending
    // end.
    forgetPicture();
    canvas_->update();
}

void TimeChartPage::pressed(const QPoint& at, bool contextual, bool shift) {
    if (!contextual) {
        // For example, a slider offset of 300 and a click at x 40 give picture x 340.
        const double pictureX = dayMover_->value() + at.x();
        if (ctx_.state.strategyMode) {
            // The strategy maker takes the point as the trend's end; its timer confirms it.
            ctx_.state.pendingEnd = QPointF(pictureX, at.y());
            canvas_->update();
            ctx_.state.clickedTrend = true;
            Q_EMIT trendClicked();
        } else {
            pick(pictureX);
        }
        // With Shift held the picture can be dropped into other applications.
        if (shift) {
            auto* mime = new QMimeData;
            mime->setImageData(picture());
            auto* drag = new QDrag(canvas_);
            drag->setMimeData(mime);
            drag->setPixmap(QPixmap::fromImage(picture().scaledToWidth(std::max(1, canvas_->width() / 3))));
            // `exec` runs the drag to its end; the drag image is the picture scaled to a third of
            // the canvas width.
            drag->exec(Qt::CopyAction);
        }
    }
    // In strategy mode, contextual clicks set `clickedTrend` too.
    if (ctx_.state.strategyMode) ctx_.state.clickedTrend = true;
}

} // namespace vexa
