/*
 * Builds the main window from preferences and a bundle holding a fixed clock, a silent messenger
 * and empty lists. The tests check its pages, starting tab and size limits, and that its controls
 * really paint. The last three tests cover WindowProgress, which maps a byte count onto a progress
 * bar.
 */
#include "ui/MainWindow.h"

#include "ui/WindowProgress.h"

#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <set>

using namespace vexa;

namespace {

// What a window takes from the application, for windows built without one.
struct Services {
    FixedClock clock{DateTime::fromFields(2024, 3, 15, 12, 0, 0)};
    SilentMessenger messenger;
    std::vector<UnderlyingKindPtr> kinds;
    std::vector<StrategyPtr> templates;
    // Only the clock, messenger, kinds and templates are filled, and every other slot is passed as
    // empty braces.
    WindowServices get() { return {clock, messenger, kinds, {}, {}, {}, templates, {}, {}, {}}; }
};

} // namespace

TEST(MainWindow, OpensWithItsPagesAndIdleIndicators) {
    struct Case {
        std::int32_t dataOptions;
        int tab;
    };
    // dataOptions 0 and 1 open on Options Chain (index 3), while 2 and 3 open on Assets (index 4).
    for (const Case c : {Case{0, 3}, Case{1, 3}, Case{2, 4}, Case{3, 4}}) {
        SCOPED_TRACE(c.dataOptions);
        Preference prefs;
        prefs.dataOptions = c.dataOptions;
        prefs.winWidth = 900;
        prefs.winHeight = 500;
        Services services;
        MainWindow w(prefs, services.get(), false);
        // Turned off so this stack-allocated window is not deleted a second time if it is closed.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        auto* shifter = w.findChild<QTabWidget*>(QStringLiteral("Shifter"));
        ASSERT_NE(shifter, nullptr);
        QStringList captions;
        for (int i = 0; i < shifter->count(); ++i)
            captions << shifter->tabText(i);
        EXPECT_EQ(captions, QStringList({QStringLiteral("Exercise Chart"), QStringLiteral("Time Chart"),
                                         QStringLiteral("Exit Chart"), QStringLiteral("Options Chain"),
                                         QStringLiteral("Assets")}));
        EXPECT_EQ(shifter->currentIndex(), c.tab);
        EXPECT_EQ(w.size(), QSize(900, 500));
        ASSERT_NE(w.findChild<QComboBox*>(QStringLiteral("CurrentAsset")), nullptr);
        w.show();
        // Both progress bars stay hidden while nothing is loading.
        EXPECT_FALSE(w.findChild<QProgressBar*>(QStringLiteral("togo"))->isVisible());
        EXPECT_FALSE(w.findChild<QProgressBar*>(QStringLiteral("Arrows"))->isVisible());
    }
}

TEST(MainWindow, SizeFromThePreferencesStaysWithinItsLimits) {
    struct Case {
        int width, height;
        QSize expected;
    };
    for (const Case c :
         {Case{400, 300, {810, 465}}, Case{2000, 1200, {1600, 1000}}, Case{1000, 700, {1000, 700}}}) {
        Preference prefs;
        prefs.winWidth = c.width;
        prefs.winHeight = c.height;
        Services services;
        MainWindow w(prefs, services.get(), false);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(w.size(), c.expected) << c.width << "x" << c.height;
    }
}

TEST(MainWindow, DrawsItsControls) {
    Preference prefs;
    prefs.winWidth = 810;
    prefs.winHeight = 465;
    Services services;
    MainWindow w(prefs, services.get(), true);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    const QImage image = w.grab().toImage();
    // The grab is in device pixels, so every logical rectangle below is scaled by the ratio before
    // the image is cut.
    ASSERT_EQ(image.size(), w.size() * image.devicePixelRatio());
    // Each control stands inside the window and draws something of its own: more than one
    // colour where it lies.
    for (const char* name : {"CurrentAsset", "QuoteBar", "SummaryBox", "Shifter"}) {
        SCOPED_TRACE(name);
        const QWidget* control = w.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible());
        const QRect area(control->mapTo(&w, QPoint(0, 0)), control->size());
        ASSERT_TRUE(w.rect().contains(area));
        const QImage part = image.copy(
            QRect(area.topLeft() * image.devicePixelRatio(), area.size() * image.devicePixelRatio()));
        std::set<QRgb> colours;
        // Sampling every second pixel still finds more than two colours in a control that draws
        // content. A blank control, or one that draws only its frame, does not reach that count.
        for (int y = 0; y < part.height(); y += 2)
            for (int x = 0; x < part.width(); x += 2)
                colours.insert(part.pixel(x, y));
        EXPECT_GT(colours.size(), 2u);
    }
    // Known texts are written where their controls stand, in the dark ink of the window's
    // text: every page's tab, every caption and figure of the quote bar and the heading of
    // the portfolio table. A control that drew nothing, or only its frame, leaves none.
    const double ratio = image.devicePixelRatio();
    auto inkIn = [&](const QWidget* owner, const QRect& local) {
        const QRect area(owner->mapTo(&w, local.topLeft()), local.size());
        const QRect pixels(area.topLeft() * ratio, area.size() * ratio);
        int ink = 0;
        // The three-pixel inset at each edge keeps frames and borders out of the count, and any
        // gray value below 80 counts as dark text ink.
        for (int y = pixels.top() + 3; y < pixels.bottom() - 2; ++y)
            for (int x = pixels.left() + 3; x < pixels.right() - 2; ++x)
                ink += qGray(image.pixel(x, y)) < 80;
        return ink;
    };
    const QTabBar* tabs = w.findChild<QTabWidget*>(QStringLiteral("Shifter"))->tabBar();
    ASSERT_EQ(tabs->count(), 5);
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_GT(inkIn(tabs, tabs->tabRect(i)), 20) << tabs->tabText(i).toStdString();
    const auto labels = w.findChild<QWidget*>(QStringLiteral("QuoteBar"))->findChildren<QLabel*>();
    int written = 0;
    for (const QLabel* label : labels) {
        // Hidden or empty labels are skipped, and at least six labels must be written.
        if (!label->isVisible() || label->text().isEmpty()) continue;
        ++written;
        EXPECT_GT(inkIn(label, label->contentsRect()), 10) << label->text().toStdString();
    }
    EXPECT_GE(written, 6);
    const QHeaderView* heading = w.findChild<QTableView*>(QStringLiteral("SummaryBox"))->horizontalHeader();
    // An empty first heading would make the ink check meaningless, so a heading text is required
    // first.
    ASSERT_FALSE(heading->model()->headerData(0, Qt::Horizontal).toString().isEmpty());
    // Only the strip of the header viewport under the first section is measured.
    EXPECT_GT(inkIn(heading->viewport(), QRect(heading->sectionViewportPosition(0), 0,
                                               heading->sectionSize(0), heading->height())),
              20);
}

TEST(WindowProgress, CountsBytesUpToTheMaximum) {
    QProgressBar bar;
    WindowProgress progress(&bar, 100);
    EXPECT_EQ(bar.maximum(), 100);
    EXPECT_EQ(bar.value(), 0);
    progress.advance(60);
    EXPECT_EQ(bar.value(), 60);
    progress.advance(60);
    // Advancing to 120 in total stops the bar at its maximum of 100.
    EXPECT_EQ(bar.value(), 100);
}

TEST(WindowProgress, LongFilesAreCountedInLargerSteps) {
    QProgressBar bar;
    // Five billion is beyond the int range of a QProgressBar, so the bar's maximum must be scaled
    // down. Half the bytes must still read as half the bar.
    const std::int64_t total = 5'000'000'000;
    WindowProgress progress(&bar, total);
    EXPECT_GT(bar.maximum(), 0);
    progress.advance(total / 2);
    EXPECT_NEAR(static_cast<double>(bar.value()) / bar.maximum(), 0.5, 1e-6);
}

TEST(WindowProgress, ABarThatWentAwayIsIgnored) {
    auto bar = std::make_unique<QProgressBar>();
    WindowProgress progress(bar.get(), 100);
    progress.advance(30);
    bar.reset(); // its window closed while the file was read
    // After the bar is destroyed, the progress still counts, giving 30 + 10 = 40.
    progress.advance(10);
    progress.letEventsRun();
    // The reading goes on counting, reporting to nothing.
    EXPECT_EQ(progress.done(), 40);
}
