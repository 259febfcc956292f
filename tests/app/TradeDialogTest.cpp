/*
 * Drives the trade dialog the way a user would, through the trade commands, key clicks, mouse
 * clicks and double-clicks on the chain table, and checks what it shows and records. The fixture
 * opens one window holding the hand-made chain. Its helpers reach the dialog's child widgets by
 * object name. The app keeps at most one dialog: a second command brings the same one forward. In
 * it, "Cool" records an operation into the portfolio, and "Ready" closes the dialog and revalues
 * the portfolio. The last test checks the captions and shortcuts of the Edit, trade and View
 * commands and the order of the menu bar.
 */
#include "ui/TradeDialog.h"

#include "AppFixture.h"
#include "support/TinyChain.h"
#include "ui/PortfolioTableModel.h"
#include "ui/TableViews.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace vexa;

namespace {

// A window holding the hand-made chain; first-start commissions: 10 flat, 2 per unit.
class TradeDialogTest : public AppFixture {
protected:
    // The window every test works in, set in SetUp; its document already holds the chain, so the
    // trade commands have options to offer.
    MainWindow* w = nullptr;

    void SetUp() override {
        AppFixture::SetUp();
        w = &openWindow();
        // Without a chain the commands refuse and only beep, as the test with an empty front
        // window shows.
        w->document().addChain(tinyChain());
    }

    // Triggers the trade command at the menu slot given by the kind's integer value, then returns
    // the app's single dialog.
    TradeDialog& open(OpKind kind) {
        app->menus.trade[static_cast<int>(kind)]->trigger();
        TradeDialog* dialog = app->tradeDialog();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void, and this one returns a reference.
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }

    static QLineEdit& field(TradeDialog& d, const char* name) { return *control<QLineEdit>(d, name); }
    static QString text(TradeDialog& d, const char* name) {
        // Some names are line edits (Price, Quantity, Commission, Total) and others are labels
        // such as TotalLabel, so the edit is tried first and the label second.
        if (auto* edit = d.findChild<QLineEdit*>(QString::fromLatin1(name))) return edit->text();
        return control<QLabel>(d, name)->text();
    }
    static QComboBox& options(TradeDialog& d) { return *control<QComboBox>(d, "OptionName"); }
    static int chosenTag(TradeDialog& d) {
        // Gives -1 when nothing is chosen, otherwise the item's data, which is the option's tag
        // rather than its row; the second listed call carries tag 4.
        return options(d).currentIndex() < 0 ? -1 : options(d).currentData().toInt();
    }
    // Empties a field with backspaces, then types `keys`, as the user would.
    static void retype(QLineEdit& edit, const char* keys) {
        edit.setFocus();
        // Moves the cursor to the end without selecting, so that each backspace deletes one
        // character until the field is empty.
        edit.end(false);
        while (!edit.text().isEmpty())
            QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClicks(&edit, QString::fromLatin1(keys));
    }
    static void click(TradeDialog& d, const char* button) {
        QTest::mouseClick(control<QPushButton>(d, button), Qt::LeftButton);
    }
};

} // namespace

// Checks six commands; each must preset the operation type, background, total caption and default
// quantity (100 shares for stock, 1 contract for options), and list the matching options.
TEST_F(TradeDialogTest, EachCommandPresetsItsOperation) {
    struct Case {
        OpKind kind;
        QColor background;
        bool listsOptions;
        const char* totalLabel;
        const char* quantity;
        QStringList rows;
    };
    // The buy and sell lists show the same options with different quotes, so each kind has its own
    // rows; a put without a quote still shows, as "no quote".
    const QStringList calls = {QStringLiteral("Apr 24 50.00 Call @ 3.10 (XYZ AJ)"),
                               QStringLiteral("Apr 24 45.00 Call @ 5.50 (XYZ BJ)")};
    const QStringList callsToSell = {QStringLiteral("Apr 24 50.00 Call @ 3.20 (XYZ AJ)"),
                                     QStringLiteral("Apr 24 45.00 Call @ .00 (XYZ BJ)")};
    const QStringList puts = {QStringLiteral("Apr 24 50.00 Put @ 1.50 (XYZ MJ)"),
                              QStringLiteral("Apr 24 55.00 Put @ 5.00 (XYZ MK)"),
                              QStringLiteral("Apr 24 45.00 Put @ no quote (XYZ NJ)")};
    const QColor grey(204, 204, 204), yellow(216, 216, 127), cyan(127, 216, 216);
    const std::vector<Case> cases = {
        {OpKind::BuyStock, grey, false, "Cash to Invest", "100", {}},
        {OpKind::SellStock, grey, false, "Cash to Receive", "100", {}},
        {OpKind::BuyCalls, yellow, true, "Cash to Invest", "1", calls},
        {OpKind::SellCalls, yellow, true, "Cash to Receive", "1", callsToSell},
        {OpKind::BuyPuts, cyan, true, "Cash to Invest", "1", puts},
        {OpKind::SellPuts,
         cyan,
         true,
         "Cash to Receive",
         "1",
         {QStringLiteral("Apr 24 50.00 Put @ 1.60 (XYZ MJ)"),
          QStringLiteral("Apr 24 55.00 Put @ 5.20 (XYZ MK)"),
          QStringLiteral("Apr 24 45.00 Put @ no quote (XYZ NJ)")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        TradeDialog& d = open(c.kind);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Operation"));
        EXPECT_TRUE(d.isVisible());
        // The OpType combo's index follows the same OpKind order as the trade menu slots.
        EXPECT_EQ(control<QComboBox>(d, "OpType")->currentIndex(), static_cast<int>(c.kind));
        EXPECT_EQ(d.palette().color(QPalette::Window), c.background);
        EXPECT_EQ(options(d).isVisible(), c.listsOptions);
        EXPECT_EQ(control<QLabel>(d, "OptionNameLabel")->isVisible(), c.listsOptions);
        EXPECT_EQ(text(d, "TotalLabel"), QString::fromLatin1(c.totalLabel));
        EXPECT_EQ(text(d, "Quantity"), QString::fromLatin1(c.quantity));
        QStringList rows;
        for (int i = 0; i < options(d).count(); ++i)
            rows << options(d).itemText(i);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(options(d).currentIndex(), -1); // nothing chosen until the user chooses
        EXPECT_TRUE(control<QRadioButton>(d, "New")->isChecked());
    }
    // Opening again brings the same dialog forward.
    TradeDialog* first = app->tradeDialog();
    open(OpKind::BuyCalls);
    EXPECT_EQ(app->tradeDialog(), first);
}

// Worked numbers: one contract at 3.20 is 320, plus a commission of 10 + 2×1 = 12, which gives
// 332.00; two contracts give 640 + 14 = 654.
TEST_F(TradeDialogTest, BuyingACallFollowsTheFieldsAndTheCommissionRule) {
    TradeDialog& d = open(OpKind::BuyCalls);
    QLineEdit& quantity = field(d, "Quantity");
    quantity.setFocus();
    // Down in the Quantity field chooses the next listed option; with nothing chosen, that is the
    // first one.
    QTest::keyClick(&quantity, Qt::Key_Down); // the first listed call
    EXPECT_EQ(chosenTag(d), 0);
    EXPECT_EQ(text(d, "Price"), QStringLiteral("3.20"));
    EXPECT_EQ(text(d, "Quantity"), QStringLiteral("1"));
    EXPECT_EQ(text(d, "Commission"), QStringLiteral("12.00"));
    EXPECT_EQ(text(d, "Total"), QStringLiteral("332.00"));

    retype(quantity, "2");
    EXPECT_EQ(text(d, "Commission"), QStringLiteral("14.00"));
    // The text is pinned exactly; after a typed quantity the total shows as "654", without
    // decimals.
    EXPECT_EQ(text(d, "Total"), QStringLiteral("654"));
    // The dialog as the user sees it, for a person to look at.
    QDir().mkpath(QStringLiteral(VEXA_SCREENSHOT_DIR));
    EXPECT_TRUE(d.grab().save(
        QDir(QStringLiteral(VEXA_SCREENSHOT_DIR)).filePath(QStringLiteral("trade-dialog.png"))));

    // Letters and signs are refused; E and N choose the commission rule.
    QTest::keyClicks(&quantity, QStringLiteral("x-+ "));
    // None of "x-+ " reaches the field, so the quantity is still 2.
    EXPECT_EQ(text(d, "Quantity"), QStringLiteral("2"));
    // The E key switches the rule and is not typed into the field, as the unchanged quantity below
    // shows.
    QTest::keyClick(&quantity, Qt::Key_E);
    EXPECT_TRUE(control<QRadioButton>(d, "Existant")->isChecked());
    EXPECT_EQ(text(d, "Commission"), QStringLiteral("00.00"));
    // Under "Existant" the commission is 0, so the total is the bare 2 × 320 = 640.
    EXPECT_EQ(text(d, "Total"), QStringLiteral("640"));
    EXPECT_EQ(text(d, "Quantity"), QStringLiteral("2"));
    // Under "Existant" the commission is the user's.
    retype(field(d, "Commission"), "7.5");
    // 640 plus the typed commission of 7.5.
    EXPECT_EQ(text(d, "Total"), QStringLiteral("647.5"));
    // Back under "New", the commission is worked out again as 14, not kept at the typed 7.5.
    QTest::keyClick(&quantity, Qt::Key_N);
    EXPECT_TRUE(control<QRadioButton>(d, "New")->isChecked());
    EXPECT_EQ(text(d, "Commission"), QStringLiteral("14.00"));
    EXPECT_EQ(text(d, "Total"), QStringLiteral("654"));

    // Up and Down move through the listed options, within the list.
    QTest::keyClick(&field(d, "Price"), Qt::Key_Up);
    // Up from the first option stays on it; the choice does not wrap around.
    EXPECT_EQ(chosenTag(d), 0);
    QTest::keyClick(&field(d, "Price"), Qt::Key_Down);
    // The next listed call, XYZ BJ, whose tag is 4.
    EXPECT_EQ(chosenTag(d), 4);
    // That call has no ask: no price is proposed, and the dialog says why.
    EXPECT_EQ(text(d, "Price"), QString());
    EXPECT_EQ(text(d, "Warning"), QString::fromUtf8(kNoAskToBuyAt));
    QTest::keyClick(&field(d, "Price"), Qt::Key_Down);
    // Down at the last option stays on it.
    EXPECT_EQ(chosenTag(d), 4);
}

TEST_F(TradeDialogTest, SalesAndStockTradesShowTheirTotals) {
    struct Case {
        OpKind kind;
        int downs; // Down keys in Quantity to choose an option
        const char *price, *quantity, *commission, *total;
    };
    const std::vector<Case> cases = {
        {OpKind::SellPuts, 1, "1.50", "1", "12.00", "138.00"},
        {OpKind::SellCalls, 1, "3.10", "1", "12.00", "298.00"},
        {OpKind::BuyStock, 0, "50.10", "100", "210.00", "5220"},
        {OpKind::SellStock, 0, "49.90", "100", "210.00", "4780"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        TradeDialog& d = open(c.kind);
        // Stock needs no Down keys: its price is set as soon as the dialog opens.
        for (int i = 0; i < c.downs; ++i)
            QTest::keyClick(&field(d, "Quantity"), Qt::Key_Down);
        EXPECT_EQ(text(d, "Price"), QString::fromLatin1(c.price));
        EXPECT_EQ(text(d, "Quantity"), QString::fromLatin1(c.quantity));
        EXPECT_EQ(text(d, "Commission"), QString::fromLatin1(c.commission));
        EXPECT_EQ(text(d, "Total"), QString::fromLatin1(c.total));
    }
}

TEST_F(TradeDialogTest, TheChosenOptionStaysAcrossBuyAndSellOfTheSameKindOnly) {
    TradeDialog& d = open(OpKind::BuyCalls);
    QTest::keyClick(&field(d, "Quantity"), Qt::Key_Down);
    ASSERT_EQ(chosenTag(d), 0);
    auto* opType = control<QComboBox>(d, "OpType");

    // Switching from buying to selling calls keeps tag 0 but takes the sale price, 3.10, and 310 −
    // 12 = 298.00.
    opType->setCurrentIndex(static_cast<int>(OpKind::SellCalls));
    EXPECT_EQ(chosenTag(d), 0);
    EXPECT_EQ(text(d, "Price"), QStringLiteral("3.10"));
    EXPECT_EQ(text(d, "Total"), QStringLiteral("298.00"));
    EXPECT_EQ(text(d, "TotalLabel"), QStringLiteral("Cash to Receive"));
    EXPECT_EQ(options(d).currentText(), QStringLiteral("Apr 24 50.00 Call @ 3.20 (XYZ AJ)"));

    // Moving to puts drops the call: nothing is chosen, and the price falls to 0.00.
    opType->setCurrentIndex(static_cast<int>(OpKind::BuyPuts));
    EXPECT_EQ(chosenTag(d), -1);
    EXPECT_EQ(text(d, "Price"), QStringLiteral("0.00"));
    EXPECT_EQ(text(d, "Total"), QStringLiteral("12")); // the commission alone

    // A stock operation leaves no option behind to be chosen.
    opType->setCurrentIndex(static_cast<int>(OpKind::BuyStock));
    EXPECT_EQ(options(d).count(), 0);
    EXPECT_EQ(text(d, "Price"), QStringLiteral("50.10"));
}

TEST_F(TradeDialogTest, OkRecordsEachOperationAndDoneRevaluesThePortfolio) {
    TradeDialog& d = open(OpKind::BuyCalls);
    QTest::keyClick(&field(d, "Quantity"), Qt::Key_Down);
    // Each click records one contract with a commission of 12, so two clicks give 2 contracts and
    // a commission of 24.
    click(d, "Cool");
    click(d, "Cool");

    // Both purchases were entered from the same chain: one position of two contracts.
    ASSERT_EQ(w->doc().portfolio().options.size(), 1u);
    const Option& held = *w->doc().portfolio().options.front();
    EXPECT_EQ(held.op_type, "Buy");
    EXPECT_EQ(held.op_amount, 2);
    EXPECT_DOUBLE_EQ(held.op_ask, 3.20);
    EXPECT_DOUBLE_EQ(held.op_bid, 3.10);
    EXPECT_DOUBLE_EQ(held.op_commission, 24);
    // The operation time comes from the fixture's clock.
    EXPECT_EQ(held.operation, clock.now());
    PortfolioTableModel& table = *w->portfolioModel();
    ASSERT_EQ(table.rowCount(), 5); // the totals, the group, the call, the sensitivities
    EXPECT_EQ(table.index(3, 0).data().toString(), QStringLiteral("Buy 2 Apr 24 50.00 Call"));
    // Recording alone leaves the totals untouched; revaluation waits for "Ready".
    EXPECT_EQ(table.index(0, 0).data().toString(), QStringLiteral("Value = US$ .00")); // not yet revalued
    EXPECT_TRUE(d.addedSomething());

    click(d, "Ready");
    // The dialog is gone only once pending deletions have been processed.
    flushDeletes();
    EXPECT_EQ(app->tradeDialog(), nullptr);
    // 2 × 100 × (3.10 − 3.20) − 24 = −20 − 24 = −44, which the table shows as "(44.00)".
    EXPECT_DOUBLE_EQ(w->doc().portfolio().value, 2 * 100 * (3.10 - 3.20) - 24);
    EXPECT_DOUBLE_EQ(w->doc().portfolio().earnings, w->doc().portfolio().value);
    EXPECT_DOUBLE_EQ(w->doc().portfolio().marketValue, 2 * 100 * 3.10); // what they would fetch
    EXPECT_EQ(table.index(0, 0).data().toString(), QStringLiteral("Value = US$ 620.00"));
    EXPECT_EQ(table.index(1, 0).data().toString(), QStringLiteral("Profit/Loss = (44.00)"));
}

TEST_F(TradeDialogTest, ATypedPriceIsTheOneRecorded) {
    TradeDialog& d = open(OpKind::BuyPuts);
    QTest::keyClick(&field(d, "Quantity"), Qt::Key_Down);
    // The typed 1.25 replaces the proposed price and is stored as op_ask, while op_bid keeps the
    // quoted 1.50.
    retype(field(d, "Price"), "1.25");
    click(d, "Cool");
    ASSERT_EQ(w->doc().portfolio().options.size(), 1u);
    EXPECT_DOUBLE_EQ(w->doc().portfolio().options.front()->op_ask, 1.25);
    EXPECT_DOUBLE_EQ(w->doc().portfolio().options.front()->op_bid, 1.50);
    EXPECT_EQ(w->doc().portfolio().options.front()->Ticker, "XYZ MJ");
}

TEST_F(TradeDialogTest, NothingIsRecordedWithoutAQuantityOrAnOption) {
    // Nothing recorded: the positions are neither changed nor valued afresh.
    int positionChanges = 0;
    // Adding the bool counts one per Positions change and nothing for any other kind of change.
    w->document().observe([&](DocumentChange what) { positionChanges += what == DocumentChange::Positions; });
    TradeDialog& d = open(OpKind::BuyCalls);
    click(d, "Cool"); // no option chosen
    QTest::keyClick(&field(d, "Quantity"), Qt::Key_Down);
    // An option is chosen now, but a quantity of 0 is refused with its own warning.
    retype(field(d, "Quantity"), "0");
    click(d, "Cool");
    EXPECT_EQ(text(d, "Warning"), QString::fromUtf8(kAmountAboveZero));
    EXPECT_TRUE(w->doc().portfolio().options.empty());
    EXPECT_FALSE(d.addedSomething());
    click(d, "Ready");
    flushDeletes();
    EXPECT_EQ(app->tradeDialog(), nullptr);
    EXPECT_EQ(positionChanges, 0);
    // Closing the dialog after recording nothing leaves the document unmodified.
    EXPECT_FALSE(w->doc().isModified());
}

TEST_F(TradeDialogTest, DHidesTheDialogAndTheCommandBringsItBack) {
    TradeDialog& d = open(OpKind::BuyStock);
    // Records 100 shares at the default quantity before the dialog is hidden.
    click(d, "Cool");
    QTest::keyClick(&field(d, "Quantity"), Qt::Key_D);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(w->doc().portfolio().assets.size(), 1u);
    // Another trade command shows the hidden dialog again, the same object, with its recorded
    // state kept.
    EXPECT_EQ(open(OpKind::SellStock).isVisible(), true);
    EXPECT_EQ(app->tradeDialog(), &d);
    EXPECT_TRUE(d.addedSomething());
    // Closing the window closes the dialog, which first values what it recorded.
    w->close();
    flushDeletes();
    EXPECT_EQ(app->tradeDialog(), nullptr);
}

TEST_F(TradeDialogTest, CommandsRefuseWithoutOptionsInTheFrontWindow) {
    // The second window opens in front, has no chain, and so leaves the commands nothing to trade.
    MainWindow& empty = openWindow();
    ASSERT_EQ(app->frontWindow(), &empty);
    for (int k = 0; k < 6; ++k)
        app->menus.trade[k]->trigger();
    EXPECT_EQ(app->tradeDialog(), nullptr);
    EXPECT_EQ(messenger.beeps, 6);
    // Each of the six refusals beeps once and shows the same message.
    EXPECT_EQ(messenger.seen, std::vector<std::string>(6, kNoOperationsFeasible));
}

// Each row chooses a kind, and for these rows the option's tag equals its row; row 5 has no option
// quote, and row 2 has no open interest, so it is not listed.
TEST_F(TradeDialogTest, DoubleClickOnAChainRowPresetsTheDialog) {
    struct Case {
        int row;
        OpKind kind;
        int tag; // the option chosen, −1 for none
        const char* price;
    };
    const std::vector<Case> cases = {
        {0, OpKind::BuyCalls, 0, "3.20"},
        {1, OpKind::BuyPuts, 1, "1.60"},
        {4, OpKind::SellCalls, 4, "5.50"},
        {5, OpKind::BuyStock, -1, "50.10"}, // no quote at all: the underlying at its ask
        {2, OpKind::BuyCalls, -1, "0.00"},  // no open interest: not listed
    };
    ChainTableView& table = *w->dataTable();
    // Shows the chain page, so that the double-clicks land on the visible table.
    w->shifter()->setCurrentIndex(MainWindow::OptionsChain);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const QRect cell = table.visualRect(w->chainModel()->index(c.row, 0));
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell.center());
        TradeDialog* d = app->tradeDialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->kind(), c.kind);
        EXPECT_EQ(chosenTag(*d), c.tag);
        EXPECT_EQ(text(*d, "Price"), QString::fromLatin1(c.price));
        EXPECT_EQ(d->palette().color(QPalette::Window), TradeDialog::backgroundFor(c.kind));
        EXPECT_EQ(options(*d).isVisible(), c.kind != OpKind::BuyStock);
    }
    // A successful double-click never reports a message.
    EXPECT_TRUE(messenger.seen.empty());

    // A table without rows only beeps and says why.
    MainWindow& empty = openWindow();
    empty.shifter()->setCurrentIndex(MainWindow::OptionsChain);
    // Any point works, since the table has no rows to hit.
    QTest::mouseDClick(empty.dataTable()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    // A single beep, which also confirms that the double-clicks above made none.
    EXPECT_EQ(messenger.beeps, 1);
    EXPECT_EQ(messenger.seen, std::vector<std::string>{kNoOperationsFeasible});
}

TEST_F(TradeDialogTest, EditToolsAndViewCommandsCarryTheirCaptionsAndShortcuts) {
    struct Case {
        const char *identifier, *caption, *shortcut;
    };
    const std::vector<Case> cases = {
        {"EditUndo", "Undo", "Ctrl+Z"},
        {"EditCut", "Cut", "Ctrl+X"},
        {"EditCopy", "Copy", "Ctrl+C"},
        {"EditPaste", "Paste", "Ctrl+V"},
        {"EditClear", "Clear", ""},
        {"EditClearAll", "Clear All", "Ctrl+Shift+C"},
        {"EditSelectAll", "Select All", "Ctrl+A"},
        {"PurchaseStocks", "Stocks", "Ctrl+1"},
        {"PurchaseCalls", "Calls", "Ctrl+3"},
        {"PurchasePuts", "Puts", "Ctrl+5"},
        {"SellStocks", "Stocks", "Ctrl+2"},
        {"SellCalls", "Calls", "Ctrl+4"},
        {"SellPuts", "Puts", "Ctrl+6"},
        {"ViewDecimal", "Use Decimal Notation", "Ctrl+,"},
        {"ViewChainView", "Show Absolutes in Chain", ""},
    };
    QList<QAction*> all;
    // Collects the actions of all four menus, so one identifier lookup covers Edit, Purchase, Sell
    // and View.
    for (QMenu* menu : {app->menus.edit.get(), app->menus.purchase, app->menus.sell, app->menus.view.get()})
        all += menu->actions();
    for (const Case& c : cases) {
        QAction* found = nullptr;
        // No break: if two actions share a name, the last one found is the one checked.
        for (QAction* action : all)
            if (action->objectName() == QString::fromLatin1(c.identifier)) found = action;
        ASSERT_NE(found, nullptr) << c.identifier;
        EXPECT_EQ(found->text(), QString::fromLatin1(c.caption)) << c.identifier;
        // Actions without a shortcut give an empty string, as for Clear and the chain view.
        EXPECT_EQ(found->shortcut().toString(), QString::fromLatin1(c.shortcut)) << c.identifier;
    }
    EXPECT_EQ(app->menus.purchase->title(), QStringLiteral("Purchase..."));
    EXPECT_EQ(app->menus.sell->title(), QStringLiteral("Sell"));
    QStringList bar;
    // Reads the menu bar's titles in order, so the test catches any menu that is missing, extra or
    // moved.
    for (QAction* menu : w->menuBar()->actions())
        bar << menu->text();
    EXPECT_EQ(bar, QStringList({QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("Data"),
                                QStringLiteral("Tools"), QStringLiteral("View"), QStringLiteral("Window"),
                                QStringLiteral("Help")}));
}
