// The replay window: the positions of the window in front valued on a series of quote
// files read off the interface thread, the files it cannot use listed, the table and the
// chart exported, Cancel and closing during the reading.
#include "ui/ReplayWindow.h"

#include "AppFixture.h"
#include "marketdata/QuoteDays.h"
#include "model/Format.h"
#include "portfolio/Trade.h"
#include "storage/StorageFixture.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace vexa;

namespace {

class ReplayWindowTest : public AppFixture {
protected:
    MainWindow* w = nullptr;
    QStringList days; // the generated days' files, oldest first
    ChainPtr first;

    void SetUp() override {
        AppFixture::SetUp();
        for (const SampleDay& day : sampleWalk(clock.now(), 6, 50.0, 11)) {
            SampleSpec sample;
            sample.now = day.quoteTime;
            sample.price = day.price;
            sample.expirations = 3;
            sample.strikes = 9;
            sample.seed = 11 + static_cast<std::uint32_t>(day.quoteTime.totalSeconds() / 86400);
            days << writeFile(QStringLiteral("QuoteData-%1.dat")
                                  .arg(QString::fromStdString(day.quoteTime.toIso().substr(0, 10))),
                              makeSampleQuotes(sample));
        }
        const QuoteDay read = readQuoteDay(days.front().toStdString(), {},
                                           {app->prifs, app->kinds, app->expirations, clock.now()});
        ASSERT_TRUE(read.chain) << read.message;
        first = read.chain;
        w = &openWindow();
        // The positions are taken as of the first day's quotes.
        w->document().analyseAsOf(first->chainDate);
        w->document().addChain(first);
    }

    // Buys `quantity` of the chain's option `index` at its ask.
    const Asset* buy(int index, double quantity) {
        TradeTicket t{OpKind::BuyCalls, index, quantity, 0, newCommission(app->prifs, quantity)};
        t.price = proposedPrice(*first, t);
        return w->document().recordTrade(*first, t).get();
    }

    // The first quoted call of the chain's nearest expiration with a strike at or above `strike`.
    int callAt(double strike) {
        for (std::size_t i = 0; i < first->loadedOptions.size(); ++i) {
            const Option& o = *first->loadedOptions[i];
            if (o.type == "Call" && o.strike >= strike && o.ask > 0) return static_cast<int>(i);
        }
        return -1;
    }

    ReplayWindow* replayWindow(int index = 0) {
        const QList<ReplayWindow*> open = w->findChildren<ReplayWindow*>();
        return index < open.size() ? open[index] : nullptr;
    }

    static bool finish(ReplayWindow& r) {
        QSignalSpy done(&r, &ReplayWindow::finished);
        return done.wait(30000);
    }
};

} // namespace

// Tools ▸ Replay… needs positions; it replays the selected ones on every file chosen, in
// quote time order, and names the files it left out with the reason.
TEST_F(ReplayWindowTest, ReplaysTheSelectedPositionsAndNamesTheFilesLeftOut) {
    EXPECT_FALSE(w->EnableMenuItems().contains(QStringLiteral("ToolsReplay")));
    const Asset* kept = buy(callAt(50), 2);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(buy(callAt(55), 1), nullptr);
    EXPECT_TRUE(w->EnableMenuItems().contains(QStringLiteral("ToolsReplay")));
    w->document().setSelection({kept});

    SampleSpec other;
    other.underlying = "ABC INC (ABC)";
    other.now = first->chainDate;
    const QString abc = writeFile(QStringLiteral("abc.dat"), makeSampleQuotes(other));
    const QString missing = dir.filePath(QStringLiteral("missing.dat"));
    // Chosen newest first, with the two it cannot use between them.
    filesAnswer = {days[5], missing, days[2], abc, days[0], days[4], days[1], days[3]};

    app->runCommand(QStringLiteral("ToolsReplay"));
    ReplayWindow* r = replayWindow();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isVisible());
    control<QPushButton>(*r, "replayFiles")->click();
    EXPECT_TRUE(r->running());
    ASSERT_TRUE(finish(*r));
    EXPECT_FALSE(r->running());

    const ReplayRun& run = r->run();
    ASSERT_EQ(run.steps.size(), 6U);
    auto* table = control<QTableWidget>(*r, "replaySteps");
    ASSERT_EQ(table->rowCount(), 6);
    for (int row = 0; row < 6; ++row) {
        const ReplayStep& step = run.steps[static_cast<std::size_t>(row)];
        EXPECT_EQ(table->item(row, 13)->text(), QFileInfo(days[row]).fileName()) << row;
        // Only the selected call: one option, quoted on every day.
        EXPECT_EQ(step.quoted + step.modelled + step.expired, 1) << row;
        EXPECT_EQ(table->item(row, 3)->text(),
                  QString::fromStdString(formatNumber(step.result, "#,##0.00;-#,##0.00")));
    }
    // The first day values the call at the bid it would sell for: the spread and the commission lost.
    EXPECT_LT(run.steps.front().result, 0);

    auto* skipped = control<QListWidget>(*r, "replaySkipped");
    ASSERT_EQ(skipped->count(), 2);
    EXPECT_TRUE(skipped->item(0)->text().contains(QStringLiteral("missing.dat")))
        << skipped->item(0)->text().toStdString();
    EXPECT_TRUE(skipped->item(1)->text().contains(QStringLiteral("abc.dat")));
    EXPECT_TRUE(skipped->item(1)->text().contains(QStringLiteral("ABC INC (ABC)")));
    EXPECT_TRUE(control<QLabel>(*r, "replaySummary")
                    ->text()
                    .contains(QString::fromStdString(formatNumber(run.summary.last, "#,##0.00;-#,##0.00"))));

    // The portfolio table's context menu opens another replay through the same command.
    QMenu* menu = w->portfolioPanel()->contextMenu();
    ASSERT_NE(menu, nullptr);
    QAction* fromMenu = menu->findChild<QAction*>(QStringLiteral("contextReplay"));
    ASSERT_NE(fromMenu, nullptr);
    fromMenu->trigger();
    EXPECT_EQ(w->findChildren<ReplayWindow*>().size(), 2);

    QDir().mkpath(QStringLiteral(VEXA_SCREENSHOT_DIR));
    const QString shot = QDir(QStringLiteral(VEXA_SCREENSHOT_DIR)).filePath(QStringLiteral("replay.png"));
    ASSERT_TRUE(r->grab().toImage().save(shot));
}

// The table goes out as CSV, the chart as PNG or SVG; a place that cannot be written is said.
TEST_F(ReplayWindowTest, ExportsTheTableAndTheChart) {
    ASSERT_NE(buy(callAt(50), 1), nullptr);
    filesAnswer = days;
    app->runCommand(QStringLiteral("ToolsReplay"));
    ReplayWindow* r = replayWindow();
    ASSERT_NE(r, nullptr);
    control<QPushButton>(*r, "replayFiles")->click();
    ASSERT_TRUE(finish(*r));

    const QString csv = dir.filePath(QStringLiteral("replay.csv"));
    const QString png = dir.filePath(QStringLiteral("replay.png"));
    const QString svg = dir.filePath(QStringLiteral("replay.svg"));
    saveAnswers = {csv, png, svg, dir.filePath(QStringLiteral("no/such/folder/replay.csv"))};
    control<QPushButton>(*r, "replayExportTable")->click();
    control<QPushButton>(*r, "replayExportChart")->click();
    control<QPushButton>(*r, "replayExportChart")->click();

    QFile table(csv);
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("file,quoteTime,price,value,result,")));
    EXPECT_TRUE(lines[6].contains(QFileInfo(days[5]).fileName()));
    QImage picture(png);
    EXPECT_FALSE(picture.isNull());
    QFile vector(svg);
    ASSERT_TRUE(vector.open(QIODevice::ReadOnly));
    EXPECT_TRUE(vector.readAll().contains("<svg"));

    messenger.seen.clear();
    control<QPushButton>(*r, "replayExportTable")->click();
    ASSERT_EQ(messenger.seen.size(), 1U);
    EXPECT_NE(messenger.seen[0].find("replay.csv"), std::string::npos) << messenger.seen[0];
}

// Cancel stops the reading between two files and shows what was read; closing the window
// while it reads stops the reading too, without waiting for the files left.
TEST_F(ReplayWindowTest, CancelAndCloseStopTheReading) {
    ASSERT_NE(buy(callAt(50), 1), nullptr);
    Portfolio positions;
    positions.options = w->document().portfolio().options;
    std::atomic<int> reads{0};
    ReplayHooks hooks;
    // A reading that goes on until it is told to stop.
    hooks.readDays = [&reads](const std::vector<std::string>&, const std::string&, ProgressSink* progress) {
        ++reads;
        progress->advance(1);
        while (!progress->cancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QuoteDays nothing;
        nothing.cancelled = true;
        return nothing;
    };
    {
        ReplayWindow r(positions, QStringLiteral("test"), 0.03, dir.path(), hooks);
        r.replayFiles({QStringLiteral("a.dat"), QStringLiteral("b.dat")});
        ASSERT_TRUE(r.running());
        QSignalSpy done(&r, &ReplayWindow::finished);
        control<QPushButton>(r, "replayCancel")->click();
        ASSERT_TRUE(done.wait(10000));
        EXPECT_FALSE(r.running());
        EXPECT_TRUE(control<QLabel>(r, "replaySummary")->text().startsWith(QStringLiteral("Stopped")));
    }
    {
        auto* r = new ReplayWindow(positions, QStringLiteral("test"), 0.03, dir.path(), hooks);
        r->replayFiles({QStringLiteral("a.dat")});
        ASSERT_TRUE(r->running());
        delete r; // returns: the reading is told to stop
    }
    // The reading closed over has begun (or begins now) and stops on its own.
    for (int i = 0; i < 500 && reads.load() < 2; ++i)
        QTest::qWait(10);
    EXPECT_EQ(reads.load(), 2);
    QTest::qWait(50);
}

// The exports are saved as every file of the application is: on a device that fails in the
// middle of the write, the old file stays as it was and the user is told the save failed.
TEST_F(ReplayWindowTest, AnExportOnADeviceThatFailsLeavesTheOldFileAndSaysSo) {
    ASSERT_NE(buy(callAt(50), 1), nullptr);
    filesAnswer = days;
    app->runCommand(QStringLiteral("ToolsReplay"));
    ReplayWindow* r = replayWindow();
    ASSERT_NE(r, nullptr);
    control<QPushButton>(*r, "replayFiles")->click();
    ASSERT_TRUE(finish(*r));
    for (const char* name : {"replay.csv", "replay.png", "replay.svg"}) {
        SCOPED_TRACE(name);
        const QString file = writeFile(QString::fromLatin1(name), "the old export\n");
        saveAnswers = {file};
        messenger.seen.clear();
        {
            const FileSizeLimit limit(64); // every export is longer
            control<QPushButton>(*r, name == std::string("replay.csv") ? "replayExportTable"
                                                                       : "replayExportChart")
                ->click();
        }
        ASSERT_EQ(messenger.seen.size(), 1U);
        EXPECT_NE(messenger.seen[0].find(name), std::string::npos) << messenger.seen[0];
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("the old export\n"));
        EXPECT_EQ(
            QDir(dir.path())
                .entryList({QString::fromLatin1(name) + QStringLiteral("*")}, QDir::Files | QDir::Hidden),
            QStringList{QString::fromLatin1(name)}); // no part of the new one left beside it
    }
}

// Closing the window while a file is being read returns at once, even when the reading
// cannot stop before the file is done (a slow disk): it ends on its own afterwards.
TEST_F(ReplayWindowTest, ClosingDuringAReadThatCannotStopReturnsAtOnce) {
    ASSERT_NE(buy(callAt(50), 1), nullptr);
    Portfolio positions;
    positions.options = w->document().portfolio().options;
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    ReplayHooks hooks;
    hooks.readDays = [release, ended](const std::vector<std::string>&, const std::string&, ProgressSink*) {
        while (!release->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ended->store(true);
        return QuoteDays{};
    };
    auto* r = new ReplayWindow(positions, QStringLiteral("test"), 0.03, dir.path(), hooks);
    r->replayFiles({QStringLiteral("a.dat")});
    ASSERT_TRUE(r->running());
    delete r; // returns while the reading still goes on
    EXPECT_FALSE(ended->load());
    release->store(true);
    for (int i = 0; i < 500 && !ended->load(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(ended->load());
    QTest::qWait(50); // the reading's thread deletes itself
}
