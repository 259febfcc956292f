#pragma once

#include "model/Records.h"

#include <QWidget>

class QLabel;

namespace vexa {

// The quote of the selected underlying along the top of a document window: framed boxes
// with the bid, the ask, the day's option volume and the time of the quote. The value
// labels are named BidValue, AskValue, VolumeValue and QuoteTime.
class QuoteBar : public QWidget {
    Q_OBJECT

public:
    explicit QuoteBar(QWidget* parent = nullptr);

    // Bid and ask as "US$ 25.10", the call and put volume together, and the quote's
    // date and time in the locale's long forms.
    // `asOf`: the document is analysed as of the chain's quote time, which the bar says.
    void showChain(const Chain& chain, bool asOf = false);
    // Bid and ask in decimals ("US$ 25.10") or in sixteenths ("US$ 25 1/16").
    void showPrices(double bid, double ask, bool decimal);

    QString bidText() const;
    QString askText() const;
    // The quote time shown.
    QString timeText() const;

private:
    QLabel* bid_ = nullptr;
    QLabel* ask_ = nullptr;
    QLabel* volume_ = nullptr;
    QLabel* time_ = nullptr;
};

// A price as the platform writes a plain number: up to 12 significant digits, without
// trailing zeros ("650", "649.5").
QString plainNumber(double value);

} // namespace vexa
