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
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!applying_) resizedByUser_ = true;
    });
}

void ChainTableView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    if (!model) return;
    // A new chain resets the header's sections: that is no resizing by the user.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { applying_ = true; });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        applying_ = false;
        showOptionalColumns(optionalShown_);
    });
    showOptionalColumns(optionalShown_);
}

int ChainTableView::baseColumns() const {
    return model() ? std::min(model()->columnCount(), ChainTableModel::kBaseColumns) : 0;
}

void ChainTableView::showOptionalColumns(bool shown) {
    optionalShown_ = shown;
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
    if (!resizedByUser_ || !model()) return widthsForm_;
    std::vector<int> widths;
    widths.reserve(static_cast<std::size_t>(std::max(0, baseColumns())));
    for (int i = 0; i < baseColumns(); ++i)
        widths.push_back(columnWidth(i));
    return vexa::columnWidthsText(widths);
}

void ChainTableView::applyColumnWidths() {
    if (!model() || resizedByUser_ || viewport()->width() <= 0) return;
    // Room is kept for the vertical scroll bar, which appears once the rows fill the table.
    const int scrollBar =
        verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Optional columns shown take a fixed width; the form shares out the rest.
    int optional = 0;
    for (int i = baseColumns(); i < model()->columnCount(); ++i)
        optional += isColumnHidden(i) ? 0 : kOptionalWidth;
    const int width = std::max(0, viewport()->width() - scrollBar - 1 - optional);
    std::vector<int> widths = columnWidths(widthsForm_, baseColumns(), width);
    fitTextColumns(widths);
    applying_ = true;
    for (std::size_t i = 0; i < widths.size(); ++i)
        setColumnWidth(static_cast<int>(i), widths[i]);
    for (int i = baseColumns(); i < model()->columnCount(); ++i)
        setColumnWidth(i, kOptionalWidth);
    applying_ = false;
}

// The Ticker and Expiration columns show their longest text whole (a weekly's code is
// longer than the monthly's, and its expiration names the day); the width they need is
// taken from the other columns in proportion.
void ChainTableView::fitTextColumns(std::vector<int>& widths) const {
    const auto* chainModel = qobject_cast<const ChainTableModel*>(model());
    if (!chainModel || widths.size() <= ChainTableModel::Expiration) return;
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    std::vector<bool> fitted(widths.size(), false);
    int extra = 0;
    for (const int column : {int{ChainTableModel::Ticker}, int{ChainTableModel::Expiration}}) {
        const QString longest = chainModel->longestText(column);
        const auto c = static_cast<std::size_t>(column);
        fitted[c] = true;
        if (longest.isEmpty()) continue;
        const int need = fontMetrics().horizontalAdvance(longest) + margin;
        if (need > widths[c]) {
            extra += need - widths[c];
            widths[c] = need;
        }
    }
    long others = 0;
    for (std::size_t i = 0; i < widths.size(); ++i)
        others += fitted[i] ? 0 : widths[i];
    if (extra <= 0 || others <= 0) return;
    // A table too narrow to give it all scrolls rather than cut the texts.
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (fitted[i]) continue;
        const int part = static_cast<int>(static_cast<long>(extra) * widths[i] / others);
        widths[i] -= std::min(part, std::max(0, widths[i] - 8));
    }
}

void ChainTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    applyColumnWidths();
}

void ChainTableView::mousePressEvent(QMouseEvent* event) {
    controlPressed_ = QPersistentModelIndex();
    const QModelIndex index = indexAt(event->position().toPoint());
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
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        controlPressed_ = QPersistentModelIndex();
        return;
    }
    if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    // The drag begins: from a row not selected it carries that row alone, from a selected
    // row every selected row.
    const QModelIndex index = controlPressed_;
    controlPressed_ = QPersistentModelIndex();
    if (!selectionModel()->isRowSelected(index.row(), {}))
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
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
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    event->accept();
}

void ChainTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!model() || model()->rowCount() == 0)
        Q_EMIT rowDoubleClicked(-1);
    else if (index.isValid())
        Q_EMIT rowDoubleClicked(index.row());
    event->accept();
}

void ChainTableView::dragEnterEvent(QDragEnterEvent* event) {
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
    for (const QString& file : files)
        Q_EMIT quoteFileDropped(file);
}

PortfolioView::PortfolioView(QWidget* parent) : QTableView(parent) {
    setUpRows(*this);
    setEditTriggers(NoEditTriggers);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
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
    if (index.isValid()) Q_EMIT rowPressed(index.row());
    QTableView::mousePressEvent(event);
}

void PortfolioView::keyPressEvent(QKeyEvent* event) {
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
    Q_EMIT textDropped(event->mimeData()->text(), event->modifiers().testFlag(Qt::ControlModifier));
}

} // namespace vexa
