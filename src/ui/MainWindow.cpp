#include "ui/MainWindow.h"

#include "model/Text.h"
#include "portfolio/Readings.h"
#include "ui/DataWindow.h"
#include "ui/PortfolioTableModel.h"
#include "ui/ProfitLossCanvas.h"
#include "ui/QuoteBar.h"
#include "ui/StrategyMakerPanel.h"
#include "ui/TableViews.h"
#include "ui/pages/AssetsPage.h"
#include "ui/pages/OptionsChainPage.h"
#include "ui/pages/ProfitLossPage.h"
#include "ui/pages/TimeChartPage.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>

namespace vexa {
namespace {

constexpr QSize kDefaultSize{810, 465};
constexpr QSize kMaximumSize{1600, 1000};

std::set<int> selectedRows(const QAbstractItemView& view) {
    std::set<int> rows;
    if (!view.selectionModel()) return rows;
    for (const QModelIndex& index : view.selectionModel()->selectedIndexes())
        rows.insert(index.row());
    return rows;
}

// Adds `by` to the first number of a click text ("x y"), keeping the rest.
QString movedClick(const QString& click, int by) {
    if (click.isEmpty()) return click;
    const qsizetype blank = click.indexOf(QLatin1Char(' '));
    const QString first = blank < 0 ? click : click.left(blank);
    const QString rest = blank < 0 ? QString() : click.mid(blank);
    return QString::number(first.toDouble() + by) + rest;
}

} // namespace

MainWindow::MainWindow(Preference& prefs, const WindowServices& services, bool placeAtOrigin, QWidget* parent)
    : QMainWindow(parent), prefs_(prefs), services_(services), clock_(services.clock),
      doc_(prefs, clock_.now()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Options Vexa"));
    setMinimumSize(kDefaultSize);
    setMaximumSize(kMaximumSize);
    resize(kDefaultSize);
    buildControls();
    doc_.observe([this](DocumentChange what) { documentChanged(what); });

    if (placeAtOrigin) move(30, 70);
    applyOpeningSize();
    dayMover()->setValue(dayMover()->maximum() / 2);
    shifter_->setCurrentIndex(prefs_.dataOptions > 1 ? Assets : OptionsChain);
    dataTable()->showOptionalColumns(prefs_.showSensitivities);
    state.stratEndPoint.clear();
    if (!prefs_.userFont.empty()) setUserFont(QString::fromStdString(prefs_.userFont));
    // Keys are seen as they arrive, whichever control has the focus (see eventFilter).
    QCoreApplication::instance()->installEventFilter(this);
}

MainWindow::~MainWindow() {
    // No key or resize may reach a window whose pages are going.
    QCoreApplication::instance()->removeEventFilter(this);
}

void MainWindow::addLabel(int n, QLabel* label) {
    label->setObjectName(QStringLiteral("GenText_%1").arg(n));
    genText_[static_cast<std::size_t>(n)] = label;
}

QLabel* MainWindow::genText(int n) const {
    return n >= 0 && n < static_cast<int>(genText_.size()) ? genText_[static_cast<std::size_t>(n)] : nullptr;
}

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

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    summaryBox_ = new PortfolioView(central);
    summaryBox_->setObjectName(QStringLiteral("SummaryBox"));
    summaryBox_->setFixedWidth(190);
    portfolioModel_ = new PortfolioTableModel(summaryBox_);
    summaryBox_->setModel(portfolioModel_);
    left->addWidget(summaryBox_, 1);
    grid->addLayout(left, 1, 0, 2, 1);

    const PageContext ctx{doc_, state, clock_};
    shifter_ = new QTabWidget(central);
    shifter_->setObjectName(QStringLiteral("Shifter"));
    exercisePage_ = new ProfitLossPage(ctx, ProfitLossPage::Exercise);
    shifter_->addTab(exercisePage_, QStringLiteral("Exercise Chart"));
    timePage_ = new TimeChartPage(ctx);
    shifter_->addTab(timePage_, QStringLiteral("Time Chart"));
    exitPage_ = new ProfitLossPage(ctx, ProfitLossPage::Exit);
    shifter_->addTab(exitPage_, QStringLiteral("Exit Chart"));
    for (ProfitLossPage* page : {exercisePage_, exitPage_})
        connect(page, &ProfitLossPage::resultsRequested, this, [this, page](const QPoint& at, double x) {
            showResults(at, x, page->kind() == ProfitLossPage::Exit);
        });
    buildStrategyMaker(left);
    connect(timePage_, &TimeChartPage::trendClicked, strategyMaker_, &StrategyMakerPanel::trendClicked);
    connect(timePage_, &TimeChartPage::busy, this, [this](bool on) {
        if (on) {
            beginLoad(QStringLiteral("Please wait, updating drawing..."));
        } else {
            arrows_->hide();
            genText_[5]->hide();
        }
    });
    chainPage_ = new OptionsChainPage(ctx, prefs_.columnWidths);
    shifter_->addTab(chainPage_, QStringLiteral("Options Chain"));
    assetsPage_ = new AssetsPage(ctx, prefs_.AssetTableWidths);
    shifter_->addTab(assetsPage_, QStringLiteral("Assets"));
    connect(assetsPage_, &AssetsPage::chainsWanted, this, [this] { Q_EMIT assetChainsWanted(this); });
    connect(assetsPage_, &AssetsPage::folderDropped, this,
            [this](const QString& folder) { Q_EMIT dayFolderDropped(this, folder); });
    connect(assetsPage_->table()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT commandsChanged(); });
    grid->addWidget(shifter_, 1, 1, 2, 1);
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
    auto* loading = new QLabel(QStringLiteral("Loading options from data..."), central);
    addLabel(5, loading);
    loading->hide();
    status->addWidget(arrows_);
    status->addWidget(togo_);
    status->addWidget(loading);
    status->addStretch(1);
    // The busy line spans the window, so its texts never push the columns apart (which
    // would resize the charts while they are drawn).
    loading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addLayout(status, 3, 0, 1, 2);
    grid->addWidget(buildResultLabels(), 4, 1);
    // Keeps the status row's height whether or not its bars show.
    grid->setRowMinimumHeight(3, 16);

    setCentralWidget(central);

    connect(currentAsset_, &QComboBox::currentIndexChanged, this, [this](int row) {
        // A failure while showing the chosen chain is reported; the window goes on.
        try {
            doc_.selectChain(row);
        } catch (const std::exception& e) {
            services_.messenger.message(std::string("MainWindow.CurrentAsset.Change: ") + e.what());
        }
    });
    connect(shifter_, &QTabWidget::currentChanged, this, [this](int tab) {
        // Today in the middle of the canvas.
        if (tab == TimeChart) dayMover()->setValue((dayMover()->maximum() - dayMover()->minimum()) / 2);
        doTheUpdateThing();
        Q_EMIT commandsChanged();
    });
    connect(summaryBox_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::selectionChanged);
    connect(dataTable(), &ChainTableView::rowDoubleClicked, this, &MainWindow::chainRowDoubleClicked);
    connect(dataTable(), &ChainTableView::quoteFileDropped, this,
            [this](const QString& path) { Q_EMIT quoteFileDropped(this, path); });
    connect(dataTable()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::commandsChanged);
    connect(summaryBox_, &PortfolioView::textDropped, this, &MainWindow::addDroppedOptions);
    connect(summaryBox_, &PortfolioView::rowPressed, this, &MainWindow::positionPressed);
    connect(summaryBox_, &PortfolioView::deletePressed, this, &MainWindow::deleteSelectedPositions);
    connect(summaryBox_, &PortfolioView::rowDoubleClicked, this, &MainWindow::positionDoubleClicked);
}

// The strategy maker's controls under the portfolio, hidden until strategy mode is on.
void MainWindow::buildStrategyMaker(QVBoxLayout* column) {
    StrategyMakerPanel::Hooks hooks;
    hooks.showTimeChart = [this] {
        if (shifter_->currentIndex() != TimeChart)
            shifter_->setCurrentIndex(TimeChart);
        else
            timePage_->refresh();
    };
    hooks.redrawTimeChart = [this] {
        timePage_->forgetPicture();
        timePage_->canvas()->update();
    };
    hooks.busy = [this](bool on) {
        arrows_->setVisible(on);
        togo_->setVisible(on);
    };
    hooks.progress = [this](int done, int total) {
        togo_->setRange(0, std::max(1, total));
        togo_->setValue(std::min(done, std::max(1, total)));
    };
    hooks.confirmReplace = services_.confirmReplace;
    strategyMaker_ =
        new StrategyMakerPanel(doc_, state, services_.templates, clock_, services_.messenger, hooks);
    column->addWidget(strategyMaker_);
}

void MainWindow::setStrategyMode(bool on) {
    strategyMaker_->setMode(on);
}

// The result figures: captions and values in two columns, "US$" beside the money.
QWidget* MainWindow::buildResultLabels() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("ResultLabels"));
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(0);
    auto* operations = new QLabel(QStringLiteral("Operations"));
    addLabel(20, operations);
    layout->addWidget(operations, 0, 0);
    struct Row {
        int caption, value;
        const char* text;
        bool money;
    };
    const Row rows[] = {{41, 42, "Cash Outlay", true},
                        {32, 33, "Profit (Loss) per Share", true},
                        {35, 38, "Profit (Loss) per Operation", true},
                        {36, 39, "Total Profit (Loss)", true},
                        {43, 44, "Return on Investment (%)", false}};
    int line = 1;
    for (const Row& r : rows) {
        auto* caption = new QLabel(QString::fromLatin1(r.text));
        addLabel(r.caption, caption);
        auto* value = new QLabel(QStringLiteral("0.00"));
        addLabel(r.value, value);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(caption, line / 2, (line % 2) * 3);
        layout->addWidget(value, line / 2, (line % 2) * 3 + 1);
        if (r.money) layout->addWidget(new QLabel(QStringLiteral("US$")), line / 2, (line % 2) * 3 + 2);
        ++line;
    }
    return panel;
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

ChainTableView* MainWindow::dataTable() const {
    return chainPage_->table();
}
ChainTableModel* MainWindow::chainModel() const {
    return chainPage_->model();
}
ProfitLossCanvas* MainWindow::callPGraph() const {
    return exercisePage_->canvas();
}
QSlider* MainWindow::chartMover() const {
    return exercisePage_->slider();
}
ProfitLossCanvas* MainWindow::valuePrice() const {
    return exitPage_->canvas();
}
QSlider* MainWindow::exitMover() const {
    return exitPage_->slider();
}
QSlider* MainWindow::dayMover() const {
    return timePage_->dayMover();
}
QWidget* MainWindow::timeChart() const {
    return timePage_->canvas();
}
DataWindow* MainWindow::dataWindow() const {
    return dataWindow_.data();
}

bool MainWindow::hasChainRows() const {
    return chainPage_->hasRows();
}

void MainWindow::addChain(const ChainPtr& chain) {
    doc_.addChain(chain);
}

// Keeps the underlying pop-up in step with the document's chains, then shows the
// selected chain when it is not the one on show.
void MainWindow::documentChanged(DocumentChange what) {
    if (what == DocumentChange::Chains) {
        const QSignalBlocker quiet(currentAsset_);
        for (std::size_t i = 0; i < doc_.montages.size(); ++i) {
            const QString caption = QString::fromStdString(doc_.montages[i]->asset);
            if (static_cast<int>(i) < currentAsset_->count())
                currentAsset_->setItemText(static_cast<int>(i), caption);
            else
                currentAsset_->addItem(caption);
        }
        currentAsset_->setCurrentIndex(doc_.selectedChainRow());
        if (chainModel()->chain() != doc_.selectedChain()) {
            updateChainTable(ChainTableModel::Absolute);
            doTheUpdateThing();
            // A chain newly on show fetches its year of daily quotes once.
            const ChainPtr shown = doc_.selectedChain();
            if (shown && shown->quotes.empty()) Q_EMIT historyWanted(this);
        }
        Q_EMIT commandsChanged();
    } else if (what == DocumentChange::Positions) {
        updatePortfolioTable(false);
    } else if (what == DocumentChange::Cleared) {
        portfolioModel_->clear();
        doc_.change = true;
        selectionChanged();
    }
}

void MainWindow::updateChainTable(ChainTableModel::Form form) {
    const ChainPtr chain = selectedChain();
    chainPage_->showChain(form);
    dataTable()->setToolTip(hasChainRows() ? QString::fromLatin1(kChainHelp) : QString());
    if (!chain) return;
    quoteBar_->showChain(*chain, analysedAsOfQuoteTime());
    settleUnderlyingKind(*chain);
    if (doc_.hasPositions()) revaluePortfolio();
}

// The last known kind whose underlying has the chain's first word sets the contract size;
// for an underlying of no known kind the user is asked once; without an answer it is taken
// as an ordinary equity option.
void MainWindow::settleUnderlyingKind(Chain& chain) {
    const UnderlyingKind* found = nullptr;
    for (const UnderlyingKindPtr& kind : services_.kinds)
        if (kind && text::sameFirstWord(kind->asset, chain.asset)) found = kind.get();
    UnderlyingKindPtr asked;
    if (!found && services_.defineKind && !chain.asset.empty()) {
        asked = services_.defineKind(chain);
        found = asked.get();
    }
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

QString MainWindow::portfolioTitle() const {
    const std::string& file = doc_.myPortfolio.filename;
    return file.empty() ? QStringLiteral("Untitled") : QFileInfo(QString::fromStdString(file)).fileName();
}

void MainWindow::updatePortfolioTable(bool select) {
    Portfolio& portfolio = doc_.myPortfolio;
    portfolio.summarize();
    // Positions merged away leave the selection.
    std::set<const Asset*> kept;
    for (const AssetPtr& a : portfolio.assets)
        if (doc_.selection().count(a.get())) kept.insert(a.get());
    for (const OptionPtr& o : portfolio.options)
        if (doc_.selection().count(o.get())) kept.insert(o.get());
    doc_.setSelection(kept);

    rebuildingTable_ = true;
    portfolioModel_->setTitle(portfolioTitle());
    Strategy all;
    all.init();
    all.assets = portfolio.assets;
    all.options = portfolio.options;
    CurveContext valuation = exercisePage_->curveContext();
    portfolioModel_->rebuild(portfolio, all.sensitivities(state.chartDate.value_or(now()), valuation));
    // Consecutive rows go in as one range: the selection model compares range with range.
    QItemSelection rows;
    int runStart = -1;
    for (int row = 0; row <= portfolioModel_->rowCount(); ++row) {
        const AssetPtr position = portfolioModel_->positionAt(row); // null past the last row
        const bool selected = position && (select || kept.count(position.get()));
        if (selected && runStart < 0) runStart = row;
        if (!selected && runStart >= 0) {
            rows.select(portfolioModel_->index(runStart, 0), portfolioModel_->index(row - 1, 0));
            runStart = -1;
        }
    }
    summaryBox_->selectionModel()->select(rows,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    rebuildingTable_ = false;
    // Removed positions must not stay drawn; the charts follow the table at once.
    selectionChanged();

    const bool expired = std::any_of(portfolio.options.begin(), portfolio.options.end(),
                                     [](const OptionPtr& o) { return o->expired; });
    if (expired) services_.messenger.message(kExpiredWarning);
}

void MainWindow::printPortfolio(QPrinter& printer) const {
    QPainter p(&printer);
    if (!p.isActive()) return;
    p.setFont(summaryBox_->font());
    const QRect page = p.viewport();
    const int line = p.fontMetrics().lineSpacing();
    int y = line;
    p.drawText(0, y, portfolioTitle());
    y += line * 2;
    for (int row = 0; row < portfolioModel_->rowCount(); ++row) {
        if (y > page.height() - line) {
            printer.newPage();
            y = line;
        }
        p.drawText(0, y, portfolioModel_->index(row, 0).data().toString());
        y += line;
    }
}

void MainWindow::revaluePortfolio() {
    doc_.revalue();
}

bool MainWindow::showQuoteNotation(bool decimal) {
    const ChainPtr chain = selectedChain();
    if (!chain) return false;
    quoteBar_->showPrices(chain->bid, chain->ask, decimal);
    return true;
}

void MainWindow::addDroppedOptions(const QString& codes, bool sale) {
    std::vector<std::string> symbols;
    for (const QString& symbol :
         codes.split(QLatin1String(ChainTableModel::kDragSeparator), Qt::SkipEmptyParts))
        symbols.push_back(symbol.trimmed().toStdString());
    doc_.addOptionsByCode(symbols, sale, now());
}

void MainWindow::chainRowDoubleClicked(int row) {
    const OptionPtr option = chainModel()->optionAt(row);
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
    const int at = doc_.chainRowFor(*position);
    if (at < 0) {
        doc_.change = false;
        const std::string& symbol = position->isOption() ? position->asset : position->Ticker;
        services_.messenger.message("Please load the " + symbol + kLoadDataRequestEnd);
        return;
    }
    if (at != currentAsset_->currentIndex()) currentAsset_->setCurrentIndex(at);
}

void MainWindow::positionDoubleClicked(int row) {
    const AssetPtr position = portfolioModel_->positionAt(row);
    if (!position) return;
    position->saved = !position->saved;
    updatePortfolioTable(false);
}

std::set<const Asset*> MainWindow::selectedPositions() const {
    std::set<const Asset*> chosen;
    for (const int row : selectedRows(*summaryBox_))
        if (const AssetPtr position = portfolioModel_->positionAt(row)) chosen.insert(position.get());
    return chosen;
}

void MainWindow::selectionChanged() {
    if (rebuildingTable_) return;
    doc_.setSelection(selectedPositions());
    doTheUpdateThing();
    Q_EMIT commandsChanged();
}

void MainWindow::deleteSelectedPositions() {
    if (portfolioModel_->rowCount() == 0 || selectedRows(*summaryBox_).empty()) {
        services_.messenger.beep();
        return;
    }
    doc_.removePositions(selectedPositions());
}

void MainWindow::copyCommand() {
    QGuiApplication::clipboard()->setText(selectedRowsText());
}

QString MainWindow::selectedRowsText() const {
    const bool chainPage = shifter_->currentIndex() == OptionsChain;
    const QAbstractItemView& view =
        chainPage ? static_cast<const QAbstractItemView&>(*dataTable()) : *summaryBox_;
    const QAbstractItemModel& model = *view.model();
    // The chain's columns always shown; the sensitivities are not copied.
    const int columns =
        chainPage ? std::min(model.columnCount(), int{ChainTableModel::kBaseColumns}) : model.columnCount();
    QString text;
    for (const int row : selectedRows(view)) {
        for (int column = 0; column < columns; ++column)
            text += model.index(row, column).data().toString() + QLatin1Char('\t');
        text += QLatin1Char('\r');
    }
    return text;
}

void MainWindow::clearCommand() {
    const std::set<const Asset*> chosen = selectedPositions();
    if (chosen.empty()) return;
    doc_.removePositions(chosen);
    for (const int n : {42, 33, 38, 39, 44})
        genText_[static_cast<std::size_t>(n)]->setText(QStringLiteral(".00"));
}

void MainWindow::clearAllCommand() {
    if (portfolioModel_->rowCount() == 0) return;
    doc_.change = false;
    doc_.clearAll();
}

void MainWindow::selectAllCommand() {
    if (shifter_->currentIndex() > ExitChart)
        dataTable()->selectAll();
    else
        summaryBox_->selectAll();
}

void MainWindow::setUserFont(const QString& family) {
    std::vector<QWidget*> widgets{dataTable(), assetsPage_->table(), summaryBox_, shifter_};
    for (QLabel* label : findChildren<QLabel*>())
        widgets.push_back(label);
    for (QWidget* widget : widgets) {
        QFont font = widget->font();
        font.setFamily(family);
        widget->setFont(font);
    }
}

void MainWindow::doTheUpdateThing() {
    if (!shifter_) return;
    doc_.buildStrategy(shifter_->currentIndex());
    redrawCurrentChart();
}

void MainWindow::redrawCurrentChart() {
    switch (shifter_->currentIndex()) {
    case ExerciseChart:
        exercisePage_->refresh();
        break;
    case TimeChart:
        timePage_->refresh();
        break;
    case ExitChart:
        exitPage_->refresh();
        break;
    default:
        break;
    }
}

void MainWindow::zoomIn() {
    const int tab = shifter_->currentIndex();
    if (tab == ExerciseChart || tab == ExitChart) {
        if (state.pzoom < 16) state.pzoom *= 2;
    } else if (tab == TimeChart) {
        const ChainPtr chain = selectedChain();
        if (chain && state.tzoom < 1) {
            state.tzoom *= 2;
            chain->span = static_cast<std::int32_t>(chain->span * 2);
            dayMover()->setMaximum(static_cast<int>(dayMover()->maximum() * 2));
        }
    }
    redrawCurrentChart();
    Q_EMIT commandsChanged();
}

void MainWindow::zoomOut() {
    const int tab = shifter_->currentIndex();
    if (tab == ExerciseChart || tab == ExitChart) {
        if (state.pzoom > 1) state.pzoom /= 2;
    } else if (tab == TimeChart) {
        const ChainPtr chain = selectedChain();
        if (chain && state.tzoom > 0.25) {
            state.tzoom /= 2;
            chain->span = static_cast<std::int32_t>(chain->span * 0.5);
            dayMover()->setMaximum(static_cast<int>(dayMover()->maximum() * 0.5));
        }
    }
    redrawCurrentChart();
    Q_EMIT commandsChanged();
}

void MainWindow::backgroundChanged() {
    timePage_->forgetPicture();
    redrawCurrentChart();
}

void MainWindow::showExitBands(bool exit) {
    state.exitBands = exit;
    doTheUpdateThing();
}

QString MainWindow::exportChart(const QString& path, int scale) {
    const int tab = shifter_->currentIndex();
    if (tab > ExitChart) return QStringLiteral("Only a chart can be exported as a picture.");
    QWidget* canvas = tab == ExerciseChart ? static_cast<QWidget*>(callPGraph())
                      : tab == ExitChart   ? static_cast<QWidget*>(valuePrice())
                                           : timeChart();
    const QSize size = canvas->size();
    auto paint = [&](QPainter& p) {
        if (tab == TimeChart)
            timePage_->paintChart(p, size);
        else
            (tab == ExerciseChart ? exercisePage_ : exitPage_)->paintChart(p, size);
    };
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(windowTitle());
        QPainter p;
        if (!p.begin(&svg)) return QStringLiteral("The file \"%1\" could not be written.").arg(path);
        paint(p);
        if (!p.end()) return QStringLiteral("The file \"%1\" could not be written.").arg(path);
        return {};
    }
    // Painted afresh at a multiple of the canvas's size: sharp on any screen.
    QImage image(size * std::max(1, scale), QImage::Format_RGB32);
    image.setDevicePixelRatio(std::max(1, scale));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
    }
    if (!image.save(path)) return QStringLiteral("The picture could not be saved as \"%1\".").arg(path);
    return {};
}

void MainWindow::readingCommand(int which) {
    const ChainPtr chain = selectedChain();
    const std::string selector = currentAsset_->currentText().toStdString();
    switch (which) {
    case 0:
        services_.messenger.message(readMarketVolatility(hasChainRows() ? chain.get() : nullptr, selector));
        break;
    case 1:
        services_.messenger.message(readStockTrend(chain.get(), selector));
        break;
    case 2:
        services_.messenger.message(readTradedVolume(chain.get()));
        break;
    default: {
        const std::set<int> rows = selectedRows(*summaryBox_);
        AssetPtr first;
        for (const int row : rows)
            if ((first = portfolioModel_->positionAt(row))) break;
        if (const auto text = readImpliedVolatility(chain.get(), first.get(), services_.kinds))
            services_.messenger.message(*text);
        break;
    }
    }
}

void MainWindow::showResults(const QPoint& global, double pictureX, bool exit) {
    if (!doc_.hasPositions()) return;
    ProfitLossPage* page = exit ? exitPage_ : exercisePage_;
    const Strategy& s = *doc_.stratego;
    if (s.scaleX == 0) return;
    const double price = (pictureX - Drafting::margin) / s.scaleX;
    const CurveContext ctx = page->curveContext();
    const double result =
        exit ? s.findExitResult(price, page->valuationDate(), ctx) : s.findResult(price, now());
    if (!dataWindow_) {
        dataWindow_ = new DataWindow(this);
        // Closing it nudges the slider, which redraws the chart.
        connect(dataWindow_, &DataWindow::closed, this,
                [this] { chartMover()->setValue(chartMover()->value() + 1); });
    }
    dataWindow_->showFigures(resultFigures(s, price, result), global);
}

QStringList MainWindow::EnableMenuItems() const {
    QStringList on{QStringLiteral("LoadFromDIsk"),       QStringLiteral("LoadFromWWW"),
                   QStringLiteral("FileClose"),          QStringLiteral("SavePort"),
                   QStringLiteral("OpenPort"),           QStringLiteral("ReadMarketVolatility"),
                   QStringLiteral("ToolsReadTrend"),     QStringLiteral("ToolsVolume"),
                   QStringLiteral("ReadImpliedV"),       QStringLiteral("ToolsPurchase"),
                   QStringLiteral("ToolsSell"),          QStringLiteral("PurchaseStocks"),
                   QStringLiteral("PurchaseCalls"),      QStringLiteral("PurchasePuts"),
                   QStringLiteral("SellStocks"),         QStringLiteral("SellCalls"),
                   QStringLiteral("SellPuts"),           QStringLiteral("ViewChainView"),
                   QStringLiteral("ViewDecimal"),        QStringLiteral("ViewTimeZone"),
                   QStringLiteral("TimeChartShow0"),     QStringLiteral("TimeChartShow1"),
                   QStringLiteral("ViewWhiteBackground")};
    // Commands that would do nothing in this state stay off.
    const int tab = shifter_->currentIndex();
    // Copy takes the chain table's rows on its page, Select All on the pages right of the charts.
    const QAbstractItemView& copied =
        tab == OptionsChain ? static_cast<const QAbstractItemView&>(*dataTable()) : *summaryBox_;
    const QAbstractItemView& selectable =
        tab > ExitChart ? static_cast<const QAbstractItemView&>(*dataTable()) : *summaryBox_;
    if (!selectedRows(copied).empty()) on << QStringLiteral("EditCopy");
    if (!doc_.selection().empty()) on << QStringLiteral("EditClear");
    if (portfolioModel_->rowCount() > 0) on << QStringLiteral("EditClearAll");
    if (selectable.model()->rowCount() > 0) on << QStringLiteral("EditSelectAll");
    if (doc_.selectedChain()) on << QStringLiteral("ToolsLoadHistorical");
    if (!assetsPage_->selectedRows().empty()) on << QStringLiteral("DataLoadChain");
    if (!doc_.montages.empty()) on << QStringLiteral("Strategies");
    if (tab <= ExitChart) on << QStringLiteral("ExportGraphics");
    if (tab == ExerciseChart || tab == ExitChart) {
        if (state.pzoom > 1) on << QStringLiteral("ViewZoomOut");
        if (state.pzoom < 16) on << QStringLiteral("ViewZoomIn");
    } else if (tab == TimeChart) {
        if (state.tzoom > 0.25) on << QStringLiteral("ViewZoomOut");
        if (state.tzoom < 1) on << QStringLiteral("ViewZoomIn");
    }
    return on;
}

void MainWindow::moveClicks(int by) {
    state.theClick = movedClick(state.theClick, by);
    state.timeClick = movedClick(state.timeClick, by);
}

void MainWindow::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const int tab = shifter_->currentIndex();
    const bool control = modifiers & Qt::ControlModifier;
    // The command key of the keyboards this was first made for is Alt here: Control
    // with the arrows already moves the chart.
    const bool command = modifiers & Qt::AltModifier;
    const bool horizontal = key == Qt::Key_Right || key == Qt::Key_Left;
    const int sign = key == Qt::Key_Right ? 1 : -1;
    const bool profitChart = tab == ExerciseChart || tab == ExitChart;
    const bool rows = portfolioModel_->rowCount() > 0;

    if (control && horizontal && profitChart)
        chartMover()->setValue(chartMover()->value() + sign * chartMover()->pageStep());
    if (key == Qt::Key_Y && !control && profitChart) redrawCurrentChart();
    if (command && horizontal) shifter_->setCurrentIndex(std::clamp(tab + sign, 0, 4));
    if (key == Qt::Key_Help || key == Qt::Key_F1) openHelp();
    if (control && horizontal && rows) {
        moveClicks(sign);
        redrawCurrentChart();
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !control && rows) {
        dayMover()->setValue(dayMover()->value() + (key == Qt::Key_Up ? -1 : 1));
        redrawCurrentChart();
    }
    if (key == Qt::Key_D && !control && rows) {
        bool ok = false;
        const double x = state.theClick.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
        showResults(callPGraph()->mapToGlobal(QPoint(0, 0)), ok ? x : Drafting::margin / 2.0,
                    tab == ExitChart);
    }
}

void MainWindow::openHelp() {
    if (!services_.openUrl) return;
    const QString local =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("VexaHelp/help.html"));
    if (QFileInfo::exists(local)) {
        services_.openUrl(QUrl::fromLocalFile(local).toString());
        return;
    }
    // The online page, where the user has given the help server's address.
    QString server = QString::fromStdString(prefs_.helpServer);
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    if (!server.isEmpty()) services_.openUrl(server + QLatin1String(kOnlineHelpPath));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == timeChart()) {
        // The slider keeps its place relative to its range, so a centred slider stays centred.
        QSlider* slider = dayMover();
        const int maximum = std::max(1, static_cast<int>(2 * timeChart()->width() * state.tzoom));
        const double at =
            slider->maximum() > 0 ? static_cast<double>(slider->value()) / slider->maximum() : 0.5;
        slider->setMaximum(maximum);
        slider->setValue(static_cast<int>(std::lround(at * maximum)));
    }
    if (event->type() == QEvent::KeyPress && isActiveWindow()) {
        // The first delivery of a key goes to the focus widget; later ones are the same
        // key handed on to its parents.
        QWidget* focus = QApplication::focusWidget();
        const bool first = watched == (focus ? static_cast<QObject*>(focus) : this);
        auto* key = static_cast<QKeyEvent*>(event);
        const bool typing = qobject_cast<QLineEdit*>(focus) && !(key->modifiers() & ~Qt::ShiftModifier);
        if (first && !typing && focus && focus->window() == this) KeyDown(key->key(), key->modifiers());
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::analyseAsOf(const DateTime& quoteTime) {
    clock_.fix(quoteTime);
    doc_.when = quoteTime;
    if (const ChainPtr chain = doc_.selectedChain()) quoteBar_->showChain(*chain, true);
}

void MainWindow::beginLoad(const QString& what) {
    arrows_->show();
    if (!what.isEmpty()) {
        genText_[5]->setText(what);
        genText_[5]->show();
    }
}

void MainWindow::endLoad() {
    togo_->hide();
    arrows_->hide();
    genText_[5]->hide();
    show();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Q_EMIT activated(this);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    state.charttextsize = width() >= 800 ? 10 : 8;
    // Curves sampled for the old size are stale.
    doTheUpdateThing();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (doc_.isModified()) {
        const SaveAnswer answer =
            services_.askToSave ? services_.askToSave(portfolioTitle()) : SaveAnswer::Discard;
        const bool saved =
            answer == SaveAnswer::Save && services_.savePortfolio && services_.savePortfolio(*this);
        if (answer == SaveAnswer::Cancel || (answer == SaveAnswer::Save && !saved)) {
            event->ignore();
            return;
        }
    }
    prefs_.winWidth = width();
    prefs_.winHeight = height();
    prefs_.columnWidths = dataTable()->columnWidthsText();
    const std::string assetWidths = assetsPage_->columnWidthsText();
    if (!assetWidths.empty()) prefs_.AssetTableWidths = assetWidths;
    QCoreApplication::instance()->removeEventFilter(this);
    Q_EMIT closing(this);
    QMainWindow::closeEvent(event);
}

} // namespace vexa
