#pragma once

#include "model/Clock.h"
#include "model/Records.h"
#include "portfolio/Document.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

namespace vexa {

// The window's own state that its pages read and set (the chart clicks, zooms and text size).
struct WindowState {
    // The last click on the exercise or exit chart: picture x, a blank, canvas y.
    QString theClick;
    // The last click on the time chart, in the same form.
    QString timeClick;
    // Where the drawn trend ends (strategy maker).
    QString stratEndPoint;
    // The trend click on the time chart is under way.
    bool clickedTrend = false;
    // Strategy mode ("Strategy Maker" checked): a click on the time chart sets the trend's end.
    bool strategyMode = false;
    // Zoom of the exercise and exit charts (1 to 16) and of the time chart (0.25 to 1).
    double pzoom = 1;
    double tzoom = 1;
    // Point size of chart labels: 10 in a window 800 pixels wide or more, else 8.
    int charttextsize = 8;
    // The day picked on the time chart (now after a pick in the past); the exit chart values
    // the positions on it. None until the first pick.
    std::optional<DateTime> chartDate;
    // The time chart's bands show results on exit instead of at exercise.
    bool exitBands = false;
    // The rows of the asset table.
    std::vector<StockQuotePtr> availables;
    // The day folder the asset table was filled from; the chains of its rows load from it.
    QString assetFolder;
};

// What every page of a window works with; all of it outlives the page.
struct PageContext {
    Document& doc;
    WindowState& state;
    const Clock& clock;
};

// One page of the window's tab panel. It draws from the document and the window state and
// turns the user's gestures into document operations.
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
