#include "ui/ProfitLossCanvas.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace vexa {

ProfitLossCanvas::ProfitLossCanvas(Hooks hooks, QWidget* parent) : QWidget(parent), hooks_(std::move(hooks)) {
    setMinimumSize(240, 160);
    setToolTip(QStringLiteral("Profit / Loss Chart"));
}

void ProfitLossCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Drafting::ChartInput in = hooks_.input ? hooks_.input() : Drafting::ChartInput{};
    const bool draw = hooks_.drawable ? hooks_.drawable() : true;
    Drafting::paintCanvas(p, rect(), in, draw, hooks_.now ? hooks_.now() : DateTime());
}

void ProfitLossCanvas::mousePressEvent(QMouseEvent* event) {
    if (hooks_.hasPositions && !hooks_.hasPositions()) return;
    const QPoint at = event->position().toPoint();
    const bool contextual = event->button() == Qt::RightButton || (event->modifiers() & Qt::ControlModifier);
    if (contextual) {
        if (hooks_.contextClick) hooks_.contextClick(mapToGlobal(at));
    } else {
        if (hooks_.clicked) hooks_.clicked(at.x() + Drafting::margin / 2.0, at.y());
        update();
    }
    // With Shift held the chart can be dropped into other applications as a picture.
    if (event->modifiers() & Qt::ShiftModifier) startDrag();
}

void ProfitLossCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (hooks_.resized) hooks_.resized();
}

void ProfitLossCanvas::startDrag() {
    const Drafting::ChartInput in = hooks_.input ? hooks_.input() : Drafting::ChartInput{};
    const QImage picture = Drafting::pl_chart(width(), height() - Drafting::kStatusStrip, in);
    auto* mime = new QMimeData;
    mime->setImageData(picture);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(QPixmap::fromImage(picture.scaledToWidth(std::max(1, width() / 3))));
    drag->exec(Qt::CopyAction);
}

} // namespace vexa
