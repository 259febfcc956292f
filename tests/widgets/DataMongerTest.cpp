#include "ui/DataMonger.h"

#include "marketdata/CboeReader.h"
#include "marketdata/SampleQuotes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vexa;

namespace {

struct Recorder : Messenger {
    std::vector<std::string> seen;
    void message(const std::string& text) override { seen.push_back(text); }
};

struct Monger : ::testing::Test {
    QTemporaryDir dir;
    Preference prefs;
    std::vector<UnderlyingKindPtr> kinds;
    std::vector<ExpirationDatePtr> calendar;
    FixedClock clock{DateTime::fromFields(2006, 12, 15, 12, 0)};
    Recorder messenger;
    QString file, folder;
    std::vector<ChainPtr> merged;
    int optionsChainShown = 0;
    QString usedFolder;
    DateTime usedWhen;

    Monger() { prefs.setFirstStartValues({}); }

    DataSourceHooks hooks() {
        DataSourceHooks h;
        h.chooseCboeFile = [this] { return file; };
        h.chooseDataFolder = [this] { return folder; };
        h.mergeIntoFrontWindow = [this](const ChainPtr& c) { merged.push_back(c); };
        h.showOptionsChain = [this] { ++optionsChainShown; };
        h.useDataFolder = [this](const QString& f, const DateTime& w) {
            usedFolder = f;
            usedWhen = w;
        };
        h.market = [this] { return MarketContext{prefs, kinds, calendar, clock, messenger}; };
        return h;
    }
    QString write(const QString& name, const std::string& body) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body.data(), static_cast<qint64>(body.size()));
        return path;
    }
};

} // namespace

TEST_F(Monger, OpensOnTheFirstRowAndArrowKeysStayInBounds) {
    DataMonger w(hooks(), messenger);
    QComboBox* rows = w.findChild<QComboBox*>(QStringLiteral("WhichData"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->count(), 3);
    EXPECT_EQ(rows->currentIndex(), 0);
    EXPECT_EQ(rows->itemText(2), QStringLiteral("Brindle data folder"));
    QTest::keyClick(&w, Qt::Key_Up);
    EXPECT_EQ(rows->currentIndex(), 0);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&w, Qt::Key_Down);
    EXPECT_EQ(rows->currentIndex(), 2);
    QTest::keyClick(&w, Qt::Key_Up);
    EXPECT_EQ(rows->currentIndex(), 1);
}

TEST_F(Monger, SingleCboeFileIsMergedIntoTheFrontWindow) {
    SampleSpec sample;
    sample.now = clock.now();
    file = write(QStringLiteral("QuoteData.dat"), makeSampleQuotes(sample));
    DataMonger w(hooks(), messenger);
    w.whichData()->setCurrentIndex(DataMonger::SingleCboeFile);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Good")), Qt::LeftButton);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0]->asset, "XYZ CORP (XYZ)");
    EXPECT_EQ(optionsChainShown, 1);
    EXPECT_TRUE(messenger.seen.empty());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(Monger, RejectedOrMissingFilesLeaveTheWindowAlone) {
    SampleSpec sample;
    sample.now = DateTime::fromFields(2006, 1, 2, 10, 0); // far too old
    file = write(QStringLiteral("Old.dat"), makeSampleQuotes(sample));
    DataMonger old(hooks(), messenger);
    old.whichData()->setCurrentIndex(DataMonger::SingleCboeFile);
    old.good();
    EXPECT_TRUE(merged.empty());
    ASSERT_EQ(messenger.seen.size(), 1u);
    EXPECT_EQ(messenger.seen[0], kQuoteFileTooOld);
    EXPECT_EQ(optionsChainShown, 1); // still switches to the chain page

    file.clear(); // cancelled
    DataMonger cancelled(hooks(), messenger);
    cancelled.whichData()->setCurrentIndex(DataMonger::SingleCboeFile);
    cancelled.good();
    EXPECT_EQ(optionsChainShown, 1);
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
        usedFolder.clear();
        DataMonger w(hooks(), messenger);
        w.whichData()->setCurrentIndex(DataMonger::DataFolder);
        w.good();
        EXPECT_EQ(usedFolder, QFileInfo(folder).absoluteFilePath()) << c.name;
        EXPECT_EQ(usedWhen.isNull() ? std::string() : usedWhen.toIso().substr(0, 10), c.when) << c.name;
    }
}

TEST_F(Monger, CancelClosesWithoutEffect) {
    DataMonger w(hooks(), messenger);
    w.whichData()->setCurrentIndex(DataMonger::SingleCboeFile);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("NotGood")), Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_TRUE(merged.empty());
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
