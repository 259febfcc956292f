/*
 * GoogleTest cases that drive the main window's portfolio table through its model, its view and
 * the application's menu commands. The fixture opens a window, adds a small chain for XYZ and
 * switches the window's shifter to the exercise chart. Positions come in through trade(), which
 * records a ticket the way the trade dialog's OK does, or through drops from the chain table.
 * After a trade or a revaluation, the tests call the portfolio panel's rebuild before they read
 * the model. The cases check grouping, totals, marker colours, deleting, copying, warnings and a
 * portfolio file that holds a position that cannot be read.
 */
#include "AppFixture.h"
#include "portfolio/Trade.h"
#include "storage/PortfolioFile.h"
#include "storage/XmlDocument.h"
#include "support/TinyChain.h"
#include "ui/PortfolioTableModel.h"
#include "ui/TableViews.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QIcon>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>

using namespace vexa;

namespace {

using Kind = PortfolioTableModel::RowKind;

// Every test here shares the window and the XYZ chain that SetUp prepares.
class PortfolioTable : public AppFixture {
protected:
    // Set in SetUp to the window that openWindow returns; the tests reach the document, the models
    // and the menus through it.
    MainWindow* w = nullptr;
    ChainPtr xyz;

    void SetUp() override {
        AppFixture::SetUp();
        w = &openWindow();
        xyz = tinyChain();
        w->document().addChain(xyz);
        // Every test starts on the ExerciseChart page of the shifter.
        w->shifter()->setCurrentIndex(MainWindow::ExerciseChart);
    }

    PortfolioTableModel& model() { return *w->portfolioModel(); }
    PortfolioView& view() { return *w->summaryBox(); }

    // The rows' texts, without the last row of the positions' sensitivities.
    QStringList rows() {
        // In RowsGroupPositionsUnderTheirUnderlyings the model has nine rows and this returns
        // eight, because only the last row is of kind Sensitivities.
        QStringList texts;
        for (int row = 0; row < model().rowCount(); ++row)
            if (model().rowKind(row) != PortfolioTableModel::RowKind::Sensitivities)
                texts << model().index(row, 0).data().toString();
        return texts;
    }

    // Records a trade from `chain` as the trade dialog's "OK" does.
    void trade(const Chain& chain, OpKind kind, int option, double quantity) {
        // The price starts at 0 and is filled in from proposedPrice on the next line, which reads
        // the finished kind, option and quantity of the ticket; the commission depends on the
        // preferences and the quantity.
        TradeTicket t{kind, option, quantity, 0, newCommission(app->prifs, quantity)};
        t.price = proposedPrice(chain, t);
        // A fatal assertion in a helper leaves only the helper, so the calling test goes on even
        // after this fails.
        ASSERT_NE(w->document().recordTrade(chain, t), nullptr);
    }
    // The row that shows `position`; -1 when none does.
    int rowOf(const Asset* position) {
        // Matches on the raw pointer, so the row found is the one that shows this very object, not
        // an equal copy.
        for (int row = 0; row < model().rowCount(); ++row)
            if (model().positionAt(row).get() == position) return row;
        return -1;
    }

    void selectRows(std::initializer_list<int> chosen) {
        // Clearing first means only the chosen rows are selected; Select with Rows extends each
        // pick to the whole row.
        view().clearSelection();
        for (const int row : chosen)
            view().selectionModel()->select(model().index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

} // namespace

// Dropping chain rows on the portfolio view buys them, and dropping them with Control sells them;
// both runs record the same two options.
TEST_F(PortfolioTable, DraggingTwoChainRowsRecordsPurchasesOrWithControlSales) {
    struct Case {
        Qt::KeyboardModifiers keys;
        const char* opType;
        QStringList rows;
    };
    // Buy: (3.10 + 5.00) × 100 = 810, shown as a positive amount. Sell: (3.20 + 5.20) × 100 = 840,
    // shown in parentheses as a cost. Profit/Loss is (54.00) in both runs: the spreads of 10 and
    // 20 plus two commissions of 12.
    const std::vector<Case> cases = {
        {Qt::NoModifier,
         "Buy",
         // What they would fetch: the bids, 3.10 and 5.00, times 100.
         {QStringLiteral("Value = US$ 810.00"), QStringLiteral("Profit/Loss = (54.00)"),
          QStringLiteral("XYZ CORP (XYZ)"), QStringLiteral("Buy 1 Apr 24 50.00 Call"),
          QStringLiteral("Buy 1 Apr 24 55.00 Put")}},
        {Qt::ControlModifier,
         "Sell",
         // What closing them would cost: the asks, 3.20 and 5.20, times 100.
         {QStringLiteral("Value = (840.00)"), QStringLiteral("Profit/Loss = (54.00)"),
          QStringLiteral("XYZ CORP (XYZ)"), QStringLiteral("Sell 1 Apr 24 50.00 Call"),
          QStringLiteral("Sell 1 Apr 24 55.00 Put")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opType);
        // Empties the portfolio so that the second run starts from no positions, just as the first
        // does.
        App::commandsOf(*w)->clearAll();
        // What the chain table hands to a drag of its selected rows 0 and 3.
        ChainTableView& chainView = *w->dataTable();
        chainView.clearSelection();
        chainView.selectRow(0);
        chainView.selectionModel()->select(w->chainModel()->index(3, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The chain model builds the drag data from the selected indexes of rows 0 and 3; the
        // unique_ptr deletes it at the end of each run.
        std::unique_ptr<QMimeData> mime(
            w->chainModel()->mimeData(chainView.selectionModel()->selectedIndexes()));
        // The drag text joins the codes of the two selected rows, in row order.
        EXPECT_EQ(mime->text(), QStringLiteral("XYZ AJ____XYZ MK____"));

        // The modifier keys of the drop choose the side: none gives "Buy" and Control gives
        // "Sell".
        ASSERT_TRUE(dropMime(view().viewport(), mime.get(), c.keys));

        ASSERT_EQ(w->doc().portfolio().options.size(), 2u);
        for (const OptionPtr& o : w->doc().portfolio().options) {
            // The option coded "XYZ AJ" came from chain row 0, and the other one came from row 3,
            // so each is checked against its own quote.
            const OptionPtr& quoted = o->Ticker == "XYZ AJ" ? xyz->loadedOptions[0] : xyz->loadedOptions[3];
            EXPECT_EQ(o->op_type, c.opType);
            EXPECT_EQ(o->op_amount, 1);
            EXPECT_DOUBLE_EQ(o->op_ask, quoted->ask);
            EXPECT_DOUBLE_EQ(o->op_bid, quoted->bid);
            EXPECT_DOUBLE_EQ(o->op_commission, 12);
            // The trade is stamped with the fixture clock's time.
            EXPECT_EQ(o->operation, clock.now());
        }
        // Each position loses its spread (10 and 20 US$) and its commission (12 US$).
        EXPECT_DOUBLE_EQ(w->doc().portfolio().value, -(10 + 12) - (20 + 12));
        EXPECT_EQ(rows(), c.rows);
    }
    // Codes the selected chain does not list add nothing.
    App::commandsOf(*w)->clearAll();
    // The drop is still accepted (it returns true), but no position is recorded for a code the
    // chain lacks.
    EXPECT_TRUE(dropText(view().viewport(), QStringLiteral("QQQ ZZ____"), Qt::NoModifier));
    EXPECT_TRUE(w->doc().portfolio().options.empty());
}

TEST_F(PortfolioTable, RowsGroupPositionsUnderTheirUnderlyings) {
    // With Fatal mode, the tester stops the test on the first inconsistency in the model's rows or
    // signals during any of the edits below.
    QAbstractItemModelTester tester(&model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    Portfolio named; // read from a file of that name
    named.init();
    named.filename = "/somewhere/My Plan.xml";
    // Appending an empty portfolio that has a file name makes that name, without its folder, the
    // table's column header.
    w->document().appendPositions(named, false);
    const ChainPtr abc = tinyChain("ABC INC (ABC)", 20, 20.2);
    w->document().addChain(abc);
    // ABC is traded first, yet its group comes after XYZ's, following the order of the portfolio's
    // tickers; within a group the stock row comes before the options.
    trade(*abc, OpKind::BuyPuts, 1, 1);
    trade(*xyz, OpKind::BuyCalls, 0, 2);
    // Option -1 with BuyStock records the underlying itself, 100 shares.
    trade(*xyz, OpKind::BuyStock, -1, 100);
    trade(*xyz, OpKind::SellPuts, 3, 1);

    // The totals read .00 because the document has not been revalued yet.
    EXPECT_EQ(rows(), QStringList({QStringLiteral("Value = US$ .00"), QStringLiteral("Profit/Loss = US$ .00"),
                                   QStringLiteral("XYZ CORP (XYZ)"), QStringLiteral("Buy 100 @ 50.10"),
                                   QStringLiteral("Buy 2 Apr 24 50.00 Call"),
                                   QStringLiteral("Sell 1 Apr 24 55.00 Put"), QStringLiteral("ABC INC (ABC)"),
                                   QStringLiteral("Buy 1 Apr 24 50.00 Put")}));
    EXPECT_EQ(model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("My Plan.xml"));
    EXPECT_EQ(w->doc().portfolio().tickers, (std::vector<std::string>{"XYZ CORP (XYZ)", "ABC INC (ABC)"}));
    // Two totals rows, two groups with their positions, and one row of sensitivities: nine in all.
    const std::vector<Kind> kinds = {Kind::Value,    Kind::Earnings, Kind::Group,
                                     Kind::Position, Kind::Position, Kind::Position,
                                     Kind::Group,    Kind::Position, Kind::Sensitivities};
    ASSERT_EQ(model().rowCount(), static_cast<int>(kinds.size()));
    for (int row = 0; row < model().rowCount(); ++row) {
        EXPECT_EQ(model().rowKind(row), kinds[static_cast<std::size_t>(row)]) << row;
        if (const AssetPtr p = model().positionAt(row)) {
            // Each position's own index field agrees with the row that shows it.
            EXPECT_EQ(p->index, row);
        }
    }
    // The stock is at row 3, below the XYZ group; the ABC put, the first option traded, is at row
    // 7, under the ABC group.
    EXPECT_EQ(w->doc().portfolio().assets.front()->index, 3);
    EXPECT_EQ(w->doc().portfolio().options.front()->index, 7);
    EXPECT_EQ(model().index(3, 0).data(Qt::ToolTipRole).toString().toStdString(),
              w->doc().portfolio().assets.front()->description);

    // Totals in red for a loss and green for a profit, once revalued.
    w->document().revalue();
    w->portfolioPanel()->rebuild(false);
    const double value = w->doc().portfolio().marketValue, earnings = w->doc().portfolio().earnings;
    // RawValueRole gives the unformatted number behind the text of the row.
    EXPECT_DOUBLE_EQ(model().index(0, 0).data(PortfolioTableModel::RawValueRole).toDouble(), value);
    EXPECT_DOUBLE_EQ(model().index(1, 0).data(PortfolioTableModel::RawValueRole).toDouble(), earnings);
    EXPECT_GT(value, 0);    // the stock is worth its bid
    EXPECT_LT(earnings, 0); // every position lost its spread and commission
    // A positive total is drawn in green (0, 169, 0), and a negative one in red (217, 0, 0).
    EXPECT_EQ(model().index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 169, 0));
    EXPECT_EQ(model().index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(217, 0, 0));
    EXPECT_TRUE(rows()[1].startsWith(QStringLiteral("Profit/Loss = (")));

    // Markers: stock bought above the bid is not (yet) favourable; an in-the-money option is.
    EXPECT_EQ(PortfolioTableModel::markerColor(*w->doc().portfolio().assets.front()), QColor(255, 133, 35));
    EXPECT_EQ(PortfolioTableModel::markerColor(*w->doc().portfolio().options[1]), QColor(0, 169, 0));
    // Marking the option expired turns its marker red; it is reset so that the checks that follow
    // see a live option.
    w->doc().portfolio().options[1]->expired = true;
    EXPECT_EQ(PortfolioTableModel::markerColor(*w->doc().portfolio().options[1]), QColor(217, 0, 0));
    w->doc().portfolio().options[1]->expired = false;
    // With the bid at 51, above the purchase price of 50.10, the stock's marker turns green.
    w->doc().portfolio().assets.front()->bid = 51;
    EXPECT_EQ(PortfolioTableModel::markerColor(*w->doc().portfolio().assets.front()), QColor(0, 169, 0));

    // A double click marks a position as saved (a filled marker) and back.
    auto markerCentre = [&](int row) {
        const QPixmap pixmap = model().index(row, 0).data(Qt::DecorationRole).value<QPixmap>();
        return pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2).alpha();
    };
    EXPECT_EQ(markerCentre(4), 0);
    const QRect cell = view().visualRect(model().index(4, 0));
    // Row 4 shows options[1], the two XYZ calls; each double click toggles its saved flag.
    QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(w->doc().portfolio().options[1]->saved);
    EXPECT_GT(markerCentre(4), 200);
    QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(w->doc().portfolio().options[1]->saved);
}

TEST_F(PortfolioTable, DeleteClearAndClearAllRemovePositions) {
    trade(*xyz, OpKind::BuyCalls, 0, 1);
    trade(*xyz, OpKind::BuyPuts, 1, 1);
    trade(*xyz, OpKind::BuyPuts, 3, 1);
    w->document().revalue();
    w->portfolioPanel()->rebuild(false);
    // The model holds 7 rows with no selection, so the Delete key finds nothing to delete.
    ASSERT_EQ(model().rowCount(), 7); // the totals, the group, three positions, the sensitivities

    // Delete without a selection beeps and keeps everything.
    view().clearSelection();
    view().setFocus();
    QTest::keyClick(&view(), Qt::Key_Delete);
    // The messenger counts beeps; an empty selection gives one beep and removes nothing.
    EXPECT_EQ(messenger.beeps, 1);
    EXPECT_EQ(w->doc().portfolio().options.size(), 3u);

    // Clear with the second and third positions selected leaves the first.
    selectRows({4, 5});
    app->menus.editClear->trigger();
    ASSERT_EQ(w->doc().portfolio().options.size(), 1u);
    EXPECT_EQ(w->doc().portfolio().options.front()->Ticker, "XYZ AJ");
    // mid(2) skips the two totals rows.
    EXPECT_EQ(rows().mid(2),
              QStringList({QStringLiteral("XYZ CORP (XYZ)"), QStringLiteral("Buy 1 Apr 24 50.00 Call")}));
    // 3.10 × 100, the bid of the call that remains.
    EXPECT_EQ(rows().front(), QStringLiteral("Value = US$ 310.00")); // the totals follow: its bid

    // Backspace deletes as Delete does.
    trade(*xyz, OpKind::SellCalls, 0, 1);
    w->portfolioPanel()->rebuild(false);
    // After the rebuild, row 3 holds the bought call, so removing it leaves only the sale.
    selectRows({3});
    QTest::keyClick(&view(), Qt::Key_Backspace);
    ASSERT_EQ(w->doc().portfolio().options.size(), 1u);
    EXPECT_EQ(w->doc().portfolio().options.front()->op_type, "Sell");
    // Still one beep: a delete with a selection does not beep.
    EXPECT_EQ(messenger.beeps, 1);

    app->menus.editClearAll->trigger();
    // Clear All removes every row, the totals included, and resets the value and the earnings to
    // 0.
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_TRUE(w->doc().portfolio().options.empty());
    EXPECT_DOUBLE_EQ(w->doc().portfolio().value, 0);
    EXPECT_DOUBLE_EQ(w->doc().portfolio().earnings, 0);
    app->menus.editClearAll->trigger(); // nothing left: nothing happens
    EXPECT_EQ(model().rowCount(), 0);
}

TEST_F(PortfolioTable, CopyTakesTheSelectedRowsOffTheChainPage) {
    trade(*xyz, OpKind::BuyCalls, 0, 1);
    trade(*xyz, OpKind::BuyStock, -1, 100);
    w->portfolioPanel()->rebuild(false);
    // Rows are picked in the order 3, 0, but they are copied in row order, each text followed by a
    // tab and a carriage return.
    selectRows({3, 0});
    app->menus.editCopy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Value = US$ .00\t\rBuy 100 @ 50.10\t\r"));
    app->menus.editSelectAll->trigger();
    EXPECT_EQ(view().selectionModel()->selectedRows().size(), model().rowCount());
}

// Warnings about a position whose chain is not loaded, and about an expired option.
TEST_F(PortfolioTable, WarnsAboutExpiredOptionsAndMissingChains) {
    const ChainPtr abc = tinyChain("ABC INC (ABC)", 20, 20.2);
    // The ABC chain is built but never added to the window, so this position has no loaded chain.
    trade(*abc, OpKind::BuyCalls, 0, 1); // its chain is not in the window
    trade(*xyz, OpKind::BuyCalls, 0, 1);
    w->portfolioPanel()->rebuild(false);
    // The rebuild alone shows no message; the request appears only when the position is clicked.
    EXPECT_TRUE(messenger.seen.empty());

    // Clicking the position whose chain is missing asks for it; the update that follows the
    // selection draws nothing.
    const QRect abcRow = view().visualRect(model().index(3, 0));
    ASSERT_EQ(model().index(3, 0).data().toString(), QStringLiteral("Buy 1 Apr 24 50.00 Call"));
    ASSERT_EQ(model().positionAt(3)->asset, "ABC INC (ABC)");
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, abcRow.center());
    EXPECT_EQ(messenger.seen,
              std::vector<std::string>{
                  "Please load the ABC INC (ABC) data into Options Vexa to update your Portfolio "
                  "values and charts."});
    // The strategy stays empty, because nothing is drawn for a position without its chain.
    EXPECT_TRUE(w->doc().strategy().options.empty() && w->doc().strategy().assets.empty());

    // Clicking a position of a loaded chain that is not the selected one selects it.
    messenger.seen.clear();
    // Adding the ABC chain makes it the current asset, at index 1 of the combo box.
    w->document().addChain(tinyChain("ABC INC (ABC)", 20, 20.2));
    ASSERT_EQ(w->currentAsset()->currentIndex(), 1);
    // options.back() is the XYZ call; clicking its row selects XYZ, index 0, and selects the row
    // without a message.
    const int xyzRow = rowOf(w->doc().portfolio().options.back().get());
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {},
                      view().visualRect(model().index(xyzRow, 0)).center());
    EXPECT_EQ(w->currentAsset()->currentIndex(), 0);
    EXPECT_TRUE(messenger.seen.empty());
    EXPECT_TRUE(view().selectionModel()->isRowSelected(xyzRow, {}));

    // An option past its expiration at the chain's quote date brings the warning.
    const ChainPtr later = tinyChain();
    // Quotes dated 22 April 2024 make the April 2024 options past their expiration, which brings
    // one warning and a red marker.
    later->chainDate = DateTime::fromFields(2024, 4, 22, 10, 0, 0);
    w->document().addChain(later);
    EXPECT_EQ(messenger.seen, std::vector<std::string>{kExpiredWarning});
    EXPECT_EQ(PortfolioTableModel::markerColor(*w->doc().portfolio().options.back()), QColor(217, 0, 0));
}

// Saves two positions, changes the call's strike in the file to -5, and opens the file again.
TEST_F(PortfolioTable, OpeningAPortfolioSaysWhichPositionsWereLeftOutAndShowsTheRest) {
    trade(*xyz, OpKind::BuyStock, -1, 100);
    trade(*xyz, OpKind::BuyCalls, 0, 2);
    const QString file = dir.filePath(QStringLiteral("held.xml"));
    ASSERT_TRUE(FileHandling::savePortfolio(file, w->doc().portfolio(), clock.now()).ok());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    // The assertion makes sure the replacement below really edits the file.
    ASSERT_TRUE(text.contains("<strike>50</strike>"));
    text.replace("<strike>50</strike>", "<strike>-5</strike>");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    // The document is emptied and marked saved before the file is opened.
    w->document().clearAll();
    w->document().markSaved();
    messenger.seen.clear();

    // The next file dialog answers with this path.
    dialogAnswers.push_back(file);
    App::commandsOf(*w)->openPortfolio();
    // The message, wrapped by xmlfile::inFile with the file, names the skipped position by its
    // place and its reason.
    EXPECT_EQ(
        messenger.seen,
        (std::vector<std::string>{xmlfile::inFile(
            file, std::string("1 position skipped: position 2 (the strike \u201C-5\u201D is negative). ") +
                      kSkippedKeptInFile)}));
    EXPECT_EQ(rows().mid(2),
              QStringList({QStringLiteral("XYZ CORP (XYZ)"), QStringLiteral("Buy 100 @ 50.10")}));
    // "Save Portfolio" asks for a file rather than write the positions read over it.
    EXPECT_TRUE(FileHandling::portfolioSaveTarget(w->doc().portfolio()).isEmpty());
}
