#pragma once

#include "model/Records.h"

#include <QWidget>

class QLabel;

namespace vexa {

// The quote of the selected underlying along the top of a document window: framed boxes
// with the bid, the ask, the day's volume and the time of the quote. The value labels are
// named BidValue, AskValue, VolumeValue and QuoteTime; the volume's caption VolumeCaption.
class QuoteBar : public QWidget {
    Q_OBJECT

public:
    explicit QuoteBar(QWidget* parent = nullptr);

    // Bid and ask as "US$ 25.10"; the underlying's volume, or where the source gives none
    // the call and put volume together under "Options Volume"; the quote time as
    // quoteTimeText writes it.
    // `asOf`: the document is analysed as of the chain's quote time, which the bar says.
    void showChain(const Chain& chain, bool asOf = false);
    // Bid and ask in decimals ("US$ 25.10") or in sixteenths ("US$ 25 1/16").
    void showPrices(double bid, double ask, bool decimal);

    QString bidText() const;
    QString askText() const;
    // The quote time shown.
    QString timeText() const;
    QString volumeCaption() const;
    QString volumeText() const;

private:
    QLabel* bid_ = nullptr;
    QLabel* ask_ = nullptr;
    QLabel* volume_ = nullptr;
    QLabel* volumeCaption_ = nullptr;
    QLabel* time_ = nullptr;
};

// A price as the platform writes a plain number: up to 12 significant digits, without
// trailing zeros ("650", "649.5").
QString plainNumber(double value);

// A chain's quote time as the user reads it: the locale's long date, then the time to the
// minute on a 24-hour clock with the zone the source names ("15:45 ET"); the date alone for
// a day of end-of-day data.
QString quoteTimeText(const Chain& chain);
QString quoteTimeText(const DateTime& when, const std::string& zone, bool dayOnly);

} // namespace vexa
