#include "ui/StrategyMakerPanel.h"

#include "model/Format.h"
#include "model/Text.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vexa {
namespace {

constexpr int kTimerPeriod = 2000; // ms from the trend click to its confirmation

const char* const kCriteria[] = {"Maximum Profit", "Minimize Risk", "Best Average Profits"};
const char* const kCriteriaTags[] = {
    ("This selection picks the best strategy based on the maximum profit that you may obtain at any given "
     "point."),
    "This selection chooses the strategy with the smallest loss at any given moment.",
    "This selection picks the strategy with the best average profits along the predicted price."};

// The columns of the strategies found: the name, then the cost (findCost, the opening
// cash, negative when paid out), the maximum, minimum and average results and the worst
// result at expiration, each in the form `vexa-cli search` prints its figures.
enum FoundColumn {
    kNameColumn,
    kCostColumn,
    kMaxColumn,
    kMinColumn,
    kAverageColumn,
    kWorstColumn,
    kFoundColumns
};

QString foundFigure(double value) {
    return QString::fromStdString(formatNumber(value, "0.00"));
}

// The worst result at expiration, "unlimited" where the loss has no bound.
QString worstFigure(double worst) {
    return std::isinf(worst) && worst < 0 ? QStringLiteral("unlimited") : foundFigure(worst);
}

// A chain the search may read while the window goes on changing its own.
ChainPtr deepCopy(const Chain& chain) {
    auto copy = std::make_shared<Chain>(chain);
    for (OptionPtr& o : copy->loadedOptions)
        if (o) o = o->cloneOption();
    if (chain.underlying) copy->underlying = chain.underlying->clone();
    return copy;
}

} // namespace

// One search on its own thread. Progress is handed to the panel on the interface thread.
struct StrategyMakerPanel::Job : ProgressSink {
    StrategyMakerPanel* panel = nullptr;
    ConstChainPtr startedFor; // the document's chain when the search began
    ChainPtr chain;           // the copy the search reads
    std::vector<StrategyPtr> templates;
    Preference prefs;
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    int total = 0;
    std::thread thread;

    void advance(std::int64_t amount) override {
        const int now = done += static_cast<int>(amount);
        QMetaObject::invokeMethod(
            panel,
            [p = panel, now, total = total] { p->hooks_.progress ? p->hooks_.progress(now, total) : void(); },
            Qt::QueuedConnection);
    }
    bool cancelled() const override { return stop.load(); }
};

StrategyMakerPanel::StrategyMakerPanel(const Document& doc, WindowState& state,
                                       const std::vector<StrategyPtr>& templates, Messenger& messenger,
                                       Hooks hooks, QWidget* parent)
    : QWidget(parent), doc_(doc), state_(state), templates_(templates), messenger_(messenger),
      hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("StrategyMaker"));
    selector_ = new QComboBox(this);
    selector_->setObjectName(QStringLiteral("StratSelector"));
    // Long strategy names must not widen the column: the charts beside it, and the points
    // marked on them, keep their size.
    selector_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    selector_->setMinimumContentsLength(12);
    selector_->setFixedWidth(178);
    selector_->setPlaceholderText(QStringLiteral("Choose a strategy"));
    // The drop-down list is a table: beside each name its cost and results, so the
    // candidates compare without choosing each one. The closed box shows the name only.
    auto* list = new QTableView(selector_);
    list->setObjectName(QStringLiteral("StratList"));
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(false);
    list->setWordWrap(false);
    list->setCornerButtonEnabled(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->verticalHeader()->hide();
    list->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->horizontalHeader()->setHighlightSections(false);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    selector_->setView(list);
    box_ = new QGroupBox(QStringLiteral("Strategy Maker"), this);
    box_->setObjectName(QStringLiteral("StratBox"));
    risk_ = new QComboBox(box_);
    risk_->setObjectName(QStringLiteral("RiskSelector"));
    risk_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    for (int i = 0; i < 3; ++i)
        risk_->addItem(QString::fromLatin1(kCriteria[i]), QString::fromLatin1(kCriteriaTags[i]));
    risk_->setCurrentIndex(0);
    auto* amountText = new QLabel(QStringLiteral("Amount"), box_);
    amountText->setObjectName(QStringLiteral("StratText"));
    auto* unit = new QLabel(QStringLiteral("US$"), box_);
    unit->setObjectName(QStringLiteral("GenText_2"));
    amount_ = new QLineEdit(QStringLiteral("0.00"), box_);
    amount_->setObjectName(QStringLiteral("StratAmount"));
    amount_->setAlignment(Qt::AlignRight);
    calculate_ = new QPushButton(QStringLiteral("Calculate"), box_);
    calculate_->setObjectName(QStringLiteral("CalcStrat"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), box_);
    cancel_->setObjectName(QStringLiteral("CancelStrat"));
    cancel_->hide();
    auto* grid = new QGridLayout(box_);
    grid->addWidget(risk_, 0, 0, 1, 3);
    grid->addWidget(amountText, 1, 0);
    grid->addWidget(unit, 1, 1);
    grid->addWidget(amount_, 1, 2);
    grid->addWidget(cancel_, 2, 0, 1, 2);
    grid->addWidget(calculate_, 2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(selector_);
    layout->addWidget(box_);
    setFixedWidth(190);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("StratTimer"));
    timer_->setSingleShot(true);
    timer_->setInterval(kTimerPeriod);
    connect(timer_, &QTimer::timeout, this, &StrategyMakerPanel::endPointConfirmed);
    connect(calculate_, &QPushButton::clicked, this, &StrategyMakerPanel::calculate);
    connect(cancel_, &QPushButton::clicked, this, &StrategyMakerPanel::cancel);
    connect(selector_, &QComboBox::activated, this, &StrategyMakerPanel::choose);
    // The help tags follow the selected row when the pointer comes over the menus.
    risk_->installEventFilter(this);
    selector_->installEventFilter(this);
    risk_->setToolTip(risk_->currentData().toString());
    connect(risk_, &QComboBox::currentIndexChanged, this,
            [this] { risk_->setToolTip(risk_->currentData().toString()); });
    hide();
}

StrategyMakerPanel::~StrategyMakerPanel() {
    if (job_) {
        job_->stop = true;
        if (job_->thread.joinable()) job_->thread.join();
    }
}

bool StrategyMakerPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter) {
        auto* menu = qobject_cast<QComboBox*>(watched);
        if (menu && menu->count() > 0 && menu->currentIndex() >= 0)
            menu->setToolTip(menu->itemData(menu->currentIndex()).toString());
    }
    return QWidget::eventFilter(watched, event);
}

void StrategyMakerPanel::setMode(bool on) {
    state_.strategyMode = on;
    state_.clickedTrend = false;
    if (on) {
        if (hooks_.showTimeChart) hooks_.showTimeChart();
        selector_->clear();
        selector_->hide();
        box_->show();
        show();
    } else {
        hide();
    }
}

void StrategyMakerPanel::trendClicked() {
    timer_->start();
}

void StrategyMakerPanel::endPointConfirmed() {
    if (hooks_.confirmEndPoint) hooks_.confirmEndPoint();
}

void StrategyMakerPanel::calculate() {
    // "Calculate" before the timer has confirmed the click confirms it now.
    if (timer_->isActive()) {
        timer_->stop();
        endPointConfirmed();
    }
    if (!state_.clickedTrend || !doc_.prediction()) {
        messenger_.message(kClickTrendFirst);
        return;
    }
    const ConstChainPtr chain = doc_.selectedChain();
    if (!chain || job_) return;
    bool ok = false;
    const double budget = amount_->text().toDouble(&ok);
    // 0 searches at one lot of each leg (the quantities as built); an amount below 0 or a
    // text that is no number is refused.
    if (!ok || !(budget >= 0) || !std::isfinite(budget)) {
        messenger_.message(kStrategyAmountNotBelowZero);
        return;
    }

    auto job = std::make_unique<Job>();
    job->panel = this;
    job->startedFor = chain;
    job->chain = deepCopy(*chain);
    for (const StrategyPtr& t : templates_)
        if (t) job->templates.push_back(std::make_shared<Strategy>(*t));
    job->prefs = doc_.prefs();
    job->total = static_cast<int>(job->templates.size());
    const auto criterion = static_cast<SearchCriterion>(std::max(0, risk_->currentIndex()));
    const Prediction prediction = *doc_.prediction();
    const DateTime now = doc_.now();
    Job* running = job.get();
    job_ = std::move(job);
    if (hooks_.busy) hooks_.busy(true);
    if (hooks_.progress) hooks_.progress(0, running->total);
    calculate_->setEnabled(false);
    cancel_->show();
    running->thread = std::thread([running, prediction, criterion, now, budget] {
        SearchResult result;
        try {
            const SearchInput input{*running->chain, prediction, criterion, running->prefs, now};
            result = Globals::runStrategies(running->templates, input, budget, running);
        } catch (...) {
            result = {};
        }
        QMetaObject::invokeMethod(
            running->panel,
            [running, result = std::move(result)]() { running->panel->finish(running, result); },
            Qt::QueuedConnection);
    });
}

void StrategyMakerPanel::cancel() {
    if (job_) job_->stop = true;
}

void StrategyMakerPanel::finish(Job* job, const SearchResult& result) {
    if (job != job_.get()) return;
    std::unique_ptr<Job> done = std::move(job_);
    if (done->thread.joinable()) done->thread.join();
    calculate_->setEnabled(true);
    cancel_->hide();
    if (hooks_.busy) hooks_.busy(false);
    // A search that was stopped, or that was made for a chain the window no longer shows,
    // has nothing to offer.
    const bool current = !done->stop && doc_.selectedChain() == done->startedFor;
    if (current) showFound(result);
    Q_EMIT searchFinished();
}

void StrategyMakerPanel::showFound(const SearchResult& result) {
    if (hooks_.found) hooks_.found(result.foundStrategies);
    selector_->clear();
    for (const FoundRow& row : result.rows)
        selector_->addItem(QString::fromStdString(row.text), QString::fromStdString(row.tag));
    showFigures(result);
    selector_->show();
    if (result.foundStrategies.empty()) return;
    // Positions the window holds are not replaced, nor asked about, as the search ends: the
    // question comes when the user picks a strategy from the list.
    if (doc_.hasPositions() && hooks_.confirmReplace) {
        const QSignalBlocker quiet(selector_);
        selector_->setCurrentIndex(-1);
        return;
    }
    selector_->setCurrentIndex(0);
    choose(0);
}

void StrategyMakerPanel::showFigures(const SearchResult& result) {
    auto* model = qobject_cast<QStandardItemModel*>(selector_->model());
    auto* list = qobject_cast<QTableView*>(selector_->view());
    if (!model || !list) return;
    model->setColumnCount(kFoundColumns);
    model->setHorizontalHeaderLabels({QStringLiteral("Strategy"), QStringLiteral("Cost"),
                                      QStringLiteral("Max"), QStringLiteral("Min"), QStringLiteral("Average"),
                                      QStringLiteral("Worst at Exp.")});
    model->horizontalHeaderItem(kCostColumn)
        ->setToolTip(QStringLiteral("The cash of opening the positions, US$; a negative cost is paid out."));
    model->horizontalHeaderItem(kMaxColumn)
        ->setToolTip(QStringLiteral("The largest result on the way to the predicted price, US$."));
    model->horizontalHeaderItem(kMinColumn)
        ->setToolTip(QStringLiteral("The smallest result on the way to the predicted price, US$."));
    model->horizontalHeaderItem(kAverageColumn)
        ->setToolTip(QStringLiteral("The average result on the way to the predicted price, US$."));
    model->horizontalHeaderItem(kWorstColumn)
        ->setToolTip(QStringLiteral("The worst result at expiration at any price of the underlying, US$; "
                                    "unlimited where the loss has no bound."));
    const int rows = std::min(model->rowCount(), static_cast<int>(result.foundStrategies.size()));
    // At expiration: every position still open now, each at its own expiration.
    const DateTime now = doc_.now();
    for (int row = 0; row < rows; ++row) {
        const StrategyPtr& s = result.foundStrategies[static_cast<std::size_t>(row)];
        if (!s) continue;
        const QString figures[] = {foundFigure(s->findCost()), foundFigure(s->maxValue),
                                   foundFigure(s->minValue), foundFigure(s->average),
                                   worstFigure(s->worstAtExpiration(now))};
        for (int column = kCostColumn; column < kFoundColumns; ++column) {
            auto* item = new QStandardItem(figures[column - kCostColumn]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            model->setItem(row, column, item);
        }
    }
    // The list may be wider than the box, never narrower than its columns, with room for a
    // scroll bar when the screen is too short for every row; without one the names take
    // the room.
    const QAbstractItemView* cells = list;
    QHeaderView* header = list->horizontalHeader();
    header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    int columns = 0;
    for (int column = 0; column < kFoundColumns; ++column)
        columns += std::max(cells->sizeHintForColumn(column), header->sectionSizeHint(column));
    list->setMinimumWidth(columns + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width());
}

void StrategyMakerPanel::choose(int row) {
    const std::vector<StrategyPtr>& found = doc_.foundStrategies();
    if (row < 0 || static_cast<std::size_t>(row) >= found.size()) return;
    const StrategyPtr chosen = found[static_cast<std::size_t>(row)];
    if (!chosen) return;
    if (doc_.hasPositions() && hooks_.confirmReplace) {
        switch (hooks_.confirmReplace(doc_.isModified())) {
        case ReplaceAnswer::Cancel:
            return;
        case ReplaceAnswer::NewWindow:
            if (hooks_.openInNewWindow) hooks_.openInNewWindow(*chosen);
            return;
        case ReplaceAnswer::Replace:
            break;
        }
    }
    if (hooks_.replacePortfolio) hooks_.replacePortfolio(*chosen);
}

} // namespace vexa
