// Undo and Redo of every change of the positions, through the Edit menu: each step puts
// back the positions, their totals and whether they differ from the saved file.
#include "AppFixture.h"
#include "support/TinyChain.h"
#include "ui/PortfolioTableModel.h"
#include "ui/TableViews.h"
#include "ui/TradeDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

using namespace vexa;

namespace {

// What a user can see of the portfolio: its positions, its totals, whether it is saved.
struct Shot {
    std::vector<std::string> positions;
    double value = 0, earnings = 0;
    bool modified = false;
    bool operator==(const Shot&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shot& s) {
    for (const std::string& p : s.positions)
        out << p << "; ";
    return out << "value " << s.value << " earnings " << s.earnings << (s.modified ? " modified" : " saved");
}

class Undo : public AppFixture {
protected:
    MainWindow* w = nullptr;

    void SetUp() override {
        AppFixture::SetUp();
        w = &openWindow();
        w->resize(900, 560);
        w->show();
        w->document().addChain(tinyChain());
        QApplication::processEvents();
    }
    void TearDown() override {
        if (w) w->document().markSaved();
        AppFixture::TearDown();
    }

    Shot shot() const {
        Shot s;
        const Portfolio& p = w->doc().portfolio();
        for (const AssetPtr& a : p.assets)
            s.positions.push_back(a->summary);
        for (const OptionPtr& o : p.options)
            s.positions.push_back(o->summary);
        s.value = p.value;
        s.earnings = p.earnings;
        s.modified = w->doc().isModified();
        return s;
    }
    QString undoText() const { return app->menus.editUndo->text(); }
    QString redoText() const { return app->menus.editRedo->text(); }
    void selectPositionRow(int n) {
        int seen = 0;
        for (int row = 0; row < w->portfolioModel()->rowCount(); ++row)
            if (w->portfolioModel()->positionAt(row) && seen++ == n)
                w->summaryBox()->selectionModel()->select(w->portfolioModel()->index(row, 0),
                                                          QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    }
};

} // namespace

TEST_F(Undo, EveryChangeOfThePositionsIsTakenBackAndDoneAgainThroughTheMenu) {
    EXPECT_FALSE(app->menus.editUndo->isEnabled());
    EXPECT_EQ(undoText(), QStringLiteral("Undo"));
    std::vector<Shot> shots{shot()};
    std::vector<QString> names;
    auto step = [&](const char* name) {
        shots.push_back(shot());
        names.push_back(QString::fromUtf8(name));
        EXPECT_EQ(undoText(), QStringLiteral("Undo ") + names.back());
        EXPECT_TRUE(app->menus.editUndo->isEnabled());
    };

    // A trade in the dialog: two contracts of the 50 call.
    app->menus.trade[static_cast<int>(OpKind::BuyCalls)]->trigger();
    TradeDialog& d = *app->tradeDialog();
    auto* options = d.findChild<QComboBox*>(QStringLiteral("OptionName"));
    options->setCurrentIndex(options->findData(0));
    d.findChild<QLineEdit*>(QStringLiteral("Quantity"))->setText(QStringLiteral("2"));
    d.findChild<QPushButton*>(QStringLiteral("Cool"))->click();
    d.findChild<QPushButton*>(QStringLiteral("Ready"))->click();
    flushDeletes();
    step("Buy 2 XYZ Apr 24 50.00 Call");
    // A drop of the 50 put with Control: a sale.
    ASSERT_TRUE(dropText(w->summaryBox()->viewport(), QStringLiteral("XYZ MJ____"), Qt::ControlModifier));
    step("Sell 1 XYZ Apr 24 50.00 Put");
    // The stock, bought in the dialog, then removed with the Delete key.
    app->menus.trade[static_cast<int>(OpKind::BuyStock)]->trigger();
    app->tradeDialog()->findChild<QPushButton*>(QStringLiteral("Cool"))->click();
    app->tradeDialog()->findChild<QPushButton*>(QStringLiteral("Ready"))->click();
    flushDeletes();
    step("Buy 100 XYZ @ 50.10");
    selectPositionRow(0); // the stock comes first
    QTest::keyClick(w->summaryBox(), Qt::Key_Delete);
    step("Remove Buy 100 XYZ @ 50.10");
    // Saved: the clean state.
    saveAnswers.push_back(QDir(dir.path()).filePath(QStringLiteral("spread.xml")));
    app->menus.action(QStringLiteral("SavePort"))->trigger();
    ASSERT_FALSE(w->doc().isModified());
    shots.back().modified = false;
    const std::size_t saved = shots.size() - 1;
    // Clear All, a found strategy in its place, and the saved file opened into the window.
    app->menus.editClearAll->trigger();
    step("Clear All");
    Strategy found;
    found.init();
    found.name = "Long Put";
    found.options.push_back(w->selectedChain()->loadedOptions[3]->cloneOption());
    found.options.back()->op_type = "Buy";
    found.options.back()->op_amount = 3;
    found.options.back()->op_ask = 5.2;
    found.options.back()->op_commission = 16;
    w->document().replacePortfolio(found);
    step("Strategy Long Put");
    dialogAnswers.push_back(QDir(dir.path()).filePath(QStringLiteral("spread.xml")));
    app->menus.action(QStringLiteral("OpenPort"))->trigger();
    step("Open spread.xml");
    ASSERT_EQ(shots.back().positions.size(), 3u);

    // Back to the start, one step at a time: each step as it was, saved only where it was saved.
    for (std::size_t i = shots.size() - 1; i > 0; --i) {
        SCOPED_TRACE(names[i - 1].toStdString());
        EXPECT_EQ(redoText(),
                  i == shots.size() - 1 ? QStringLiteral("Redo") : QStringLiteral("Redo ") + names[i]);
        app->menus.editUndo->trigger();
        Shot expected = shots[i - 1];
        expected.modified = i - 1 != saved;
        EXPECT_EQ(shot(), expected);
        EXPECT_EQ(redoText(), QStringLiteral("Redo ") + names[i - 1]);
    }
    EXPECT_FALSE(app->menus.editUndo->isEnabled());
    // And forward again to the end.
    for (std::size_t i = 1; i < shots.size(); ++i) {
        SCOPED_TRACE(names[i - 1].toStdString());
        app->menus.editRedo->trigger();
        Shot expected = shots[i];
        expected.modified = i != saved;
        EXPECT_EQ(shot(), expected);
    }
    EXPECT_FALSE(app->menus.editRedo->isEnabled());
    EXPECT_EQ(app->menus.editRedo->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

    // The menu as the user sees it, for a person to look at.
    app->menus.editUndo->trigger();
    QDir().mkpath(QStringLiteral(VEXA_SCREENSHOT_DIR));
    QMenu* edit = app->menus.edit.get();
    edit->popup(w->mapToGlobal(QPoint(60, 30)));
    QApplication::processEvents();
    EXPECT_TRUE(edit->grab().save(
        QDir(QStringLiteral(VEXA_SCREENSHOT_DIR)).filePath(QStringLiteral("undo-menu.png"))));
    edit->hide();
}

// In a text field Undo and Redo are the field's own, and the positions stay.
TEST_F(Undo, ATextFieldKeepsItsOwnUndo) {
    addOptions(w, QStringLiteral("XYZ AJ____"), false);
    ASSERT_EQ(w->doc().portfolio().options.size(), 1u);
    app->menus.trade[static_cast<int>(OpKind::BuyCalls)]->trigger();
    auto* quantity = app->tradeDialog()->findChild<QLineEdit*>(QStringLiteral("Quantity"));
    quantity->setFocus();
    QApplication::processEvents();
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("7"));
    ASSERT_EQ(quantity->text(), QStringLiteral("7"));
    if (QApplication::focusWidget() == quantity) {
        app->menus.editUndo->trigger();
        EXPECT_EQ(quantity->text(), QStringLiteral("1"));
        EXPECT_EQ(w->doc().portfolio().options.size(), 1u);
    }
}
