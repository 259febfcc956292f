#pragma once

#include "model/Platform.h"
#include "portfolio/Document.h"

#include <QObject>
#include <QString>
#include <set>

class QMenu;

namespace vexa {

class PortfolioTableModel;
class PortfolioView;

// The portfolio table of a window (`SummaryBox`) kept in step with the document: the
// totals, the positions grouped by underlying, the rows selected. It turns the gestures on
// the table into the document's intents: options dropped on it are recorded, Delete and
// Clear remove the selected positions, Clear All empties the portfolio, a double click
// toggles a position's mark, a click on a position whose chain is loaded selects that chain.
class PortfolioPanel : public QObject {
    Q_OBJECT
public:
    // The view is parented to `parent`; `doc` and `messenger` outlive the panel.
    PortfolioPanel(Document& doc, Messenger& messenger, QWidget* parent);

    PortfolioView* view() const { return view_; }
    PortfolioTableModel* model() const { return model_; }

    // Rebuilds the table from the document; with `selectAll` every position row is
    // selected, otherwise the positions selected before stay selected. Warns when a held
    // option has expired.
    void rebuild(bool selectAll);
    // Every row gone (Clear All).
    void clearRows();
    int rowCount() const;
    // The positions whose rows are selected.
    std::set<const Asset*> selectedPositions() const;
    bool hasSelectedRows() const;
    // The selected rows, each cell followed by a tab, each row by a CR (Copy).
    QString selectedRowsText() const;
    void selectAll();

    // Removes the positions whose rows are selected; false when none is (Clear).
    bool removeSelected();
    // Empties the portfolio when the table has rows (Clear All).
    void clearAll();

    // The table's context menu: the menu commands on its positions.
    QMenu* contextMenu() const { return menu_; }

Q_SIGNALS:
    // The rows selected changed (also after a rebuild).
    void selectionChanged();
    // A menu command chosen in the table's context menu, by its identifier.
    void commandWanted(const QString& id);

private:
    void dropped(const QString& codes, bool sale);
    void pressed(int row);
    void doubleClicked(int row);
    void deletePressed();

    Document& doc_;
    Messenger& messenger_;
    PortfolioView* view_ = nullptr;
    PortfolioTableModel* model_ = nullptr;
    QMenu* menu_ = nullptr;
    bool rebuilding_ = false;
};

} // namespace vexa
