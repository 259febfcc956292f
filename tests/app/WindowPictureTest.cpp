#include "AppFixture.h"
#include "portfolio/Trade.h"
#include "ui/ChainTableModel.h"
#include "ui/PortfolioTableModel.h"
#include "ui/TableViews.h"
#include "ui/TradeDialog.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QTabWidget>

using namespace vexa;

namespace {

class WindowPicture : public AppFixture {};

// The ink of a cell: the leftmost and rightmost columns holding a dark pixel.
std::pair<int, int> inkSpan(const QImage& image, const QRect& cell) {
    int left = -1, right = -1;
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 110) {
                if (left < 0) left = x;
                right = x;
                break;
            }
    return {left, right};
}

} // namespace

// A window with a generated chain on its "Options Chain" page and a small portfolio,
// grabbed to "window-chain-portfolio.png" in the working folder.
TEST_F(WindowPicture, ChainPageAndPortfolioShowReadableRightAlignedFigures) {
    app->prifs.winWidth = 1100;
    app->prifs.winHeight = 620;
    const QString quotes = writeQuotes(QStringLiteral("XYZ.dat"), "XYZ CORP (XYZ)", 1, 3, 7);
    MainWindow& w = openWindow();
    app->LoadData(w.myIndex, 2, quotes);
    ASSERT_EQ(w.doc().chains().size(), 1u);
    const ConstChainPtr chain = w.doc().chains().front();

    // Two calls bought and a put sold by dropping their codes, and 100 shares.
    std::vector<QString> calls, puts;
    for (const OptionPtr& o : chain->loadedOptions)
        (o->type == "Call" ? calls : puts).push_back(QString::fromStdString(o->Ticker));
    ASSERT_GE(calls.size(), 4u);
    addOptions(w, calls[2] + QStringLiteral("____") + calls[3] + QStringLiteral("____"), false);
    addOptions(w, puts[3] + QStringLiteral("____"), true);
    TradeTicket stock{OpKind::BuyStock, -1, 100, 0, newCommission(app->prifs, 100)};
    stock.price = proposedPrice(*chain, stock);
    ASSERT_NE(w.document().recordTrade(*chain, stock), nullptr);
    w.document().revalue();
    ASSERT_EQ(w.portfolioModel()->rowCount(), 8); // the totals, the group, four positions, the sensitivities
    w.summaryBox()->selectRow(4);
    w.shifter()->setCurrentIndex(MainWindow::OptionsChain);
    w.dataTable()->selectRow(2);
    QCoreApplication::processEvents();

    const QImage image = w.grab().toImage();
    const QString file = QDir::current().filePath(QStringLiteral("window-chain-portfolio.png"));
    ASSERT_TRUE(image.save(file)) << file.toStdString();

    // The figures of the Bid and Strike columns stand against the right edge of their cells.
    const double ratio = image.devicePixelRatio();
    for (const int column : {ChainTableModel::Strike, ChainTableModel::Bid, ChainTableModel::OpenInterest}) {
        const QRect local = w.dataTable()->visualRect(w.chainModel()->index(5, column));
        const QPoint origin = w.dataTable()->viewport()->mapTo(&w, local.topLeft());
        const QRect cell(QPoint(static_cast<int>(origin.x() * ratio), static_cast<int>(origin.y() * ratio)),
                         local.size() * ratio);
        const auto [left, right] = inkSpan(image, cell.adjusted(1, 1, -1, -1));
        ASSERT_GE(left, 0) << "no figure drawn in column " << column;
        EXPECT_LT(cell.right() - right, left - cell.left()) << "column " << column;
        EXPECT_LT(cell.right() - right, 12 * ratio) << "column " << column;
    }
}

// The trade dialog buying a call, grabbed to "trade-dialog.png" in the working folder.
TEST_F(WindowPicture, TradeDialogShowsItsFiguresOnTheOperationsColour) {
    MainWindow& w = openWindow();
    app->LoadData(w.myIndex, 2, writeQuotes(QStringLiteral("XYZ.dat"), "XYZ CORP (XYZ)", 1));
    ASSERT_TRUE(w.hasChainRows());
    App::commandsOf(w)->trade(OpKind::BuyCalls);
    TradeDialog* dialog = app->tradeDialog();
    ASSERT_NE(dialog, nullptr);
    control<QComboBox>(*dialog, "OptionName")->setCurrentIndex(1);
    QCoreApplication::processEvents();

    const QImage image = dialog->grab().toImage();
    ASSERT_TRUE(image.save(QDir::current().filePath(QStringLiteral("trade-dialog.png"))));
    EXPECT_EQ(image.pixelColor(2, image.height() / 2), QColor(216, 216, 127));
}
