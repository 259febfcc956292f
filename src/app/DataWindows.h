#pragma once

#include "app/QuoteLoader.h"
#include "model/Clock.h"
#include "ui/FindQuoteWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <string>

namespace vexa {

class FindQuoteWindow;
class MainWindow;
class WindowRegistry;

// The windows and tables of a day's end-of-day data: the download window ("Quote
// Window") and each document window's asset table, whose rows load their underlying's
// chain through the quote loader.
class DataWindows : public QObject {
    Q_OBJECT
public:
    // Everything given outlives this object.
    DataWindows(Preference& prefs, WindowRegistry& registry, QuoteLoader& loader, const Clock& clock,
                Messenger& messenger, QObject* parent = nullptr);

    // "Download EOD Data": the download window, opened (or brought forward) for the latest
    // trading day; `front` is the window it loads into.
    void showDownloadWindow(MainWindow* front);
    // The download window while it is open; null otherwise (`findQuoteThere`).
    FindQuoteWindow* findQuote() const { return findQuote_.data(); }

    // A day's folder was chosen or dropped: the day (from its name) becomes the window's
    // trading day and its underlyings fill the asset table.
    void useDayFolder(MainWindow& window, const QString& folder, const DateTime& day);
    // Lists the underlyings of the day folder `folder` (the day is the window's trading
    // day), then loads the chains of the portfolio's underlyings.
    void updateAssetTable(MainWindow& window, const QString& folder);
    // Loads the chain of the asset-table row `row` (an index into `availables`).
    void loadAssetChain(MainWindow& window, std::size_t row);
    // Loads the chain of the first row whose symbol is `name`; nothing when none is.
    void addAssetFromName(MainWindow& window, const std::string& name);
    // "Load Options Chain" (also a double click or Return in the table): every selected row.
    void loadSelectedRows(MainWindow& window);

private:
    Preference& prefs_;
    WindowRegistry& registry_;
    QuoteLoader& loader_;
    const Clock& clock_;
    Messenger& messenger_;
    QPointer<FindQuoteWindow> findQuote_;
};

} // namespace vexa
