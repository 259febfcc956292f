#pragma once

#include "portfolio/ResultFigures.h"

#include <QDialog>
#include <array>

class QLabel;
class QTimer;

namespace vexa {

// The result window: a small floating window with the figures of a clicked chart point.
// It closes itself 15 seconds after it opened, 3 seconds after the mouse left it, on any
// key and on a click in it.
class DataWindow : public QDialog {
    Q_OBJECT
public:
    explicit DataWindow(QWidget* parent = nullptr);

    // Shows `figures` with the window's top-left corner at `global` (replacing what it
    // showed), and under them `outlook` (the strategy's chance of profit and expected
    // result) when there is one.
    void showFigures(const ResultFigures& figures, const QPoint& global, const QString& outlook = {});

    QLabel* value(int i) const { return values_[static_cast<std::size_t>(i)]; }
    QLabel* cashCaption() const { return cashCaption_; }
    QLabel* outlook() const { return outlook_; }
    QTimer* timer() const { return timer_; }

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::array<QLabel*, 8> values_{};
    QLabel* cashCaption_ = nullptr;
    QLabel* outlook_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace vexa
