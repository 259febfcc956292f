#include "AppFixture.h"
#include "model/Format.h"
#include "storage/FileHandling.h"
#include "storage/SharedData.h"
#include "ui/PortfolioTableModel.h"
#include "ui/StrategyMakerPanel.h"
#include "ui/TableViews.h"
#include "ui/pages/TimeChartPage.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace vexa;

namespace {

// A window on a generated chain (6 expirations, 15 strikes) with the delivered strategy
// templates, in strategy mode.
class StrategyMaker : public AppFixture {
protected:
    MainWindow* w = nullptr;
    StrategyMakerPanel* panel = nullptr;
    int clickedWidth = 0;

    void SetUp() override {
        AppFixture::SetUp();
        app->prifs.winWidth = 1000;
        app->prifs.winHeight = 640;
        SharedData delivered =
            FileHandling::loadWebData(QString(), FileHandling::deliveredDataFolder()).value();
        app->stratTypes = std::move(delivered.stratTypes);
        app->expirations = std::move(delivered.expirations);
        ASSERT_GT(app->stratTypes.size(), 10u);
        w = &openWindow();
        app->LoadData(w->myIndex, 2, writeQuotes(QStringLiteral("XYZ.dat"), "XYZ CORP (XYZ)", 1, 6, 15));
        ASSERT_EQ(w->doc().chains().size(), 1u);
        w->show();
        panel = w->strategyMaker();
        app->menus.strategies->trigger(); // strategy mode on
        QApplication::processEvents();
    }

    void TearDown() override {
        if (w) w->document().markSaved();
        AppFixture::TearDown();
    }

    // A click on the time chart at the second expiration, 8 dollars above today's price,
    // confirmed as the timer would.
    void clickTrend() {
        w->timeChart()->grab(); // the chart as drawn gives the scales
        const auto& built = w->timePage()->lastBuild();
        const Chain& chain = *w->selectedChain();
        const double days = daysBetween(clock.now(), chain.expirations.at(1));
        const int x =
            static_cast<int>(1.5 * w->timeChart()->width() + built.tScaleX * days) - w->dayMover()->value();
        const int y = static_cast<int>(w->timeChart()->height() / 2.0 - built.tScaleY * 8);
        QTest::mouseClick(w->timeChart(), Qt::LeftButton, {}, QPoint(x, y));
        clickedWidth = w->timeChart()->width();
        EXPECT_TRUE(panel->stratTimer()->isActive());
        EXPECT_EQ(panel->stratTimer()->interval(), 2000);
        panel->stratTimer()->stop();
        panel->endPointConfirmed();
        w->timeChart()->grab(); // the bar drawn to the prediction
    }

    bool waitForSearch() {
        QSignalSpy finished(panel, &StrategyMakerPanel::searchFinished);
        return finished.count() > 0 || finished.wait(60000);
    }
};

} // namespace

TEST_F(StrategyMaker, CalculateNeedsATrendClickAfterEveryModeChange) {
    EXPECT_TRUE(app->menus.strategies->isChecked());
    EXPECT_EQ(w->shifter()->currentIndex(), MainWindow::TimeChart);
    EXPECT_TRUE(panel->isVisible());
    panel->calculateButton()->click();
    ASSERT_FALSE(messenger.seen.empty());
    EXPECT_EQ(messenger.seen.back(), kClickTrendFirst);

    clickTrend();
    EXPECT_FALSE(w->state.pendingEnd.has_value()); // confirmed
    ASSERT_TRUE(w->doc().prediction().has_value());
    EXPECT_EQ(expirationOn(*w->selectedChain(), w->doc().prediction()->day), 1);
    EXPECT_NEAR(w->doc().prediction()->price, w->selectedChain()->ask + 8, 0.5);

    // Off and on again: the click is forgotten.
    app->menus.strategies->trigger();
    EXPECT_FALSE(panel->isVisible());
    app->menus.strategies->trigger();
    messenger.seen.clear();
    panel->calculateButton()->click();
    ASSERT_EQ(messenger.seen.size(), 1u);
    EXPECT_EQ(messenger.seen.back(), kClickTrendFirst);
    EXPECT_FALSE(panel->searching());
}

// An amount below 0 or a text that is no number is refused: the search does not start and
// the message names the field.
TEST_F(StrategyMaker, CalculateRefusesANegativeAmountOrOneThatIsNoNumber) {
    clickTrend();
    for (const char* amount : {"-500", "-0.01", "lots", ""}) {
        SCOPED_TRACE(amount);
        messenger.seen.clear();
        panel->amount()->setText(QString::fromLatin1(amount));
        panel->calculateButton()->click();
        EXPECT_FALSE(panel->searching());
        ASSERT_EQ(messenger.seen.size(), 1u);
        EXPECT_EQ(messenger.seen.back(), kStrategyAmountNotBelowZero);
        EXPECT_NE(messenger.seen.back().find("Amount"), std::string::npos);
    }
    EXPECT_TRUE(w->doc().portfolio().options.empty());
}

// The amount's first text, 0.00, searches at one lot of each leg (quantities as the
// templates build them, not scaled), and `vexa-cli search --budget 0` finds the same.
TEST_F(StrategyMaker, AnAmountOf0SearchesAtOneLotOfEachLegAsTheCliDoes) {
    clickTrend();
    EXPECT_EQ(panel->amount()->text(), QStringLiteral("0.00"));
    messenger.seen.clear();
    panel->calculateButton()->click();
    ASSERT_TRUE(panel->searching());
    ASSERT_TRUE(waitForSearch());
    EXPECT_TRUE(messenger.seen.empty());
    const std::vector<StrategyPtr>& found = w->doc().foundStrategies();
    ASSERT_GT(found.size(), 1u);
    // One lot: an option leg of 1 contract (2 on a ratio's leg of twice the first), 100 shares.
    auto oneLot = [](const StrategyPtr& s) {
        return std::all_of(s->assets.begin(), s->assets.end(),
                           [](const AssetPtr& a) { return a->op_amount == 100; }) &&
               std::all_of(s->options.begin(), s->options.end(),
                           [](const OptionPtr& o) { return o->op_amount == 1 || o->op_amount == 2; });
    };
    for (const StrategyPtr& s : found)
        EXPECT_TRUE(oneLot(s)) << s->name;
    // US$ 2,000 scales some of them.
    const Prediction prediction = *w->doc().prediction();
    const SearchInput input{*w->selectedChain(), prediction, SearchCriterion::MaximumProfit, app->prifs,
                            w->now()};
    const SearchResult scaled = Globals::runStrategies(app->stratTypes, input, 2000);
    EXPECT_FALSE(std::all_of(scaled.foundStrategies.begin(), scaled.foundStrategies.end(), oneLot));

    // The same quotes on the command line, the same prediction, a budget of 0.
    const QString quotes = writeQuotes(QStringLiteral("XYZ-cli.dat"), "XYZ CORP (XYZ)", 1, 6, 15);
    QProcess cli;
    cli.start(QStringLiteral(VEXA_CLI),
              {QStringLiteral("search"), QStringLiteral("--chain"), quotes, QStringLiteral("--now"),
               QString::fromStdString(clock.now().toIso()), QStringLiteral("--price"),
               QString::number(prediction.price, 'g', 17), QStringLiteral("--expiration"),
               QString::number(expirationOn(*w->selectedChain(), prediction.day)),
               QStringLiteral("--criterion"), QStringLiteral("max-profit"), QStringLiteral("--budget"),
               QStringLiteral("0"), QStringLiteral("--json")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QJsonObject printed = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    EXPECT_EQ(printed.value(QStringLiteral("budget")).toDouble(-1), 0);
    const QJsonArray strategies = printed.value(QStringLiteral("strategies")).toArray();
    ASSERT_EQ(static_cast<std::size_t>(strategies.size()), found.size());
    for (qsizetype i = 0; i < strategies.size(); ++i) {
        const QJsonObject s = strategies[i].toObject();
        const Strategy& shown = *found[static_cast<std::size_t>(i)];
        EXPECT_EQ(s.value(QStringLiteral("name")).toString(),
                  panel->stratSelector()->itemText(static_cast<int>(i)));
        const QJsonArray positions = s.value(QStringLiteral("positions")).toArray();
        ASSERT_EQ(static_cast<std::size_t>(positions.size()), shown.assets.size() + shown.options.size())
            << i;
        std::vector<int> quantities;
        for (const AssetPtr& a : shown.assets)
            quantities.push_back(a->op_amount);
        for (const OptionPtr& o : shown.options)
            quantities.push_back(o->op_amount);
        for (qsizetype j = 0; j < positions.size(); ++j)
            EXPECT_EQ(positions[j].toObject().value(QStringLiteral("quantity")).toInt(),
                      quantities[static_cast<std::size_t>(j)])
                << i << " " << j;
    }
}

TEST_F(StrategyMaker, TheHelpTagFollowsTheCriterion) {
    QComboBox& risk = *panel->riskSelector();
    ASSERT_EQ(risk.count(), 3);
    const char* expected[] = {"maximum profit", "smallest loss", "best average"};
    for (int i = 0; i < 3; ++i) {
        risk.setCurrentIndex(i);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&risk, &enter);
        EXPECT_TRUE(risk.toolTip().contains(QString::fromLatin1(expected[i])))
            << risk.toolTip().toStdString();
    }
}

TEST_F(StrategyMaker, TheBestStrategyBecomesThePortfolio) {
    clickTrend();
    panel->amount()->setText(QStringLiteral("2000"));
    panel->calculateButton()->click();
    EXPECT_TRUE(panel->searching());
    EXPECT_FALSE(panel->calculateButton()->isEnabled());
    ASSERT_TRUE(waitForSearch());
    QComboBox& found = *panel->stratSelector();
    ASSERT_GT(found.count(), 1);
    EXPECT_TRUE(found.itemText(0).endsWith(QStringLiteral(" (Best)")));
    EXPECT_FALSE(found.itemData(0).toString().isEmpty()); // the description as help tag
    ASSERT_EQ(w->doc().foundStrategies().size(), static_cast<std::size_t>(found.count()));
    const Strategy& best = *w->doc().foundStrategies().front();
    EXPECT_EQ(w->doc().portfolio().options.size(), best.options.size());
    EXPECT_EQ(w->doc().portfolio().assets.size(), best.assets.size());
    ASSERT_FALSE(w->doc().portfolio().options.empty());
    EXPECT_NE(w->doc().portfolio().options.front(), best.options.front()); // copies
    EXPECT_EQ(w->doc().portfolio().options.front()->Ticker, best.options.front()->Ticker);
    // The positions show in the portfolio table.
    int positions = 0;
    for (int row = 0; row < w->portfolioModel()->rowCount(); ++row)
        positions += w->portfolioModel()->positionAt(row) != nullptr;
    EXPECT_EQ(positions, static_cast<int>(best.options.size() + best.assets.size()));
    EXPECT_EQ(replaceQuestions, 0); // nothing to lose

    // Every position of the strategy is selected: the charts draw it.
    EXPECT_EQ(w->doc().selection().size(), best.options.size() + best.assets.size());
    EXPECT_EQ(w->doc().strategy().options.size(), best.options.size());

    // Another row replaces the positions held only when the user says so.
    addOptions(w, QString::fromStdString(w->selectedChain()->loadedOptions.front()->Ticker), false);
    const std::size_t held = w->doc().portfolio().options.size();
    replaceAnswer = ReplaceAnswer::Cancel;
    panel->choose(1);
    EXPECT_EQ(replaceQuestions, 1);
    EXPECT_EQ(w->doc().portfolio().options.size(), held);
    replaceAnswer = ReplaceAnswer::Replace;
    panel->choose(1);
    EXPECT_EQ(replaceQuestions, 2);
    EXPECT_EQ(w->doc().portfolio().options.size(), w->doc().foundStrategies()[1]->options.size());
    EXPECT_EQ(w->doc().selection().size(),
              w->doc().portfolio().options.size() + w->doc().portfolio().assets.size());
}

TEST_F(StrategyMaker, CancelStopsTheSearchAndLeavesThePortfolio) {
    addOptions(w, QString::fromStdString(w->selectedChain()->loadedOptions.front()->Ticker), false);
    const std::string held = w->doc().portfolio().options.front()->Ticker;
    clickTrend();
    panel->amount()->setText(QStringLiteral("2000"));
    // The progress bar counts the templates searched. Its first report, none of the whole
    // library, comes before the search takes its first template: Cancel is pressed there,
    // so the search never gets to the last one.
    QProgressBar* bar = w->togo();
    bar->reset();
    std::vector<int> reported;
    const QMetaObject::Connection counting =
        QObject::connect(bar, &QProgressBar::valueChanged, [&](int done) {
            reported.push_back(done);
            if (reported.size() == 1) panel->cancelButton()->click();
        });
    panel->calculateButton()->click();
    ASSERT_TRUE(panel->searching());
    EXPECT_TRUE(panel->cancelButton()->isVisible());
    ASSERT_TRUE(waitForSearch());
    QObject::disconnect(counting);
    EXPECT_FALSE(panel->searching());
    const int library = static_cast<int>(app->stratTypes.size());
    EXPECT_EQ(bar->maximum(), library);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.front(), 0);
    EXPECT_LT(*std::max_element(reported.begin(), reported.end()), library);
    EXPECT_EQ(panel->stratSelector()->count(), 0);
    ASSERT_EQ(w->doc().portfolio().options.size(), 1u);
    EXPECT_EQ(w->doc().portfolio().options.front()->Ticker, held);
    EXPECT_TRUE(panel->calculateButton()->isEnabled());
}

// Positions the window holds, saved or not, are not replaced as the search ends, nor asked
// about then: the question comes when the user picks a strategy from the list, and offers
// Replace, Open in a New Window and Cancel.
TEST_F(StrategyMaker, TheReplaceQuestionComesWhenAStrategyIsPicked) {
    addOptions(w, QString::fromStdString(w->selectedChain()->loadedOptions.front()->Ticker), false);
    w->document().markSaved("saved.xml"); // saved positions are asked about too
    ASSERT_FALSE(w->doc().isModified());
    const std::string held = w->doc().portfolio().options.front()->Ticker;
    clickTrend();
    panel->amount()->setText(QStringLiteral("2000"));
    panel->calculateButton()->click();
    ASSERT_TRUE(waitForSearch());
    QComboBox& found = *panel->stratSelector();
    ASSERT_GT(found.count(), 1);
    EXPECT_EQ(found.currentIndex(), -1); // nothing chosen yet
    EXPECT_EQ(replaceQuestions, 0);
    ASSERT_EQ(w->doc().portfolio().options.size(), 1u);
    EXPECT_EQ(w->doc().portfolio().options.front()->Ticker, held);

    // The user picks the best and answers "Open in a New Window": a second window holds the
    // strategy, every position selected, on a copy of the chain; this one keeps its own.
    const std::size_t windows = app->registry.OW.size();
    replaceAnswer = ReplaceAnswer::NewWindow;
    Q_EMIT found.activated(0);
    EXPECT_EQ(replaceQuestions, 1);
    EXPECT_FALSE(replaceChanged);
    ASSERT_EQ(app->registry.OW.size(), windows + 1);
    MainWindow* other = app->registry.OW.back();
    const Strategy& best = *w->doc().foundStrategies().front();
    EXPECT_EQ(other->doc().portfolio().options.size(), best.options.size());
    EXPECT_EQ(other->doc().selection().size(), best.options.size() + best.assets.size());
    ASSERT_EQ(other->doc().chainCount(), 1u);
    EXPECT_NE(other->doc().selectedChain(), w->doc().selectedChain()); // a copy
    EXPECT_EQ(other->doc().selectedChain()->asset, w->doc().selectedChain()->asset);
    ASSERT_EQ(w->doc().portfolio().options.size(), 1u);
    EXPECT_EQ(w->doc().portfolio().options.front()->Ticker, held);
    other->document().markSaved();

    // Cancel leaves everything; Replace takes the strategy in this window.
    replaceAnswer = ReplaceAnswer::Cancel;
    Q_EMIT found.activated(0);
    EXPECT_EQ(replaceQuestions, 2);
    EXPECT_EQ(app->registry.OW.size(), windows + 1);
    EXPECT_EQ(w->doc().portfolio().options.front()->Ticker, held);
    replaceAnswer = ReplaceAnswer::Replace;
    Q_EMIT found.activated(0);
    EXPECT_EQ(replaceQuestions, 3);
    EXPECT_EQ(w->doc().portfolio().options.size(), best.options.size());
}

TEST_F(StrategyMaker, ScreenshotAfterASearch) {
    clickTrend();
    panel->amount()->setText(QStringLiteral("2000"));
    panel->calculateButton()->click();
    ASSERT_TRUE(waitForSearch());
    ASSERT_GT(panel->stratSelector()->count(), 0);
    w->summaryBox()->selectAll();
    QApplication::processEvents();
    // The found strategies' names do not widen the column: the end point keeps its day.
    w->timeChart()->grab();
    EXPECT_EQ(w->timeChart()->width(), clickedWidth);
    EXPECT_EQ(expirationOn(*w->selectedChain(), w->doc().prediction()->day), 1);
    QDir().mkpath(QStringLiteral(VEXA_SCREENSHOT_DIR));
    const QString file =
        QDir(QStringLiteral(VEXA_SCREENSHOT_DIR)).filePath(QStringLiteral("strategy-maker.png"));
    ASSERT_TRUE(w->grab().toImage().save(file));
}

// Beside each strategy found the list shows its cost, maximum, minimum and average result
// and its worst result at expiration as vexa-cli search prints them; the closed box keeps
// the name only, at its width.
TEST_F(StrategyMaker, TheFoundListShowsEachStrategysFiguresAsTheCliPrintsThem) {
    clickTrend();
    panel->amount()->setText(QStringLiteral("2000"));
    panel->calculateButton()->click();
    ASSERT_TRUE(waitForSearch());
    QComboBox& found = *panel->stratSelector();
    const std::vector<StrategyPtr>& strategies = w->doc().foundStrategies();
    ASSERT_GT(found.count(), 1);
    ASSERT_EQ(strategies.size(), static_cast<std::size_t>(found.count()));
    const QAbstractItemModel& list = *found.model();
    ASSERT_EQ(list.columnCount(), 6);
    const char* headers[] = {"Cost", "Max", "Min", "Average", "Worst at Exp."};
    for (int column = 1; column < 6; ++column)
        EXPECT_EQ(list.headerData(column, Qt::Horizontal).toString(),
                  QString::fromLatin1(headers[column - 1]));
    EXPECT_TRUE(list.headerData(5, Qt::Horizontal, Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("expiration")));

    auto cli = [](double v) { return QString::fromStdString(formatNumber(v, "0.00")); };
    const QRegularExpression twoDecimals(QStringLiteral("^-?\\d+\\.\\d\\d$"));
    double largestMax = -1e300;
    for (int row = 0; row < found.count(); ++row) {
        SCOPED_TRACE(row);
        const Strategy& s = *strategies[static_cast<std::size_t>(row)];
        const QString name = QString::fromStdString(s.name);
        EXPECT_EQ(found.itemText(row), row == 0 ? name + QStringLiteral(" (Best)") : name);
        EXPECT_EQ(found.itemData(row).toString(), QString::fromStdString(s.description));
        const double figures[] = {s.findCost(), s.maxValue, s.minValue, s.average,
                                  s.worstAtExpiration(w->now())};
        for (int column = 1; column < 6; ++column) {
            const QString shown = list.index(row, column).data().toString();
            EXPECT_EQ(shown, cli(figures[column - 1])) << headers[column - 1];
            EXPECT_TRUE(twoDecimals.match(shown).hasMatch()) << shown.toStdString();
        }
        // Nothing found ends below the maximum loss at expiration.
        EXPECT_GE(figures[4], -app->prifs.maxLoss);
        largestMax = std::max(largestMax, list.index(row, 2).data().toString().toDouble());
    }
    // The best is the candidate with the largest maximum, above 0.
    const double bestMax = list.index(0, 2).data().toString().toDouble();
    EXPECT_EQ(bestMax, largestMax);
    EXPECT_GT(bestMax, 0);

    // Closed, the box shows the chosen name at its width; open, every column shows whole.
    EXPECT_EQ(found.currentText(), found.itemText(0));
    EXPECT_EQ(found.width(), 178);
    found.showPopup();
    QApplication::processEvents();
    auto* view = qobject_cast<QTableView*>(found.view());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    EXPECT_GE(view->viewport()->width(), view->horizontalHeader()->length());
    const QAbstractItemView& cells = *view;
    const QHeaderView& header = *view->horizontalHeader();
    for (int column = 0; column < list.columnCount(); ++column)
        EXPECT_GE(header.sectionSize(column),
                  std::max(cells.sizeHintForColumn(column), header.sectionSizeHint(column)))
            << column;
    EXPECT_EQ(found.width(), 178);
    QDir().mkpath(QStringLiteral(VEXA_SCREENSHOT_DIR));
    const QString file =
        QDir(QStringLiteral(VEXA_SCREENSHOT_DIR)).filePath(QStringLiteral("found-strategies.png"));
    ASSERT_TRUE(view->window()->grab().toImage().save(file));

    // A click on a row's figure chooses that row.
    const QRect average = view->visualRect(list.index(1, 4));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, average.center());
    EXPECT_EQ(found.currentIndex(), 1);
    EXPECT_EQ(found.currentText(), found.itemText(1));
    EXPECT_EQ(w->doc().portfolio().options.size(), strategies[1]->options.size());
}

// The search reads its prediction from the document: set there in a window whose time
// chart is never drawn, it finds what the search finds for that prediction.
TEST_F(StrategyMaker, ThePredictionSetThroughTheDocumentIsWhatTheSearchReads) {
    MainWindow& hidden = openWindow();
    hidden.hide();
    hidden.document().addChain(std::make_shared<Chain>(*w->selectedChain()));
    const ConstChainPtr chain = hidden.selectedChain();
    const Prediction prediction{chain->expirations.at(1), chain->ask + 8};
    hidden.setStrategyMode(true);
    hidden.document().setPrediction(prediction);
    hidden.state.clickedTrend = true;
    StrategyMakerPanel& maker = *hidden.strategyMaker();
    maker.amount()->setText(QStringLiteral("2000"));
    QSignalSpy finished(&maker, &StrategyMakerPanel::searchFinished);
    maker.calculate();
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));

    const SearchInput input{*chain, prediction, SearchCriterion::MaximumProfit, app->prifs, hidden.now()};
    const SearchResult expected = Globals::runStrategies(app->stratTypes, input, 2000);
    ASSERT_FALSE(expected.rows.empty());
    ASSERT_EQ(maker.stratSelector()->count(), static_cast<int>(expected.rows.size()));
    for (int row = 0; row < maker.stratSelector()->count(); ++row)
        EXPECT_EQ(maker.stratSelector()->itemText(row).toStdString(),
                  expected.rows[static_cast<std::size_t>(row)].text);
    EXPECT_EQ(hidden.doc().portfolio().options.size(), expected.foundStrategies[0]->options.size());
    EXPECT_EQ(hidden.timePage()->lastBuild().tScaleX, 0); // the time chart was never drawn
    hidden.document().markSaved();
}
