/*
 * A widget that owns no chart state: it paints, reports clicks and exports its picture only
 * through the callbacks in Hooks, so each one left unset simply does nothing. A press is gated by
 * hasPositions, then goes either to contextClick or to clicked, and Shift also starts a drag of
 * the image from the picture hook.
 */
#include "ui/ProfitLossCanvas.h"

#include "charts/ProfitLossChart.h"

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
    if (hooks_.paint) hooks_.paint(p, size());
}

void ProfitLossCanvas::mousePressEvent(QMouseEvent* event) {
    // An unset hasPositions lets every click through; one answering false drops the press, Shift
    // drag included.
    if (hooks_.hasPositions && !hooks_.hasPositions()) return;
    const QPoint at = event->position().toPoint();
    // Canvas x becomes picture x; a margin of 20 would turn a click at x 100 into 110.
    const double pictureX = at.x() + Drafting::margin / 2.0;
    // Control with the left button counts as contextual as well as the right button.
    const bool contextual = event->button() == Qt::RightButton || (event->modifiers() & Qt::ControlModifier);
    if (contextual) {
        if (hooks_.contextClick) hooks_.contextClick(mapToGlobal(at), pictureX);
    } else {
        if (hooks_.clicked) hooks_.clicked(pictureX, at.y());
        // Only a plain click repaints here, so the effect of the clicked hook shows at once.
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
    if (!hooks_.picture) return;
    const QImage picture = hooks_.picture(size());
    auto* mime = new QMimeData;
    mime->setImageData(picture);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The drag preview is a third of the canvas width, at least 1 pixel so a very narrow canvas
    // still scales to a valid width.
    drag->setPixmap(QPixmap::fromImage(picture.scaledToWidth(std::max(1, width() / 3))));
    drag->exec(Qt::CopyAction);
}

} // namespace vexa
