// File ▸ Open Recent: the portfolios and quote files last opened or saved, newest first,
// each opened again from the menu; a file that went away leaves the list; Clear Menu
// empties it.
#include "AppFixture.h"
#include "support/TinyChain.h"

#include <QAction>
#include <QDir>
#include <QMenu>

using namespace vexa;

namespace {

class RecentFiles : public AppFixture {
protected:
    QStringList items() const {
        QStringList names;
        for (QAction* a : app->menus.recent->actions())
            if (a->objectName() == QLatin1String("RecentFile")) names << a->text();
        return names;
    }
    QAction* item(int i) const {
        int k = 0;
        for (QAction* a : app->menus.recent->actions())
            if (a->objectName() == QLatin1String("RecentFile") && k++ == i) return a;
        return nullptr;
    }
};

} // namespace

TEST_F(RecentFiles, OpenedAndSavedFilesComeBackFromTheMenu) {
    EXPECT_TRUE(items().isEmpty());
    EXPECT_FALSE(app->menus.clearRecent->isEnabled());
    MainWindow& w = openWindow();
    dropFile(w, writeQuotes(QStringLiteral("XYZ.dat"), "XYZ CORP (XYZ)"));
    ASSERT_EQ(w.doc().chains().size(), 1u);
    addOptions(
        w, QString::fromStdString(w.selectedChain()->loadedOptions.front()->Ticker) + QStringLiteral("____"),
        false);
    saveAnswers.push_back(QDir(dir.path()).filePath(QStringLiteral("calls.xml")));
    ASSERT_TRUE(app->savePortfolio(w));
    EXPECT_EQ(items(), QStringList({QStringLiteral("calls.xml"), QStringLiteral("XYZ.dat")}));
    EXPECT_EQ(app->marks.recentFiles.front(),
              QDir(dir.path()).filePath(QStringLiteral("calls.xml")).toStdString());
    EXPECT_TRUE(app->menus.clearRecent->isEnabled());

    // The portfolio again, into a new window: its positions, and it moves to the top.
    MainWindow& other = openWindow();
    item(0)->trigger();
    ASSERT_EQ(other.doc().portfolio().options.size(), 1u);
    EXPECT_FALSE(other.doc().isModified());
    // The quote file again: its chain in the window in front.
    item(1)->trigger();
    EXPECT_EQ(other.doc().chains().size(), 1u);
    EXPECT_EQ(items(), QStringList({QStringLiteral("XYZ.dat"), QStringLiteral("calls.xml")}));
    QDir().mkpath(QStringLiteral(VEXA_SCREENSHOT_DIR));
    app->menus.recent->popup(QPoint(40, 40));
    QApplication::processEvents();
    EXPECT_TRUE(app->menus.recent->grab().save(
        QDir(QStringLiteral(VEXA_SCREENSHOT_DIR)).filePath(QStringLiteral("recent-files.png"))));
    app->menus.recent->hide();

    // A file that went away says so and leaves the list.
    QFile::remove(QDir(dir.path()).filePath(QStringLiteral("XYZ.dat")));
    messenger.seen.clear();
    item(0)->trigger();
    ASSERT_EQ(messenger.seen.size(), 1u);
    EXPECT_NE(messenger.seen.front().find("is no longer there"), std::string::npos);
    EXPECT_EQ(items(), QStringList{QStringLiteral("calls.xml")});

    app->menus.clearRecent->trigger();
    EXPECT_TRUE(items().isEmpty());
    EXPECT_TRUE(app->marks.recentFiles.empty());
    EXPECT_FALSE(app->menus.clearRecent->isEnabled());
    w.document().markSaved();
    other.document().markSaved();
}
