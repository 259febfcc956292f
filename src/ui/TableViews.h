#pragma once

#include <QPersistentModelIndex>
#include <QTableView>
#include <string>
#include <vector>

namespace vexa {

// The options chain table's view: rows are chosen whole and dragged out; CBOE quote
// files (".dat") and snapshots of the delayed quotes (".json") dropped on it are handed on. Its column widths
// follow the preferences' form (see ColumnWidths.h) and keep their proportions as the table is resized, until
// the user drags a column's edge; from then on they are the user's, in pixels.
class ChainTableView : public QTableView {
    Q_OBJECT

public:
    explicit ChainTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void setColumnWidthsForm(const std::string& form);
    // The form as given until the user resized a column; the widths in pixels after that.
    // Only the columns always shown count.
    std::string columnWidthsText() const;
    // The optional columns (the sensitivities), hidden until shown.
    void showOptionalColumns(bool shown);
    bool optionalColumnsShown() const;

Q_SIGNALS:
    // A double click on a row; −1 when the table has no rows at all.
    void rowDoubleClicked(int row);
    void quoteFileDropped(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Control held at a press (the sale modifier of a drag) changes nothing at the press: a
    // drag from a row not selected carries that row alone, from a selected row the whole
    // selection; a click without a drag adds the row to the selection or takes it off, as
    // Control-click always does.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static constexpr int kOptionalWidth = 60; // pixels
    bool optionalShown_ = false;
    void applyColumnWidths();
    void fitColumns(std::vector<int>& widths) const;
    int neededWidth(int column) const;
    int measuredWidth(int column) const;
    mutable std::vector<int> needed_; // each column's width for its heading and texts
    int baseColumns() const;

    std::string widthsForm_;
    QPersistentModelIndex controlPressed_; // a row pressed with Control, not yet dragged
    QPoint pressedAt_;
    bool applying_ = false;
    bool resizedByUser_ = false;
};

// The portfolio table's view: one column of rows chosen whole; takes text drops (option
// codes from the chain table) and reports a press before it changes the selection, as
// a click on a position acts before the row is selected.
class PortfolioView : public QTableView {
    Q_OBJECT

public:
    explicit PortfolioView(QWidget* parent = nullptr);

Q_SIGNALS:
    // Text dropped on the table; `sale` when the Control key was held at the drop.
    void textDropped(const QString& text, bool sale);
    void rowPressed(int row);
    void rowDoubleClicked(int row);
    void deletePressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace vexa
