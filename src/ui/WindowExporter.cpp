/*
 * Saves a main window, or the chart on its current tab, as SVG when the path ends in ".svg", and
 * otherwise as a raster image whose format QImage::save takes from the suffix. It also prints the
 * portfolio as plain lines. Each export returns a Status whose failure message names the path.
 * Charts are repainted by their page's paintChart rather than grabbed, at the size of the canvas
 * shown on screen.
 */
#include "ui/WindowExporter.h"

#include "ui/MainWindow.h"
#include "ui/PortfolioPanel.h"
#include "ui/PortfolioTableModel.h"
#include "ui/ProfitLossCanvas.h"
#include "ui/TableViews.h"
#include "ui/pages/ProfitLossPage.h"
#include "ui/pages/TimeChartPage.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QSvgGenerator>
#include <QTabWidget>
#include <algorithm>

namespace vexa {

Status WindowExporter::exportWindow(const QString& path) const {
    const std::string notWritten = "The picture could not be saved as \"" + path.toStdString() + "\".";
    // The SVG gets the window drawn through render, and its title drops Qt's "[*]" modified
    // marker. render and grab take a non-const widget, hence the casts.
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(window_.size());
        svg.setViewBox(QRect(QPoint(0, 0), window_.size()));
        svg.setTitle(window_.windowTitle().remove(QStringLiteral("[*]")));
        QPainter p;
        if (!p.begin(&svg)) return Status::failure(notWritten);
        const_cast<MainWindow&>(window_).render(&p); // NOLINT(cppcoreguidelines-pro-type-const-cast)
        if (!p.end()) return Status::failure(notWritten);
        return {};
    }
    // Any other suffix gets a screen grab of the window, pixel for pixel.
    const QImage picture =
        const_cast<MainWindow&>(window_).grab().toImage(); // NOLINT(cppcoreguidelines-pro-type-const-cast)
    if (picture.isNull() || !picture.save(path)) return Status::failure(notWritten);
    return {};
}

Status WindowExporter::exportChart(const QString& path, int scale) const {
    const int tab = window_.shifter()->currentIndex();
    // Tabs after ExitChart hold no chart.
    if (tab > MainWindow::ExitChart) return Status::failure("Only a chart can be exported as a picture.");
    const QWidget* canvas = tab == MainWindow::ExerciseChart
                                ? static_cast<const QWidget*>(window_.callPGraph())
                            : tab == MainWindow::ExitChart ? static_cast<const QWidget*>(window_.valuePrice())
                                                           : window_.timeChart();
    // The canvas widget only gives the size; paint draws the chosen page's chart into any painter
    // at that size.
    const QSize size = canvas->size();
    auto paint = [&](QPainter& p) {
        if (tab == MainWindow::TimeChart)
            window_.timePage()->paintChart(p, size);
        else
            (tab == MainWindow::ExerciseChart ? window_.exercisePage() : window_.exitPage())
                ->paintChart(p, size);
    };
    const std::string notWritten = "The file \"" + path.toStdString() + "\" could not be written.";
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(window_.windowTitle());
        QPainter p;
        if (!p.begin(&svg)) return Status::failure(notWritten);
        paint(p);
        if (!p.end()) return Status::failure(notWritten);
        return {};
    }
    // Painted afresh at a multiple of the canvas's size: sharp on any screen.
    QImage image(size * std::max(1, scale), QImage::Format_RGB32);
    image.setDevicePixelRatio(std::max(1, scale));
    {
        // The painter ends when this block closes, before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
    }
    if (!image.save(path))
        return Status::failure("The picture could not be saved as \"" + path.toStdString() + "\".");
    return {};
}

void WindowExporter::printPortfolio(QPrinter& printer) const {
    QPainter p(&printer);
    // A printer that cannot start painting prints nothing and reports nothing.
    if (!p.isActive()) return;
    const PortfolioPanel& panel = *window_.portfolioPanel();
    p.setFont(panel.view()->font());
    const QRect page = p.viewport();
    const int line = p.fontMetrics().lineSpacing();
    // y is a text baseline: the title sits on the first line, then a blank line, then column 0 of
    // each portfolio row.
    int y = line;
    p.drawText(0, y, window_.portfolioTitle());
    y += line * 2;
    const PortfolioTableModel& model = *panel.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        // A row whose baseline would fall within the page's last line starts a new page at the
        // top.
        if (y > page.height() - line) {
            printer.newPage();
            y = line;
        }
        p.drawText(0, y, model.index(row, 0).data().toString());
        y += line;
    }
}

} // namespace vexa
