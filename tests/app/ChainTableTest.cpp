/*
 * Tests drive the options-chain page of a main window: each test opens a fresh window in the
 * fixture, hands chains to its document, and checks what the chain model, the table view, the
 * quote bar labels and the application's preferences then show. The model is read through
 * `rowTexts` and role data, and the view through hidden columns, widths and selection. Menu
 * actions are fired through `app->menus`. Dialogs are answered through the fixture's `modal` hook.
 * Drops are simulated with synthetic drag events, and results are read back from the document, the
 * clipboard and `app->prifs`.
 */
#include "AppFixture.h"
#include "model/Text.h"
#include "support/TinyChain.h"
#include "ui/DefineUnderlyingDialog.h"
#include "ui/QuoteBar.h"
#include "ui/TableViews.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QUrl>

using namespace vexa;

namespace {

// Fixture that gives each test a window that is already open, so a test only needs to add chains
// or change preferences.
class ChainTable : public AppFixture {
protected:
    // Points into the fixture's window registry rather than owning the window, which is why tests
    // can close it and open others with `openWindow`.
    MainWindow* w = nullptr;

    void SetUp() override {
        AppFixture::SetUp();
        w = &openWindow();
    }

    // Collects the display text of every model column of one row, hidden sensitivity columns
    // included, so a test can compare a whole row as one joined string.
    QStringList rowTexts(int row) const {
        QStringList cells;
        for (int column = 0; column < ChainTableModel::ColumnCount; ++column)
            cells << w->chainModel()->index(row, column).data().toString();
        return cells;
    }
    // Reads a label found by object name in the window, failing through `control` if no label has
    // that name.
    QString label(const char* name) { return control<QLabel>(*w, name)->text(); }

    // Delivers a drag of `mime` onto `target` and drops it; true when the drop was taken.
    static bool drop(QWidget* target, QMimeData* mime, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, keys);
        QApplication::sendEvent(target, &enter);
        // A widget that refuses the enter event would never get a drop in a real drag, so the
        // helper stops there and reports the drop as not taken.
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(at, Qt::CopyAction, mime, Qt::LeftButton, keys);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }
};

} // namespace

TEST_F(ChainTable, ShowsEveryOptionInAbsoluteAndRelativeForm) {
    // The tester watches the model for the whole test, and Fatal aborts at the first broken model
    // rule, such as a row count that disagrees with the signals sent.
    QAbstractItemModelTester tester(w->chainModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const ChainPtr chain = tinyChain();
    chain->loadedOptions[5]->volume = -1; // no volume known
    w->document().addChain(chain);
    ChainTableModel& model = *w->chainModel();
    // The fixture's default chain gives six options, one row each; the column count is the base
    // columns plus the sensitivities and the exchange volatility.
    ASSERT_EQ(model.rowCount(), 6);
    ASSERT_EQ(model.columnCount(), 17);
    QStringList headings;
    for (int column = 0; column < model.columnCount(); ++column)
        headings << model.headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(
        headings.join(QLatin1Char('|')),
        QStringLiteral("Ticker|Type|Strike Price|Expiration|Bid|Ask|Intrinsic Value|Time Premium|I Vol.|"
                       "Volume|Open Interest|Delta|Gamma|Theta|Vega|Rho|Exch. I Vol."));
    // Greeks are changed after the chain is added, so the checks below show the model reading
    // option fields at display time; 0.5234 is shown to three places as 0.523.
    chain->loadedOptions[0]->delta = 0.5234;
    chain->loadedOptions[0]->theta = -0.01234;
    EXPECT_EQ(rowTexts(0).join(QLatin1Char('|')),
              QStringLiteral(
                  "XYZ AJ|Call|50.00|04 2024|3.10|3.20|.10|3.10|.30|7|120|0.523|0.0000|-0.012|0.000|0.000|"));
    // No one quotes the 45 put: a mark instead of .00 / .00; the 45 call has a bid only.
    EXPECT_EQ(rowTexts(5).mid(0, ChainTableModel::kBaseColumns).join(QLatin1Char('|')),
              QString::fromUtf8("XYZ NJ|Put|45.00|04 2024|\u2014|\u2014|.00|.00|.30||5"));
    // A zero ask shows as .00 here, while row 5 above shows the mark because neither side is
    // quoted.
    EXPECT_EQ(rowTexts(4)[ChainTableModel::Ask], QStringLiteral(".00"));
    // The exchange's own volatility, where the source gave it; no volatility found is blank.
    chain->loadedOptions[1]->quotedImplied = 0.2875;
    chain->loadedOptions[1]->implied = 0;
    EXPECT_EQ(rowTexts(1)[ChainTableModel::QuotedVolatility], QStringLiteral(".29"));
    EXPECT_EQ(rowTexts(1)[ChainTableModel::ImpliedVolatility], QString());
    // The sensitivities' columns are hidden until the user asks for them.
    EXPECT_TRUE(w->dataTable()->isColumnHidden(ChainTableModel::Delta));
    EXPECT_FALSE(w->dataTable()->isColumnHidden(ChainTableModel::OpenInterest));
    // Row 2 is left blank here, while a zero intrinsic value or premium elsewhere still prints
    // .00.
    EXPECT_EQ(rowTexts(2)[ChainTableModel::OpenInterest], QString()); // an open interest of 0 is blank
    // RawValueRole gives the unformatted number or date for sorting and exports, independent of
    // the display text and the chosen form.
    EXPECT_DOUBLE_EQ(model.index(0, ChainTableModel::Strike).data(ChainTableModel::RawValueRole).toDouble(),
                     50);
    EXPECT_EQ(model.index(0, ChainTableModel::Expiration).data(ChainTableModel::RawValueRole).toDateTime(),
              QDateTime(QDate(2024, 4, 19), QTime(23, 59)));

    struct Alignment {
        int column;
        Qt::Alignment horizontal;
    };
    for (const Alignment a : {Alignment{ChainTableModel::Ticker, Qt::AlignLeft},
                              Alignment{ChainTableModel::Type, Qt::AlignHCenter},
                              Alignment{ChainTableModel::Expiration, Qt::AlignHCenter},
                              Alignment{ChainTableModel::Bid, Qt::AlignRight},
                              Alignment{ChainTableModel::Volume, Qt::AlignRight}}) {
        // Masking with AlignHorizontal_Mask drops any vertical flag, so only the horizontal choice
        // is compared.
        const auto alignment = model.index(0, a.column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask, a.horizontal) << a.column;
    }

    // "Show Absolutes in Chain" starts checked; choosing it shows the relative form.
    QAction* absolutes = app->menus.viewChainView;
    ASSERT_TRUE(absolutes->isChecked());
    absolutes->trigger();
    EXPECT_FALSE(absolutes->isChecked());
    EXPECT_EQ(model.form(), ChainTableModel::Relative);
    // Rows 0 and 4 are measured against the bid of 49.90, and row 1 against the ask of 50.10, as
    // the worked numbers on these lines show.
    EXPECT_EQ(rowTexts(0)[ChainTableModel::Strike], QStringLiteral(".10"));         // 50 − bid 49.90
    EXPECT_EQ(rowTexts(4)[ChainTableModel::Strike], QStringLiteral("-4.90"));       // 45 − 49.90
    EXPECT_EQ(rowTexts(1)[ChainTableModel::Strike], QStringLiteral("-.10"));        // 50 − ask 50.10
    EXPECT_EQ(rowTexts(0)[ChainTableModel::Expiration], QStringLiteral("36 days")); // 35.6 days
    // Bid is the same in both forms; only strike and expiration change with the form.
    EXPECT_EQ(rowTexts(0)[ChainTableModel::Bid], QStringLiteral("3.10"));

    // Another underlying is shown in absolute form; the mark stays as it is.
    w->document().addChain(tinyChain("ABC INC (ABC)", 20, 20.2));
    // Adding a chain for a new underlying resets the model to absolute form, yet leaves the menu
    // action unchecked; the next trigger checks it without changing the form.
    EXPECT_EQ(model.form(), ChainTableModel::Absolute);
    EXPECT_FALSE(absolutes->isChecked());
    absolutes->trigger();
    EXPECT_TRUE(absolutes->isChecked());
    EXPECT_EQ(model.form(), ChainTableModel::Absolute);
    EXPECT_EQ(w->dataTable()->toolTip().toStdString(), kChainHelp);
}

TEST_F(ChainTable, QuoteBarInDecimalsOrSixteenths) {
    // Before any chain is loaded, the quote bar shows zero prices and its placeholder caption in
    // place of a time.
    EXPECT_EQ(label("BidValue"), QStringLiteral(".00"));
    EXPECT_EQ(label("QuoteTime"), QStringLiteral("Time and Date of Quote"));
    QAction* decimal = app->menus.viewDecimal;
    ASSERT_FALSE(decimal->isChecked());
    // With no chain, the action refuses to toggle, so the preference is left as it was.
    decimal->trigger(); // no chain yet: nothing changes
    EXPECT_FALSE(decimal->isChecked());

    w->document().addChain(tinyChain());
    EXPECT_EQ(label("BidValue"), QStringLiteral("US$ 49.90"));
    EXPECT_EQ(label("AskValue"), QStringLiteral("US$ 50.10"));
    EXPECT_EQ(label("VolumeValue"), QStringLiteral("65"));
    EXPECT_TRUE(label("QuoteTime").contains(QStringLiteral("2024"))) << label("QuoteTime").toStdString();

    decimal->trigger();
    EXPECT_TRUE(decimal->isChecked());
    EXPECT_TRUE(app->prifs.viewDecimal);
    // Checked means decimals; unchecking switches to sixteenths below.
    EXPECT_EQ(label("BidValue"), QStringLiteral("US$ 49.90"));
    decimal->trigger();
    EXPECT_FALSE(decimal->isChecked());
    EXPECT_FALSE(app->prifs.viewDecimal);
    // Both expected texts take the lower sixteenth: 49.90×16 = 798.4 gives 798/16 = 49 7/8, and
    // 50.10×16 = 801.6 gives 801/16 = 50 1/16.
    EXPECT_EQ(label("BidValue"), QStringLiteral("US$ 49 7/8"));
    EXPECT_EQ(label("AskValue"), QStringLiteral("US$ 50 1/16"));
    // The table itself always shows decimals.
    EXPECT_EQ(rowTexts(0)[ChainTableModel::Bid], QStringLiteral("3.10"));
}

TEST_F(ChainTable, AnUnknownUnderlyingIsAskedForOnceAndKept) {
    struct Case {
        const char* multiple;
        int type;
        int shares;
        const char* word;
    };
    // The second case enters 100.7, which comes back as a contract size of 100 shares; the type
    // index selects the word stored as the asset type.
    for (const Case c : {Case{"10", 1, 10, "index"}, Case{"100.7", 2, 100, "currency"}}) {
        SCOPED_TRACE(c.multiple);
        // Clearing the kinds makes the underlying unknown again in each case, so the dialog has to
        // appear once per case.
        app->kinds.clear();
        int asked = 0;
        // The hook answers the modal dialog in place of a user: it fills the form, presses Done
        // and returns the dialog's result code.
        modal = [&](QDialog& dialog) {
            ++asked;
            auto& d = static_cast<DefineUnderlyingDialog&>(dialog);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("XYZ CORP (XYZ)"));
            d.type()->setCurrentIndex(c.type);
            d.multiple()->setText(QString::fromLatin1(c.multiple));
            d.description()->setText(QStringLiteral("XYZ Corporation index"));
            d.findChild<QPushButton*>(QStringLiteral("Done"))->click();
            return d.result();
        };
        const ChainPtr chain = tinyChain();
        // The hour is offset by 11 and then 101, so each case adds a chain that is newer than the
        // one before.
        chain->chainDate.setHour(chain->chainDate.hour() + 1 + c.shares); // newer each time
        w->document().addChain(chain);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(chain->multiple, c.shares);
        EXPECT_EQ(chain->underlying->assetType, c.word);
        EXPECT_EQ(w->windowTitle(),
                  QString::fromUtf8("Options Vexa - Untitled 1[*] \u2014 XYZ Corporation index"));
        ASSERT_EQ(app->kinds.size(), 1u);
        EXPECT_EQ(app->kinds[0]->asset, "XYZ");
        EXPECT_EQ(app->kinds[0]->market, "CORP");
        EXPECT_EQ(app->kinds[0]->multiple, c.shares);
        // The remembered text joins the type word, the multiple exactly as typed, and the
        // description, each separated by a space.
        EXPECT_EQ(app->tempUnderlyingInfo, std::string(c.word) + " " + c.multiple + " XYZ Corporation index");
        // Another rebuild of the table finds the kind: nobody is asked again.
        app->menus.viewChainView->trigger();
        app->menus.viewChainView->trigger();
        EXPECT_EQ(asked, 1);
        modal = nullptr;
    }
}

TEST_F(ChainTable, TheUnderlyingsKindSetsTheContractSizeAndTitle) {
    struct Case {
        const char* name;
        std::vector<UnderlyingKind> kinds;
        std::string type;
        int multiple;
        QString title;
    };
    const QString untitled = w->windowTitle();
    // The second case holds two kinds that both match on the first word of the name; the later
    // one, with size 10, is the one expected.
    const std::vector<Case> cases = {
        // Asked once; the dialog accepted as it opens: an equity option of 100 shares.
        {"unknown underlying", {}, "equity", 100, untitled},
        {"known by its first word, the last one counts",
         {{"xyz", "Index", 50, "first", "", ""}, {"XYZ OTHER", "Index Option", 10, "XYZ index", "", ""}},
         "Index Option",
         10,
         QString::fromUtf8("Options Vexa - Untitled 1[*] \u2014 XYZ index")},
        {"known, without a description", {{"XYZ", "Future", 5, "", "", ""}}, "Future", 5, untitled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->kinds.clear();
        for (const UnderlyingKind& k : c.kinds)
            app->kinds.push_back(std::make_shared<UnderlyingKind>(k));
        // The title is reset in each case, so a case without a description proves the title is
        // left unchanged.
        w->setWindowTitle(untitled);
        const ChainPtr chain = tinyChain();
        // The case's index in the vector, plus one, gives offsets of 1, 2 and 3 hours, so each
        // added chain is newer than the last.
        chain->chainDate.setHour(chain->chainDate.hour() + static_cast<int>(&c - cases.data()) +
                                 1); // newer each time
        w->document().addChain(chain);
        ASSERT_EQ(w->selectedChain(), chain);
        EXPECT_EQ(chain->underlying->assetType, c.type);
        EXPECT_EQ(chain->multiple, c.multiple);
        EXPECT_EQ(w->windowTitle(), c.title);
    }
}

TEST_F(ChainTable, ColumnWidthsComeFromAndGoBackToThePreferences) {
    // Wide enough for every heading at its share: the shares hold as the preferences say.
    w->resize(1300, 600);
    w->shifter()->setCurrentIndex(MainWindow::OptionsChain);
    ChainTableView& table = *w->dataTable();
    // Processing events lets the page lay out, so the view has applied the preference widths
    // before they are measured.
    QCoreApplication::processEvents();
    auto totalWidth = [&] {
        int total = 0;
        for (int column = 0; column < ChainTableModel::ColumnCount; ++column)
            total += table.columnWidth(column);
        return total;
    };
    const int width0 = table.columnWidth(0), width1 = table.columnWidth(1);
    EXPECT_GT(width0, 60);
    // The first two shares are 10 % and 5 % of the width, so the first column is about twice the
    // second, within two pixels of rounding.
    EXPECT_NEAR(width1 * 2.0, width0, 2.0); // 5 % against 10 %
    EXPECT_LE(totalWidth(), table.viewport()->width());
    // The columns fill all but at most 40 pixels of the viewport without overflowing it.
    EXPECT_GT(totalWidth(), table.viewport()->width() - 40);

    // Percentages follow the table's width, also across a new chain.
    w->resize(1600, 600);
    w->document().addChain(tinyChain());
    QCoreApplication::processEvents();
    // Going from 1300 to 1600 pixels of window width makes the 10 % column grow by more than 20
    // pixels, once the new chain relays the table out.
    EXPECT_GT(table.columnWidth(0), width0 + 20);
    EXPECT_LE(totalWidth(), table.viewport()->width());

    // A column the user sized keeps its width and is saved in pixels.
    table.setColumnWidth(0, 123);
    w->document().addChain(tinyChain("ABC INC (ABC)", 20, 20.2));
    EXPECT_EQ(table.columnWidth(0), 123);
    const int width1Now = table.columnWidth(1);
    // Closing the window and running the deferred deletes is what writes the widths back into the
    // preferences read below.
    w->close();
    flushDeletes();
    const std::string saved = app->prifs.columnWidths;
    EXPECT_EQ(saved.substr(0, 4), "123,");
    // The saved list holds eleven comma-separated fields, the first being the user's width in
    // pixels.
    EXPECT_EQ(text::countFields(saved, ','), 11);

    MainWindow& next = openWindow();
    next.shifter()->setCurrentIndex(MainWindow::OptionsChain);
    QCoreApplication::processEvents();
    EXPECT_EQ(next.dataTable()->columnWidth(0), 123);
    EXPECT_EQ(next.dataTable()->columnWidth(1), width1Now);
    next.close();
    flushDeletes();

    // Widths the user never changed go back as they came.
    app->prifs.columnWidths = "70,30,*";
    MainWindow& untouched = openWindow();
    untouched.shifter()->setCurrentIndex(MainWindow::OptionsChain);
    QCoreApplication::processEvents();
    EXPECT_EQ(untouched.dataTable()->columnWidth(0), 70);
    untouched.close();
    flushDeletes();
    EXPECT_EQ(app->prifs.columnWidths, "70,30,*");
}

// With the sensitivities shown at the window's first size, no column is squeezed below its
// heading or its texts: the table scrolls sideways instead.
TEST_F(ChainTable, ColumnsKeepTheirHeadingsAndTextsWholeAndTheTableScrollsSideways) {
    w->show();
    w->shifter()->setCurrentIndex(MainWindow::OptionsChain);
    const ChainPtr chain = tinyChain();
    // An overlong ticker makes a cell text wider than its heading, so the first column has to grow
    // to fit the text.
    chain->loadedOptions[0]->Ticker = "XYZ1611K110-LONGER";
    w->document().addChain(chain);
    ChainTableView& table = *w->dataTable();
    table.showOptionalColumns(true);
    QCoreApplication::processEvents();
    const QFontMetrics header = table.horizontalHeader()->fontMetrics(), cells = table.fontMetrics();
    for (int column = 0; column < ChainTableModel::ColumnCount; ++column) {
        SCOPED_TRACE(column);
        const QString heading = w->chainModel()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(table.columnWidth(column), header.horizontalAdvance(heading));
        for (int row = 0; row < w->chainModel()->rowCount(); ++row)
            EXPECT_GE(table.columnWidth(column),
                      cells.horizontalAdvance(w->chainModel()->index(row, column).data().toString()));
    }
    // A positive maximum means the columns together are wider than the viewport, so the table
    // scrolls rather than shrinking them.
    EXPECT_GT(table.horizontalScrollBar()->maximum(), 0);
    QDir().mkpath(QStringLiteral(VEXA_SCREENSHOT_DIR));
    // The screenshot is written to the build's screenshot directory, which the line above creates
    // if it is missing.
    EXPECT_TRUE(w->grab().save(
        QDir(QStringLiteral(VEXA_SCREENSHOT_DIR)).filePath(QStringLiteral("chain-sensitivities.png"))));
    table.showOptionalColumns(false);
}

TEST_F(ChainTable, AQuoteFileDroppedOnTheTableLoadsAsAChain) {
    w->shifter()->setCurrentIndex(MainWindow::OptionsChain);
    QWidget* target = w->dataTable()->viewport();

    // A drop event does not take ownership of its mime data, so each object is deleted by the test
    // after its drop.
    auto* notQuotes = new QMimeData;
    notQuotes->setUrls({QUrl::fromLocalFile(writeFile(QStringLiteral("notes.txt"), "hello"))});
    EXPECT_FALSE(drop(target, notQuotes));
    delete notQuotes;
    auto* text = new QMimeData;
    text->setText(QStringLiteral("XYZ AJ____"));
    EXPECT_FALSE(drop(target, text));
    delete text;
    // Neither the non-quote file nor the plain text added a chain.
    EXPECT_TRUE(w->doc().chains().empty());

    auto* quotes = new QMimeData;
    quotes->setUrls({QUrl::fromLocalFile(writeQuotes(QStringLiteral("drop.dat"), "AAA INC (AAA)", 1))});
    EXPECT_TRUE(drop(target, quotes));
    delete quotes;
    ASSERT_EQ(w->doc().chains().size(), 1u);
    EXPECT_EQ(w->currentAsset()->currentText(), QStringLiteral("AAA INC (AAA)"));
    EXPECT_GT(w->chainModel()->rowCount(), 0);
    // After loading, the named progress and status controls are hidden again, and no message was
    // raised.
    EXPECT_FALSE(control<QProgressBar>(*w, "togo")->isVisible());
    EXPECT_FALSE(control<QProgressBar>(*w, "Arrows")->isVisible());
    EXPECT_FALSE(control<QLabel>(*w, "GenText_5")->isVisible());
    EXPECT_TRUE(messenger.seen.empty());
}

TEST_F(ChainTable, CopyAndSelectAllActOnTheChainTableOnItsPage) {
    w->document().addChain(tinyChain());
    w->shifter()->setCurrentIndex(MainWindow::OptionsChain);
    ChainTableView& table = *w->dataTable();
    table.selectRow(3);
    // Selection is extended with a second row; the copy lists rows in model order, so row 0 comes
    // before row 3 whatever the order of clicks.
    table.selectionModel()->select(w->chainModel()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    app->menus.editCopy->trigger();
    // Each copied row holds eleven cells, each followed by a tab, and ends with a carriage return.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("XYZ AJ\tCall\t50.00\t04 2024\t3.10\t3.20\t.10\t3.10\t.30\t7\t120\t\r"
                             "XYZ MK\tPut\t55.00\t04 2024\t5.00\t5.20\t5.10\t.10\t.30\t7\t10\t\r"));

    struct Case {
        int tab;
        bool chainTable;
    };
    // Select All selects all six chain rows on tabs 3 and 4, and leaves the chain table untouched
    // on tab 0.
    for (const Case c : {Case{3, true}, Case{4, true}, Case{0, false}}) {
        table.clearSelection();
        w->summaryBox()->clearSelection();
        w->shifter()->setCurrentIndex(c.tab);
        app->menus.editSelectAll->trigger();
        EXPECT_EQ(table.selectionModel()->selectedRows().size(), c.chainTable ? 6 : 0) << c.tab;
    }
}
