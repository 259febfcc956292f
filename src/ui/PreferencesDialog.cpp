#include "ui/PreferencesDialog.h"

#include "marketdata/DelayedQuotes.h"
#include "model/Format.h"
#include "model/Messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vexa {
namespace {

const char* const kDataOptions[] = {"Open the QuoteTable.dat file in program folder.",
                                    "Open the Quote Table file elsewhere in computer.",
                                    "Download EOD data from the web.", "Do nothing."};

QString numberText(double v) {
    return QString::fromStdString(decimalText(v));
}

// Numbers as the files write them: "." the decimal point, no thousands separators.
QLocale numberLocale() {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return c;
}

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

QWidget* page(QTabWidget* tabs, const QString& title) {
    auto* w = new QWidget;
    tabs->addTab(w, title);
    return w;
}

} // namespace

PreferencesDialog::PreferencesDialog(Preference& prefs, std::vector<StrategyPtr>& templates,
                                     std::function<QString(const QString&)> chooseFolder, QWidget* parent)
    : QDialog(parent), prefs_(prefs), templates_(templates), chooseFolder_(std::move(chooseFolder)) {
    setObjectName(QStringLiteral("PreferencesDialog"));
    setWindowTitle(QStringLiteral("Preferences"));
    resize(420, 380);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("Prefswitcher"));

    auto* general = new QGridLayout(page(tabs_, QStringLiteral("General")));
    // Every time zone is within a day of New York's; the rate is shown in per cent; a
    // maximum delay of 0 or less would refuse every quote file as too old.
    addNumberField(
        general, 0,
        {nullptr, "Hour Difference with USA ET", &Preference::lag, 1, -24, 24, true, kTakesHoursWithinADay},
        "TimeZone", "hours");
    addNumberField(general, 1,
                   {nullptr, "Maximum Loss", &Preference::maxLoss, 1, 0, kUnbounded, true, kTakesDollars},
                   "MaxLoss", "US$");
    // Off, the search also keeps the maximum loss at expiration at every price.
    pathOnlyLoss_ = new QCheckBox(QStringLiteral("Maximum loss only along the drawn path"));
    pathOnlyLoss_->setObjectName(QStringLiteral("MaxLossPathOnly"));
    general->addWidget(pathOnlyLoss_, 2, 0, 1, 3);
    addNumberField(
        general, 3,
        {nullptr, "Risk Free Interest Rate for US$", &Preference::rfRate, 100, 0, 100, true, kTakesPerCent},
        "RiskFreeRate", "%");
    // How volatilities are implied and options valued.
    general->addWidget(new QLabel(QStringLiteral("Pricing model")), 4, 0);
    pricing_ = new QComboBox;
    pricing_->setObjectName(QStringLiteral("PricingModel"));
    pricing_->addItem(QStringLiteral("Market (forward from quotes)"));
    pricing_->addItem(QStringLiteral("Ten-step tree (carry = rate)"));
    pricing_->setToolTip(QStringLiteral(
        "Market: each expiration's rate and forward price are fitted to its own calls and puts, index "
        "options are European, and volatilities are implied from the middle of bid and ask. As "
        "specified: the risk-free rate above for rate and carry, every option American on a 10-step "
        "tree, volatilities from the bid."));
    general->addWidget(pricing_, 4, 1, 1, 2);
    addNumberField(general, 5,
                   {nullptr, "Maximum Delay for Data", &Preference::maxLapse, 1, 0, kUnbounded, false,
                    kTakesHoursAboveZero},
                   "MaxDataLapse", "hours");
    general->addWidget(new QLabel(QStringLiteral("When opening a new Data Window:")), 6, 0, 1, 3);
    dataOptions_ = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(kDataOptions[i]));
        option->setObjectName(QStringLiteral("DataOptions_%1").arg(i));
        dataOptions_->addButton(option, i);
        general->addWidget(option, 7 + i, 0, 1, 3);
    }
    general->setRowStretch(11, 1);

    auto* commissions = new QGridLayout(page(tabs_, QStringLiteral("Commissions")));
    addNumberField(commissions, 0,
                   {nullptr, "Flat Fee", &Preference::flatFee, 1, 0, kUnbounded, true, kTakesDollars},
                   "Flatfee", "US$");
    addNumberField(commissions, 1,
                   {nullptr, "Cost per Contract", &Preference::CperT, 1, 0, kUnbounded, true, kTakesDollars},
                   "CostTrans", "US$");
    commissions->setRowStretch(2, 1);

    auto* strategies = new QVBoxLayout(page(tabs_, QStringLiteral("Strategies")));
    strategies->addWidget(new QLabel(QStringLiteral("Enable the following strategies:")));
    table_ = new QTableWidget(0, 3);
    table_->setObjectName(QStringLiteral("StratTable"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral(" "), QStringLiteral("Name:"), QStringLiteral("Description")});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setColumnWidth(0, 30);
    table_->setColumnWidth(1, 120);
    table_->horizontalHeader()->setStretchLastSection(true);
    strategies->addWidget(table_);
    // A switch takes effect at once, whatever button closes the dialog.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != 0) return;
        const auto row = static_cast<std::size_t>(item->row());
        if (row < templates_.size() && templates_[row])
            templates_[row]->enabled = item->checkState() == Qt::Checked;
    });

    auto* leaps = new QVBoxLayout(page(tabs_, QStringLiteral("LEAPs")));
    longTerm_ = new QCheckBox(QStringLiteral("Enable Long-Term Options"));
    longTerm_->setObjectName(QStringLiteral("LTEn"));
    leaps->addWidget(longTerm_);
    leaps->addStretch(1);

    auto* dataTab = new QGridLayout(page(tabs_, QStringLiteral("Data")));
    const struct {
        const char* label;
        const char* name;
    } texts[] = {{"URL for CBOE data", "CBOE_URL"},
                 {"Data Folder Path", "dataPath"},
                 {"Historical Quotes link", "Historical"},
                 {"Delayed quotes service", "DelayedQuotes"},
                 {"Help server", "HelpServer"},
                 {"Options education site", "ExchangeSite"},
                 {"EOD data service site", "DataServiceSite"},
                 {"EOD data subscription page", "SubscribePage"},
                 {"EOD data download server", "EodServer"}};
    int row = 0;
    for (const auto& t : texts) {
        dataTab->addWidget(new QLabel(QString::fromLatin1(t.label)), row++, 0, 1, 2);
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(t.name));
        dataTab->addWidget(edit, row, 0);
        if (std::string_view(t.name) == "dataPath") {
            auto* choose = new QPushButton(QStringLiteral("..."));
            choose->setObjectName(QStringLiteral("DataButton"));
            choose->setFixedWidth(28);
            dataTab->addWidget(choose, row, 1);
            connect(choose, &QPushButton::clicked, this, [this, edit] {
                if (!chooseFolder_) return;
                const QString folder = chooseFolder_(edit->text());
                if (!folder.isEmpty()) edit->setText(QDir(folder).absolutePath());
            });
        }
        ++row;
    }
    field("CBOE_URL")->setReadOnly(true);
    dataTab->setRowStretch(row, 1);

    warning_ = new QLabel(this);
    warning_->setObjectName(QStringLiteral("Warning"));
    warning_->setWordWrap(true);
    warning_->setStyleSheet(QStringLiteral("color: rgb(170, 0, 0);"));
    warning_->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("Cool"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Uncool"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (store()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(warning_);
    layout->addWidget(buttons);
    load();
}

QLineEdit* PreferencesDialog::addField(QGridLayout* grid, int row, const char* label, const char* name,
                                       const char* unit) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    // Room for a dozen digits in the font at hand.
    edit->setFixedWidth(std::max(70, edit->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 12 + 12));
    edit->setAlignment(Qt::AlignRight);
    grid->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(new QLabel(QString::fromLatin1(unit)), row, 2);
    return edit;
}

void PreferencesDialog::addNumberField(QGridLayout* grid, int row, NumberField number, const char* name,
                                       const char* unit) {
    number.edit = addField(grid, row, number.label, name, unit);
    // Keys that would leave no number in the range are refused as they are typed.
    auto* validator = new QDoubleValidator(number.edit);
    validator->setLocale(numberLocale());
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setRange(number.bottom, number.top);
    number.edit->setValidator(validator);
    numbers_.push_back(number);
}

std::optional<double> PreferencesDialog::keptValue(const NumberField& number) {
    bool ok = false;
    const double v = numberLocale().toDouble(number.edit->text().trimmed(), &ok);
    if (!ok || !std::isfinite(v) || v < number.bottom || v > number.top) return std::nullopt;
    if (!number.bottomKept && v == number.bottom) return std::nullopt;
    return v;
}

void PreferencesDialog::refuse(const NumberField& number) {
    for (int i = 0; i < tabs_->count(); ++i)
        if (tabs_->widget(i)->isAncestorOf(number.edit)) tabs_->setCurrentIndex(i);
    number.edit->setFocus();
    number.edit->selectAll();
    warning_->setText(QString::fromStdString(
        cannotBeKept(number.label, number.takes, number.edit->text().trimmed().toStdString())));
    warning_->show();
}

QLineEdit* PreferencesDialog::field(const char* name) const {
    return findChild<QLineEdit*>(QString::fromLatin1(name));
}

void PreferencesDialog::load() {
    for (const NumberField& number : numbers_)
        number.edit->setText(numberText(prefs_.*number.value * number.scale));
    warning_->hide();
    if (QAbstractButton* option = dataOptions_->button(prefs_.dataOptions)) option->setChecked(true);
    longTerm_->setChecked(prefs_.enLT);
    pathOnlyLoss_->setChecked(prefs_.maxLossPathOnly);
    pricing_->setCurrentIndex(prefs_.pricing == Preference::Pricing::Tree ? 1 : 0);
    field("CBOE_URL")->setText(QString::fromStdString(prefs_.CBOEURL));
    field("dataPath")->setText(QString::fromStdString(prefs_.dataPath));
    field("Historical")->setText(QString::fromStdString(prefs_.historical));
    field("DelayedQuotes")->setText(QString::fromStdString(delayedQuotesBase(prefs_)));
    field("HelpServer")->setText(QString::fromStdString(prefs_.helpServer));
    field("ExchangeSite")->setText(QString::fromStdString(prefs_.exchangeSite));
    field("DataServiceSite")->setText(QString::fromStdString(prefs_.dataServiceSite));
    field("SubscribePage")->setText(QString::fromStdString(prefs_.subscribePage));
    field("EodServer")->setText(QString::fromStdString(prefs_.eodServer));

    filling_ = true;
    table_->setRowCount(0);
    for (const StrategyPtr& t : templates_) {
        if (!t) continue;
        const int row = table_->rowCount();
        table_->insertRow(row);
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        check->setCheckState(t->enabled ? Qt::Checked : Qt::Unchecked);
        table_->setItem(row, 0, check);
        table_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(t->name)));
        auto* description = new QTableWidgetItem(QString::fromStdString(t->description));
        description->setToolTip(description->text());
        table_->setItem(row, 2, description);
    }
    filling_ = false;
}

bool PreferencesDialog::store() {
    // All or nothing: a field that cannot hold its text keeps every preference as it was.
    std::vector<double> values;
    for (const NumberField& number : numbers_) {
        const std::optional<double> v = keptValue(number);
        if (!v) {
            refuse(number);
            return false;
        }
        values.push_back(*v);
    }
    warning_->hide();
    for (std::size_t i = 0; i < numbers_.size(); ++i)
        prefs_.*numbers_[i].value = values[i] / numbers_[i].scale;
    prefs_.enLT = longTerm_->isChecked();
    prefs_.maxLossPathOnly = pathOnlyLoss_->isChecked();
    prefs_.pricing = pricing_->currentIndex() == 1 ? Preference::Pricing::Tree : Preference::Pricing::Market;
    if (dataOptions_->checkedId() >= 0) prefs_.dataOptions = dataOptions_->checkedId();
    prefs_.dataPath = field("dataPath")->text().toStdString();
    prefs_.historical = field("Historical")->text().toStdString();
    // Kept only when changed: a later default then reaches those who never set one.
    const std::string service = field("DelayedQuotes")->text().trimmed().toStdString();
    prefs_.delayedQuotes = service == kDefaultDelayedQuotes ? std::string() : service;
    prefs_.helpServer = field("HelpServer")->text().trimmed().toStdString();
    prefs_.exchangeSite = field("ExchangeSite")->text().trimmed().toStdString();
    prefs_.dataServiceSite = field("DataServiceSite")->text().trimmed().toStdString();
    prefs_.subscribePage = field("SubscribePage")->text().trimmed().toStdString();
    prefs_.eodServer = field("EodServer")->text().trimmed().toStdString();
    return true;
}

} // namespace vexa
