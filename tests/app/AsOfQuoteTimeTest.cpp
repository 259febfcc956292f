// A quote file older than the age limit, analysed as of its quote time.
#include "AppFixture.h"
#include "portfolio/Strategy.h"
#include "ui/QuoteBar.h"
#include "ui/TableViews.h"
#include "ui/pages/ProfitLossPage.h"

#include <QLabel>
#include <QTabWidget>

using namespace vexa;

namespace {

// The quotes are 24 * 400 = 9600 hours old, with 3 expirations and 9 strikes.
class AsOfQuoteTime : public AppFixture {
protected:
    // Quoted 400 days before the clock: every option of it has expired by now.
    QString oldFile() { return writeQuotes(QStringLiteral("old.dat"), "XYZ CORP (XYZ)", 24 * 400, 3, 9); }
};

// No confirm answer is queued, so the question about the old file is answered Cancel, and it is
// asked exactly once.
TEST_F(AsOfQuoteTime, CancelLeavesTheWindowAsItWas) {
    MainWindow& w = openWindow();
    dropFile(w, oldFile());
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_NE(confirmed[0].indexOf(QStringLiteral("\"old.dat\" was quoted on ")), -1)
        << confirmed[0].toStdString();
    EXPECT_TRUE(w.doc().chains().empty());
    EXPECT_FALSE(w.doc().analysedAsOfQuoteTime());
    // `front()` is evaluated only when the expectation fails, and then the list is not empty.
    EXPECT_TRUE(messenger.seen.empty()) << messenger.seen.front(); // the question said it all
}

TEST_F(AsOfQuoteTime, TheDocumentValuesAndDrawsAsOfTheQuoteTime) {
    MainWindow& w = openWindow();
    // This true answer accepts analysing the file as of its quote time.
    confirmAnswers.push_back(true);
    dropFile(w, oldFile());
    ASSERT_EQ(w.doc().chains().size(), 1u);
    const ConstChainPtr chain = w.doc().chains()[0];
    ASSERT_TRUE(w.doc().analysedAsOfQuoteTime());
    // The window's clock stands at the chain's quote date, not the fixture's clock.
    EXPECT_EQ(w.now(), chain->chainDate);
    EXPECT_EQ(hoursBetween(chain->chainDate, clock.now()), 24 * 400);
    // Measured from the quote time, every option still has time left.
    for (const OptionPtr& o : chain->loadedOptions) {
        EXPECT_FALSE(o->expired) << o->Ticker;
        EXPECT_GT(o->relativeExpiration, 0) << o->Ticker;
    }
    const QLabel* quoteTime = control<QLabel>(w, "QuoteTime");
    ASSERT_NE(quoteTime, nullptr);
    EXPECT_TRUE(quoteTime->text().startsWith(QStringLiteral("As of "))) << quoteTime->text().toStdString();

    // A call bought and drawn: its exercise curve rises past the strike, not flat.
    const OptionPtr call = *std::find_if(chain->loadedOptions.begin(), chain->loadedOptions.end(),
                                         [](const OptionPtr& o) { return o->type == "Call" && o->ask > 0; });
    // The ticker followed by `____` is dropped on the summary box, which records the call.
    ASSERT_TRUE(dropText(w.summaryBox()->viewport(),
                         QString::fromStdString(call->Ticker) + QStringLiteral("____"), Qt::NoModifier));
    w.shifter()->setCurrentIndex(MainWindow::ExerciseChart);
    // Selecting everything puts the call in the strategy that the exercise page samples;
    // `processEvents` lets the page refresh.
    app->menus.editSelectAll->trigger();
    QApplication::processEvents();
    ASSERT_EQ(w.doc().strategy().options.size(), 1u);
    const std::vector<curvePoint>& points = w.exercisePage()->curve().points;
    ASSERT_FALSE(points.empty());
    const auto [low, high] =
        std::minmax_element(points.begin(), points.end(),
                            [](const curvePoint& a, const curvePoint& b) { return a.result < b.result; });
    // A spread of more than 100 between the lowest and highest result shows that the curve is not
    // flat.
    EXPECT_GT(high->result - low->result, 100.0);
    // And valued with days left, unlike the same option taken as of today.
    EXPECT_FALSE(w.doc().portfolio().options.at(0)->expired);
    // The document is marked saved, so closing it at teardown finds no unsaved changes.
    w.document().markSaved();
}

TEST_F(AsOfQuoteTime, AWindowHoldingTodaysDataGetsANewWindowForTheOldFile) {
    MainWindow& w = openWindow();
    dropFile(w, writeQuotes(QStringLiteral("today.dat"), "ABC CORP (ABC)"));
    ASSERT_EQ(w.doc().chains().size(), 1u);
    confirmAnswers.push_back(true);
    dropFile(w, oldFile());
    // The window already holds current data, so the old file opens in a second registered window
    // and the first one is left unchanged.
    ASSERT_EQ(app->registry.OW.size(), 2u);
    EXPECT_EQ(w.doc().chains().size(), 1u);
    EXPECT_FALSE(w.doc().analysedAsOfQuoteTime());
    MainWindow& old = window(1);
    EXPECT_TRUE(old.doc().analysedAsOfQuoteTime());
    ASSERT_EQ(old.doc().chains().size(), 1u);
    EXPECT_EQ(old.doc().chains()[0]->asset, "XYZ CORP (XYZ)");
}

} // namespace
