// Every way a chain reaches a window goes through the one quote loader: the same too-old
// file brings the same question, the same file that is no quote file the same message, and
// a good file its chain, whichever road it takes.
#include "AppFixture.h"
#include "ui/DataMonger.h"
#include "ui/TableViews.h"
#include "ui/pages/AssetsPage.h"
#include "ui/pages/TimeChartPage.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace vexa;

namespace {

enum class Road { Menu, Drop, CommandLine, FolderRefresh, AssetRow };
enum class Input { Good, TooOld, NotAQuoteFile };

const char* roadName(Road r) {
    switch (r) {
    case Road::Menu:
        return "menu";
    case Road::Drop:
        return "drop";
    case Road::CommandLine:
        return "command line";
    case Road::FolderRefresh:
        return "folder refresh";
    case Road::AssetRow:
        return "asset row";
    }
    return "";
}

// Bytes no reader takes for text.
const std::string kBinary = std::string("PK\x03\x04\x00\x00\x08\x00", 8) + std::string(200, '\x01');

class QuoteRoads : public AppFixture {
protected:
    QString data;
    // The day of the end-of-day data: the day before the clock, or a year before it.
    DateTime recentDay = DateTime::fromFields(2024, 3, 14);
    DateTime oldDay = DateTime::fromFields(2023, 3, 14);

    void SetUp() override {
        AppFixture::SetUp();
        data = dir.filePath(QStringLiteral("Data"));
        QDir().mkpath(data);
        app->prifs.dataPath = data.toStdString();
    }

    // The file that goes down a road of CBOE quote files: quoted an hour ago, or a year
    // ago, or no text at all; always named `name`.
    QString quoteFile(const QString& folder, const QString& name, Input input) {
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        if (input == Input::NotAQuoteFile) return writeFile(path, kBinary);
        writeQuotes(path, "XYZ CORP (XYZ)", input == Input::TooOld ? 24 * 366 : 1);
        return path;
    }

    // Sends `input` down `road`; the window that was to take it.
    MainWindow* send(Road road, Input input) {
        MainWindow& w = openWindow();
        switch (road) {
        case Road::Menu: {
            dialogAnswers.push_back(quoteFile(dir.filePath(QStringLiteral("menu")), name(road), input));
            QTimer::singleShot(0, [] {
                auto* monger = qobject_cast<DataMonger*>(QApplication::activeModalWidget());
                if (!monger) return;
                monger->whichData()->setCurrentIndex(DataMonger::SingleCboeFile);
                monger->findChild<QPushButton*>(QStringLiteral("Good"))->click();
            });
            app->menus.loadFromDisk->trigger();
            return &w;
        }
        case Road::Drop: {
            const QString path = quoteFile(dir.filePath(QStringLiteral("drop")), name(road), input);
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(path)});
            EXPECT_TRUE(dropMime(w.dataTable()->viewport(), &mime, Qt::NoModifier));
            return &w;
        }
        case Road::CommandLine:
            app->OpenDocument(quoteFile(dir.filePath(QStringLiteral("argument")), name(road), input));
            return app->registry.OW.back();
        case Road::FolderRefresh:
            quoteFile(QDir(data).filePath(QStringLiteral("Quotedata.dat")), name(road), input);
            app->loader().refreshFromFolder(w);
            return &w;
        case Road::AssetRow: {
            const DateTime day = input == Input::TooOld ? oldDay : recentDay;
            const QString folder = writeEodDay(data, day, {{"XYZ", "XYZ Corp", 50.0}});
            if (input == Input::NotAQuoteFile)
                writeFile(QDir(folder).filePath(QString::fromStdString(optionFileName(day))), kBinary);
            useDayFolder(w, folder);
            AssetsPage& page = *w.assetsPage();
            page.table()->selectRow(0);
            QTest::keyClick(page.table(), Qt::Key_Return);
            return &w;
        }
        }
        return nullptr;
    }

    static QString name(Road road) {
        return road == Road::AssetRow ? QString() : QStringLiteral("Quotes.dat");
    }
    // A message with the file's name taken out: the roads' files have names of their own.
    static std::string withoutName(std::string text, const std::string& name) {
        for (std::size_t at; !name.empty() && (at = text.find(name)) != std::string::npos;)
            text.replace(at, name.size(), "NAME");
        return text;
    }
};

} // namespace

TEST_F(QuoteRoads, EveryRoadAsksTheSameQuestionSaysTheSameAndLoadsTheChain) {
    const Road roads[] = {Road::Menu, Road::Drop, Road::CommandLine, Road::FolderRefresh, Road::AssetRow};
    const std::string kQuoted = "\"NAME\" was quoted on ";
    std::set<std::string> refusals, questions, quoteFileChains;
    for (const Road road : roads) {
        SCOPED_TRACE(roadName(road));
        const std::string file =
            road == Road::AssetRow ? optionFileName(recentDay) : std::string("Quotes.dat");

        // A file older than the limit: the question, and after Cancel nothing said and nothing read.
        messenger.seen.clear();
        confirmed.clear();
        MainWindow* w = send(road, Input::TooOld);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(confirmed.size(), 1u);
        const std::string oldFile = road == Road::AssetRow ? optionFileName(oldDay) : file;
        questions.insert(withoutName(confirmed.back().toStdString(), oldFile).substr(0, kQuoted.size()));
        EXPECT_TRUE(confirmed.back().startsWith(QString::fromStdString("\"" + oldFile + "\" was quoted on ")))
            << confirmed.back().toStdString();
        EXPECT_EQ(w->doc().chainCount(), 0u);
        EXPECT_TRUE(messenger.seen.empty()) << messenger.seen.front();
        QDir(data).removeRecursively();
        QDir().mkpath(data);

        // No quote file at all: one message, the same whatever the road.
        messenger.seen.clear();
        w = send(road, Input::NotAQuoteFile);
        ASSERT_EQ(messenger.seen.size(), 1u);
        refusals.insert(withoutName(messenger.seen[0], file));
        EXPECT_EQ(w->doc().chainCount(), 0u);
        QDir(data).removeRecursively();
        QDir().mkpath(data);

        // A good file: its chain in the document, and the loader's page for the file roads.
        messenger.seen.clear();
        w = send(road, Input::Good);
        ASSERT_EQ(w->doc().chainCount(), 1u);
        EXPECT_EQ(w->selectedChain()->asset, road == Road::AssetRow ? "XYZ" : "XYZ CORP (XYZ)");
        const Chain& chain = *w->selectedChain();
        EXPECT_FALSE(chain.loadedOptions.empty());
        if (road != Road::AssetRow) {
            std::string signature =
                chain.asset + " " + std::to_string(chain.bid) + "/" + std::to_string(chain.ask);
            for (const OptionPtr& o : chain.loadedOptions)
                signature += " " + o->Ticker + "@" + std::to_string(o->bid) + "/" + std::to_string(o->ask);
            quoteFileChains.insert(signature);
        }
        EXPECT_TRUE(messenger.seen.empty()) << messenger.seen.front();
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        for (MainWindow* open : app->registry.OW)
            open->document().markSaved();
    }
    EXPECT_EQ(questions, std::set<std::string>{kQuoted});
    EXPECT_EQ(quoteFileChains.size(), 1u); // the same file gives the same chain on every road
    ASSERT_EQ(refusals.size(), 1u) << *refusals.begin() << " / " << *refusals.rbegin();
    EXPECT_EQ(*refusals.begin(),
              "The file \u201CNAME\u201D is not a CBOE quote file: it holds binary data, not text.");
}

namespace {

// Counts the paint events of the widgets it watches.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Once a file is loaded (and its daily prices asked for), the busy indicator and the
// progress line are hidden and nothing repaints them: a window at rest costs no work.
TEST_F(QuoteRoads, AWindowAtRestRepaintsNoProgress) {
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "opened as the program starts" : "loaded into a window");
        const QString file = writeQuotes(QStringLiteral("XYZ.dat"), "XYZ CORP (XYZ)", 1);
        MainWindow* w = nullptr;
        if (atStart) {
            app->OpenDocument(file);
            w = app->registry.OW.back();
        } else {
            w = &openWindow();
            w->show();
            app->LoadData(w->myIndex, 2, file);
        }
        ASSERT_EQ(w->doc().chains().size(), 1u);
        for (int i = 0; i < 100 && app->loader().history().downloading() > 0; ++i)
            QTest::qWait(20);
        w->shifter()->setCurrentIndex(atStart ? MainWindow::TimeChart : MainWindow::ExerciseChart);
        QTest::qWait(200);
        auto* arrows = w->findChild<QWidget*>(QStringLiteral("Arrows"));
        auto* togo = w->findChild<QWidget*>(QStringLiteral("togo"));
        ASSERT_NE(arrows, nullptr);
        ASSERT_NE(togo, nullptr);
        EXPECT_FALSE(arrows->isVisible());
        EXPECT_FALSE(togo->isVisible());
        PaintCounter counter;
        const int builds = w->timePage()->builds();
        arrows->installEventFilter(&counter);
        togo->installEventFilter(&counter);
        QTest::qWait(400);
        EXPECT_EQ(counter.paints, 0);
        EXPECT_EQ(w->timePage()->builds(), builds);
        arrows->removeEventFilter(&counter);
        togo->removeEventFilter(&counter);
    }
}

// One of the exchange's end-of-day option files: the loader asks which underlying to read,
// once, and reads it as any quote file (the same checks, the chain into the window); Cancel
// reads nothing and says nothing.
TEST_F(QuoteRoads, AnEndOfDayOptionFileAsksForItsUnderlying) {
    MainWindow& w = openWindow();
    const QString file = QStringLiteral(VEXA_QUOTE_FIXTURES "/eod-options-calcs-2024-03-15.csv");
    itemAnswer.clear();
    EXPECT_EQ(app->loader().load(w, {QuoteRoad::Menu, file, nullptr, {}, {}}), nullptr);
    ASSERT_EQ(listsOffered.size(), 1u);
    EXPECT_EQ(listsOffered[0], (QStringList{QStringLiteral("AAPL"), QStringLiteral("^SPX")}));
    EXPECT_EQ(w.doc().chains().size(), 0u);
    EXPECT_TRUE(messenger.seen.empty());

    itemAnswer = QStringLiteral("^SPX");
    confirmAnswers = {true}; // quoted later today than the clock: as of its quote time if asked
    MainWindow* got = app->loader().load(w, {QuoteRoad::Menu, file, nullptr, {}, {}});
    ASSERT_NE(got, nullptr) << (messenger.seen.empty() ? std::string() : messenger.seen.front());
    EXPECT_EQ(listsOffered.size(), 2u); // asked once for this load
    ASSERT_EQ(got->doc().chains().size(), 1u);
    EXPECT_EQ(got->doc().chains().front()->asset, "^SPX");
    EXPECT_FALSE(got->doc().chains().front()->loadedOptions.empty());
}

} // namespace
