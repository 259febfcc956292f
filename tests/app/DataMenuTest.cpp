#include "AppFixture.h"
#include "ui/DataMonger.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace vexa;

// "Load CBOE Data from Disk" loads a file into the front window through the data-source
// window, on the "Options Chain" page.
TEST_F(AppFixture, LoadFromDiskMergesIntoTheFrontWindow) {
    MainWindow& w = openWindow();
    dialogAnswers.push_back(writeQuotes(QStringLiteral("QuoteData.dat"), "XYZ CORP (XYZ)"));
    w.shifter()->setCurrentIndex(MainWindow::ExerciseChart);
    // The window is modal: choose its row and press OK once it shows.
    QTimer::singleShot(0, [] {
        auto* monger = qobject_cast<DataMonger*>(QApplication::activeModalWidget());
        ASSERT_TRUE(monger);
        monger->whichData()->setCurrentIndex(DataMonger::SingleCboeFile);
        QDir().mkpath(QStringLiteral(VEXA_SCREENSHOT_DIR));
        EXPECT_TRUE(monger->grab().save(
            QDir(QStringLiteral(VEXA_SCREENSHOT_DIR)).filePath(QStringLiteral("data-source.png"))));
        monger->findChild<QPushButton*>(QStringLiteral("Good"))->click();
    });
    app->menus.loadFromDisk->trigger();
    ASSERT_EQ(w.doc().chains().size(), 1u);
    EXPECT_EQ(w.doc().chains()[0]->asset, "XYZ CORP (XYZ)");
    EXPECT_EQ(w.shifter()->currentIndex(), MainWindow::OptionsChain);
    EXPECT_EQ(dialogTypes.back(), QStringLiteral("CBOE File 3"));
}
