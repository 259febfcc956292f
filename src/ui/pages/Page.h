#pragma once

#include "model/Records.h"
#include "portfolio/Document.h"

#include <QPointF>
#include <QString>
#include <QWidget>
#include <optional>
#include <set>
#include <vector>

namespace vexa {

// What the window itself remembers about how it shows its document: the marks on the time
// chart, the zooms and text size, the strategy maker's mode and the asset table's rows.
// The document keeps what the charts mean (the marked price, the chart date, the
// prediction); these are only ways of showing it.
struct WindowState {
    // The moment last picked on the time chart; none before the first pick.
    std::optional<DateTime> timePick;
    // An end point clicked on the time chart in strategy mode and not yet confirmed, in
    // picture coordinates; none once it became the document's prediction.
    std::optional<QPointF> pendingEnd;
    // The trend click on the time chart is under way.
    bool clickedTrend = false;
    // Strategy mode ("Strategy Maker" checked): a click on the time chart sets the trend's end.
    bool strategyMode = false;
    // Zoom of the exercise and exit charts (1 to 16) and of the time chart (0.25 to 1).
    double pzoom = 1;
    double tzoom = 1;
    // The stock price the exercise and exit charts are zoomed around (the predicted price
    // when the zoom changed); 0: the bid.
    double pcentre = 0;
    // Point size of chart labels: 10 in a window 800 pixels wide or more, else 8.
    int charttextsize = 8;
    // The time chart's bands show results on exit instead of at exercise.
    bool exitBands = false;
    // The rows of the asset table.
    std::vector<StockQuotePtr> availables;
    // The day folder the asset table was filled from; the chains of its rows load from it.
    QString assetFolder;
    // Files of the quote folder (path and time of change) the data refresh has asked or
    // told about already: not again until they change.
    std::set<QString> refreshTold;
};

// What every page of a window works with; all of it outlives the page. A page reads the
// document and tells the window what a gesture meant; the window turns that into the
// document's intents.
struct PageContext {
    const Document& doc;
    WindowState& state;
};

// The market the document's positions are valued in: its selected chain, the rate and
// fees of the preferences, and its "now".
CurveContext valuationOf(const Document& doc);

// One page of the window's tab panel. It draws from the document and the window state.
class Page : public QWidget {
    Q_OBJECT
public:
    Page(const PageContext& ctx, const char* objectName, QWidget* parent = nullptr);

    // Draws the page again from the document; the window calls it on the current page
    // after every update of the strategy.
    virtual void refresh() { update(); }

protected:
    PageContext ctx_;
};

} // namespace vexa
