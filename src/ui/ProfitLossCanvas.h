#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace vexa {

// The canvas of a profit/loss chart (the exercise chart and the exit chart). It paints
// what its page hands it and reports clicks.
class ProfitLossCanvas : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // Paints the whole canvas of `size` (chart and status strip).
        std::function<void(QPainter& painter, const QSize& size)> paint;
        // The chart picture alone, for a drag to another application.
        std::function<QImage(const QSize& size)> picture;
        std::function<bool()> hasPositions; // the portfolio table has rows
        // A contextual click, at a point on the screen (the result window opens there),
        // and its picture x.
        std::function<void(const QPoint& global, double pictureX)> contextClick;
        // Any other click, as a picture x (canvas x + margin / 2) and a canvas y.
        std::function<void(double pictureX, int y)> clicked;
        // The canvas changed size: curves sampled for the old size are stale.
        std::function<void()> resized;
    };

    explicit ProfitLossCanvas(Hooks hooks, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {564, 340}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startDrag();

    Hooks hooks_;
};

} // namespace vexa
