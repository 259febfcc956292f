/*
 * Shows the window state's availables in a table. The model reads that vector by reference and
 * exposes as many rows as it counted at the last reload. A case-insensitive proxy sorts only by
 * ticker or description. The view turns double clicks, Return and dropped folders into signals,
 * which the page passes on. Selected view rows map back to availables positions through IndexRole.
 * Column widths from the preferences' form are applied once, at the first reload or resize that
 * finds rows and a visible width.
 */
#include "ui/pages/AssetsPage.h"

#include "model/Format.h"
#include "model/Text.h"
#include "ui/ColumnWidths.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>
#include <algorithm>

namespace vexa {
namespace {

// Seven entries, one for each column, in the form columnWidths reads.
constexpr const char* kDefaultAssetWidths = "12%,28%,12%,12%,12%,12%,*";
constexpr const char* kAssetHelp = "Double-click here to load an underlying asset.";

// Keeps only local URLs that name existing directories, in drop order. An empty list means the
// drag is refused.
QStringList droppedFolders(const QMimeData* mime) {
    QStringList folders;
    if (!mime) return folders;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir()) folders << url.toLocalFile();
    return folders;
}

// Sorts only by the first two columns, as text without regard to case.
class AssetSorter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Columns 2 to 6 ignore sort requests, so a click on their headings leaves the order as it is.
    // Column -1 passes through and returns the proxy to source order.
    void sort(int column, Qt::SortOrder order) override {
        if (column <= 1) QSortFilterProxyModel::sort(column, order);
    }
};

} // namespace

AssetTableModel::AssetTableModel(const std::vector<StockQuotePtr>& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {}

void AssetTableModel::reload() {
    beginResetModel();
    // shown_ records the vector's size at reload. rowCount takes the smaller of this and the live
    // size, so a vector that shrank without a reload never yields a row past its end.
    shown_ = rows_.size();
    endResetModel();
}

int AssetTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(shown_, rows_.size()));
}

int AssetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 7;
}

QVariant AssetTableModel::data(const QModelIndex& index, int role) const {
    // Rows past rowCount return nothing, which guards the dereference of rows_ below.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const stockQuote& q = *rows_[static_cast<std::size_t>(index.row())];
    // The source row equals the position in availables, so a row stays identifiable after sorting.
    if (role == IndexRole) return index.row();
    // Ticker and description align left; the price and volume columns align right.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= 2 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case 0:
        return QString::fromStdString(text::withoutControls(q.asset));
    case 1:
        return QString::fromStdString(text::withoutControls(q.description));
    case 2:
        return QString::fromStdString(formatNumber(q.open, "#.00"));
    case 3:
        return QString::fromStdString(formatNumber(q.high, "#.00"));
    case 4:
        return QString::fromStdString(formatNumber(q.low, "#.00"));
    case 5:
        return QString::fromStdString(formatNumber(q.close, "#.00"));
    case 6:
        return QString::number(q.volume);
    default:
        return {};
    }
}

QVariant AssetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const headings[] = {"Ticker",    "Description", "Stock Open", "Stock High",
                                           "Stock Low", "Stock Close", "Volume"};
    // Sections outside 0 to 6 get an empty variant instead of reading past the seven headings.
    return section >= 0 && section < 7 ? QString::fromLatin1(headings[section]) : QVariant();
}

AssetTableView::AssetTableView(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("AssetTable"));
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setAcceptDrops(true);
    // The viewport must accept drops too, because the table receives drag events through it.
    viewport()->setAcceptDrops(true);
    setDragDropMode(DropOnly);
    setDropIndicatorShown(false);
    verticalHeader()->hide();
    // Each row is one line of text plus 4 pixels high.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void AssetTableView::keyPressEvent(QKeyEvent* event) {
    // With a selection, Return or Enter asks for chains instead of the default key handling.
    // Without a selection, the key goes to QTableView.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && selectionModel() &&
        selectionModel()->hasSelection()) {
        Q_EMIT chainsWanted();
        return;
    }
    QTableView::keyPressEvent(event);
}

void AssetTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler runs first, so the clicked row is selected before chainsWanted goes out.
    // Clicks on empty space below the rows emit nothing.
    QTableView::mouseDoubleClickEvent(event);
    if (indexAt(event->position().toPoint()).isValid()) Q_EMIT chainsWanted();
}

void AssetTableView::dragEnterEvent(QDragEnterEvent* event) {
    // Entering uses the same check as moving, so a drag without a folder is refused from the
    // start.
    dragMoveEvent(event);
}

void AssetTableView::dragMoveEvent(QDragMoveEvent* event) {
    if (droppedFolders(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void AssetTableView::dropEvent(QDropEvent* event) {
    const QStringList folders = droppedFolders(event->mimeData());
    if (folders.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Only the first dropped folder is reported; any others are ignored.
    Q_EMIT folderDropped(folders.front());
}

AssetsPage::AssetsPage(const PageContext& ctx, const std::string& widths, QWidget* parent)
    : Page(ctx, "AssetsPage", parent), widths_(widths.empty() ? kDefaultAssetWidths : widths) {
    table_ = new AssetTableView(this);
    // The model holds availables by reference, which relies on the window state outliving the
    // page.
    model_ = new AssetTableModel(ctx_.state.availables, this);
    sorter_ = new AssetSorter(this);
    sorter_->setSourceModel(model_);
    sorter_->setSortCaseSensitivity(Qt::CaseInsensitive);
    table_->setModel(sorter_);
    table_->setSortingEnabled(true);
    // The sort indicator stays hidden until one of the sortable headings is clicked.
    table_->horizontalHeader()->setSortIndicatorShown(false);
    // Unsorted until the user clicks one of the two headings.
    sorter_->sort(-1);
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { table_->horizontalHeader()->setSortIndicatorShown(column <= 1); });
    connect(table_, &AssetTableView::chainsWanted, this, &AssetsPage::chainsWanted);
    connect(table_, &AssetTableView::folderDropped, this, &AssetsPage::folderDropped);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
}

void AssetsPage::reload() {
    model_->reload();
    // The help tooltip appears only when there are rows to double-click.
    table_->setToolTip(model_->rowCount() > 0 ? QString::fromLatin1(kAssetHelp) : QString());
    // applyWidths does nothing once the widths have been applied, so later reloads keep the user's
    // column sizes.
    applyWidths();
}

std::vector<std::size_t> AssetsPage::selectedRows() const {
    std::vector<int> viewRows;
    if (table_->selectionModel())
        for (const QModelIndex& index : table_->selectionModel()->selectedRows())
            viewRows.push_back(index.row());
    // Sorting the view rows gives the order the table shows, not the order in which they were
    // clicked.
    std::sort(viewRows.begin(), viewRows.end());
    std::vector<std::size_t> rows;
    for (int viewRow : viewRows) {
        // Example: if sorting moved availables[3] to the top, view row 0 maps here to 3.
        const QVariant tag = sorter_->index(viewRow, 0).data(AssetTableModel::IndexRole);
        if (tag.isValid()) rows.push_back(static_cast<std::size_t>(tag.toInt()));
    }
    return rows;
}

std::string AssetsPage::columnWidthsText() const {
    // The live widths are meaningful only after applyWidths has sized the columns.
    if (!widthsApplied_) return {};
    std::vector<int> widths;
    for (int column = 0; column < model_->columnCount(); ++column)
        widths.push_back(table_->columnWidth(column));
    return vexa::columnWidthsText(widths);
}

void AssetsPage::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    // A page built while hidden has a viewport width of 0, so widths wait for the first resize
    // that happens while there are rows.
    if (!widthsApplied_) applyWidths();
}

void AssetsPage::applyWidths() {
    // Needs rows and a positive viewport width; otherwise it waits for a later reload or resize.
    if (widthsApplied_ || model_->rowCount() == 0 || table_->viewport()->width() <= 0) return;
    const std::vector<int> widths = columnWidths(widths_, model_->columnCount(), table_->viewport()->width());
    for (int column = 0; column < static_cast<int>(widths.size()); ++column)
        table_->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    widthsApplied_ = true;
}

} // namespace vexa
