#include "ui/MainWindow.h"

#include "model/Text.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <cmath>
#include <initializer_list>

namespace vexa {
namespace {

constexpr QSize kDefaultSize{810, 465};
constexpr QSize kMaximumSize{1600, 1000};

QTableView* placeholderTable(const char* name, QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setObjectName(QString::fromLatin1(name));
    return table;
}

QWidget* placeholderPage(const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

} // namespace

MainWindow::MainWindow(Preference& prefs, bool placeAtOrigin, QWidget* parent)
    : QMainWindow(parent), prefs_(prefs) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Options Vexa"));
    setMinimumSize(kDefaultSize);
    setMaximumSize(kMaximumSize);
    resize(kDefaultSize);
    buildControls();

    if (placeAtOrigin) move(30, 70);
    applyOpeningSize();
    shifter_->setCurrentIndex(prefs_.dataOptions > 1 ? Assets : OptionsChain);
    if (!prefs_.userFont.empty()) {
        QFont font = shifter_->font();
        font.setFamily(QString::fromStdString(prefs_.userFont));
        shifter_->setFont(font);
    }
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls() {
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(2, 2, 10, 6);
    grid->setHorizontalSpacing(10);

    currentAsset_ = new QComboBox(central);
    currentAsset_->setObjectName(QStringLiteral("CurrentAsset"));
    currentAsset_->setFixedWidth(186);
    grid->addWidget(currentAsset_, 0, 0);

    summaryBox_ = placeholderTable("SummaryBox", central);
    summaryBox_->setFixedWidth(190);
    grid->addWidget(summaryBox_, 1, 0);

    shifter_ = new QTabWidget(central);
    shifter_->setObjectName(QStringLiteral("Shifter"));
    shifter_->addTab(placeholderPage("CallPGraph"), QStringLiteral("Exercise Chart"));
    shifter_->addTab(placeholderPage("TimeChart"), QStringLiteral("Time Chart"));
    shifter_->addTab(placeholderPage("ValuePrice"), QStringLiteral("Exit Chart"));
    dataTable_ = placeholderTable("DataTable", nullptr);
    shifter_->addTab(dataTable_, QStringLiteral("Options Chain"));
    assetTable_ = placeholderTable("AssetTable", nullptr);
    shifter_->addTab(assetTable_, QStringLiteral("Assets"));
    grid->addWidget(shifter_, 0, 1, 3, 1);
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
    status->addWidget(arrows_);
    status->addWidget(togo_);
    status->addStretch(1);
    grid->addLayout(status, 2, 0);
    // Keeps the status row's height whether or not its bars show.
    grid->setRowMinimumHeight(2, 16);

    setCentralWidget(central);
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

void MainWindow::addChain(const ChainPtr& chain) {
    const QString caption = QString::fromStdString(chain->asset);
    bool matched = false;
    for (std::size_t i = 0; i < montages.size(); ++i) {
        if (!text::equalsIgnoreCase(montages[i]->asset, chain->asset)) continue;
        matched = true;
        if (montages[i]->chainDate < chain->chainDate) {
            montages[i] = chain;
            currentAsset_->setItemText(static_cast<int>(i), caption);
        }
    }
    if (!matched) {
        montages.push_back(chain);
        currentAsset_->addItem(caption);
    }
    currentAsset_->setCurrentIndex(currentAsset_->count() - 1);
}

void MainWindow::setUserFont(const QString& family) {
    for (QWidget* widget : std::initializer_list<QWidget*>{dataTable_, summaryBox_, shifter_}) {
        QFont font = widget->font();
        font.setFamily(family);
        widget->setFont(font);
    }
}

void MainWindow::beginLoad() {
    arrows_->show();
}

void MainWindow::endLoad() {
    togo_->hide();
    arrows_->hide();
    show();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Q_EMIT activated(this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    prefs_.winWidth = width();
    prefs_.winHeight = height();
    Q_EMIT closing(this);
    QMainWindow::closeEvent(event);
}

} // namespace vexa
