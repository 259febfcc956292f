/*
 * These tests check how the application tracks its open windows and keeps the Window menu in step
 * with them. OW holds the windows in opening order, each window's myIndex is its place in OW, aw
 * is the index of the window in front (−1 when none), and WinNum numbers the untitled captions. In
 * the Window menu, window k sits at item k + 1, after a leading entry. Each test drives the app
 * through menu actions or window closes, and flushDeletes lets the deferred deletions run before
 * anything is checked.
 */
#include "AppFixture.h"
#include "support/TinyChain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>

using namespace vexa;

namespace {

// Registry adds nothing to AppFixture; it only gives these tests their own suite.
class Registry : public AppFixture {};

// This is the caption an untitled window gets when numbered n; windowList shows windows by these
// captions.
QString untitled(int n) {
    return QStringLiteral("Options Vexa - Untitled ") + QString::number(n);
}

} // namespace

TEST_F(Registry, ThreeWindowsThenClosingTheSecond) {
    MainWindow& first = openWindow();
    QPointer<MainWindow> second = &openWindow();
    MainWindow& third = openWindow();
    // aw counts from zero, so the third window is 2, while its menu item is 3.
    EXPECT_EQ(app->registry.aw, 2);
    EXPECT_EQ(app->menus.fileName.checkedIndex(), 3);

    second->close();
    // flushDeletes lets the closed window actually be deleted, which nulls the QPointer and
    // updates the registry.
    flushDeletes();

    EXPECT_TRUE(second.isNull());
    ASSERT_EQ(app->registry.OW.size(), 2u);
    EXPECT_EQ(app->registry.OW[0], &first);
    EXPECT_EQ(app->registry.OW[1], &third);
    // Closing the second window shifts the third down, so myIndex follows the window's new place
    // in OW.
    EXPECT_EQ(first.myIndex, 0);
    EXPECT_EQ(third.myIndex, 1);
    EXPECT_EQ(windowList(), QStringList({QStringLiteral("Untitled Portfolio"), untitled(1), untitled(3)}));
    EXPECT_EQ(app->registry.WinNum, 2);
    EXPECT_EQ(app->registry.aw, 1);

    // The count went down, so the next window takes a number already in the list.
    MainWindow& fourth = openWindow();
    // WinNum goes from 2 to 3 here, so the fourth window is captioned Untitled 3, the same as the
    // third.
    EXPECT_EQ(fourth.myIndex, 2);
    EXPECT_EQ(windowList(),
              QStringList({QStringLiteral("Untitled Portfolio"), untitled(1), untitled(3), untitled(3)}));
    EXPECT_EQ(app->registry.WinNum, 3);
}

TEST_F(Registry, ClosingTheOnlyWindowLeavesTextReportAndNewPortfolioOpensAgain) {
    openWindow().close();
    flushDeletes();

    EXPECT_TRUE(app->registry.OW.empty());
    // With no window open, aw is −1, the leading menu entry reads Text Report, and the program
    // does not quit.
    EXPECT_EQ(app->registry.aw, -1);
    EXPECT_EQ(app->registry.WinNum, 0);
    EXPECT_EQ(windowList(), QStringList{QStringLiteral("Text Report")});
    EXPECT_EQ(quits, 0);

    app->menus.newPort->trigger();
    ASSERT_EQ(app->registry.OW.size(), 1u);
    EXPECT_EQ(windowList(), QStringList({QStringLiteral("Text Report"), untitled(1)}));
}

TEST_F(Registry, WindowListCommandChecksItsItemAndSetsThePrintCaption) {
    for (int i = 0; i < 3; ++i)
        openWindow();
    struct Case {
        int item;
        const char* printCaption;
    };
    // Items 1 and 3 are windows, which print a position; item 0 is the leading entry, which prints
    // the portfolio.
    for (const Case c :
         {Case{1, "Print Position"}, Case{0, "Print Portfolio..."}, Case{3, "Print Position"}}) {
        app->menus.fileName.at(c.item)->trigger();
        EXPECT_EQ(app->menus.fileName.checkedIndex(), c.item);
        // Every item after the chosen one must be unticked.
        for (int k = c.item + 1; k < app->menus.fileName.count(); ++k)
            EXPECT_FALSE(app->menus.fileName.at(k)->isChecked()) << c.item << " " << k;
        EXPECT_EQ(app->menus.filePrint->text(), QString::fromLatin1(c.printCaption));
    }
    app->menus.fileName.at(1)->trigger();
    QCoreApplication::processEvents();
    // Item 1 is the window at index 0; processEvents lets the activation arrive before aw is read.
    EXPECT_EQ(QApplication::activeWindow(), &window(0));
    EXPECT_EQ(app->registry.aw, 0);
}

TEST_F(Registry, FontCommandSetsEveryWindowAndThePreference) {
    app->Open();
    openWindow();
    const int k = app->menus.fontName.count() - 1;
    // The last font item must differ from the first, so a font actually changes.
    ASSERT_GT(k, 0) << "needs two installed fonts";
    const QString family = app->menus.fontName.caption(k);

    app->menus.fontName.at(k)->trigger();

    EXPECT_EQ(app->prifs.userFont, family.toStdString());
    EXPECT_EQ(app->menus.fontName.checkedIndex(), k);
    for (MainWindow* w : app->registry.OW) {
        EXPECT_EQ(control<QTabWidget>(*w, "Shifter")->font().family(), family);
        EXPECT_EQ(control<QTableView>(*w, "DataTable")->font().family(), family);
        EXPECT_EQ(control<QTableView>(*w, "SummaryBox")->font().family(), family);
    }
    // A window opened afterwards shows its tabs in the chosen font too.
    EXPECT_EQ(control<QTabWidget>(openWindow(), "Shifter")->font().family(), family);
}

TEST_F(Registry, QuitClosesEveryWindowThenQuits) {
    openWindow().resize(850, 480);
    openWindow().resize(850, 480);
    app->menus.fileQuit->trigger();
    // Quitting closes both windows first and counts one quit.
    EXPECT_TRUE(app->registry.OW.empty());
    EXPECT_EQ(quits, 1);
    // Each closing window leaves its size in the preferences.
    EXPECT_EQ(app->prifs.winWidth, 850);
    EXPECT_EQ(app->prifs.winHeight, 480);
}

// The title names the portfolio's file once saved, with the platform's unsaved mark while
// the positions differ from it; the Window menu lists the same names and ticks the window
// in front; each new window opens down and to the right of the last.
TEST_F(Registry, TitlesNameThePortfolioAndTheWindowMenuFollows) {
    MainWindow& first = openWindow();
    MainWindow& second = openWindow();
    // Each new window cascades 24 pixels right and down from the last.
    EXPECT_EQ(second.pos(), first.pos() + QPoint(24, 24));
    EXPECT_EQ(windowList(), QStringList({QStringLiteral("Untitled Portfolio"), untitled(1), untitled(2)}));

    first.document().addChain(tinyChain());
    addOptions(first, QStringLiteral("XYZ AJ____"), false);
    EXPECT_TRUE(first.isWindowModified());
    saveAnswers.push_back(QDir(dir.path()).filePath(QStringLiteral("calls.xml")));
    ASSERT_TRUE(app->savePortfolio(first));
    // After saving, the caption names the file, and the unsaved mark clears until the positions
    // change again.
    EXPECT_EQ(App::windowCaption(first), QStringLiteral("Options Vexa - calls.xml"));
    EXPECT_FALSE(first.isWindowModified());
    EXPECT_EQ(windowList(), QStringList({QStringLiteral("Untitled Portfolio"),
                                         QStringLiteral("Options Vexa - calls.xml"), untitled(2)}));
    addOptions(first, QStringLiteral("XYZ MJ____"), true);
    EXPECT_TRUE(first.isWindowModified());

    // The window brought forward is the one ticked.
    Q_EMIT first.activated(&first);
    // The first window is item 1 and the second is item 2.
    EXPECT_EQ(app->menus.fileName.checkedIndex(), 1);
    Q_EMIT second.activated(&second);
    EXPECT_EQ(app->menus.fileName.checkedIndex(), 2);
    first.document().markSaved();
}
