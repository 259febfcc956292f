/*
 * Tests the data-source window with both pickers replaced by lambdas that count their calls and
 * hand back whatever path the fixture holds, so no real dialog opens. The window only records a
 * choice: delayed quotes, a single quote file, a day folder or nothing. The tests check the kind,
 * path and day of that choice, and which pickers ran.
 */
#include "ui/DataMonger.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vexa;

namespace {

struct Monger : ::testing::Test {
    QTemporaryDir dir;
    QString file, folder;
    int fileDialogs = 0, folderDialogs = 0;

    // Each call builds a fresh window whose pickers read `file` and `folder` only when invoked. A
    // test therefore sets them before good() runs and can change them between windows.
    DataMonger window() {
        return DataMonger(
            [this] {
                ++fileDialogs;
                return file;
            },
            [this] {
                ++folderDialogs;
                return folder;
            });
    }
};

} // namespace

// Up on row 0 stays on row 0, and Down pressed five times from row 0 ends on row 3, the last of
// four. The index stops at either end and does not wrap.
TEST_F(Monger, OpensOnTheFirstRowAndArrowKeysStayInBounds) {
    DataMonger w = window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Data Source"));
    QComboBox* rows = w.findChild<QComboBox*>(QStringLiteral("WhichData"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->count(), 4);
    EXPECT_EQ(rows->currentIndex(), 0);
    EXPECT_EQ(rows->itemText(2), QStringLiteral("Brindle data folder"));
    EXPECT_EQ(rows->itemText(3), QStringLiteral("Delayed quotes from the exchange"));
    QTest::keyClick(&w, Qt::Key_Up);
    EXPECT_EQ(rows->currentIndex(), 0);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&w, Qt::Key_Down);
    EXPECT_EQ(rows->currentIndex(), 3);
    QTest::keyClick(&w, Qt::Key_Up);
    EXPECT_EQ(rows->currentIndex(), 2);
}

// The delayed quotes have a window of their own: the choice asks for no file or folder.
TEST_F(Monger, DelayedQuotesAreTheChoiceWithoutAFileOrFolder) {
    DataMonger w = window();
    w.whichData()->setCurrentIndex(DataMonger::DelayedQuotes);
    w.good();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.choice().kind, DataSourceChoice::DelayedQuotes);
    EXPECT_EQ(fileDialogs + folderDialogs, 0);
}

// The window reads nothing: it hands back the file the user chose.
TEST_F(Monger, SingleCboeFileIsTheChoiceAndNothingIsRead) {
    file = dir.filePath(QStringLiteral("QuoteData.dat")); // need not even exist: the loader says so
    DataMonger w = window();
    w.whichData()->setCurrentIndex(DataMonger::SingleCboeFile);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Good")), Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.choice().kind, DataSourceChoice::CboeFile);
    EXPECT_EQ(w.choice().path, file);
    EXPECT_EQ(folderDialogs, 0);

    // An empty path from the picker stands for a cancelled dialog. The window still closes
    // Accepted, but the choice kind is Nothing.
    file.clear(); // cancelled
    DataMonger cancelled = window();
    cancelled.whichData()->setCurrentIndex(DataMonger::SingleCboeFile);
    cancelled.good();
    EXPECT_EQ(cancelled.choice().kind, DataSourceChoice::Nothing);
    EXPECT_EQ(cancelled.result(), QDialog::Accepted);
}

TEST_F(Monger, DataFolderGivesTheDayAndTheFolder) {
    struct Case {
        const char* name;
        const char* when;
    } cases[] = {{"data_20061215", "2006-12-15"}, {"data_2006121", ""}, {"eod", ""}, {"data_20061332", ""}};
    for (const Case& c : cases) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(c.name)));
        folder = dir.filePath(QString::fromLatin1(c.name));
        DataMonger w = window();
        w.whichData()->setCurrentIndex(DataMonger::DataFolder);
        w.good();
        EXPECT_EQ(w.choice().kind, DataSourceChoice::DayFolder) << c.name;
        EXPECT_EQ(w.choice().path, QFileInfo(folder).absoluteFilePath()) << c.name;
        EXPECT_EQ(w.choice().day.isNull() ? std::string() : w.choice().day.toIso().substr(0, 10), c.when)
            << c.name;
    }
    // A folder that does not exist gives no choice at all.
    folder = dir.filePath(QStringLiteral("no such folder"));
    DataMonger missing = window();
    missing.whichData()->setCurrentIndex(DataMonger::DataFolder);
    missing.good();
    EXPECT_EQ(missing.choice().kind, DataSourceChoice::Nothing);
}

TEST_F(Monger, CancelClosesWithoutAChoice) {
    file = dir.filePath(QStringLiteral("QuoteData.dat"));
    DataMonger w = window();
    w.whichData()->setCurrentIndex(DataMonger::SingleCboeFile);
    // NotGood rejects the window before any picker is asked.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("NotGood")), Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(w.choice().kind, DataSourceChoice::Nothing);
    EXPECT_EQ(fileDialogs, 0);
}
