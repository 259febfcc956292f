#include "ui/PortfolioPanel.h"

#include "model/Messages.h"
#include "ui/ChainTableModel.h"
#include "ui/PortfolioTableModel.h"
#include "ui/TableViews.h"
#include "ui/pages/Page.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <algorithm>

namespace vexa {
namespace {

std::set<int> selectedRowsOf(const QAbstractItemView& view) {
    std::set<int> rows;
    if (!view.selectionModel()) return rows;
    for (const QModelIndex& index : view.selectionModel()->selectedIndexes())
        rows.insert(index.row());
    return rows;
}

} // namespace

PortfolioPanel::PortfolioPanel(Document& doc, Messenger& messenger, QWidget* parent)
    : QObject(parent), doc_(doc), messenger_(messenger) {
    view_ = new PortfolioView(parent);
    view_->setObjectName(QStringLiteral("SummaryBox"));
    view_->setFixedWidth(190);
    model_ = new PortfolioTableModel(view_);
    view_->setModel(model_);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!rebuilding_) Q_EMIT selectionChanged();
    });
    connect(view_, &PortfolioView::textDropped, this, &PortfolioPanel::dropped);
    connect(view_, &PortfolioView::rowPressed, this, &PortfolioPanel::pressed);
    connect(view_, &PortfolioView::deletePressed, this, &PortfolioPanel::deletePressed);
    connect(view_, &PortfolioView::rowDoubleClicked, this, &PortfolioPanel::doubleClicked);

    menu_ = new QMenu(view_);
    QAction* replay = menu_->addAction(QStringLiteral("Replay\u2026"));
    replay->setObjectName(QStringLiteral("contextReplay"));
    connect(replay, &QAction::triggered, this,
            [this] { Q_EMIT commandWanted(QStringLiteral("ToolsReplay")); });
    connect(menu_, &QMenu::aboutToShow, this, [this, replay] { replay->setEnabled(doc_.hasPositions()); });
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(view_->viewport()->mapToGlobal(at)); });
}

void PortfolioPanel::rebuild(bool selectAll) {
    const Portfolio& portfolio = doc_.portfolio();
    rebuilding_ = true;
    const std::string& file = portfolio.filename;
    model_->setTitle(file.empty() ? QStringLiteral("Untitled")
                                  : QFileInfo(QString::fromStdString(file)).fileName());
    Strategy all;
    all.init();
    all.assets = portfolio.assets;
    all.options = portfolio.options;
    model_->rebuild(portfolio, all.sensitivities(doc_.valuationDate(), valuationOf(doc_)));
    // Consecutive rows go in as one range: the selection model compares range with range.
    const std::set<const Asset*>& kept = doc_.selection();
    QItemSelection rows;
    int runStart = -1;
    for (int row = 0; row <= model_->rowCount(); ++row) {
        const AssetPtr position = model_->positionAt(row); // null past the last row
        const bool selected = position && (selectAll || kept.count(position.get()));
        if (selected && runStart < 0) runStart = row;
        if (!selected && runStart >= 0) {
            rows.select(model_->index(runStart, 0), model_->index(row - 1, 0));
            runStart = -1;
        }
    }
    view_->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    rebuilding_ = false;
    // Removed positions must not stay drawn; the charts follow the table at once.
    Q_EMIT selectionChanged();

    const bool expired = std::any_of(portfolio.options.begin(), portfolio.options.end(),
                                     [](const OptionPtr& o) { return o->expired; });
    if (expired) messenger_.message(kExpiredWarning);
}

void PortfolioPanel::clearRows() {
    model_->clear();
}

int PortfolioPanel::rowCount() const {
    return model_->rowCount();
}

std::set<const Asset*> PortfolioPanel::selectedPositions() const {
    std::set<const Asset*> chosen;
    for (const int row : selectedRowsOf(*view_))
        if (const AssetPtr position = model_->positionAt(row)) chosen.insert(position.get());
    return chosen;
}

bool PortfolioPanel::hasSelectedRows() const {
    return !selectedRowsOf(*view_).empty();
}

QString PortfolioPanel::selectedRowsText() const {
    QString text;
    for (const int row : selectedRowsOf(*view_)) {
        for (int column = 0; column < model_->columnCount(); ++column)
            text += model_->index(row, column).data().toString() + QLatin1Char('\t');
        text += QLatin1Char('\r');
    }
    return text;
}

void PortfolioPanel::selectAll() {
    view_->selectAll();
}

bool PortfolioPanel::removeSelected() {
    const std::set<const Asset*> chosen = selectedPositions();
    if (chosen.empty()) return false;
    doc_.removePositions(chosen);
    return true;
}

void PortfolioPanel::clearAll() {
    if (model_->rowCount() == 0) return;
    doc_.clearAll();
}

void PortfolioPanel::dropped(const QString& codes, bool sale) {
    std::vector<std::string> symbols;
    for (const QString& symbol :
         codes.split(QLatin1String(ChainTableModel::kDragSeparator), Qt::SkipEmptyParts))
        symbols.push_back(symbol.trimmed().toStdString());
    const Document::CodesAdded added = doc_.addOptionsByCode(symbols, sale);
    if (added.unquoted.empty()) return;
    std::string codesText;
    for (const std::string& code : added.unquoted)
        codesText += (codesText.empty() ? "" : ", ") + code;
    messenger_.message(unquotedNotAdded(codesText, sale));
}

void PortfolioPanel::pressed(int row) {
    const AssetPtr position = model_->positionAt(row);
    if (!position) return;
    const int at = doc_.chainRowFor(*position);
    if (at < 0) {
        doc_.holdCharts();
        const std::string& symbol = position->isOption() ? position->asset : position->Ticker;
        messenger_.message("Please load the " + symbol + kLoadDataRequestEnd);
        return;
    }
    if (at != doc_.selectedChainRow()) doc_.selectChain(at);
}

void PortfolioPanel::doubleClicked(int row) {
    if (const AssetPtr position = model_->positionAt(row)) doc_.toggleSavedMark(position.get());
}

void PortfolioPanel::deletePressed() {
    if (model_->rowCount() == 0 || !hasSelectedRows()) {
        messenger_.beep();
        return;
    }
    doc_.removePositions(selectedPositions());
}

} // namespace vexa
