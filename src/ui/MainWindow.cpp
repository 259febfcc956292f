#include "ui/MainWindow.h"

#include "model/Text.h"
#include "ui/PortfolioTableModel.h"
#include "ui/QuoteBar.h"
#include "ui/TableViews.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>

namespace vexa {
namespace {

constexpr QSize kDefaultSize{810, 465};
constexpr QSize kMaximumSize{1600, 1000};

QWidget* placeholderPage(const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

// Words are separated by single spaces; symbols compare without regard to case.
std::set<int> selectedRows(const QAbstractItemView& view) {
    std::set<int> rows;
    if (!view.selectionModel()) return rows;
    for (const QModelIndex& index : view.selectionModel()->selectedIndexes())
        rows.insert(index.row());
    return rows;
}

} // namespace

MainWindow::MainWindow(Preference& prefs, const WindowServices& services, bool placeAtOrigin, QWidget* parent)
    : QMainWindow(parent), prefs_(prefs), services_(services) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Options Vexa"));
    setMinimumSize(kDefaultSize);
    setMaximumSize(kMaximumSize);
    resize(kDefaultSize);
    myPortfolio.init();
    buildControls();

    if (placeAtOrigin) move(30, 70);
    applyOpeningSize();
    shifter_->setCurrentIndex(prefs_.dataOptions > 1 ? Assets : OptionsChain);
    if (!prefs_.userFont.empty()) setUserFont(QString::fromStdString(prefs_.userFont));
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls() {
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(2, 2, 10, 6);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);

    currentAsset_ = new QComboBox(central);
    currentAsset_->setObjectName(QStringLiteral("CurrentAsset"));
    currentAsset_->setFixedWidth(186);
    grid->addWidget(currentAsset_, 0, 0);

    quoteBar_ = new QuoteBar(central);
    quoteBar_->setObjectName(QStringLiteral("QuoteBar"));
    grid->addWidget(quoteBar_, 0, 1);

    summaryBox_ = new PortfolioView(central);
    summaryBox_->setObjectName(QStringLiteral("SummaryBox"));
    summaryBox_->setFixedWidth(190);
    portfolioModel_ = new PortfolioTableModel(summaryBox_);
    summaryBox_->setModel(portfolioModel_);
    grid->addWidget(summaryBox_, 1, 0);

    shifter_ = new QTabWidget(central);
    shifter_->setObjectName(QStringLiteral("Shifter"));
    shifter_->addTab(buildExerciseChartPage(), QStringLiteral("Exercise Chart"));
    shifter_->addTab(placeholderPage("TimeChart"), QStringLiteral("Time Chart"));
    shifter_->addTab(placeholderPage("ValuePrice"), QStringLiteral("Exit Chart"));
    dataTable_ = new ChainTableView;
    dataTable_->setObjectName(QStringLiteral("DataTable"));
    chainModel_ = new ChainTableModel(dataTable_);
    dataTable_->setModel(chainModel_);
    dataTable_->setColumnWidthsForm(prefs_.columnWidths.empty() ? "10%,5%,10%,10%,7%,7%,10%,10%,10%,10%,11%"
                                                                : prefs_.columnWidths);
    shifter_->addTab(dataTable_, QStringLiteral("Options Chain"));
    assetTable_ = new QTableView;
    assetTable_->setObjectName(QStringLiteral("AssetTable"));
    shifter_->addTab(assetTable_, QStringLiteral("Assets"));
    grid->addWidget(shifter_, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    auto* status = new QHBoxLayout;
    status->setContentsMargins(8, 0, 0, 0);
    arrows_ = new QProgressBar(central);
    arrows_->setObjectName(QStringLiteral("Arrows"));
    arrows_->setRange(0, 0); // no maximum: the bar only shows that work goes on
    arrows_->setTextVisible(false);
    arrows_->setFixedSize(20, 12);
    arrows_->hide();
    togo_ = new QProgressBar(central);
    togo_->setObjectName(QStringLiteral("togo"));
    togo_->setTextVisible(false);
    togo_->setFixedSize(130, 12);
    togo_->hide();
    loading_ = new QLabel(central);
    loading_->setObjectName(QStringLiteral("LoadingText"));
    loading_->hide();
    status->addWidget(arrows_);
    status->addWidget(togo_);
    status->addWidget(loading_);
    status->addStretch(1);
    grid->addLayout(status, 2, 0, 1, 2);
    // Keeps the status row's height whether or not its bars show.
    grid->setRowMinimumHeight(2, 16);

    setCentralWidget(central);

    connect(currentAsset_, &QComboBox::currentIndexChanged, this, [this] {
        updateChainTable(ChainTableModel::Absolute);
        doTheUpdateThing();
    });
    connect(shifter_, &QTabWidget::currentChanged, this, &MainWindow::doTheUpdateThing);
    connect(summaryBox_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::doTheUpdateThing);
    connect(dataTable_, &ChainTableView::rowDoubleClicked, this, &MainWindow::chainRowDoubleClicked);
    connect(dataTable_, &ChainTableView::quoteFileDropped, this,
            [this](const QString& path) { Q_EMIT quoteFileDropped(this, path); });
    connect(summaryBox_, &PortfolioView::textDropped, this, &MainWindow::addDroppedOptions);
    connect(summaryBox_, &PortfolioView::rowPressed, this, &MainWindow::positionPressed);
    connect(summaryBox_, &PortfolioView::deletePressed, this, &MainWindow::deleteSelectedPositions);
    connect(summaryBox_, &PortfolioView::rowDoubleClicked, this, &MainWindow::positionDoubleClicked);
}

void MainWindow::applyOpeningSize() {
    if (prefs_.winWidth >= 1 && prefs_.winHeight > 0) {
        resize(prefs_.winWidth, prefs_.winHeight);
        return;
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() != 1) return;
    const QRect available = screens.front()->availableGeometry();
    resize(static_cast<int>(std::lround(available.width() * 0.85)),
           static_cast<int>(std::lround(available.height() * 0.85)));
}

ChainPtr MainWindow::selectedChain() const {
    const int row = currentAsset_->currentIndex();
    if (row < 0 || static_cast<std::size_t>(row) >= montages.size()) return nullptr;
    return montages[static_cast<std::size_t>(row)];
}

bool MainWindow::hasChainRows() const {
    return chainModel_->rowCount() > 0;
}

void MainWindow::addChain(const ChainPtr& chain) {
    const QString caption = QString::fromStdString(chain->asset);
    bool matched = false;
    bool replacedSelected = false;
    for (std::size_t i = 0; i < montages.size(); ++i) {
        if (!text::equalsIgnoreCase(montages[i]->asset, chain->asset)) continue;
        matched = true;
        if (montages[i]->chainDate < chain->chainDate) {
            montages[i] = chain;
            currentAsset_->setItemText(static_cast<int>(i), caption);
            replacedSelected = replacedSelected || static_cast<int>(i) == currentAsset_->currentIndex();
        }
    }
    if (!matched) {
        montages.push_back(chain);
        currentAsset_->addItem(caption);
    }
    const int last = currentAsset_->count() - 1;
    if (currentAsset_->currentIndex() != last)
        currentAsset_->setCurrentIndex(last); // the selection change rebuilds the table
    else if (replacedSelected || chainModel_->chain() != selectedChain())
        updateChainTable(ChainTableModel::Absolute);
}

void MainWindow::updateChainTable(ChainTableModel::Form form) {
    const ChainPtr chain = selectedChain();
    chainModel_->setChain(chain, form);
    dataTable_->setToolTip(hasChainRows() ? QString::fromLatin1(kChainHelp) : QString());
    if (!chain) return;
    quoteBar_->showChain(*chain);
    settleUnderlyingKind(*chain);
    if (!myPortfolio.assets.empty() || !myPortfolio.options.empty()) {
        revaluePortfolio();
        updatePortfolioTable(false);
    }
}

// The last known kind whose underlying has the chain's first word sets the contract size;
// an underlying of no known kind is taken as an ordinary equity option.
void MainWindow::settleUnderlyingKind(Chain& chain) {
    const UnderlyingKind* found = nullptr;
    for (const UnderlyingKindPtr& kind : services_.kinds)
        if (kind && text::sameFirstWord(kind->asset, chain.asset)) found = kind.get();
    if (!found) {
        if (chain.underlying) chain.underlying->assetType = "Equity Option";
        chain.multiple = 100;
        return;
    }
    if (chain.underlying) chain.underlying->assetType = found->type;
    chain.multiple = found->multiple;
    if (!found->description.empty())
        setWindowTitle(QStringLiteral("Options Vexa - ") + QString::fromStdString(found->description));
}

void MainWindow::updatePortfolioTable(bool select) {
    myPortfolio.summarize();
    portfolioModel_->setTitle(myPortfolio.filename.empty()
                                  ? QStringLiteral("Untitled")
                                  : QFileInfo(QString::fromStdString(myPortfolio.filename)).fileName());
    portfolioModel_->rebuild(myPortfolio);
    if (select) {
        QItemSelection rows;
        for (int row = 0; row < portfolioModel_->rowCount(); ++row)
            if (portfolioModel_->positionAt(row))
                rows.select(portfolioModel_->index(row, 0), portfolioModel_->index(row, 0));
        summaryBox_->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    }
    const bool expired = std::any_of(myPortfolio.options.begin(), myPortfolio.options.end(),
                                     [](const OptionPtr& o) { return o->expired; });
    if (expired) services_.messenger.message(kExpiredWarning);
}

void MainWindow::revaluePortfolio() {
    myPortfolio.updateData(montages, prefs_.rfRate);
}

void MainWindow::portfolioChanged() {
    revaluePortfolio();
    updatePortfolioTable(false);
}

bool MainWindow::showQuoteNotation(bool decimal) {
    const ChainPtr chain = selectedChain();
    if (!chain) return false;
    quoteBar_->showPrices(chain->bid, chain->ask, decimal);
    return true;
}

void MainWindow::addDroppedOptions(const QString& codes, bool sale) {
    if (const ChainPtr chain = selectedChain()) {
        const QStringList symbols =
            codes.split(QLatin1String(ChainTableModel::kDragSeparator), Qt::SkipEmptyParts);
        for (const QString& symbol : symbols) {
            const std::string code = symbol.trimmed().toStdString();
            const auto& options = chain->loadedOptions;
            const auto found = std::find_if(options.begin(), options.end(), [&](const OptionPtr& o) {
                return o && text::equalsIgnoreCase(o->Ticker, code);
            });
            if (found == options.end()) continue;
            const bool call = text::equalsIgnoreCase((*found)->type, "Call");
            TradeTicket ticket;
            ticket.kind = call ? (sale ? OpKind::SellCalls : OpKind::BuyCalls)
                               : (sale ? OpKind::SellPuts : OpKind::BuyPuts);
            ticket.optionIndex = static_cast<int>(found - options.begin());
            ticket.quantity = 1;
            ticket.price = proposedPrice(*chain, ticket);
            ticket.commission = newCommission(prefs_, 1);
            recordTrade(myPortfolio, *chain, ticket, now());
        }
    }
    portfolioChanged();
}

void MainWindow::chainRowDoubleClicked(int row) {
    const OptionPtr option = chainModel_->optionAt(row);
    if (row < 0 || !hasChainRows()) {
        services_.messenger.beep();
        services_.messenger.message(kNoOperationsFeasible);
        return;
    }
    OpKind kind = OpKind::BuyStock;
    if (option) {
        const bool call = text::equalsIgnoreCase(option->type, "Call");
        if (option->ask > 0)
            kind = call ? OpKind::BuyCalls : OpKind::BuyPuts;
        else if (option->bid > 0)
            kind = call ? OpKind::SellCalls : OpKind::SellPuts;
    }
    Q_EMIT tradeRequested(this, kind, row);
}

void MainWindow::positionPressed(int row) {
    const AssetPtr position = portfolioModel_->positionAt(row);
    if (!position) return;
    const std::string& symbol = position->isOption() ? position->asset : position->Ticker;
    const auto chain = std::find_if(montages.begin(), montages.end(),
                                    [&](const ChainPtr& c) { return c && text::sameFirstWord(c->asset, symbol); });
    if (chain == montages.end()) {
        change = false;
        services_.messenger.message("Please load the " + symbol + kLoadDataRequestEnd);
        return;
    }
    const int at = static_cast<int>(chain - montages.begin());
    if (at != currentAsset_->currentIndex()) currentAsset_->setCurrentIndex(at);
}

void MainWindow::positionDoubleClicked(int row) {
    const AssetPtr position = portfolioModel_->positionAt(row);
    if (!position) return;
    position->saved = !position->saved;
    updatePortfolioTable(false);
}

bool MainWindow::removeSelectedPositions() {
    std::set<const Asset*> chosen;
    const std::set<int> rows = selectedRows(*summaryBox_);
    for (const int row : rows)
        if (const AssetPtr position = portfolioModel_->positionAt(row)) chosen.insert(position.get());
    auto drop = [&](auto& positions) {
        positions.erase(std::remove_if(positions.begin(), positions.end(),
                                       [&](const auto& p) { return chosen.count(p.get()) > 0; }),
                        positions.end());
    };
    drop(myPortfolio.assets);
    drop(myPortfolio.options);
    return !rows.empty();
}

void MainWindow::deleteSelectedPositions() {
    if (portfolioModel_->rowCount() == 0 || selectedRows(*summaryBox_).empty()) {
        services_.messenger.beep();
        return;
    }
    removeSelectedPositions();
    change = true;
    portfolioChanged();
}

void MainWindow::copyCommand() {
    QGuiApplication::clipboard()->setText(selectedRowsText());
}

QString MainWindow::selectedRowsText() const {
    const bool chainPage = shifter_->currentIndex() == OptionsChain;
    const QAbstractItemView& view =
        chainPage ? static_cast<const QAbstractItemView&>(*dataTable_) : *summaryBox_;
    const QAbstractItemModel& model = *view.model();
    QString text;
    for (const int row : selectedRows(view)) {
        for (int column = 0; column < model.columnCount(); ++column)
            text += model.index(row, column).data().toString() + QLatin1Char('\t');
        text += QLatin1Char('\r');
    }
    return text;
}

void MainWindow::clearCommand() {
    if (!removeSelectedPositions()) return;
    change = true;
    portfolioChanged();
}

void MainWindow::clearAllCommand() {
    if (portfolioModel_->rowCount() == 0) return;
    change = false;
    myPortfolio.init();
    myPortfolio.value = 0;
    myPortfolio.earnings = 0;
    portfolioModel_->clear();
    change = true;
}

void MainWindow::selectAllCommand() {
    if (shifter_->currentIndex() > ExitChart)
        dataTable_->selectAll();
    else
        summaryBox_->selectAll();
}

void MainWindow::setUserFont(const QString& family) {
    for (QWidget* widget : std::initializer_list<QWidget*>{dataTable_, summaryBox_, shifter_}) {
        QFont font = widget->font();
        font.setFamily(family);
        widget->setFont(font);
    }
}

void MainWindow::beginLoad(const QString& what) {
    arrows_->show();
    if (!what.isEmpty()) {
        loading_->setText(what);
        loading_->show();
    }
}

void MainWindow::endLoad() {
    togo_->hide();
    arrows_->hide();
    loading_->hide();
    show();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Q_EMIT activated(this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    prefs_.winWidth = width();
    prefs_.winHeight = height();
    prefs_.columnWidths = dataTable_->columnWidthsText();
    Q_EMIT closing(this);
    QMainWindow::closeEvent(event);
}

} // namespace vexa
