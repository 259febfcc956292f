#pragma once

#include "ui/ChainTableModel.h"
#include "ui/pages/Page.h"

namespace vexa {

class ChainTableView;

// "Options Chain": the options of the selected chain (`DataTable`).
class OptionsChainPage : public Page {
    Q_OBJECT
public:
    // `widths` is the preferences' form of the column widths, empty for the default.
    OptionsChainPage(const PageContext& ctx, const std::string& widths, QWidget* parent = nullptr);

    ChainTableView* table() const { return table_; }
    ChainTableModel* model() const { return model_; }

    // Shows the selected chain in `form`.
    void showChain(ChainTableModel::Form form);
    bool hasRows() const { return model_->rowCount() > 0; }

private:
    ChainTableView* table_ = nullptr;
    ChainTableModel* model_ = nullptr;
};

} // namespace vexa
