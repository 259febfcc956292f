/*
 * Builds the quote strip out of framed label boxes and fills it from a Chain, and supplies the
 * number and quote-time formatting that the strip and other code use. showChain always shows
 * prices in decimals through showPrices; fraction text appears only when a caller invokes
 * showPrices with decimal false. The volume box switches its caption, value and tooltip between
 * the underlying's volume and the options' volume. The time box carries "As of" and "delayed"
 * notes, and its tooltip explains whichever of them applies.
 */
#include "ui/QuoteBar.h"

#include "model/Format.h"
#include "ui/Fractions.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTime>

namespace vexa {
namespace {

// Adds one framed box to the bar and returns its selectable value label; the caption label is
// handed out through captionLabel only when a caption is given, so an empty caption leaves that
// pointer untouched.
QLabel* addBox(QHBoxLayout& bar, const QString& caption, const QString& name, const QString& help,
               int stretch, QLabel** captionLabel = nullptr) {
    auto* box = new QFrame;
    box->setFrameShape(QFrame::StyledPanel);
    box->setToolTip(help);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->setSpacing(6);
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, box);
        layout->addWidget(label);
        if (captionLabel) *captionLabel = label;
    }
    auto* value = new QLabel(box);
    value->setObjectName(name);
    // A captioned value sits right-aligned beside its caption; a value shown alone, as in the time
    // box, is left-aligned.
    value->setAlignment(caption.isEmpty() ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignRight | Qt::AlignVCenter);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Inside a box the value takes the spare width; across the bar the boxes share it by `stretch`
    // (bid, ask and volume 2 each, time 5).
    layout->addWidget(value, 1);
    bar.addWidget(box, stretch);
    return value;
}

QString decimalPrice(double price) {
    return QString::fromStdString(formatNumber(price, "\\U\\S\\$\\ #.00"));
}

QString fractionPrice(double price) {
    return QStringLiteral("US$ ") +
           QString::fromStdString(Globals::unconvert(plainNumber(price).toStdString()));
}

} // namespace

QString plainNumber(double value) {
    // 'g' with 12 significant digits drops trailing zeros: 649.50 gives "649.5" and 650.0 gives
    // "650".
    return QString::number(value, 'g', 12);
}

QString quoteTimeText(const DateTime& d, const std::string& zone, bool dayOnly) {
    // A null time gives an empty text rather than a date built from empty fields.
    if (d.isNull()) return {};
    QString day = QLocale().toString(QDate(d.year(), d.month(), d.day()), QLocale::LongFormat);
    if (dayOnly) return day;
    // Only hours and minutes are kept; seconds are dropped.
    QString time = QTime(d.hour(), d.minute()).toString(QStringLiteral("HH:mm"));
    if (!zone.empty()) time += QLatin1Char(' ') + QString::fromStdString(zone);
    return day + QLatin1Char(' ') + time;
}

QString quoteTimeText(const Chain& chain) {
    return quoteTimeText(chain.chainDate, chain.quoteZone, chain.endOfDay);
}

QuoteBar::QuoteBar(QWidget* parent) : QWidget(parent) {
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(4);
    bid_ = addBox(*bar, QStringLiteral("Bid"), QStringLiteral("BidValue"),
                  QStringLiteral("Bid Price - the one the market pays you"), 2);
    ask_ = addBox(*bar, QStringLiteral("Ask"), QStringLiteral("AskValue"),
                  QStringLiteral("Ask Price - the one you pay (to the market)"), 2);
    volume_ = addBox(*bar, QStringLiteral("Volume"), QStringLiteral("VolumeValue"),
                     QStringLiteral("Shares of the underlying traded today."), 2, &volumeCaption_);
    // volumeCaption_ is set here because addBox was given both a caption and &volumeCaption_;
    // showChain rewrites its text.
    volumeCaption_->setObjectName(QStringLiteral("VolumeCaption"));
    time_ = addBox(*bar, QString(), QStringLiteral("QuoteTime"),
                   QStringLiteral("Date and Time of Quote data"), 5);
    bid_->setText(QString::fromStdString(money(0)));
    ask_->setText(QString::fromStdString(money(0)));
    time_->setText(QStringLiteral("Time and Date of Quote"));
    setFixedHeight(25);
}

void QuoteBar::showChain(const Chain& chain, bool asOf) {
    showPrices(chain.bid, chain.ask, true);
    // Only a positive underlying volume is shown as such; zero or less falls back to the sum of
    // call and put volume.
    if (chain.underlyingVolume > 0) {
        volumeCaption_->setText(QStringLiteral("Volume"));
        volume_->setText(
            QString::fromStdString(formatNumber(static_cast<double>(chain.underlyingVolume), "#,##0")));
        volume_->parentWidget()->setToolTip(QStringLiteral("Shares of the underlying traded today."));
    } else {
        volumeCaption_->setText(QStringLiteral("Options Volume"));
        volume_->setText(QString::fromStdString(formatNumber(
            static_cast<double>(static_cast<std::int64_t>(chain.callVolume) + chain.putVolume), "#,##0")));
        volume_->parentWidget()->setToolTip(
            QStringLiteral("Contracts of the underlying's options traded today; the quotes give no "
                           "volume of the underlying itself."));
    }
    // Without a quote date the time box is emptied and its tooltip keeps whatever it held before.
    if (chain.chainDate.isNull()) {
        time_->clear();
        return;
    }
    // An as-of, delayed chain reads "As of <date> <time> <zone>, delayed".
    time_->setText((asOf ? QStringLiteral("As of ") : QString()) + quoteTimeText(chain) +
                   (chain.delayed ? QStringLiteral(", delayed") : QString()));
    // The as-of explanation takes precedence over the delayed one; a live, undelayed chain gets no
    // tooltip.
    time_->setToolTip(
        asOf ? QStringLiteral("This document is analysed as of the quote time of its file: days to "
                              "expiration, volatilities, charts and searches count from that moment.")
        : chain.delayed ? QStringLiteral("The exchange's delayed quotes: about 15 minutes behind the market.")
                        : QString());
}

void QuoteBar::showPrices(double bid, double ask, bool decimal) {
    bid_->setText(decimal ? decimalPrice(bid) : fractionPrice(bid));
    ask_->setText(decimal ? decimalPrice(ask) : fractionPrice(ask));
}

QString QuoteBar::bidText() const {
    return bid_->text();
}
QString QuoteBar::askText() const {
    return ask_->text();
}
QString QuoteBar::timeText() const {
    return time_->text();
}
QString QuoteBar::volumeCaption() const {
    return volumeCaption_->text();
}
QString QuoteBar::volumeText() const {
    return volume_->text();
}

} // namespace vexa
