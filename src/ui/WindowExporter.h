#pragma once

#include "model/Result.h"

#include <QString>

class QPrinter;

namespace vexa {

class MainWindow;

// Pictures and printouts of a document window: the chart of the current page as a PNG or
// an SVG file, and the portfolio table on paper.
class WindowExporter {
public:
    explicit WindowExporter(const MainWindow& window) : window_(window) {}

    // Writes the whole window as it shows, on any page, to `path`: a PNG (or another picture
    // format its ending names) or, ending in ".svg", an SVG file.
    Status exportWindow(const QString& path) const;
    // Writes the chart of the current page to `path`, a PNG or (ending in ".svg") an SVG
    // file, painted afresh at the chart's size times `scale`. Refused on the pages that are
    // no chart.
    Status exportChart(const QString& path, int scale = 2) const;
    // Prints the portfolio table, a row a line, onto `printer`.
    void printPortfolio(QPrinter& printer) const;

private:
    const MainWindow& window_;
};

} // namespace vexa
