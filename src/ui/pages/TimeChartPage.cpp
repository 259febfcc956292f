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
        const bool contextual =
            event->button() == Qt::RightButton || (event->modifiers() & Qt::ControlModifier);
        if (pressed) pressed(event->position().toPoint(), contextual, event->modifiers() & Qt::ShiftModifier);
    }
};

} // namespace

TimeChartPage::TimeChartPage(const PageContext& ctx, QWidget* parent) : Page(ctx, "TimeChartPage", parent) {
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
    dayMover_->setRange(0, 2 * 580);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(canvas_, 1);
    layout->addWidget(dayMover_);
    connect(dayMover_, &QSlider::valueChanged, canvas_, qOverload<>(&QWidget::update));
}

Drafting::TimeChartInput TimeChartPage::input() {
    Drafting::TimeChartInput in;
    in.strategy = ctx_.doc.stratego.get();
    in.chain = ctx_.doc.selectedChain().get();
    const Preference& prefs = ctx_.doc.prefs();
    in.curve.chain = in.chain;
    in.curve.rfRate = prefs.rfRate;
    in.curve.flatFee = prefs.flatFee;
    in.curve.CperT = prefs.CperT;
    in.curve.now = ctx_.clock.now();
    in.exitMode = ctx_.state.exitBands;
    in.whiteBackground = prefs.background;
    in.font = QString::fromStdString(prefs.userFont);
    in.timeClick = ctx_.state.timeClick;
    in.stratEndPoint = ctx_.state.stratEndPoint;
    return in;
}

void TimeChartPage::build() {
    Drafting::TimeChartInput in = input();
    const int width = std::max(1, static_cast<int>(3 * canvas_->width() * ctx_.state.tzoom));
    Q_EMIT busy(true);
    const std::optional<DateTime> before = ctx_.state.chartDate;
    picture_ = Drafting::t_chart(width, std::max(1, canvas_->height()), in, &state_);
    if (state_.chartDate) ctx_.state.chartDate = state_.chartDate;
    Q_EMIT busy(false);
    if (ctx_.state.chartDate != before) Q_EMIT chartDateChanged();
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
    if (ctx_.doc.stratego) ctx_.doc.stratego->breeks.clear();
    if (isVisible()) build();
    canvas_->update();
}

void TimeChartPage::paintCanvas(QPainter& p, const QSize& size) {
    const ChainPtr chain = ctx_.doc.selectedChain();
    const Preference& prefs = ctx_.doc.prefs();
    Drafting::TimeCanvas c;
    c.whiteBackground = prefs.background;
    c.font = QString::fromStdString(prefs.userFont);
    if (!chain) {
        p.fillRect(QRect(QPoint(0, 0), size), prefs.background ? QColor(Qt::white) : QColor(Qt::black));
        return;
    }
    c.picture = &picture();
    c.offset = dayMover_->value();
    c.bid = chain->bid;
    c.tScaleY = state_.tScaleY;
    c.stratEndPoint = ctx_.state.stratEndPoint;
    Drafting::paintTimeCanvas(p, QRect(QPoint(0, 0), size), c);
}

void TimeChartPage::paintChart(QPainter& p, const QSize& size) {
    const ChainPtr chain = ctx_.doc.selectedChain();
    if (!chain) {
        paintCanvas(p, size);
        return;
    }
    Drafting::TimeChartInput in = input();
    Drafting::TimeCanvas c;
    c.input = &in;
    c.pictureWidth = static_cast<int>(3 * size.width() * ctx_.state.tzoom);
    c.offset = dayMover_->value();
    c.bid = chain->bid;
    c.tScaleY = state_.tScaleY;
    c.whiteBackground = in.whiteBackground;
    c.font = in.font;
    c.stratEndPoint = in.stratEndPoint;
    Drafting::paintTimeCanvas(p, QRect(QPoint(0, 0), size), c);
}

void TimeChartPage::pick(double pictureX, int y) {
    ctx_.state.timeClick = QString::number(pictureX) + QLatin1Char(' ') + QString::number(y);
    build();
    canvas_->update();
}

void TimeChartPage::pressed(const QPoint& at, bool contextual, bool shift) {
    if (!contextual) {
        const double pictureX = dayMover_->value() + at.x();
        if (ctx_.state.strategyMode) {
            // The strategy maker takes the point as the trend's end; its timer confirms it.
            ctx_.state.stratEndPoint = QString::number(pictureX) + QLatin1Char(' ') + QString::number(at.y());
            canvas_->update();
            ctx_.state.clickedTrend = true;
            Q_EMIT trendClicked();
        } else {
            pick(pictureX, at.y());
        }
        // With Shift held the picture can be dropped into other applications.
        if (shift) {
            auto* mime = new QMimeData;
            mime->setImageData(picture());
            auto* drag = new QDrag(canvas_);
            drag->setMimeData(mime);
            drag->setPixmap(QPixmap::fromImage(picture().scaledToWidth(std::max(1, canvas_->width() / 3))));
            drag->exec(Qt::CopyAction);
        }
    }
    if (ctx_.state.strategyMode) ctx_.state.clickedTrend = true;
}

} // namespace vexa
