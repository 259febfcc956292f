#pragma once

#include "charts/ProfitLossChart.h"

#include <QWidget>

#include <functional>

namespace vexa {

// The canvas of a profit/loss chart (the exercise chart, and the exit chart drawn from
// the exit curve). It draws what the document window hands it and reports clicks.
class ProfitLossCanvas : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<Drafting::ChartInput()> input; // strategy, chain figures, last click
        std::function<bool()> drawable;              // the window's `change` flag
        std::function<DateTime()> now;
        std::function<bool()> hasPositions;          // the portfolio table has rows
        // A contextual click, at a point on the screen (the result window opens there).
        std::function<void(const QPoint& global)> contextClick;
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
