/*
 * Provides the option chain table and the portfolio table, with their column sizing, row selection
 * and drops. The chain view shares the viewport among its base columns by a width form, widens any
 * column too narrow for its heading or longest text, and gives each optional column at least a
 * fixed width; once the user drags a column edge it stops resizing and reports the dragged widths
 * instead of the form. A Control-press on a chain row is held until the pointer either moves far
 * enough, which starts a drag, or is released, which toggles the row. Dropped quote files on the
 * chain view and dropped text on the portfolio view are turned into signals for the window.
 */
#include "ui/TableViews.h"

#include "ui/ChainTableModel.h"
#include "ui/ColumnWidths.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>

namespace vexa {
namespace {

// Keeps the local paths among the dropped URLs whose suffix is dat or json in any case; a URL that
// is not a local file gives an empty path and is left out. An empty list means the drop is
// refused.
QStringList quoteFiles(const QMimeData* mime) {
    QStringList files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls()) {
        const QString path = url.toLocalFile();
        const QString suffix = QFileInfo(path).suffix();
        // Quote files, and the snapshots of the delayed quotes.
        if (!path.isEmpty() && (suffix.compare(QStringLiteral("dat"), Qt::CaseInsensitive) == 0 ||
                                suffix.compare(QStringLiteral("json"), Qt::CaseInsensitive) == 0))
            files << path;
    }
    return files;
}

// Settings both views share: whole-row extended selection, no sorting, headings that cannot be
// clicked, and rows 4 pixels taller than the font.
void setUpRows(QTableView& view) {
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSortingEnabled(false);
    view.setWordWrap(false);
    view.setShowGrid(false);
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 4);
    view.horizontalHeader()->setSectionsClickable(false);
    view.horizontalHeader()->setHighlightSections(false);
}

} // namespace

ChainTableView::ChainTableView(QWidget* parent) : QTableView(parent) {
    setUpRows(*this);
    setAlternatingRowColors(true);
    setEditTriggers(NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    horizontalHeader()->setStretchLastSection(false);
    // applying_ marks the resizes the code makes itself, so only a drag by the user freezes the
    // widths.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!applying_) resizedByUser_ = true;
    });
}

void ChainTableView::setModel(QAbstractItemModel* model) {
    // Widths measured for the previous model no longer apply.
    needed_.clear();
    QTableView::setModel(model);
    if (!model) return;
    // A new chain resets the header's sections: that is no resizing by the user.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        applying_ = true;
        needed_.clear();
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // The reset is over: the optional columns of the new chain are hidden or shown again,
        // which also shares out the widths anew.
        applying_ = false;
        showOptionalColumns(optionalShown_);
    });
    showOptionalColumns(optionalShown_);
}

int ChainTableView::baseColumns() const {
    // Columns from kBaseColumns on are optional; a model with fewer columns has only base columns.
    return model() ? std::min(model()->columnCount(), ChainTableModel::kBaseColumns) : 0;
}

void ChainTableView::showOptionalColumns(bool shown) {
    optionalShown_ = shown;
    // The previous flag is restored rather than cleared, so a call made during a model reset keeps
    // user resizes ignored until modelReset.
    const bool was = applying_;
    applying_ = true; // hiding a column is no resizing by the user
    for (int i = ChainTableModel::kBaseColumns; model() && i < model()->columnCount(); ++i)
        setColumnHidden(i, !shown);
    applying_ = was;
    applyColumnWidths();
}

bool ChainTableView::optionalColumnsShown() const {
    return optionalShown_;
}

void ChainTableView::setColumnWidthsForm(const std::string& form) {
    widthsForm_ = form;
    resizedByUser_ = false;
    applyColumnWidths();
}

std::string ChainTableView::columnWidthsText() const {
    // Until the user drags a column the form given is returned unchanged; only the base columns
    // are ever written as widths.
    if (!resizedByUser_ || !model()) return widthsForm_;
    std::vector<int> widths;
    widths.reserve(static_cast<std::size_t>(std::max(0, baseColumns())));
    for (int i = 0; i < baseColumns(); ++i)
        widths.push_back(columnWidth(i));
    return vexa::columnWidthsText(widths);
}

void ChainTableView::applyColumnWidths() {
    // Nothing is sized before the viewport has a width, nor after the user has resized a column.
    if (!model() || resizedByUser_ || viewport()->width() <= 0) return;
    // Room is kept for the vertical scroll bar, which appears once the rows fill the table.
    const int scrollBar =
        verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Optional columns shown take a fixed width; the form shares out the rest.
    int optional = 0;
    for (int i = baseColumns(); i < model()->columnCount(); ++i)
        optional += isColumnHidden(i) ? 0 : std::max(kOptionalWidth, neededWidth(i));
    // For example, a viewport 800 wide with no scroll bar yet (extent 15) and optional columns
    // taking 120 leaves 800 - 15 - 1 - 120 = 664 for the base columns; a negative result becomes
    // 0.
    const int width = std::max(0, viewport()->width() - scrollBar - 1 - optional);
    std::vector<int> widths = columnWidths(widthsForm_, baseColumns(), width);
    fitColumns(widths);
    // Set so that the sectionResized signals these calls raise are not taken for the user's
    // resizing.
    applying_ = true;
    for (std::size_t i = 0; i < widths.size(); ++i)
        setColumnWidth(static_cast<int>(i), widths[i]);
    // Hidden optional columns get their width too, ready for when they are shown.
    for (int i = baseColumns(); i < model()->columnCount(); ++i)
        setColumnWidth(i, std::max(kOptionalWidth, neededWidth(i)));
    applying_ = false;
}

// The width a column needs to show its heading and its longest text whole; worked out once
// for each chain shown and each font.
int ChainTableView::neededWidth(int column) const {
    // Rebuilt whenever the cache does not match the column count; it is cleared on a new model, a
    // reset and a font change, so each column is measured once per chain and font.
    if (needed_.size() != static_cast<std::size_t>(model()->columnCount())) {
        needed_.assign(static_cast<std::size_t>(model()->columnCount()), 0);
        for (int i = 0; i < model()->columnCount(); ++i)
            needed_[static_cast<std::size_t>(i)] = measuredWidth(i);
    }
    return needed_[static_cast<std::size_t>(column)];
}

int ChainTableView::measuredWidth(int column) const {
    const auto* chainModel = qobject_cast<const ChainTableModel*>(model());
    const QString heading = model()->headerData(column, Qt::Horizontal).toString();
    const int headerMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 6;
    int need = horizontalHeader()->fontMetrics().horizontalAdvance(heading) + headerMargin;
    // For a model that is not a ChainTableModel only the heading is measured.
    if (chainModel) {
        const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 6;
        need = std::max(need, fontMetrics().horizontalAdvance(chainModel->longestText(column)) + margin);
    }
    return need;
}

// Every column shows its heading and its texts whole: what a narrow column lacks is taken
// from the columns with room to spare, in proportion; when the table is too narrow for all
// of them, each column takes what it needs and the table scrolls sideways.
void ChainTableView::fitColumns(std::vector<int>& widths) const {
    std::vector<int> need(widths.size());
    long lacking = 0, spare = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        need[i] = neededWidth(static_cast<int>(i));
        if (widths[i] < need[i])
            lacking += need[i] - widths[i];
        else
            spare += widths[i] - need[i];
    }
    if (lacking == 0) return;
    // Too little spare room: each column takes exactly its need, the total exceeds the width
    // given, and the table scrolls sideways.
    if (lacking > spare) {
        widths = need;
        return;
    }
    // Example: widths {100, 40, 80}, needs {60, 70, 50}: lacking 30, spare 40 + 30 = 70; column 0
    // gives 30*40/70 = 17 and becomes 83, column 1 becomes 70, column 2 gives 30*30/70 = 12 and
    // becomes 68. Rounding down can leave the total a pixel or so over.
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] < need[i])
            widths[i] = need[i];
        else
            widths[i] -= static_cast<int>(lacking * (widths[i] - need[i]) / spare);
    }
}

void ChainTableView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // A new font changes every measured width.
    if (event->type() == QEvent::FontChange) {
        needed_.clear();
        applyColumnWidths();
    }
}

void ChainTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    applyColumnWidths();
}

void ChainTableView::mousePressEvent(QMouseEvent* event) {
    // Each press first drops a Control-press still pending.
    controlPressed_ = QPersistentModelIndex();
    const QModelIndex index = indexAt(event->position().toPoint());
    // The press is held back from QTableView, so the selection stays as it was until a move or the
    // release decides between drag and toggle.
    if (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier) &&
        index.isValid() && selectionModel()) {
        controlPressed_ = index;
        pressedAt_ = event->position().toPoint();
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void ChainTableView::mouseMoveEvent(QMouseEvent* event) {
    if (!controlPressed_.isValid()) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    // The left button is no longer down: the pending press is dropped without changing the
    // selection.
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        controlPressed_ = QPersistentModelIndex();
        return;
    }
    // A move shorter than the platform's drag distance from the press point changes nothing yet.
    if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    // The drag begins: from a row not selected it carries that row alone, from a selected
    // row every selected row.
    const QModelIndex index = controlPressed_;
    controlPressed_ = QPersistentModelIndex();
    if (!selectionModel()->isRowSelected(index.row(), {}))
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // QAbstractItemView::startDrag packs the selected rows the model supplies as drag data.
    startDrag(Qt::CopyAction);
}

void ChainTableView::mouseReleaseEvent(QMouseEvent* event) {
    if (!controlPressed_.isValid()) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    // A Control-click without a drag: the row joins the selection, or leaves it.
    const QModelIndex index = controlPressed_;
    controlPressed_ = QPersistentModelIndex();
    // The row goes into or out of the selection; the others stay as they are.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    event->accept();
}

void ChainTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // On an empty table any double-click emits -1; on a filled table a click below the rows emits
    // nothing. The event is accepted either way, so the base double-click handling never runs.
    if (!model() || model()->rowCount() == 0)
        Q_EMIT rowDoubleClicked(-1);
    else if (index.isValid())
        Q_EMIT rowDoubleClicked(index.row());
    event->accept();
}

void ChainTableView::dragEnterEvent(QDragEnterEvent* event) {
    // Entering uses the same test as moving, so a drag without quote files is refused from the
    // start.
    dragMoveEvent(event);
}

void ChainTableView::dragMoveEvent(QDragMoveEvent* event) {
    if (quoteFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ChainTableView::dropEvent(QDropEvent* event) {
    const QStringList files = quoteFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // One signal for each file, in the order they were dropped.
    for (const QString& file : files)
        Q_EMIT quoteFileDropped(file);
}

PortfolioView::PortfolioView(QWidget* parent) : QTableView(parent) {
    setUpRows(*this);
    setEditTriggers(NoEditTriggers);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The portfolio view starts no drags; it only receives them.
    setDragDropMode(DropOnly);
    setDropIndicatorShown(false);
    horizontalHeader()->setStretchLastSection(true);
    // Selected rows: white text on light blue.
    QPalette colours = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, QColor(102, 153, 255));
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(colours);
}

void PortfolioView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) Q_EMIT rowDoubleClicked(index.row());
    event->accept();
}

void PortfolioView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Emitted before the base handling, so before the press changes the selection.
    if (index.isValid()) Q_EMIT rowPressed(index.row());
    QTableView::mousePressEvent(event);
}

void PortfolioView::keyPressEvent(QKeyEvent* event) {
    // Delete and Backspace both emit deletePressed and are not passed to the table.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        Q_EMIT deletePressed();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void PortfolioView::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void PortfolioView::dragMoveEvent(QDragMoveEvent* event) {
    // Any data carrying text is accepted; what the text holds is for the receiver of textDropped
    // to judge.
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PortfolioView::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Whether Control was held at the drop goes with the text.
    Q_EMIT textDropped(event->mimeData()->text(), event->modifiers().testFlag(Qt::ControlModifier));
}

} // namespace vexa
