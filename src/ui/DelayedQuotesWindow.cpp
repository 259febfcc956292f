/*
 * Collects a symbol for a delayed-quote download and reports how the download is going. The window
 * fetches nothing itself. Download emits downloadRequested unless busy. Cancel emits
 * cancelRequested while busy, and otherwise rejects. The application drives the rest:
 * setBusy(true) when a fetch starts, showProgress as bytes arrive, showStatus for messages,
 * setBusy(false) when done, and setRecent to refresh the offered symbols.
 */
#include "ui/DelayedQuotesWindow.h"

#include "model/Text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <climits>

namespace vexa {

DelayedQuotesWindow::DelayedQuotesWindow(const std::vector<std::string>& recent, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("DelayedQuotes"));
    setWindowTitle(QStringLiteral("Download Delayed Quotes"));

    auto* grid = new QGridLayout(this);
    // Wrapped lines take the height they need as the status changes.
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    setMinimumWidth(440);
    auto* label = new QLabel(QStringLiteral("Symbol"), this);
    grid->addWidget(label, 0, 0);
    symbol_ = new QComboBox(this);
    symbol_->setObjectName(QStringLiteral("Symbol"));
    symbol_->setEditable(true);
    // Typed symbols are not added to the list. Only setRecent fills it.
    symbol_->setInsertPolicy(QComboBox::NoInsert);
    symbol_->setMinimumWidth(160);
    symbol_->lineEdit()->setPlaceholderText(QStringLiteral("AAPL, SPY, ^SPX"));
    label->setBuddy(symbol_);
    grid->addWidget(symbol_, 0, 1, 1, 2);
    auto* note = new QLabel(
        QStringLiteral(
            "Every listed option of the symbol, from the exchange's delayed quotes (about 15 minutes late)."),
        this);
    note->setWordWrap(true);
    grid->addWidget(note, 1, 0, 1, 3);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Progress"));
    progress_->setTextVisible(false);
    progress_->setFixedHeight(12);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    grid->addWidget(progress_, 2, 0, 1, 3);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Status"));
    status_->setWordWrap(true);
    status_->setMinimumWidth(380);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(status_, 3, 0, 1, 3);

    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("Cancel"));
    download_ = new QPushButton(QStringLiteral("Download"), this);
    download_->setObjectName(QStringLiteral("Download"));
    download_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(download_);
    grid->addLayout(buttons, 4, 0, 1, 3);

    // The busy_ check backs up the disabled button, so no second request starts while one is
    // running.
    connect(download_, &QPushButton::clicked, this, [this] {
        if (!busy_) Q_EMIT downloadRequested(symbol());
    });
    // One button serves both roles; busy_ decides which.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (busy_)
            Q_EMIT cancelRequested();
        else
            reject();
    });
    setRecent(recent);
    // Preselects the latest recent symbol. With none, the box stays empty and shows the
    // placeholder.
    symbol_->setCurrentIndex(recent.empty() ? -1 : 0);
    // Hides the status line until there is something to show.
    showStatus(QString());
}

// Trimmed but otherwise as typed: " spy " gives "spy".
QString DelayedQuotesWindow::symbol() const {
    return symbol_->currentText().trimmed();
}

void DelayedQuotesWindow::setRecent(const std::vector<std::string>& recent) {
    // clear() would also wipe the edit text, so it is saved and put back.
    const QString typed = symbol_->currentText();
    symbol_->clear();
    for (const std::string& s : recent)
        symbol_->addItem(QString::fromStdString(s));
    symbol_->setEditText(typed);
}

void DelayedQuotesWindow::setBusy(bool busy) {
    busy_ = busy;
    symbol_->setEnabled(!busy);
    download_->setEnabled(!busy);
    if (busy) {
        // A range of 0 to 0 makes the bar a busy indicator until showProgress gets a length.
        progress_->setRange(0, 0); // until the answer says how long it is
    } else {
        progress_->setRange(0, 100);
        progress_->setValue(0);
    }
}

void DelayedQuotesWindow::showProgress(qint64 received, qint64 total) {
    // A total of 0 or less (unknown) or one beyond int leaves the bar as it was.
    if (total > 0 && total <= INT_MAX) {
        progress_->setRange(0, static_cast<int>(total));
        // Received is capped at the total: 1500 of 1000 shows 1000.
        progress_->setValue(static_cast<int>(std::min(received, total)));
    }
}

void DelayedQuotesWindow::showStatus(const QString& text, bool problem) {
    // A message may quote the service's texts: no control character of theirs is shown.
    status_->setText(QString::fromStdString(text::withoutControls(text.toStdString(), true)));
    status_->setStyleSheet(problem ? QStringLiteral("color: #b00020;") : QString());
    // Hidden for empty text, so the window shrinks back.
    status_->setVisible(!text.isEmpty());
    // Resized so that wrapped status lines get their height.
    adjustSize();
}

QString DelayedQuotesWindow::statusText() const {
    return status_->text();
}

} // namespace vexa
