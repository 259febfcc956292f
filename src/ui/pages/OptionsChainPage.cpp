/*
 * Hosts a chain table and its model, filling the page edge to edge. showChain hands the document's
 * selected chain to the model in the requested form. Column widths come from the preferences, or
 * from a default.
 */
#include "ui/pages/OptionsChainPage.h"

#include "ui/TableViews.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace vexa {
namespace {

// Eleven entries, one per chain column, summing to 100%.
constexpr const char* kDefaultChainWidths = "10%,5%,10%,10%,7%,7%,10%,10%,10%,10%,11%";

void fill(QWidget* page, QWidget* child) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

} // namespace

OptionsChainPage::OptionsChainPage(const PageContext& ctx, const std::string& widths, QWidget* parent)
    : Page(ctx, "OptionsChainPage", parent) {
    table_ = new ChainTableView(this);
    table_->setObjectName(QStringLiteral("DataTable"));
    // The model is parented to the table, so it is destroyed along with it.
    model_ = new ChainTableModel(table_);
    table_->setModel(model_);
    table_->setColumnWidthsForm(widths.empty() ? kDefaultChainWidths : widths);
    fill(this, table_);
}

void OptionsChainPage::showChain(ChainTableModel::Form form) {
    model_->setChain(ctx_.doc.selectedChain(), form);
}

} // namespace vexa
