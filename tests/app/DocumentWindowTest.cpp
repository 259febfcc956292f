/*
 * Exercises a document window end to end through the application fixture: it loads a generated
 * quotes file, drops option codes onto the portfolio table, triggers menu actions and keys, then
 * checks the document, the chart's pixels, the menus' enabled state, printing, help and saved
 * pictures. The DocumentWindow fixture opens one loaded window in SetUp, and its helpers build
 * positions from the chain's loaded options. Answers for the ask, save and open dialogs are queued
 * in the fixture's vectors before the action that takes them. Some tests build their own App with
 * DesktopHooks that capture the printer, page setup and opened URLs. Tests that leave a changed
 * window call markSaved, so closing it later asks nothing.
 */
#include "AppFixture.h"
#include "storage/FileHandling.h"
#include "ui/DataWindow.h"
#include "ui/PortfolioTableModel.h"
#include "ui/ProfitLossCanvas.h"
#include "ui/TableViews.h"
#include "ui/pages/AssetsPage.h"
#include "ui/pages/ProfitLossPage.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressBar>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

using namespace vexa;

namespace {

// Pixels in the loss red or the profit green: what a drawn strategy leaves on a chart.
int curvePixels(const QImage& image) {
    // Only exact colour matches count, so edge pixels blended with the background are ignored;
    // callers therefore test for more than 50 pixels, or for exactly zero once the curve is gone.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The mask drops the alpha byte, so the comparison holds whether or not the grabbed
            // image carries an alpha channel.
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            if (c == 0xD90000u || c == 0x00A900u) ++count;
        }
    return count;
}

// A window on a generated chain of "XYZ CORP (XYZ)" (3 expirations, 7 strikes).
class DocumentWindow : public AppFixture {
protected:
    // Points into the application's registry. SetUp sets it, and it is only valid until the window
    // is closed and its deletion flushed.
    MainWindow* w = nullptr;
    QString quotes;

    void SetUp() override {
        AppFixture::SetUp();
        // The saved window size is set before the window opens, so every test starts at 1000 by
        // 600; the resize test checks that closing writes the size back.
        app->prifs.winWidth = 1000;
        app->prifs.winHeight = 600;
        // The generated chain is the one the class comment describes; the file path is kept so
        // loadedWindow can load it again into later windows.
        quotes = writeQuotes(QStringLiteral("XYZ.dat"), "XYZ CORP (XYZ)", 1, 3, 7);
        w = &loadedWindow();
    }

    // Each call opens a new window and loads the same quotes with data option 2. Expecting exactly
    // one chain guards the chains().front() calls in codes and elsewhere.
    MainWindow& loadedWindow() {
        MainWindow& window = openWindow();
        app->LoadData(window.myIndex, 2, quotes);
        EXPECT_EQ(window.doc().chains().size(), 1u);
        return window;
    }

    // The codes of the chain's `n`th call and put, as a drag from the chain table hands them.
    static QString codes(MainWindow& window, int n) {
        // Options are split by type; anything whose type is not "Call" counts as a put. With n = 3
        // the result is the fourth call's ticker, "____", the fourth put's ticker, "____". at()
        // throws if either list has fewer than n + 1 entries.
        std::vector<QString> calls, puts;
        for (const OptionPtr& o : window.doc().chains().front()->loadedOptions)
            (o->type == "Call" ? calls : puts).push_back(QString::fromStdString(o->Ticker));
        return calls.at(static_cast<std::size_t>(n)) + QStringLiteral("____") +
               puts.at(static_cast<std::size_t>(n)) + QStringLiteral("____");
    }

    // Two options dragged onto the portfolio table, then every position selected on the exercise chart.
    void tradeTwoAndSelect(MainWindow& window) {
        // One drop carries a call and a put, which is why the tests that follow expect two
        // positions.
        ASSERT_TRUE(dropText(window.summaryBox()->viewport(), codes(window, 3), Qt::NoModifier));
        // The window is switched to the exercise chart and shown before Select All, so the grab
        // that follows paints a real chart holding the selected strategy.
        window.shifter()->setCurrentIndex(MainWindow::ExerciseChart);
        window.show();
        app->menus.editSelectAll->trigger();
        QApplication::processEvents();
    }

    // The number of open windows is read from the registry, which drops a window only after its
    // deferred deletion, hence the flushDeletes calls before every check of it.
    int windows() const { return static_cast<int>(app->registry.OW.size()); }

    // Each position becomes its ticker plus its op_type, in portfolio order, so comparing two of
    // these vectors also checks the order the positions were saved and reloaded in.
    static std::vector<std::string> tickers(const Portfolio& p) {
        std::vector<std::string> out;
        for (const OptionPtr& o : p.options)
            out.push_back(o->Ticker + " " + o->op_type);
        return out;
    }
};

} // namespace

// Load, drag two options to the portfolio, select them, see the exercise chart, save,
// close, reopen the file and find the same positions and totals.
TEST_F(DocumentWindow, TypicalEventFromLoadToReopen) {
    tradeTwoAndSelect(*w);
    ASSERT_EQ(w->doc().portfolio().options.size(), 2u);
    EXPECT_TRUE(w->doc().isModified());
    ASSERT_EQ(w->doc().strategy().options.size(), 2u);
    // More than 50 curve pixels shows that the two selected positions were drawn on the call
    // chart.
    EXPECT_GT(curvePixels(w->callPGraph()->grab().toImage()), 50);

    const QString file = dir.filePath(QStringLiteral("two options.xml"));
    // The file name is queued before Save is triggered; the save dialog takes it as its answer.
    saveAnswers.push_back(file);
    app->menus.savePort->trigger();
    ASSERT_TRUE(QFileInfo::exists(file));
    // dialogTypes records the file type each dialog was opened for, so the save dialog was asked
    // for a portfolio file.
    EXPECT_EQ(dialogTypes.back(), QStringLiteral("Vexa Portfolio"));
    EXPECT_FALSE(w->doc().isModified());
    const std::vector<std::string> held = tickers(w->doc().portfolio());
    const double value = w->doc().portfolio().value, earnings = w->doc().portfolio().earnings;

    w->close();
    flushDeletes();
    EXPECT_TRUE(askedFor.empty()); // saved: nothing to ask
    EXPECT_EQ(windows(), 0);

    MainWindow& again = loadedWindow();
    // The reopened window already holds the chain; the open dialog's answer is queued before Open
    // Portfolio is triggered.
    dialogAnswers.push_back(file);
    app->menus.openPort->trigger();
    EXPECT_EQ(dialogTypes.back(), QStringLiteral("Vexa Portfolio"));
    EXPECT_EQ(tickers(again.doc().portfolio()), held);
    // The totals are recomputed on reload, so they are compared within 1e-9 rather than exactly.
    EXPECT_NEAR(again.doc().portfolio().value, value, 1e-9);
    EXPECT_NEAR(again.doc().portfolio().earnings, earnings, 1e-9);
    EXPECT_FALSE(again.doc().isModified());
    // Value, profit, the group, two positions and the sensitivities of the whole.
    ASSERT_EQ(again.portfolioModel()->rowCount(), 6);
    // Row 5 is the last of the six rows counted above, so the whole's sensitivities come after
    // both positions.
    EXPECT_EQ(again.portfolioModel()->rowKind(5), PortfolioTableModel::RowKind::Sensitivities);
    EXPECT_TRUE(again.portfolioModel()->index(5, 0).data().toString().startsWith(QStringLiteral("\u0394 ")));
    EXPECT_FALSE(again.arrows()->isVisible());
}

TEST_F(DocumentWindow, ClosingAChangedPortfolioAsksToSave) {
    struct Case {
        const char* name;
        SaveAnswer answer;
        const char* saveTo; // the save dialog's answer; empty cancels it
        bool closes, written;
    };
    // The cases run in order on shared windows. Cancel keeps the changed window, Discard closes
    // that same window, Save loads a new one and writes kept.xml, and the last case leaves its
    // window open because the save dialog returns an empty name.
    const Case cases[] = {{"cancel", SaveAnswer::Cancel, "", false, false},
                          {"discard", SaveAnswer::Discard, "", true, false},
                          {"save", SaveAnswer::Save, "kept.xml", true, true},
                          {"save, dialog cancelled", SaveAnswer::Save, "", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A window left open by an earlier case is reused; otherwise a newly loaded one is used.
        MainWindow* window = windows() > 0 ? &this->window(0) : &loadedWindow();
        // Only an unchanged window gets a drop, so a window kept by a cancelled case gets no more
        // positions.
        if (!window->doc().isModified()) {
            ASSERT_TRUE(dropText(window->summaryBox()->viewport(), codes(*window, 1), {}));
        }
        // An empty saveTo gives an empty target, which the save dialog treats as cancelled.
        const QString target = c.saveTo[0] ? dir.filePath(QString::fromLatin1(c.saveTo)) : QString();
        // A file left by an earlier run would make the existence check pass without any save.
        QFile::remove(target);
        // The question list and both answer queues are reset so each case sees only the question
        // its own close asks.
        askedFor.clear();
        askAnswers = {c.answer};
        saveAnswers = {target};
        window->close();
        flushDeletes();
        // The window was never saved, so exactly one question is asked, naming "Untitled".
        EXPECT_EQ(askedFor, std::vector<QString>{QStringLiteral("Untitled")});
        EXPECT_EQ(windows(), c.closes ? 0 : 1);
        if (c.saveTo[0]) {
            EXPECT_EQ(QFileInfo::exists(target), c.written);
        }
    }

    // Quit asks too; Cancel keeps the window and the application.
    MainWindow& window = windows() > 0 ? this->window(0) : loadedWindow();
    // Whatever window remains gets a further drop, so Quit finds a changed document and must ask.
    ASSERT_TRUE(dropText(window.summaryBox()->viewport(), codes(window, 2), {}));
    askAnswers = {SaveAnswer::Cancel};
    app->menus.fileQuit->trigger();
    flushDeletes();
    EXPECT_EQ(windows(), 1);
    // A cancelled question stops the quit, so the application's quit counter stays at zero.
    EXPECT_EQ(quits, 0);
    askAnswers = {SaveAnswer::Discard};
    app->menus.fileQuit->trigger();
    flushDeletes();
    EXPECT_EQ(windows(), 0);
    EXPECT_EQ(quits, 1);
}

TEST_F(DocumentWindow, ClearAndDeleteTakeRemovedPositionsOffTheChartAtOnce) {
    tradeTwoAndSelect(*w);
    ASSERT_GT(curvePixels(w->callPGraph()->grab().toImage()), 50);
    app->menus.editClear->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(w->doc().portfolio().options.empty());
    EXPECT_TRUE(w->doc().strategy().options.empty());
    EXPECT_EQ(curvePixels(w->callPGraph()->grab().toImage()), 0);
    EXPECT_EQ(w->genText(42)->text(), QStringLiteral(".00"));

    tradeTwoAndSelect(*w);
    w->summaryBox()->setFocus();
    QTest::keyClick(w->summaryBox(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_TRUE(w->doc().strategy().options.empty());
    EXPECT_EQ(curvePixels(w->callPGraph()->grab().toImage()), 0);
}

TEST_F(DocumentWindow, KeyDownCommands) {
    tradeTwoAndSelect(*w);
    struct Case {
        const char* name;
        int tab, key;
        Qt::KeyboardModifiers modifiers;
        int chartMover, dayMover, tabAfter;
        int markMoved; // pixels the marked price moved on the exercise chart
    };
    // Tabs are page indices: 0 is the exercise chart, 3 the chain and 4 the last page, going by
    // the case names. Control moves the chart slider by 5 and the mark by one pixel; Alt changes
    // the page; Up and Down move the day slider by one.
    const Case cases[] = {
        {"control right on the exercise chart", 0, Qt::Key_Right, Qt::ControlModifier, +5, 0, 0, +1},
        {"control left on the exercise chart", 0, Qt::Key_Left, Qt::ControlModifier, -5, 0, 0, -1},
        {"control right on the chain moves the mark only", 3, Qt::Key_Right, Qt::ControlModifier, 0, 0, 3,
         +1},
        {"command right: next page", 2, Qt::Key_Right, Qt::AltModifier, 0, 0, 3, 0},
        {"command left: previous page", 0, Qt::Key_Left, Qt::AltModifier, 0, 0, 0, 0},
        {"command right on the last page", 4, Qt::Key_Right, Qt::AltModifier, 0, 0, 4, 0},
        {"up", 1, Qt::Key_Up, Qt::NoModifier, 0, -1, 1, 0},
        {"down", 1, Qt::Key_Down, Qt::NoModifier, 0, +1, 1, 0},
        {"plain right does nothing", 0, Qt::Key_Right, Qt::NoModifier, 0, 0, 0, 0},
    };
    w->shifter()->setCurrentIndex(MainWindow::ExerciseChart);
    const ProfitLossPage& exercise = *w->exercisePage();
    ASSERT_TRUE(exercise.plot().valid());
    // The price at picture x 100 of the exercise chart.
    const double marked = exercise.plot().price(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->shifter()->setCurrentIndex(c.tab);
        // The mark and both sliders are reset before each key, so a case never depends on what the
        // one before it did.
        w->document().setMarkedPrice(marked);
        w->chartMover()->setValue(100);
        w->dayMover()->setValue(50);
        w->KeyDown(c.key, c.modifiers);
        EXPECT_EQ(w->chartMover()->value(), 100 + c.chartMover);
        EXPECT_EQ(w->dayMover()->value(), 50 + c.dayMover);
        EXPECT_EQ(w->shifter()->currentIndex(), c.tabAfter);
        // Converting the new mark back to a picture x within 1e-9 shows that it moves by whole
        // pixels.
        EXPECT_NEAR(exercise.plot().pictureX(*w->doc().markedPrice()), 100 + c.markMoved, 1e-9);
    }

    // D shows the figures at the marked price, and without a mark at the underlying's bid.
    w->document().setMarkedPrice(std::nullopt);
    w->KeyDown(Qt::Key_D, {});
    ASSERT_NE(w->dataWindow(), nullptr);
    EXPECT_EQ(w->dataWindow()->value(7)->text(), QString::number(w->selectedChain()->bid, 'f', 2));
    // With a mark of 52.5 the same row reads "52.50".
    w->document().setMarkedPrice(52.5);
    w->KeyDown(Qt::Key_D, {});
    EXPECT_EQ(w->dataWindow()->value(7)->text(), QStringLiteral("52.50"));
    w->dataWindow()->close();

    // The keys reach the window from whichever control has the focus.
    w->shifter()->setCurrentIndex(MainWindow::ExerciseChart);
    // The window is made active before the key is sent to the focused table, which must hand the
    // key on to the window's key handling.
    w->activateWindow();
    QApplication::setActiveWindow(w);
    w->summaryBox()->setFocus();
    w->chartMover()->setValue(100);
    QTest::keyClick(w->summaryBox(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(w->chartMover()->value(), 105);

    // Help opens the online page when no local help stands beside the application, and
    // only where the help server's address is known.
    w->KeyDown(Qt::Key_F1, {});
    EXPECT_TRUE(opened.empty());
    app->prifs.helpServer = "https://help.example/";
    w->KeyDown(Qt::Key_F1, {});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), QStringLiteral("https://help.example/vexa/VexaHelp/help.html"));

    // Without positions the mark and the day stay put.
    app->menus.editClearAll->trigger();
    w->document().setMarkedPrice(marked);
    w->KeyDown(Qt::Key_Right, Qt::ControlModifier);
    w->KeyDown(Qt::Key_Up, {});
    EXPECT_EQ(w->doc().markedPrice(), marked);
    EXPECT_EQ(w->dayMover()->value(), 50);
}

TEST_F(DocumentWindow, EnableMenuItemsFollowsChainPositionsAndSelection) {
    // This second window has no chain loaded, which gives the "no chain" case.
    MainWindow& empty = openWindow();
    struct Case {
        const char* name;
        MainWindow* window;
        bool trade, select;
        int tab;
        QStringList on, off;
    };
    const QString strategies = QStringLiteral("Strategies"), clear = QStringLiteral("EditClear"),
                  clearAll = QStringLiteral("EditClearAll"), copy = QStringLiteral("EditCopy"),
                  history = QStringLiteral("ToolsLoadHistorical"), zoomIn = QStringLiteral("ViewZoomIn"),
                  zoomOut = QStringLiteral("ViewZoomOut"), save = QStringLiteral("SavePort"),
                  selectAll = QStringLiteral("EditSelectAll");
    // Each case lists actions that must be on and off. w keeps the positions it gets in the
    // "positions" case into the "a selection" case.
    const std::vector<Case> cases = {
        {"no chain",
         &empty,
         false,
         false,
         0,
         {save, zoomIn},
         {strategies, clear, clearAll, copy, history, zoomOut, selectAll}},
        {"a chain",
         w,
         false,
         false,
         3,
         {strategies, history, selectAll},
         {clear, clearAll, copy, zoomIn, zoomOut}},
        {"positions", w, true, false, 1, {clearAll, selectAll}, {clear, copy, zoomIn}},
        {"a selection", w, true, true, 0, {clear, clearAll, copy, zoomIn}, {zoomOut}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow& window = *c.window;
        // Positions are added only once, since w keeps them from case to case.
        if (c.trade && !window.doc().hasPositions()) tradeTwoAndSelect(window);
        window.shifter()->setCurrentIndex(c.tab);
        // Clear and Copy depend on whether the portfolio table has a selection, so each case sets
        // it explicitly.
        if (c.select)
            window.summaryBox()->selectAll();
        else
            window.summaryBox()->clearSelection();
        // The window is brought to the front and the events are processed, so the application's
        // active index (aw) names it and the shared menus follow it.
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        ASSERT_EQ(app->registry.aw, window.myIndex);
        // EnableMenuItems returns the object names of the actions it enables, which is what on and
        // off hold.
        const QStringList enabled = window.EnableMenuItems();
        for (const QString& id : c.on)
            EXPECT_TRUE(enabled.contains(id)) << id.toStdString();
        for (const QString& id : c.off)
            EXPECT_FALSE(enabled.contains(id)) << id.toStdString();
        // The menus follow the window in front.
        for (QAction* action : {app->menus.editClear, app->menus.editClearAll, app->menus.editCopy,
                                app->menus.loadHistorical, app->menus.savePort})
            EXPECT_EQ(action->isEnabled(), enabled.contains(action->objectName()))
                << action->objectName().toStdString();
    }
    // Zoom limits: at 16 only Zoom Out, on the time chart at 0.25 only Zoom In.
    w->state.pzoom = 16;
    // The price zoom pzoom is checked on the exit chart and the time zoom tzoom on the time chart.
    w->shifter()->setCurrentIndex(MainWindow::ExitChart);
    EXPECT_FALSE(w->EnableMenuItems().contains(zoomIn));
    EXPECT_TRUE(w->EnableMenuItems().contains(zoomOut));
    w->state.tzoom = 0.25;
    w->shifter()->setCurrentIndex(MainWindow::TimeChart);
    EXPECT_TRUE(w->EnableMenuItems().contains(zoomIn));
    EXPECT_FALSE(w->EnableMenuItems().contains(zoomOut));

    // With no window in front only the application's commands can be chosen.
    empty.close();
    // w is marked saved so closing it asks nothing; with both windows gone, updateMenus leaves
    // only the application's commands enabled.
    w->document().markSaved();
    w->close();
    flushDeletes();
    app->updateMenus();
    EXPECT_FALSE(app->menus.editCopy->isEnabled());
    EXPECT_FALSE(app->menus.savePort->isEnabled());
    EXPECT_TRUE(app->menus.newPort->isEnabled());
    EXPECT_TRUE(app->menus.appleAbout->isEnabled());
}

TEST_F(DocumentWindow, AFileGivenAtStartUpOpensInTheOnlyWindow) {
    // The fixture's window is closed first, so the new applications start with no window left over
    // from SetUp.
    app->registry.OW.front()->document().markSaved();
    app->registry.OW.front()->close();
    flushDeletes();
    // A first start: the data action would open the end-of-day download window.
    auto fresh = makeApp<App>();
    fresh->Open(quotes);
    ASSERT_EQ(fresh->registry.OW.size(), 1u);
    EXPECT_EQ(fresh->registry.OW.front()->doc().chains().size(), 1u);
    EXPECT_FALSE(fresh->registry.brindle);
    EXPECT_EQ(fresh->prifs.dataOptions, 2);
    EXPECT_EQ(fresh->menus.fileName.count(), 2); // item 0 and the one window
    // The first application is destroyed and its deferred deletes flushed before the second is
    // built.
    fresh.reset();
    flushDeletes();

    // Without a file, a first start offers the exchange's delayed quotes: the end-of-day
    // service has no address to download from.
    auto plain = makeApp<App>();
    // Opening with no file gives one window and shows the delayed-quotes window.
    plain->Open();
    EXPECT_EQ(plain->registry.OW.size(), 1u);
    EXPECT_FALSE(plain->registry.brindle);
    const DelayedQuotesWindow* offered = plain->delayedQuotes().window();
    ASSERT_NE(offered, nullptr);
    EXPECT_TRUE(offered->isVisible());
}

TEST_F(DocumentWindow, TheUserFontReachesEveryLabelAndTableAtOpening) {
    // The font is set before the window opens, because the test checks what the window takes at
    // opening.
    app->prifs.userFont = "Latin Modern Mono";
    MainWindow& window = openWindow();
    const QString family = QStringLiteral("Latin Modern Mono");
    const QList<QLabel*> labels = window.findChildren<QLabel*>();
    // More than 15 labels are required, so the loop below cannot pass by finding none.
    ASSERT_GT(labels.size(), 15);
    for (const QLabel* label : labels)
        EXPECT_EQ(label->font().family(), family) << label->text().toStdString();
    EXPECT_EQ(window.dataTable()->font().family(), family);
    EXPECT_EQ(window.summaryBox()->font().family(), family);
    EXPECT_EQ(window.shifter()->font().family(), family);
    // The result figures and the strategy maker's controls are there, the latter hidden.
    EXPECT_EQ(window.genText(39)->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("StratBox"))->isVisible());
    EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("StratSelector"))->isVisible());
}

TEST_F(DocumentWindow, ResizingSetsTheChartTextSizeAndTheDaySliderRange) {
    w->show();
    // At 1200 by 700 the chart text size becomes 10.
    w->resize(1200, 700);
    QApplication::processEvents();
    EXPECT_EQ(w->state.charttextsize, 10);
    w->shifter()->setCurrentIndex(MainWindow::TimeChart);
    // The day slider spans twice the time chart's width, so a chart wider than 600 pixels gives a
    // maximum above 1200.
    EXPECT_EQ(w->dayMover()->maximum(), 2 * w->timeChart()->width());
    EXPECT_GT(w->dayMover()->maximum(), 1200);
    // A tolerance of 2 allows for rounding when the slider's middle is recomputed after the range
    // changes.
    EXPECT_NEAR(w->dayMover()->value(), w->dayMover()->maximum() / 2, 2); // opened centred, still centred
    w->close();
    flushDeletes();
    // Closing the window writes its size back to the preferences.
    EXPECT_EQ(app->prifs.winWidth, 1200);
    EXPECT_EQ(app->prifs.winHeight, 700);
}

TEST_F(DocumentWindow, PrintPageSetupAndAbout) {
    ASSERT_TRUE(dropText(w->summaryBox()->viewport(), codes(*w, 3), {}));
    // Print: the portfolio table onto the printer the user chose, here a PDF file.
    const QString pdf = dir.filePath(QStringLiteral("portfolio.pdf"));
    std::vector<QString> setups;
    std::vector<QPageLayout> layouts; // what each print was handed
    // The hooks capture layouts and setups by reference. choosePrinter records the layout it was
    // handed, sends output to a PDF file and returns true so the print goes on.
    auto hooked = [&] {
        DesktopHooks hooks;
        hooks.choosePrinter = [&](QPrinter& printer) {
            layouts.push_back(printer.pageLayout());
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        // pageSetup records the setting it was shown. It returns a setting only the first time;
        // the empty string after that stands for a cancelled dialog.
        hooks.pageSetup = [&](const QString& before) {
            setups.push_back(before);
            return setups.size() == 1 ? QStringLiteral("portrait;0;10 10 10 10") : QString();
        };
        return hooks;
    };
    // A separate App with these hooks shares the fixture's clock and messenger.
    App printing(clock, messenger, hooked());
    printing.prifs.setFirstStartValues({});
    printing.prifs.dataOptions = 3;
    printing.OpenNewDoc();
    MainWindow& window = *printing.registry.OW.front();
    // A copy of w's chain is added, so the new window holds the same options without loading the
    // quotes file again.
    window.document().addChain(std::make_shared<Chain>(*w->doc().chains().front()));
    addOptions(window, codes(*w, 3), false);
    printing.menus.filePrint->trigger();
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // The file must start with the PDF header and hold more than 500 bytes.
    EXPECT_TRUE(out.read(5).startsWith("%PDF"));
    EXPECT_GT(out.size(), 500);

    // Page setup keeps what the dialog accepted and forgets it when cancelled.
    printing.menus.filePageSetup->trigger();
    EXPECT_EQ(printing.psetup, QStringLiteral("portrait;0;10 10 10 10"));
    // On the second call the dialog is shown the setting kept from the first, and its cancel
    // clears psetup.
    printing.menus.filePageSetup->trigger();
    EXPECT_EQ(setups.back(), QStringLiteral("portrait;0;10 10 10 10"));
    EXPECT_TRUE(printing.psetup.isEmpty());

    // What Page Setup kept reaches the printer: landscape A5 with its margins.
    printing.psetup = QStringLiteral("landscape;%1;12 15 18 21").arg(static_cast<int>(QPageSize::A5));
    printing.menus.filePrint->trigger();
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_EQ(layouts.back().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(layouts.back().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(layouts.back().margins(QPageLayout::Millimeter), QMarginsF(12, 15, 18, 21));
    // The first print came before any setting was kept, so its layout was not landscape.
    EXPECT_NE(layouts.front().orientation(), QPageLayout::Landscape); // before: as the printer came

    printing.menus.appleAbout->trigger();
    QMessageBox* about = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("AboutWindow") && top->isVisible())
            about = qobject_cast<QMessageBox*>(top);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), QStringLiteral("Options Vexa"));
    EXPECT_TRUE(about->informativeText().startsWith(QStringLiteral("Version ")));
    about->close();
    // The window is marked saved so the test's end closes it without asking.
    window.document().markSaved();
}

// Every page of a window holding two selected positions, for a person to look at.
TEST_F(DocumentWindow, ScreenshotsOfEveryPage) {
    tradeTwoAndSelect(*w);
    // The asset table lists a day of end-of-day data.
    const QString day = writeEodDay(dir.path(), clock.now(),
                                    {{"ABC", "ABC Inc", 20.15},
                                     {"QQQ", "Nasdaq-100 Trust", 440.5},
                                     {"XYZ", "XYZ Corp", 50.25},
                                     {"ZZZ", "Zeta Holdings", 112.8}});
    useDayFolder(*w, day);
    ASSERT_EQ(w->assetsPage()->table()->model()->rowCount(), 4);
    QDir().mkpath(QStringLiteral(VEXA_SCREENSHOT_DIR));
    const std::pair<int, const char*> pages[] = {{MainWindow::ExerciseChart, "exercise-chart.png"},
                                                 {MainWindow::TimeChart, "time-chart.png"},
                                                 {MainWindow::ExitChart, "exit-chart.png"},
                                                 {MainWindow::OptionsChain, "options-chain.png"},
                                                 {MainWindow::Assets, "assets.png"}};
    for (const auto& [tab, name] : pages) {
        w->shifter()->setCurrentIndex(tab);
        // Pages numbered up to ExitChart are the charts; each is reselected, so every chart
        // picture shows the two positions.
        if (tab <= MainWindow::ExitChart) w->summaryBox()->selectAll();
        QApplication::processEvents();
        const QString file = QDir(QStringLiteral(VEXA_SCREENSHOT_DIR)).filePath(QString::fromLatin1(name));
        const QImage picture = w->grab().toImage();
        ASSERT_TRUE(picture.save(file)) << name;
        // Each saved picture must exceed 1000 bytes.
        EXPECT_GT(QFileInfo(file).size(), 1000) << name;
    }
    w->document().markSaved();
}

// Help without a network: F1, the Help key and the Help menu's first command open the user
// guide installed with the application; a Help page without its address says in its tooltip
// where to set it. The build writes the guide as HTML beside its pictures.
TEST_F(DocumentWindow, HelpOpensTheGuideInstalledWithTheApplication) {
    // A small guide is written under the temporary folder, and the deliveredFolder hook points the
    // application at it instead of the installed folder.
    const QString folder = dir.filePath(QStringLiteral("share"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/help")));
    const QString page = folder + QStringLiteral("/help/help.html");
    QFile guide(page);
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.write("<html><body>guide</body></html>");
    guide.close();
    std::vector<QString> urls;
    DesktopHooks hooks;
    hooks.openUrl = [&](const QString& url) { urls.push_back(url); };
    hooks.deliveredFolder = folder;
    App helping(clock, messenger, hooks);
    helping.prifs.setFirstStartValues({});
    helping.prifs.dataOptions = 3;
    helping.OpenNewDoc();
    MainWindow& window = *helping.registry.OW.front();
    window.KeyDown(Qt::Key_F1, {});
    window.KeyDown(Qt::Key_Help, {});
    EXPECT_TRUE(helping.menus.webHelp->isEnabled());
    helping.menus.webHelp->trigger();
    // F1, the Help key and the menu command each open the local file URL once, giving three
    // identical entries.
    EXPECT_EQ(urls, std::vector<QString>(3, QUrl::fromLocalFile(page).toString()));
    // Without a help server the theory command is disabled, and its tooltip names the preference
    // to set.
    EXPECT_FALSE(helping.menus.theory->isEnabled());
    EXPECT_TRUE(helping.menus.theory->toolTip().contains(QStringLiteral("Preferences (Help server)")));
    EXPECT_TRUE(helping.menus.cboeHelp->toolTip().contains(QStringLiteral("Options education site")));

    // The guide the build installs, with its pictures beside it.
    const QString built = FileHandling::deliveredDataFolder() + QStringLiteral("/help/help.html");
    QFile html(built);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly)) << built.toStdString();
    const QByteArray text = html.readAll();
    EXPECT_TRUE(text.contains("Options Vexa"));
    EXPECT_TRUE(text.contains("src=\"images/exercise-chart.png\""));
    EXPECT_TRUE(QFileInfo::exists(FileHandling::deliveredDataFolder() +
                                  QStringLiteral("/help/images/exercise-chart.png")));
}
