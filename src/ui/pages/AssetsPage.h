#pragma once

#include "ui/pages/Page.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <vector>

class QSortFilterProxyModel;

namespace vexa {

// The rows of the asset table: one underlying of the day a row, as `availables` lists them.
class AssetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The row's index in `availables`, on column 0 under this role.
    static constexpr int IndexRole = Qt::UserRole + 1;

    AssetTableModel(const std::vector<StockQuotePtr>& rows, QObject* parent = nullptr);

    // Takes the rows anew from `availables`.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<StockQuotePtr>& rows_;
    std::size_t shown_ = 0;
};

// `AssetTable`: only the first two columns sort by a click on their headings; a double
// click or Return asks for the chosen rows' chains; a dropped folder asks for its day.
class AssetTableView : public QTableView {
    Q_OBJECT
public:
    explicit AssetTableView(QWidget* parent = nullptr);

Q_SIGNALS:
    void chainsWanted();
    void folderDropped(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// "Assets": the underlyings of a day's end-of-day data.
class AssetsPage : public Page {
    Q_OBJECT
public:
    // `widths` is the preferences' form of the column widths, empty for the default.
    AssetsPage(const PageContext& ctx, const std::string& widths, QWidget* parent = nullptr);

    AssetTableView* table() const { return table_; }
    AssetTableModel* model() const { return model_; }
    // Rebuilds the table from `availables`.
    void reload();
    // Indices into `availables` of the selected rows, in the order the table shows them.
    std::vector<std::size_t> selectedRows() const;
    // The column widths in pixels, separated by commas; empty while the table is empty.
    std::string columnWidthsText() const;

Q_SIGNALS:
    // A double click or Return on a row: load the chains of the selected rows.
    void chainsWanted();
    void folderDropped(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidths();

    AssetTableView* table_ = nullptr;
    AssetTableModel* model_ = nullptr;
    QSortFilterProxyModel* sorter_ = nullptr;
    std::string widths_;
    bool widthsApplied_ = false;
};

} // namespace vexa
