#pragma once

#include "model/Result.h"
#include "portfolio/Trade.h"

#include <QObject>
#include <functional>

namespace vexa {

class App;
class MainWindow;

// The commands of one document window: every menu command the route table sends "to the
// window" is handled here, on this window, with what the application lends it (its
// dialogs, the quote loader, the data windows). It lives as long as its window.
class WindowCommands : public QObject {
    Q_OBJECT
public:
    WindowCommands(App& app, MainWindow& window);

    MainWindow& window() const { return window_; }

    // File
    void openPortfolio();
    // "Save Portfolio": back to the file the portfolio came from, or where the user
    // chooses. False when nothing was saved (cancelled, or the file could not be written).
    bool savePortfolio();
    void close();
    // "Export Graphics": the whole window as a picture, on any page.
    void exportGraphics();
    // "Export Chart": the chart of the page alone, at twice its size, on the chart pages.
    void exportChart();
    // Edit
    void copy();
    void clear();
    void clearAll();
    void selectAll();
    // Data
    // "Download Delayed Quotes…": its window, whose downloads go to the window in front.
    void downloadDelayed();
    // "Refresh Quotes": every chain of this window fetched again from the exchange.
    void refreshQuotes();
    void downloadEod();
    void loadChains();
    void loadFromDisk();
    void loadHistory();
    // Tools: the trade dialog preset to `kind`, refused while the chain table is empty.
    void trade(OpKind kind);
    // The readings on the selected chain: 0 market volatility, 1 stock trend, 2 traded
    // volume, 3 implied volatility of the first selected position.
    void reading(int which);
    // Strategy mode as the menu item's check mark now says.
    void strategyMode();
    // "Replay…": the selected positions (all of them when none is selected) replayed on
    // quote files the user chooses, in a window of their own.
    void replay();
    // View: the chain in absolute form when "Show Absolutes in Chain" is checked (the
    // item's new mark), in relative form otherwise.
    void chainView();
    void zoomIn();
    void zoomOut();

private:
    // Asks where to save a picture (PNG or SVG) and writes it; failures are told.
    void exportPicture(const QString& suggested, const std::function<Status(const QString&)>& write);

    App& app_;
    MainWindow& window_;
};

} // namespace vexa
