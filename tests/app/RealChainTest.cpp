// A real day's chain in the window: the AAPL file of 4 November 2016 (written for the tests)
// holds two weeklies beside November's monthly and mini options of 10 shares, some of which
// no one quotes. What the chain table, the trade dialog, the portfolio table and the
// exercise chart show of them.
#include "AppFixture.h"
#include "support/Positions.h"
#include "ui/ChainTableModel.h"
#include "ui/PortfolioTableModel.h"
#include "ui/QuoteBar.h"
#include "ui/TableViews.h"
#include "ui/TradeDialog.h"
#include "ui/pages/ProfitLossPage.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

using namespace vexa;

namespace {

class RealChain : public AppFixture {
protected:
    MainWindow* w = nullptr;

    void SetUp() override {
        AppFixture::SetUp();
        clock.set(DateTime::fromFields(2016, 11, 4, 16, 30, 0));
        w = &openWindow();
        w->resize(1000, 600);
        w->show();
        dropFile(*w, QStringLiteral(VEXA_QUOTE_FIXTURES "/aapl-2016.dat"));
        ASSERT_EQ(w->doc().chains().size(), 1u);
        w->shifter()->setCurrentIndex(MainWindow::OptionsChain);
        QApplication::processEvents();
    }
    void TearDown() override {
        if (w) w->document().markSaved();
        AppFixture::TearDown();
    }

    int rowOf(const std::string& ticker) const {
        const auto& options = w->selectedChain()->loadedOptions;
        for (std::size_t i = 0; i < options.size(); ++i)
            if (options[i] && options[i]->Ticker == ticker) return static_cast<int>(i);
        ADD_FAILURE() << ticker;
        return -1;
    }
    QString cell(const std::string& ticker, int column, int role = Qt::DisplayRole) const {
        return w->chainModel()->index(rowOf(ticker), column).data(role).toString();
    }
    TradeDialog& trade(OpKind kind, const std::string& ticker) {
        app->menus.trade[static_cast<int>(kind)]->trigger();
        TradeDialog* d = app->tradeDialog();
        EXPECT_NE(d, nullptr);
        auto* options = control<QComboBox>(*d, "OptionName");
        const int row = options->findData(rowOf(ticker));
        EXPECT_GE(row, 0) << ticker;
        options->setCurrentIndex(row);
        return *d;
    }
    static QString text(TradeDialog& d, const char* name) {
        if (auto* edit = d.findChild<QLineEdit*>(QString::fromLatin1(name))) return edit->text();
        return control<QLabel>(d, name)->text();
    }
    std::vector<QString> positionRows() const {
        std::vector<QString> rows;
        for (int row = 0; row < w->portfolioModel()->rowCount(); ++row)
            if (w->portfolioModel()->positionAt(row))
                rows.push_back(w->portfolioModel()->index(row, 0).data().toString());
        return rows;
    }
};

} // namespace

// The quote bar gives the shares traded that the file's second line states
// ("Vol,32500100"), its quote time to the minute in the zone the file names; a chain whose
// source gives no volume of the underlying shows its options' volume, labelled as such.
TEST_F(RealChain, TheQuoteBarShowsTheFilesOwnVolumeAndItsQuoteTimeInItsZone) {
    const auto* bar = w->findChild<QuoteBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->volumeCaption(), QStringLiteral("Volume"));
    EXPECT_EQ(bar->volumeText(), QStringLiteral("32,500,100"));
    EXPECT_TRUE(bar->timeText().endsWith(QStringLiteral(" 15:59 ET"))) << bar->timeText().toStdString();
    EXPECT_TRUE(bar->timeText().contains(QStringLiteral("2016"))) << bar->timeText().toStdString();

    auto plain = std::make_shared<Chain>(*w->selectedChain());
    plain->underlyingVolume = 0;
    plain->callVolume = 1200;
    plain->putVolume = 34;
    plain->endOfDay = true;
    w->findChild<QuoteBar*>()->showChain(*plain);
    EXPECT_EQ(bar->volumeCaption(), QStringLiteral("Options Volume"));
    EXPECT_EQ(bar->volumeText(), QStringLiteral("1,234"));
    // A day of end-of-day data: its date alone.
    EXPECT_FALSE(bar->timeText().contains(QLatin1Char(':'))) << bar->timeText().toStdString();
}

// Over an expiration and a volatility the chain says what its expiration's quotes imply:
// the forward, the rate and the carry, or that too few strikes were quoted on both sides.
TEST_F(RealChain, TheExpirationsTermsShowOverItsRows) {
    const std::vector<Chain::Forward>& forwards = w->selectedChain()->forwards;
    ASSERT_EQ(forwards.size(), w->selectedChain()->expirations.size()); // the weeklies too
    const QString tip = cell("AAPL1611K105", ChainTableModel::Expiration, Qt::ToolTipRole);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Forward "))) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(QStringLiteral("; American exercise"))) << tip.toStdString();
    EXPECT_EQ(cell("AAPL1611K105", ChainTableModel::ImpliedVolatility, Qt::ToolTipRole), tip);
}

TEST_F(RealChain, TheChainTableMarksUnquotedOptionsAndNamesTheDays) {
    using M = ChainTableModel;
    const QString mark = QString::fromUtf8(M::kUnquotedMark);
    // A mini no one quotes: marked, with no volatility, and its help says why.
    EXPECT_EQ(cell("AAPL71618K110", M::Bid), mark);
    EXPECT_EQ(cell("AAPL71618K110", M::Ask), mark);
    EXPECT_EQ(cell("AAPL71618K110", M::ImpliedVolatility), QString());
    EXPECT_EQ(cell("AAPL71618K110", M::Ticker, Qt::ToolTipRole), QString::fromUtf8(M::kUnquotedTip));
    // The standard option of the same strike and day, quoted.
    EXPECT_EQ(cell("AAPL1618K110", M::Bid), QStringLiteral("2.02"));
    EXPECT_EQ(cell("AAPL1618K110", M::Ask), QStringLiteral("2.08"));
    EXPECT_FALSE(cell("AAPL1618K110", M::ImpliedVolatility).isEmpty());
    EXPECT_TRUE(cell("AAPL1618K110", M::Ticker, Qt::ToolTipRole).isEmpty());
    // Two weeklies and the monthly of November, told apart by their day.
    EXPECT_EQ(cell("AAPL1611K110", M::Expiration), QStringLiteral("11 Nov 2016"));
    EXPECT_EQ(cell("AAPL1618K110", M::Expiration), QStringLiteral("18 Nov 2016"));
    EXPECT_EQ(cell("AAPL1625K110", M::Expiration), QStringLiteral("25 Nov 2016"));
    EXPECT_EQ(cell("AAPL1720A120", M::Expiration), QStringLiteral("20 Jan 2017"));
    // No cell shows ".00" for a bid, an ask or a volatility no one gave.
    for (int row = 0; row < w->chainModel()->rowCount(); ++row)
        for (int column : {M::Bid, M::Ask, M::ImpliedVolatility})
            EXPECT_NE(w->chainModel()->index(row, column).data().toString(), QStringLiteral(".00"))
                << row << " " << column;
    // The Ticker and Expiration columns show their longest texts whole.
    ChainTableView& table = *w->dataTable();
    EXPECT_GE(table.columnWidth(M::Ticker),
              table.fontMetrics().horizontalAdvance(QStringLiteral("AAPL71618K110")));
    EXPECT_GE(table.columnWidth(M::Expiration),
              table.fontMetrics().horizontalAdvance(QStringLiteral("25 Nov 2016")));
    QDir().mkpath(QStringLiteral(VEXA_SCREENSHOT_DIR));
    EXPECT_TRUE(w->grab().save(QDir(QStringLiteral(VEXA_SCREENSHOT_DIR))
                                   .filePath(QStringLiteral("options-chain-weeklies-minis.png"))));
}

// One mini call at its ask of 11.30 costs 10 × 11.30 + 12 of commission; bid 10.90 now,
// it stands at 10 × (10.90 − 11.30) − 12 = −16.
TEST_F(RealChain, AMiniOptionCountsTenSharesInTheDialogThePortfolioAndTheExerciseChart) {
    TradeDialog& d = trade(OpKind::BuyCalls, "AAPL71720A100");
    EXPECT_EQ(text(d, "Price"), QStringLiteral("11.30"));
    EXPECT_EQ(text(d, "Total"), QStringLiteral("125.00"));
    EXPECT_TRUE(control<QComboBox>(d, "OptionName")
                    ->currentText()
                    .startsWith(QString::fromUtf8("20 Jan 17 100.00 Call \u00D710 @ ")));
    QTest::mouseClick(control<QPushButton>(d, "Cool"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(d, "Ready"), Qt::LeftButton);
    flushDeletes();

    ASSERT_EQ(w->doc().portfolio().options.size(), 1u);
    EXPECT_DOUBLE_EQ(w->doc().portfolio().options.front()->multiple, 10);
    EXPECT_DOUBLE_EQ(w->doc().portfolio().value, -16);
    // The value is what it would fetch: 10 × 10.90.
    EXPECT_EQ(w->portfolioModel()->index(0, 0).data().toString(), QStringLiteral("Value = US$ 109.00"));
    EXPECT_EQ(positionRows(),
              std::vector<QString>{QString::fromUtf8("Buy 1 20 Jan 17 100.00 Call \u00D710")});

    // At exercise the call loses at most its cost: 125, not 100 shares' 1,142.
    w->shifter()->setCurrentIndex(MainWindow::ExerciseChart);
    w->summaryBox()->selectAll();
    QApplication::processEvents();
    const auto& points = w->exercisePage()->curve().points;
    ASSERT_FALSE(points.empty());
    const auto lowest =
        std::min_element(points.begin(), points.end(),
                         [](const curvePoint& a, const curvePoint& b) { return a.result < b.result; });
    EXPECT_NEAR(lowest->result, -125, 0.01);
}

TEST_F(RealChain, TheTradeDialogProposesNoPriceWhereNoOneQuotesAndRefusesAZeroAmount) {
    int positionChanges = 0;
    w->document().observe([&](DocumentChange what) { positionChanges += what == DocumentChange::Positions; });
    TradeDialog& d = trade(OpKind::BuyCalls, "AAPL71618K110");
    EXPECT_EQ(text(d, "Price"), QString());
    EXPECT_TRUE(control<QLabel>(d, "Warning")->isVisible());
    EXPECT_EQ(text(d, "Warning"), QString::fromUtf8(kNoAskToBuyAt));
    EXPECT_TRUE(control<QComboBox>(d, "OptionName")->currentText().contains(QStringLiteral("@ no quote")));
    QTest::mouseClick(control<QPushButton>(d, "Cool"), Qt::LeftButton); // at a price of 0: refused
    EXPECT_EQ(text(d, "Warning"), QString::fromUtf8(kOptionPriceAboveZero));
    EXPECT_TRUE(w->doc().portfolio().options.empty());

    // A quoted option proposes its ask again and the warning goes.
    auto* options = control<QComboBox>(d, "OptionName");
    options->setCurrentIndex(options->findData(rowOf("AAPL1618K110")));
    EXPECT_EQ(text(d, "Price"), QStringLiteral("2.08"));
    EXPECT_FALSE(control<QLabel>(d, "Warning")->isVisible());
    // An amount of 0 records nothing, and says so.
    auto* quantity = control<QLineEdit>(d, "Quantity");
    quantity->setText(QStringLiteral("0"));
    QTest::mouseClick(control<QPushButton>(d, "Cool"), Qt::LeftButton);
    EXPECT_TRUE(control<QLabel>(d, "Warning")->isVisible());
    EXPECT_EQ(text(d, "Warning"), QString::fromUtf8(kAmountAboveZero));
    EXPECT_TRUE(w->doc().portfolio().options.empty());
    EXPECT_EQ(positionChanges, 0);
    // With an amount the same option is recorded and the warning goes.
    quantity->setText(QStringLiteral("1"));
    QTest::mouseClick(control<QPushButton>(d, "Cool"), Qt::LeftButton);
    EXPECT_EQ(w->doc().portfolio().options.size(), 1u);
    EXPECT_FALSE(control<QLabel>(d, "Warning")->isVisible());
}

// Dropped on the portfolio table, an option no one quotes is not bought at 0: the user is
// told, and the quoted one of the same drop is recorded. Held, an option no one quotes now
// is marked.
TEST_F(RealChain, UnquotedOptionsAreNotDroppedAtZeroAndHeldOnesAreMarked) {
    ASSERT_TRUE(
        dropText(w->summaryBox()->viewport(), QStringLiteral("AAPL71618K110____AAPL1618K110____"), {}));
    ASSERT_EQ(messenger.seen.size(), 1u);
    EXPECT_EQ(messenger.seen.back(), unquotedNotAdded("AAPL71618K110", false));
    ASSERT_EQ(w->doc().portfolio().options.size(), 1u);
    EXPECT_EQ(w->doc().portfolio().options.front()->Ticker, "AAPL1618K110");

    Portfolio held;
    held.options.push_back(test::heldOption("Call", 110)
                               .buy(1.95)
                               .ticker("AAPL71618K110")
                               .asset("APPLE INC (AAPL)")
                               .expiring(DateTime::fromFields(2016, 11, 18, 23, 59))
                               .shares(10));
    w->document().appendPositions(held, false);
    const std::vector<QString> rows = positionRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], QStringLiteral("Buy 1 18 Nov 16 110.00 Call"));
    EXPECT_EQ(rows[1], QString::fromUtf8("Buy 1 18 Nov 16 110.00 Call \u00D710") +
                           QLatin1String(PortfolioTableModel::kUnquotedSuffix));
    // Valued as ever, the mini at its quotes of 0: 100 × (2.02 − 2.08) − 12 and 10 × (0 − 1.95) − 12.
    EXPECT_TRUE(w->doc().portfolio().options[1]->unquoted());
    EXPECT_NEAR(w->doc().portfolio().value, -18 - 31.5, 1e-9);
}
