// A drag from the options chain table carries the rows the user meant. Control, the sale
// modifier, held on a row not yet selected drags that row alone; a Control-click without a
// drag still adds the row to the selection, and a drag that starts on a selected row
// carries every selected row.
#include "support/TinyChain.h"
#include "ui/ChainTableModel.h"
#include "ui/TableViews.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace vexa;

namespace {

// The chain table, with the drag it would start recorded instead of run.
class RecordingChainView : public ChainTableView {
public:
    QString dragged;
    int drags = 0;

protected:
    void startDrag(Qt::DropActions) override {
        ++drags;
        const std::unique_ptr<QMimeData> mime(model()->mimeData(selectedIndexes()));
        dragged = mime ? mime->text() : QString();
    }
};

struct ChainDrag : ::testing::Test {
    ChainTableModel model;
    RecordingChainView view;

    ChainDrag() {
        model.setChain(tinyChain(), ChainTableModel::Absolute);
        view.setModel(&model);
        view.resize(800, 300);
        view.show();
    }
    QPoint at(int row) const { return view.visualRect(model.index(row, 0)).center(); }
    std::set<int> selectedRows() const {
        std::set<int> rows;
        for (const QModelIndex& index : view.selectionModel()->selectedRows())
            rows.insert(index.row());
        return rows;
    }
    void press(int row, Qt::KeyboardModifiers keys) {
        QTest::mousePress(view.viewport(), Qt::LeftButton, keys, at(row));
    }
    // The pointer moved with the button held, far enough to start a drag.
    void dragFrom(int row, Qt::KeyboardModifiers keys) {
        const QPoint to = at(row) + QPoint(QApplication::startDragDistance() * 3, 0);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(view.viewport()->mapToGlobal(to)),
                         Qt::NoButton, Qt::LeftButton, keys);
        QApplication::sendEvent(view.viewport(), &move);
    }
};

} // namespace

// The bull call spread: the 50 call bought, then the 55 call dragged with Control to be
// sold. The sale carries the 55 call alone, not the 50 call selected before it.
TEST_F(ChainDrag, AControlDragFromAnotherRowCarriesThatRowAlone) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at(0));
    ASSERT_EQ(selectedRows(), std::set<int>{0});
    press(2, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), std::set<int>{0}); // the press alone changes nothing
    dragFrom(2, Qt::ControlModifier);
    EXPECT_EQ(view.drags, 1);
    EXPECT_EQ(view.dragged, QStringLiteral("XYZ AK____"));
    EXPECT_EQ(selectedRows(), std::set<int>{2});
}

TEST_F(ChainDrag, AControlClickStillAddsARowAndADragFromASelectedRowCarriesTheSelection) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at(0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, at(3));
    EXPECT_EQ(selectedRows(), (std::set<int>{0, 3}));
    EXPECT_EQ(view.drags, 0);
    press(3, Qt::ControlModifier);
    dragFrom(3, Qt::ControlModifier);
    EXPECT_EQ(view.drags, 1);
    EXPECT_EQ(view.dragged, QStringLiteral("XYZ AJ____XYZ MK____"));
}

// A crossed quote (its bid above its ask) is shown as quoted with a mark after its figures,
// in another colour, with a tooltip that says why; a code with a control character in it is
// shown with the character replaced.
TEST(ChainTableMarks, ACrossedQuoteIsMarkedAndAControlCharacterReplaced) {
    const ChainPtr chain = tinyChain();
    Option& crossed = *chain->loadedOptions[0];
    crossed.bid = 3.40;
    crossed.ask = 3.10;
    crossed.crossed = true;
    chain->loadedOptions[1]->Ticker = "XYZ\x1B[2JMJ";
    ChainTableModel model;
    model.setChain(chain, ChainTableModel::Absolute);
    const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return model.data(model.index(row, column), role);
    };
    const QString mark = QString::fromUtf8(ChainTableModel::kCrossedMark);
    EXPECT_EQ(cell(0, ChainTableModel::Bid).toString(), QStringLiteral("3.40") + mark);
    EXPECT_EQ(cell(0, ChainTableModel::Ask).toString(), QStringLiteral("3.10") + mark);
    EXPECT_EQ(cell(0, ChainTableModel::Ticker, Qt::ToolTipRole).toString(),
              QString::fromUtf8(ChainTableModel::kCrossedTip));
    EXPECT_NE(cell(0, ChainTableModel::Bid, Qt::ForegroundRole),
              cell(3, ChainTableModel::Bid, Qt::ForegroundRole));
    EXPECT_EQ(cell(3, ChainTableModel::Bid).toString(), QStringLiteral("5.00"));
    EXPECT_FALSE(cell(3, ChainTableModel::Bid, Qt::ToolTipRole).isValid());
    EXPECT_EQ(cell(1, ChainTableModel::Ticker).toString(), QStringLiteral("XYZ\uFFFD[2JMJ"));
}
