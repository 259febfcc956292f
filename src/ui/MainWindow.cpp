/*
 * Builds and runs one document window around its own document object. An underlying pop-up and
 * quote bar sit on top, the portfolio and strategy maker on the left, five tab pages on the right,
 * and a busy row and the result figures below. The document reports changes through the callback
 * given to observe, which documentChanged turns into pop-up, table, title and quote updates; page
 * gestures go the other way as setter calls on the document. Requests the window cannot serve
 * itself, such as trades, history downloads, dropped files and new windows, leave as signals
 * carrying the window. An application-wide event filter turns key presses into KeyDown and
 * time-chart resizes into slider rescaling. closeEvent asks to save and writes sizes back to
 * prefs.
 */
#include "ui/MainWindow.h"

#include "model/Text.h"
#include "ui/DataWindow.h"
#include "ui/PortfolioPanel.h"
#include "ui/PortfolioTableModel.h"
#include "ui/PositionsUndo.h"
#include "ui/ProfitLossCanvas.h"
#include "ui/QuoteBar.h"
#include "ui/StrategyMakerPanel.h"
#include "ui/TableViews.h"
#include "ui/pages/AssetsPage.h"
#include "ui/pages/OptionsChainPage.h"
#include "ui/pages/ProfitLossPage.h"
#include "ui/pages/TimeChartPage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace vexa {
namespace {

// The default size is also the minimum; Qt clamps any later resize, including a saved one, between
// it and kMaximumSize.
constexpr QSize kDefaultSize{810, 465};
constexpr QSize kMaximumSize{1600, 1000};

} // namespace

// buildControls runs before observe, so every widget documentChanged touches already exists when
// the first change arrives.
MainWindow::MainWindow(Preference& prefs, const WindowServices& services, bool placeAtOrigin, QWidget* parent)
    : QMainWindow(parent), prefs_(prefs), services_(services), doc_(prefs, services.clock) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Options Vexa"));
    setMinimumSize(kDefaultSize);
    setMaximumSize(kMaximumSize);
    resize(kDefaultSize);
    buildControls();
    doc_.observe([this](DocumentChange what) { documentChanged(what); });
    history_ = new PositionsHistory(doc_, this);

    if (placeAtOrigin) move(30, 70);
    applyOpeningSize();
    // The day slider starts centred, the same place a switch to the time chart puts it.
    dayMover()->setValue(dayMover()->maximum() / 2);
    // A dataOptions setting above 1 opens on the Assets page, any other on the options chain.
    shifter_->setCurrentIndex(prefs_.dataOptions > 1 ? Assets : OptionsChain);
    dataTable()->showOptionalColumns(prefs_.showSensitivities);
    if (!prefs_.userFont.empty()) setUserFont(QString::fromStdString(prefs_.userFont));
    // Keys are seen as they arrive, whichever control has the focus (see eventFilter).
    QCoreApplication::instance()->installEventFilter(this);
}

MainWindow::~MainWindow() {
    // No key or resize may reach a window whose pages are going.
    QCoreApplication::instance()->removeEventFilter(this);
    // The history refers to the document, which goes before the window's children.
    delete history_;
    history_ = nullptr;
}

// n must be a valid index into genText_; the object name GenText_n is set from it.
void MainWindow::addLabel(int n, QLabel* label) {
    label->setObjectName(QStringLiteral("GenText_%1").arg(n));
    genText_[static_cast<std::size_t>(n)] = label;
}

// Out-of-range numbers, such as -1, give null.
QLabel* MainWindow::genText(int n) const {
    return n >= 0 && n < static_cast<int>(genText_.size()) ? genText_[static_cast<std::size_t>(n)] : nullptr;
}

// Grid rows: 0 holds the pop-up and quote bar, 1 and 2 the portfolio column beside the tab widget,
// 3 the busy row across both columns, and 4 the result labels under the tabs. Column 1 and row 1
// take the spare room.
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
    portfolio_ = new PortfolioPanel(doc_, services_.messenger, central);
    left->addWidget(portfolio_->view(), 1);
    grid->addLayout(left, 1, 0, 2, 1);

    shifter_ = new QTabWidget(central);
    shifter_->setObjectName(QStringLiteral("Shifter"));
    // The pages must exist before the strategy maker, which connects to the time page's
    // trendClicked.
    buildPages(PageContext{doc_, state});
    buildStrategyMaker(left);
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
    // Label 5 is the busy text that beginLoad, endLoad and the time page's busy signal show and
    // hide.
    addLabel(5, loading);
    loading->hide();
    status->addWidget(arrows_);
    status->addWidget(togo_);
    status->addWidget(loading);
    status->addStretch(1);
    // The busy line spans the window, so its texts never push the columns apart (which
    // would resize the charts while they are drawn).
    loading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Nor do they change its height as they show and hide: the time chart, built while it
    // paints, shows them, and a canvas resized by that would be built again, and again.
    for (QWidget* part :
         {static_cast<QWidget*>(arrows_), static_cast<QWidget*>(togo_), static_cast<QWidget*>(loading)}) {
        QSizePolicy policy = part->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        part->setSizePolicy(policy);
    }
    grid->addLayout(status, 3, 0, 1, 2);
    grid->addWidget(buildResultLabels(), 4, 1);
    // Keeps the status row's height whether or not its bars show.
    grid->setRowMinimumHeight(3, 16);

    setCentralWidget(central);

    // documentChanged blocks this pop-up's signals while refilling it, so only a user's choice
    // reaches selectChain.
    connect(currentAsset_, &QComboBox::currentIndexChanged, this, [this](int row) {
        // A failure while showing the chosen chain is reported; the window goes on.
        try {
            doc_.selectChain(row);
        } catch (const std::exception& e) {
            services_.messenger.message(
                failedIn(std::string("The chosen underlying could not be shown: ") + e.what(),
                         "MainWindow.CurrentAsset.Change"));
        }
    });
    // The strategy is rebuilt for the new tab, and the command list changes because several
    // commands depend on the tab.
    connect(shifter_, &QTabWidget::currentChanged, this, [this](int tab) {
        // Today in the middle of the canvas.
        if (tab == TimeChart) dayMover()->setValue((dayMover()->maximum() - dayMover()->minimum()) / 2);
        doTheUpdateThing();
        Q_EMIT commandsChanged();
    });
    connect(portfolio_, &PortfolioPanel::selectionChanged, this, &MainWindow::selectionChanged);
    connect(portfolio_, &PortfolioPanel::commandWanted, this, &MainWindow::commandWanted);
    connect(dataTable(), &ChainTableView::rowDoubleClicked, this, &MainWindow::chainRowDoubleClicked);
    // The window passes itself along so the receiver knows which document the drop was for.
    connect(dataTable(), &ChainTableView::quoteFileDropped, this,
            [this](const QString& path) { Q_EMIT quoteFileDropped(this, path); });
    connect(dataTable()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::commandsChanged);
}

// The five pages of the tab panel, and what their gestures mean to the document.
void MainWindow::buildPages(const PageContext& ctx) {
    // Tab indices follow the order of adding: exercise, time, exit, options chain, assets. KeyDown
    // clamps its tab moves to these five indices.
    exercisePage_ = new ProfitLossPage(ctx, ProfitLossPage::Exercise);
    shifter_->addTab(exercisePage_, QStringLiteral("Exercise Chart"));
    timePage_ = new TimeChartPage(ctx);
    shifter_->addTab(timePage_, QStringLiteral("Time Chart"));
    exitPage_ = new ProfitLossPage(ctx, ProfitLossPage::Exit);
    shifter_->addTab(exitPage_, QStringLiteral("Exit Chart"));
    for (ProfitLossPage* page : {exercisePage_, exitPage_}) {
        // The marked price is shared, so a mark on either profit/loss page redraws both canvases.
        connect(page, &ProfitLossPage::priceMarked, this, [this](double price) {
            doc_.setMarkedPrice(price);
            exercisePage_->canvas()->update();
            exitPage_->canvas()->update();
        });
        connect(page, &ProfitLossPage::resultsRequested, this, [this, page](const QPoint& at, double price) {
            showResults(at, price, page->kind() == ProfitLossPage::Exit);
        });
    }
    connect(timePage_, &TimeChartPage::chartDatePicked, this,
            [this](const DateTime& day) { doc_.setChartDate(day); });
    connect(timePage_, &TimeChartPage::predicted, this,
            [this](const Prediction& prediction) { doc_.setPrediction(prediction); });
    // Ending the busy state hides the arrows and text but leaves togo_ as it was.
    connect(timePage_, &TimeChartPage::busy, this, [this](bool on) {
        if (on) {
            beginLoad(QStringLiteral("Please wait, updating drawing..."));
        } else {
            arrows_->hide();
            genText_[5]->hide();
        }
    });
    // Column widths come from prefs; closeEvent writes the current ones back.
    chainPage_ = new OptionsChainPage(ctx, prefs_.columnWidths);
    shifter_->addTab(chainPage_, QStringLiteral("Options Chain"));
    assetsPage_ = new AssetsPage(ctx, prefs_.AssetTableWidths);
    shifter_->addTab(assetsPage_, QStringLiteral("Assets"));
    connect(assetsPage_, &AssetsPage::chainsWanted, this, [this] { Q_EMIT assetChainsWanted(this); });
    connect(assetsPage_, &AssetsPage::folderDropped, this,
            [this](const QString& folder) { Q_EMIT dayFolderDropped(this, folder); });
    connect(assetsPage_->table()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT commandsChanged(); });
}

// The strategy maker's controls under the portfolio, hidden until strategy mode is on.
void MainWindow::buildStrategyMaker(QVBoxLayout* column) {
    StrategyMakerPanel::Hooks hooks;
    hooks.showTimeChart = [this] {
        // Switching tabs already refreshes through currentChanged, so only an unchanged tab needs
        // an explicit refresh.
        if (shifter_->currentIndex() != TimeChart)
            shifter_->setCurrentIndex(TimeChart);
        else
            timePage_->refresh();
    };
    hooks.confirmEndPoint = [this] { timePage_->confirmEndPoint(); };
    hooks.busy = [this](bool on) {
        arrows_->setVisible(on);
        togo_->setVisible(on);
    };
    hooks.progress = [this](int done, int total) {
        // The total is raised to at least 1 and done capped to it. A report of 0 of 0 shows an
        // empty bar of range 0..1 rather than a busy one.
        togo_->setRange(0, std::max(1, total));
        togo_->setValue(std::min(done, std::max(1, total)));
    };
    hooks.confirmReplace = services_.confirmReplace;
    hooks.found = [this](std::vector<StrategyPtr> found) { doc_.setFoundStrategies(std::move(found)); };
    hooks.replacePortfolio = [this](const Strategy& chosen) { doc_.replacePortfolio(chosen); };
    hooks.openInNewWindow = [this](const Strategy& chosen) {
        // The chosen strategy is copied into a new shared object that leaves with the signal.
        Q_EMIT strategyWantedInNewWindow(this, std::make_shared<const Strategy>(chosen));
    };
    strategyMaker_ = new StrategyMakerPanel(doc_, state, services_.templates, services_.messenger, hooks);
    column->addWidget(strategyMaker_);
    connect(timePage_, &TimeChartPage::trendClicked, strategyMaker_, &StrategyMakerPanel::trendClicked);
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
    // line starts at 1 because Operations takes the first slot; each line fills row line/2,
    // columns 0–2 when even and 3–5 when odd. So Cash Outlay goes to row 0 columns 3–5, the
    // per-share row to row 1 columns 0–2, and Return on Investment, with no US$, to row 2 columns
    // 3–4.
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
    // A saved size counts only when both sides are positive. Otherwise a single screen sizes the
    // window to 85% of its available area: 1920×1040 gives 1632×884, which the maximum clamps to
    // 1600×884. With several screens, or none, the default size stays.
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
PortfolioView* MainWindow::summaryBox() const {
    return portfolio_->view();
}
PortfolioTableModel* MainWindow::portfolioModel() const {
    return portfolio_->model();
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

// Keeps the underlying pop-up, the tables and the charts in step with the document.
void MainWindow::documentChanged(DocumentChange what) {
    switch (what) {
    case DocumentChange::Chains: {
        // Items are renamed in place or appended, in chain order, and the current index follows
        // the document's selection.
        const QSignalBlocker quiet(currentAsset_);
        for (std::size_t i = 0; i < doc_.chainCount(); ++i) {
            const QString caption = QString::fromStdString(text::withoutControls(doc_.chain(i)->asset));
            if (static_cast<int>(i) < currentAsset_->count())
                currentAsset_->setItemText(static_cast<int>(i), caption);
            else
                currentAsset_->addItem(caption);
        }
        currentAsset_->setCurrentIndex(doc_.selectedChainRow());
        // The table, strategy and charts are rebuilt only when the selected chain differs from the
        // one the model shows, so a change that keeps the selection leaves them alone.
        if (chainModel()->chain() != doc_.selectedChain()) {
            updateChainTable(ChainTableModel::Absolute);
            doTheUpdateThing();
            // A chain newly on show fetches its year of daily quotes once.
            const ConstChainPtr shown = doc_.selectedChain();
            if (shown && shown->quotes.empty()) Q_EMIT historyWanted(this);
        }
        Q_EMIT commandsChanged();
        break;
    }
    case DocumentChange::ChainFigures:
        // A new name (the history's file name) shows in the pop-up; new quotes on the charts.
        for (std::size_t i = 0; i < doc_.chainCount() && static_cast<int>(i) < currentAsset_->count(); ++i)
            currentAsset_->setItemText(static_cast<int>(i),
                                       QString::fromStdString(text::withoutControls(doc_.chain(i)->asset)));
        break;
    case DocumentChange::Positions:
        // The portfolio rows and the modified mark in the title follow the positions.
        portfolio_->rebuild(false);
        refreshTitle();
        break;
    case DocumentChange::Cleared:
        portfolio_->clearRows();
        selectionChanged();
        refreshTitle();
        break;
    case DocumentChange::Clock:
        if (const ConstChainPtr chain = doc_.selectedChain())
            quoteBar_->showChain(*chain, doc_.analysedAsOfQuoteTime());
        break;
    // These changes need nothing from the window itself.
    case DocumentChange::Found:
    case DocumentChange::Strategy:
    case DocumentChange::Prediction:
    case DocumentChange::ChartDate:
        break;
    case DocumentChange::Saved:
        refreshTitle();
        break;
    }
}

void MainWindow::setUntitledName(const QString& name) {
    untitled_ = name;
    refreshTitle();
}

QString MainWindow::documentName() const {
    const std::string& file = doc_.portfolio().filename;
    // Without a file the name given by setUntitledName is used; with one, only its file name,
    // without folders.
    return file.empty() ? untitled_ : QFileInfo(QString::fromStdString(file)).fileName();
}

// "Options Vexa - spread.xml — Nasdaq-100 Trust": the portfolio's file (or "Untitled N"),
// the platform's mark while it differs from the file, and the underlying's description.
void MainWindow::refreshTitle() {
    // Qt replaces [*] with its modified mark while windowModified is set and drops it otherwise.
    QString title = QStringLiteral("Options Vexa - ") + documentName() + QStringLiteral("[*]");
    if (!kindTitle_.isEmpty()) title += QStringLiteral(" \u2014 ") + kindTitle_;
    setWindowTitle(title);
    setWindowModified(doc_.isModified());
}

void MainWindow::updateChainTable(ChainTableModel::Form form) {
    // The quote bar, the kind and the revaluation need a chain; the table and its tooltip are
    // updated even without one. Positions are revalued because the kind may change the contract
    // multiple.
    const ConstChainPtr chain = selectedChain();
    chainPage_->showChain(form);
    dataTable()->setToolTip(hasChainRows() ? QString::fromLatin1(kChainHelp) : QString());
    if (!chain) return;
    quoteBar_->showChain(*chain, doc_.analysedAsOfQuoteTime());
    settleUnderlyingKind(*chain);
    if (doc_.hasPositions()) doc_.revalue();
}

// The last known kind whose underlying has the chain's first word sets the contract size;
// for an underlying of no known kind the user is asked once; without an answer it is taken
// as an ordinary equity option.
void MainWindow::settleUnderlyingKind(const Chain& chain) {
    const int row = doc_.selectedChainRow();
    const UnderlyingKind* found = nullptr;
    // The loop keeps the last match, so with two kinds whose assets share a first word the later
    // one wins.
    for (const UnderlyingKindPtr& kind : services_.kinds)
        if (kind && text::sameFirstWord(kind->asset, chain.asset)) found = kind.get();
    // asked holds the answer's shared pointer so found stays valid to the end of the method.
    UnderlyingKindPtr asked;
    if (!found && services_.defineKind && !chain.asset.empty()) {
        asked = services_.defineKind(chain);
        found = asked.get();
    }
    if (!found) {
        doc_.setChainKind(row, "Equity Option", 100);
        return;
    }
    doc_.setChainKind(row, found->type, found->multiple);
    // An empty description leaves the title's kind part as it was.
    if (!found->description.empty()) {
        kindTitle_ = QString::fromStdString(found->description);
        refreshTitle();
    }
}

QString MainWindow::portfolioTitle() const {
    const std::string& file = doc_.portfolio().filename;
    // Unlike documentName, an unsaved portfolio is called plain "Untitled" here; the save prompt
    // uses this.
    return file.empty() ? QStringLiteral("Untitled") : QFileInfo(QString::fromStdString(file)).fileName();
}

bool MainWindow::showQuoteNotation(bool decimal) {
    const ConstChainPtr chain = selectedChain();
    // False tells the caller nothing was shown because no chain is selected.
    if (!chain) return false;
    quoteBar_->showPrices(chain->bid, chain->ask, decimal);
    return true;
}

void MainWindow::chainRowDoubleClicked(int row) {
    const OptionPtr option = chainModel()->optionAt(row);
    if (row < 0 || !hasChainRows()) {
        services_.messenger.beep();
        services_.messenger.message(kNoOperationsFeasible);
        return;
    }
    // A stock row, or an option with neither ask nor bid, asks to buy stock. An option with an ask
    // is bought, one with only a bid sold: a put with ask 0 and bid 1.20 gives SellPuts.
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

void MainWindow::selectionChanged() {
    // The document takes the portfolio's selection first, so the strategy rebuilt next uses it.
    doc_.setSelection(portfolio_->selectedPositions());
    doTheUpdateThing();
    Q_EMIT commandsChanged();
}

void MainWindow::setUserFont(const QString& family) {
    // Only the family changes; each widget keeps its own size and weight. The labels are the
    // QLabels under the window found at call time.
    std::vector<QWidget*> widgets{dataTable(), assetsPage_->table(), summaryBox(), shifter_};
    for (QLabel* label : findChildren<QLabel*>())
        widgets.push_back(label);
    for (QWidget* widget : widgets) {
        QFont font = widget->font();
        font.setFamily(family);
        widget->setFont(font);
    }
}

void MainWindow::doTheUpdateThing() {
    // Returns while the tab widget does not yet exist.
    if (!shifter_) return;
    doc_.buildStrategy(shifter_->currentIndex());
    redrawCurrentChart();
}

void MainWindow::redrawCurrentChart() {
    // Only the three chart pages redraw; the table pages are left alone.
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

void MainWindow::zoom(bool in) {
    const int tab = shifter_->currentIndex();
    if (tab == ExerciseChart || tab == ExitChart) {
        // Price zoom steps by doubling or halving and stops at 16 going in and at 1 going out.
        if (in && state.pzoom < 16) state.pzoom *= 2;
        if (!in && state.pzoom > 1) state.pzoom /= 2;
        // Zoomed around the predicted price as it is now; a later click keeps the view.
        state.pcentre = doc_.markedPrice().value_or(0.0);
    } else if (tab == TimeChart) {
        const ConstChainPtr chain = selectedChain();
        // Time zoom stays within 0.25 to 1. Zooming in doubles tzoom, the chain's span and the
        // slider's maximum together, so tzoom 0.5, span 180 and maximum 800 become 1, 360 and
        // 1600.
        const bool can = in ? state.tzoom < 1 : state.tzoom > 0.25;
        if (chain && can) {
            const double factor = in ? 2 : 0.5;
            state.tzoom *= factor;
            doc_.setChainSpan(doc_.selectedChainRow(), static_cast<std::int32_t>(chain->span * factor));
            dayMover()->setMaximum(static_cast<int>(dayMover()->maximum() * factor));
        }
    }
    redrawCurrentChart();
    Q_EMIT commandsChanged();
}

void MainWindow::backgroundChanged() {
    // The cached picture is dropped so the time chart is drawn afresh.
    timePage_->forgetPicture();
    redrawCurrentChart();
}

void MainWindow::showExitBands(bool exit) {
    state.exitBands = exit;
    doTheUpdateThing();
}

void MainWindow::showResults(const QPoint& global, double price, bool exit) {
    // Nothing shows without positions or before the page's plot is valid. The exit chart values at
    // the document's valuation date, the exercise chart at now().
    if (!doc_.hasPositions()) return;
    const ProfitLossPage* page = exit ? exitPage_ : exercisePage_;
    if (!page->plot().valid()) return;
    const Strategy& s = doc_.strategy();
    const double result =
        exit ? s.findExitResult(price, doc_.valuationDate(), valuationOf(doc_)) : s.findResult(price, now());
    // The data window is made once and kept through a QPointer, which turns null if it is deleted.
    if (!dataWindow_) {
        dataWindow_ = new DataWindow(this);
        // Closing it nudges the slider, which redraws the chart.
        connect(dataWindow_, &DataWindow::closed, this,
                [this] { chartMover()->setValue(chartMover()->value() + 1); });
    }
    dataWindow_->showFigures(resultFigures(s, price, result), global,
                             Drafting::outlookText(page->chartInput().outlook));
}

QStringList MainWindow::EnableMenuItems() const {
    QStringList on{QStringLiteral("LoadFromDIsk"),
                   QStringLiteral("LoadFromWWW"),
                   QStringLiteral("DataDelayedQuotes"),
                   QStringLiteral("FileClose"),
                   QStringLiteral("SavePort"),
                   QStringLiteral("OpenPort"),
                   QStringLiteral("ReadMarketVolatility"),
                   QStringLiteral("ToolsReadTrend"),
                   QStringLiteral("ToolsVolume"),
                   QStringLiteral("ReadImpliedV"),
                   QStringLiteral("ToolsPurchase"),
                   QStringLiteral("ToolsSell"),
                   QStringLiteral("PurchaseStocks"),
                   QStringLiteral("PurchaseCalls"),
                   QStringLiteral("PurchasePuts"),
                   QStringLiteral("SellStocks"),
                   QStringLiteral("SellCalls"),
                   QStringLiteral("SellPuts"),
                   QStringLiteral("ViewChainView"),
                   QStringLiteral("ViewDecimal"),
                   QStringLiteral("ViewTimeZone"),
                   QStringLiteral("TimeChartShow0"),
                   QStringLiteral("TimeChartShow1"),
                   QStringLiteral("ViewWhiteBackground")};
    // Commands that would do nothing in this state stay off.
    const int tab = shifter_->currentIndex();
    // Copy takes the chain table's rows on its page, Select All on the pages right of the charts.
    const bool copiesChain = tab == OptionsChain;
    // The selection model may be null; then no chain rows count as selected.
    const bool chainRowsSelected =
        dataTable()->selectionModel() && !dataTable()->selectionModel()->selectedIndexes().isEmpty();
    if (copiesChain ? chainRowsSelected : portfolio_->hasSelectedRows()) on << QStringLiteral("EditCopy");
    if (!doc_.selection().empty()) on << QStringLiteral("EditClear");
    if (portfolio_->rowCount() > 0) on << QStringLiteral("EditClearAll");
    const int selectable = tab > ExitChart ? dataTable()->model()->rowCount() : portfolio_->rowCount();
    if (selectable > 0) on << QStringLiteral("EditSelectAll");
    if (doc_.selectedChain()) on << QStringLiteral("ToolsLoadHistorical");
    if (!assetsPage_->selectedRows().empty()) on << QStringLiteral("DataLoadChain");
    if (doc_.chainCount() > 0) on << QStringLiteral("Strategies") << QStringLiteral("DataRefreshQuotes");
    if (doc_.hasPositions()) on << QStringLiteral("ToolsReplay");
    // The window as a picture on any page; the chart alone on the chart pages.
    on << QStringLiteral("ExportGraphics");
    if (tab <= ExitChart) on << QStringLiteral("ExportChart");
    if (tab == ExerciseChart || tab == ExitChart) {
        // The zoom commands mirror the bounds zoom() enforces.
        if (state.pzoom > 1) on << QStringLiteral("ViewZoomOut");
        if (state.pzoom < 16) on << QStringLiteral("ViewZoomIn");
    } else if (tab == TimeChart) {
        if (state.tzoom > 0.25) on << QStringLiteral("ViewZoomOut");
        if (state.tzoom < 1) on << QStringLiteral("ViewZoomIn");
    }
    return on;
}

// Control with the arrows moves the marks one pixel: the marked price on the profit/loss
// charts and the pick on the time chart.
void MainWindow::moveMarks(int pixels) {
    // The marked price moves only when there is one; the time chart's pick moves in any case.
    if (const std::optional<double> price = doc_.markedPrice())
        doc_.setMarkedPrice(exercisePage_->nudged(*price, pixels));
    timePage_->nudgePick(pixels);
}

void MainWindow::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const int tab = shifter_->currentIndex();
    // The checks below are independent, so one key can do several things. Control+Right on the
    // exercise chart with positions pages the slider, moves the marks one pixel and redraws.
    const bool control = modifiers & Qt::ControlModifier;
    // The command key of the keyboards this was first made for is Alt here: Control
    // with the arrows already moves the chart.
    const bool command = modifiers & Qt::AltModifier;
    const bool horizontal = key == Qt::Key_Right || key == Qt::Key_Left;
    const int sign = key == Qt::Key_Right ? 1 : -1;
    const bool profitChart = tab == ExerciseChart || tab == ExitChart;
    const bool rows = portfolio_->rowCount() > 0;

    if (control && horizontal && profitChart)
        chartMover()->setValue(chartMover()->value() + sign * chartMover()->pageStep());
    if (key == Qt::Key_Y && !control && profitChart) redrawCurrentChart();
    // The clamp keeps Alt+Left on the first tab and Alt+Right on the last.
    if (command && horizontal) shifter_->setCurrentIndex(std::clamp(tab + sign, 0, 4));
    if (key == Qt::Key_Help || key == Qt::Key_F1) openHelp();
    if (control && horizontal && rows) {
        moveMarks(sign);
        redrawCurrentChart();
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !control && rows) {
        // Up moves the day slider one step toward its minimum, Down toward its maximum.
        dayMover()->setValue(dayMover()->value() + (key == Qt::Key_Up ? -1 : 1));
        redrawCurrentChart();
    }
    if (key == Qt::Key_D && !control && rows) {
        // Without a marked price, the underlying's: its bid, or its ask when no one bids.
        const ConstChainPtr chain = doc_.selectedChain();
        // With bid 0 and ask 5.10 the quote is 5.10; with no mark and both at 0 nothing shows.
        const double quoted = chain ? (chain->bid > 0 ? chain->bid : chain->ask) : 0.0;
        if (doc_.markedPrice() || quoted > 0)
            showResults(callPGraph()->mapToGlobal(QPoint(0, 0)), doc_.markedPrice().value_or(quoted),
                        tab == ExitChart);
    }
}

void MainWindow::openHelp() {
    if (services_.openHelp) services_.openHelp();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == timeChart()) {
        // The slider keeps its place relative to its range, so a centred slider stays centred.
        QSlider* slider = dayMover();
        // The new maximum is twice the chart's width times tzoom, at least 1. For width 400 and
        // tzoom 0.5 it is 400, and a value of 200 on the old maximum 800 (a quarter) becomes 100.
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
        // Unmodified or shifted typing into a line edit is left to the field, so letters such as Y
        // and D are not taken as commands there.
        const bool typing = qobject_cast<QLineEdit*>(focus) && !(key->modifiers() & ~Qt::ShiftModifier);
        // Keys for other windows, or with nothing focused, are skipped.
        if (first && !typing && focus && focus->window() == this) KeyDown(key->key(), key->modifiers());
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::beginLoad(const QString& what) {
    arrows_->show();
    // An empty text shows only the arrows and leaves the label as it was.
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
    // Emitted only when the window gains activation, not when it loses it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Q_EMIT activated(this);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Text size 10 from 800 pixels wide, else 8; the default width 810 gives 10.
    state.charttextsize = width() >= 800 ? 10 : 8;
    // Curves sampled for the old size are stale.
    doTheUpdateThing();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (doc_.isModified()) {
        // Without an askToSave hook the changes are discarded; a save counts only when
        // savePortfolio exists and returns true.
        const SaveAnswer answer =
            services_.askToSave ? services_.askToSave(portfolioTitle()) : SaveAnswer::Discard;
        const bool saved =
            answer == SaveAnswer::Save && services_.savePortfolio && services_.savePortfolio(*this);
        // Cancel, or a save that failed, keeps the window open with nothing written to prefs.
        if (answer == SaveAnswer::Cancel || (answer == SaveAnswer::Save && !saved)) {
            event->ignore();
            return;
        }
    }
    prefs_.winWidth = width();
    prefs_.winHeight = height();
    prefs_.columnWidths = dataTable()->columnWidthsText();
    const std::string assetWidths = assetsPage_->columnWidthsText();
    // An empty width text leaves the stored asset widths as they were.
    if (!assetWidths.empty()) prefs_.AssetTableWidths = assetWidths;
    // The filter is removed before the closing signal so no further keys reach a window being
    // closed.
    QCoreApplication::instance()->removeEventFilter(this);
    Q_EMIT closing(this);
    QMainWindow::closeEvent(event);
}

} // namespace vexa
