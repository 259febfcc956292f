/*
 * Shows a modal warning that must be accepted before the first window opens. It has four wrapped
 * texts in a serif font, a "don't show again" box, and Cancel and Accept buttons. Its size follows
 * the font actually resolved: each text is about 50 average characters wide, and the fixed-size
 * layout makes the dialog as tall as the wrapped lines. A single-shot 30-second timer, started in
 * the constructor, rejects the dialog if it is left unanswered. dontShowAgain() counts the box
 * only after Accept.
 */
#include "ui/Disclaimer.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vexa {

Disclaimer::Disclaimer(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Warning"));
    setWindowTitle(QStringLiteral("Warning"));
    setModal(true);
    // A serif face; where no "Times" is installed the system's own serif stands in, whose
    // letters may be wider: every size below follows the font actually used.
    QFont times = QFont(QStringLiteral("Times")).resolve(font());
    times.setStyleHint(QFont::Serif);
    // Lines of about 50 characters, and the dialog as tall as its wrapped text needs.
    const int textWidth = QFontMetrics(times).averageCharWidth() * 50;
    const QString texts[] = {
        QStringLiteral("The following is a tool to calculate Stock Options Strategies, using data from the "
                       "Chicago Board "
                       "Options Exchange (www.cboe.com)."),
        QStringLiteral(
            "This program is not endorsed nor supported in any form by the CBOE. The exchange's data belongs "
            "to the exchange."),
        QStringLiteral(
            "Please remember that Options trading requires basic knowledge of Options theory. For more "
            "information, visit the CBOE web page."),
        QStringLiteral(
            "The makers of this software and their representatives cannot be held liable for any losses or "
            "damages regarding the use of the software. Clicking the Accept button below indicates that you "
            "agree with the information in this window.")};
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(texts[i]);
        label->setObjectName(QStringLiteral("Text_%1").arg(i));
        label->setWordWrap(true);
        label->setFont(times);
        // A fixed width pins where lines wrap, and so fixes each label's height.
        label->setFixedWidth(textWidth);
        layout->addWidget(label);
    }
    dontShow_ = new QCheckBox(QStringLiteral("Don't show this warning again."));
    dontShow_->setObjectName(QStringLiteral("DontShow"));
    dontShow_->setFont(times);
    layout->addWidget(dontShow_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("DontAccept"));
    auto* accept = new QPushButton(QStringLiteral("Accept"));
    accept->setObjectName(QStringLiteral("Accept"));
    accept->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);

    quitter_ = new QTimer(this);
    quitter_->setObjectName(QStringLiteral("quitter"));
    quitter_->setSingleShot(true);
    quitter_->setInterval(30000);
    // A timeout ends the dialog exactly as Cancel does.
    connect(quitter_, &QTimer::timeout, this, &QDialog::reject);
    // The countdown starts at construction, not when the dialog is shown.
    quitter_->start();
}

bool Disclaimer::dontShowAgain() const {
    // A ticked box counts for nothing after Cancel or a timeout.
    return result() == QDialog::Accepted && dontShow_->isChecked();
}

} // namespace vexa
