/*
 * Shows a clicked chart point's results in a frameless, application-modal tool window. It has
 * eight caption/value rows, a "US$" column on the money rows, and a wrapped outlook line.
 * showFigures fills row i from texts[i] and colours[i] of ResultFigures, sizes and places the
 * window, then starts a 15-second single-shot timer. Leaving the window shortens a running
 * countdown to 3 seconds. A key, a click or the timeout closes the window, and closeEvent stops
 * the timer and emits closed().
 */
#include "ui/DataWindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

namespace vexa {

DataWindow::DataWindow(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("DataWindow"));
    setWindowModality(Qt::ApplicationModal);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 8, 5);
    grid->setVerticalSpacing(0);
    // The caption order fixes the index each value takes from ResultFigures.
    const char* captions[] = {"Operations",
                              "Cash to Receive",
                              "Profit (Loss) per Share",
                              "Profit (Loss) per Operation",
                              "Total Profit (Loss)",
                              "Total Profit (Loss) + Commissions",
                              "Return on Investment (%)",
                              " at a stock price of "};
    const bool money[] = {false, true, true, true, true, true, false, true};
    for (int i = 0; i < 8; ++i) {
        auto* caption = new QLabel(QString::fromLatin1(captions[i]), this);
        // Row 1's caption is retitled on each showFigures call, by that row's colour.
        if (i == 1) cashCaption_ = caption;
        auto* value = new QLabel(this);
        value->setObjectName(QStringLiteral("ResultText_%1").arg(i));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(80);
        values_[static_cast<std::size_t>(i)] = value;
        grid->addWidget(caption, i, 0);
        grid->addWidget(value, i, 1);
        if (money[i]) grid->addWidget(new QLabel(QStringLiteral("US$"), this), i, 2);
    }
    outlook_ = new QLabel(this);
    outlook_->setObjectName(QStringLiteral("Outlook"));
    outlook_->setWordWrap(true);
    outlook_->hide();
    grid->addWidget(outlook_, 8, 0, 1, 3);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("WindowTime"));
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QWidget::close);
}

void DataWindow::showFigures(const ResultFigures& f, const QPoint& global, const QString& outlook) {
    outlook_->setText(outlook);
    outlook_->setVisible(!outlook.isEmpty());
    // Reads 8 entries of f.texts and f.colours.
    for (std::size_t i = 0; i < values_.size(); ++i) {
        values_[i]->setText(QString::fromStdString(f.texts[i]));
        const Rgb c = f.colours[i];
        // Six hex digits with leading zeros: 0x123 becomes "color: #000123;".
        values_[i]->setStyleSheet(QStringLiteral("color: #%1;").arg(c, 6, 16, QLatin1Char('0')));
    }
    // Red cash is paid out; black cash comes in.
    cashCaption_->setText(f.colours[1] == 0xD90000 ? QStringLiteral("Cash Outlay")
                                                   : QStringLiteral("Cash to Receive"));
    // Resized to the new texts before being placed, so the corner lands at `global` with the right
    // size.
    adjustSize();
    move(global);
    timer_->start(15000);
    show();
    raise();
}

void DataWindow::keyPressEvent(QKeyEvent*) {
    close();
}
void DataWindow::mousePressEvent(QMouseEvent*) {
    close();
}

void DataWindow::leaveEvent(QEvent* event) {
    QDialog::leaveEvent(event);
    // Restarting replaces whatever time remained with 3 seconds, but only while a countdown is
    // running.
    if (timer_->isActive()) timer_->start(3000);
}

void DataWindow::closeEvent(QCloseEvent* event) {
    timer_->stop();
    QDialog::closeEvent(event);
    // Emitted after the base handling, for every way the window closes.
    Q_EMIT closed();
}

} // namespace vexa
