/*
 * Builds and drives the Operation dialog. openFor binds it to a main window and to that window's
 * selected chain. The operation combo's currentIndexChanged runs typeChanged, which refills the
 * option list and resets price and quantity. Choosing an option or a commission rule, or editing a
 * field, recomputes the commission and the total through the trade rules. OK records a ticket into
 * the window's document, and the first settle after any recording, run on close or on rebinding,
 * revalues that document once. Key presses in the three number fields pass through an event filter
 * that lets through only number characters and a few editing keys.
 */
#include "ui/TradeDialog.h"

#include "model/Format.h"
#include "model/Messages.h"
#include "model/Text.h"
#include "ui/MainWindow.h"
#include "ui/QuoteBar.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

namespace vexa {
namespace {

QString fromStd(const std::string& s) {
    return QString::fromStdString(s);
}

// Rows follow the order of the OpType items: 2 and 3 are Buy and Sell Calls, 4 and 5 are Buy and
// Sell Puts. The value 7 that oldindex_ holds after openFor matches neither, so typeChanged
// carries over no option then.
bool isCallRow(int row) {
    return row == 2 || row == 3;
}
bool isPutRow(int row) {
    return row == 4 || row == 5;
}

QLineEdit* numberField(const QString& name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setAlignment(Qt::AlignRight);
    return field;
}

QLabel* dollars(QWidget* parent) {
    return new QLabel(QStringLiteral("US$"), parent);
}

} // namespace

TradeDialog::TradeDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Operation"));
    setWindowTitle(QStringLiteral("Operation"));
    // An accepted close deletes the dialog, so closeEvent's settle is the last thing an instance
    // does for its window.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    buildControls();
}

TradeDialog::~TradeDialog() = default;

void TradeDialog::buildControls() {
    auto* grid = new QGridLayout(this);
    grid->setColumnMinimumWidth(1, 120);

    opType_ = new QComboBox(this);
    opType_->setObjectName(QStringLiteral("OpType"));
    opType_->addItems({QStringLiteral("Buy Stock"), QStringLiteral("Sell Stocks"),
                       QStringLiteral("Buy Calls"), QStringLiteral("Sell Calls"), QStringLiteral("Buy Puts"),
                       QStringLiteral("Sell Puts")});
    grid->addWidget(opType_, 0, 0, 1, 3);

    optionLabel_ = new QLabel(QStringLiteral("Select Option"), this);
    optionLabel_->setObjectName(QStringLiteral("OptionNameLabel"));
    optionName_ = new QComboBox(this);
    optionName_->setObjectName(QStringLiteral("OptionName"));
    optionName_->setMinimumWidth(280);
    grid->addWidget(optionLabel_, 1, 0);
    grid->addWidget(optionName_, 1, 1, 1, 2);

    existant_ = new QRadioButton(QStringLiteral("Existant"), this);
    existant_->setObjectName(QStringLiteral("Existant"));
    fresh_ = new QRadioButton(QStringLiteral("New"), this);
    fresh_->setObjectName(QStringLiteral("New"));
    // Ids 0 and 1 stand for Existant and New. New is checked before the toggled connections below
    // exist, so building the dialog fires no ruleChosen.
    rule_ = new QButtonGroup(this);
    rule_->addButton(existant_, 0);
    rule_->addButton(fresh_, 1);
    fresh_->setChecked(true);
    auto* rules = new QHBoxLayout;
    rules->addWidget(existant_);
    rules->addWidget(fresh_);
    rules->addStretch(1);
    grid->addLayout(rules, 2, 0, 1, 3);

    quantity_ = numberField(QStringLiteral("Quantity"), this);
    price_ = numberField(QStringLiteral("Price"), this);
    commission_ = numberField(QStringLiteral("Commission"), this);
    grid->addWidget(new QLabel(QStringLiteral("Amount"), this), 3, 0);
    grid->addWidget(quantity_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Price"), this), 4, 0);
    grid->addWidget(price_, 4, 1);
    grid->addWidget(dollars(this), 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Commissions"), this), 5, 0);
    grid->addWidget(commission_, 5, 1);
    grid->addWidget(dollars(this), 5, 2);

    totalLabel_ = new QLabel(QStringLiteral("Cash to Invest"), this);
    totalLabel_->setObjectName(QStringLiteral("TotalLabel"));
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("Total"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total_->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(totalLabel_, 6, 0);
    grid->addWidget(total_, 6, 1);
    grid->addWidget(dollars(this), 6, 2);

    warning_ = new QLabel(this);
    warning_->setObjectName(QStringLiteral("Warning"));
    warning_->setWordWrap(true);
    warning_->setStyleSheet(QStringLiteral("color: rgb(170, 0, 0);"));
    warning_->hide();
    grid->addWidget(warning_, 7, 0, 1, 3);

    doneButton_ = new QPushButton(QStringLiteral("Done"), this);
    doneButton_->setObjectName(QStringLiteral("Ready"));
    recordButton_ = new QPushButton(QStringLiteral("OK"), this);
    recordButton_->setObjectName(QStringLiteral("Cool"));
    // Return in a field records nothing by itself.
    for (QPushButton* button : {doneButton_, recordButton_})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(doneButton_);
    buttons->addWidget(recordButton_);
    grid->addLayout(buttons, 8, 0, 1, 3);

    // Keys typed in these fields go through eventFilter first. Any text change, typed or set by
    // code, recomputes the total.
    for (QLineEdit* field : {quantity_, price_, commission_}) {
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, &TradeDialog::fieldChanged);
    }
    connect(opType_, &QComboBox::currentIndexChanged, this, &TradeDialog::typeChanged);
    connect(optionName_, &QComboBox::currentIndexChanged, this, &TradeDialog::optionChosen);
    // A switch also sends false from the button turned off; acting only on true runs ruleChosen
    // once per switch.
    connect(existant_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ruleChosen();
    });
    connect(fresh_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ruleChosen();
    });
    connect(recordButton_, &QPushButton::clicked, this, &TradeDialog::recordOperation);
    connect(doneButton_, &QPushButton::clicked, this, &QWidget::close);
}

QColor TradeDialog::backgroundFor(OpKind kind) {
    if (isStockTrade(kind)) return {204, 204, 204};
    return isCallTrade(kind) ? QColor(216, 216, 127) : QColor(127, 216, 216);
}

MainWindow* TradeDialog::boundWindow() const {
    return window_.data();
}

OpKind TradeDialog::kind() const {
    // The −1 of an empty combo reads as the first kind, Buy Stock.
    return static_cast<OpKind>(std::max(opType_->currentIndex(), 0));
}

const Preference* TradeDialog::prefs() const {
    const MainWindow* window = window_.data();
    return window ? &window->prefs() : nullptr;
}

double TradeDialog::number(const QLineEdit* field) const {
    return text::val(field->text().toStdString());
}

double TradeDialog::shares() const {
    // With no chain, a stock row or no option chosen yet, this falls back to 100 shares so a total
    // can still be figured.
    if (!chain_ || isStockTrade(kind()) || optionName_->currentIndex() < 0) return 100;
    TradeTicket ticket;
    ticket.kind = kind();
    ticket.optionIndex = optionName_->currentData().toInt();
    return contractShares(*chain_, ticket);
}

void TradeDialog::warn(const QString& text) {
    warning_->setText(text);
    warning_->setVisible(!text.isEmpty());
}

void TradeDialog::openFor(MainWindow& window, OpKind kind, int optionRow) {
    // Rebinding moves the closing connection, so only the bound window's closing closes the
    // dialog.
    if (window_ != &window) {
        settle(); // what was recorded into another window is valued there first
        addedSomething_ = false;
        disconnect(windowClosing_);
        window_ = &window;
        windowClosing_ = connect(&window, &MainWindow::closing, this, [this](MainWindow* closing) {
            if (closing == window_) close();
        });
    }
    chain_ = window.selectedChain();
    // Reset to "none", so typeChanged never keeps an option chosen before this opening, whose
    // chain may differ.
    oldindex_ = 7;
    opened_ = true;
    show();
    raise();
    activateWindow();
    existant_->setFocus();

    const int row = static_cast<int>(kind);
    // Setting the index the combo already has emits no currentIndexChanged, so typeChanged is
    // called directly. For example, reopening on Buy Calls still refills the list from the newly
    // selected chain.
    if (opType_->currentIndex() == row)
        typeChanged(row);
    else
        opType_->setCurrentIndex(row);
    // This runs after typeChanged, because the option must be in the rebuilt list; selectTag does
    // nothing when optionRow is not listed.
    if (optionRow >= 0 && !isStockTrade(kind)) selectTag(optionRow);
}

void TradeDialog::typeChanged(int row) {
    if (row < 0) return;
    const OpKind k = static_cast<OpKind>(row);
    int remembered = -1;
    // Switching between Buy and Sell of the same right (2↔3 or 4↔5) keeps the chosen option's
    // chain index. It is read here, before listOptions clears the combo, and reselected after the
    // list is rebuilt.
    const bool sameKind = (isCallRow(row) && isCallRow(oldindex_)) || (isPutRow(row) && isPutRow(oldindex_));
    if (sameKind && optionName_->currentIndex() >= 0) remembered = optionName_->currentData().toInt();

    warn({});
    QPalette colours = palette();
    colours.setColor(QPalette::Window, backgroundFor(k));
    setPalette(colours);
    totalLabel_->setText(isPurchase(k) ? QStringLiteral("Cash to Invest")
                                       : QStringLiteral("Cash to Receive"));
    if (isStockTrade(k)) {
        // Emptied: the list of another kind would otherwise stay behind, hidden but choosable.
        listOptions(false);
        optionName_->hide();
        optionLabel_->hide();
        TradeTicket stock;
        stock.kind = k;
        // Stock gets the proposed price for its side (0 without a chain) and a lot of 100. Options
        // start at 0.00 and one contract until an option is chosen.
        price_->setText(fromStd(money(chain_ ? proposedPrice(*chain_, stock) : 0)));
        quantity_->setText(QStringLiteral("100"));
    } else {
        listOptions(isCallTrade(k));
        price_->setText(QStringLiteral("0.00"));
        optionName_->show();
        optionLabel_->show();
        quantity_->setText(QStringLiteral("1"));
    }
    // The total of the new operation, even when none of the fields changed their text.
    fieldChanged();
    // Reselecting fires optionChosen, which proposes that option's price for the new side.
    if (remembered >= 0) selectTag(remembered);
    oldindex_ = row;
}

void TradeDialog::listOptions(bool calls) {
    // The combo is blocked so that clearing and refilling fire no optionChosen. Each item's data
    // is the option's index in loadedOptions, which selectTag and the tickets use, and the list
    // ends with nothing chosen.
    const QSignalBlocker quiet(optionName_);
    optionName_->clear();
    // kind() reads opType_, which is already at the new row when typeChanged runs, so stock rows
    // list nothing.
    if (chain_ && !isStockTrade(kind())) {
        for (const int index : vexa::listOptions(*chain_, calls)) {
            const Option& option = *chain_->loadedOptions[static_cast<std::size_t>(index)];
            optionName_->addItem(fromStd(optionRowText(option, kind())), index);
        }
    }
    optionName_->setCurrentIndex(-1);
}

void TradeDialog::selectTag(int tag) {
    const int row = optionName_->findData(tag);
    if (row >= 0) optionName_->setCurrentIndex(row);
}

void TradeDialog::optionChosen(int row) {
    // A row of −1 comes from a cleared list. Without a chain or a bound window there is nothing to
    // price.
    if (row < 0 || !chain_ || !prefs()) return;
    TradeTicket ticket;
    ticket.kind = kind();
    ticket.optionIndex = optionName_->itemData(row).toInt();
    // A side no one quotes proposes no price: the user types the one they would trade at.
    const double proposed = proposedPrice(*chain_, ticket);
    price_->setText(proposed > 0 ? fromStd(money(proposed)) : QString());
    warn(proposed > 0 ? QString()
                      : QString::fromUtf8(isPurchase(ticket.kind) ? kNoAskToBuyAt : kNoBidToSellAt));
    // The price text set above has already run fieldChanged. Here the commission follows the rule
    // under New and is 0 under Existant, and the total uses the option's shares per contract.
    const double quantity = number(quantity_);
    const double commission = fresh_->isChecked() ? newCommission(*prefs(), quantity) : 0.0;
    commission_->setText(fromStd(formatNumber(commission, kMoneyMask)));
    const double total = tradeTotal(ticket.kind, number(price_), quantity, number(commission_),
                                    contractShares(*chain_, ticket));
    total_->setText(fromStd(formatNumber(total, kMoneyMask)));
}

void TradeDialog::ruleChosen() {
    if (!prefs()) return;
    // Under Existant the commission is zeroed. Under New, fieldChanged then rewrites the plain
    // rule text in kMoneyMask form whenever the two differ.
    commission_->setText(fresh_->isChecked() ? plainNumber(newCommission(*prefs(), number(quantity_)))
                                             : QStringLiteral("00.00"));
    fieldChanged();
}

// A change of Quantity, Price or Commission: the total as plain number text, and under
// "New" the commission again from the rule (which runs this once more when it changes).
void TradeDialog::fieldChanged() {
    // A change while the dialog is hidden, as after the D key, closes it, which runs closeEvent's
    // settle. Before the first openFor, nothing happens.
    if (!isVisible()) {
        if (opened_) close();
        return;
    }
    total_->setText(
        plainNumber(tradeTotal(kind(), number(price_), number(quantity_), number(commission_), shares())));
    if (fresh_->isChecked() && prefs()) {
        const QString rule = fromStd(formatNumber(newCommission(*prefs(), number(quantity_)), kMoneyMask));
        if (commission_->text() != rule) commission_->setText(rule);
    }
}

void TradeDialog::recordOperation() {
    MainWindow* window = window_.data();
    // When the bound window is gone or there is no chain, OK records nothing and shows no warning.
    if (!window) return;
    if (chain_) {
        TradeTicket ticket;
        ticket.kind = kind();
        // The index is −1 for stock, or when no option is chosen yet.
        ticket.optionIndex = isStockTrade(ticket.kind) || optionName_->currentIndex() < 0
                                 ? -1
                                 : optionName_->currentData().toInt();
        ticket.quantity = number(quantity_);
        ticket.price = number(price_);
        ticket.commission = number(commission_);
        // Nothing of no amount, and no option at a price of 0: say what is missing.
        if (!(std::trunc(ticket.quantity) >= 1)) {
            // Quantity is truncated for the test, so 0.9 reads as 0 and is refused while 1.7
            // passes. The negated comparison also refuses NaN.
            warn(QString::fromUtf8(kAmountAboveZero));
            return;
        }
        // The price check applies only once an option is chosen; a ticket without one still goes
        // on to recordTrade.
        if (!isStockTrade(ticket.kind) && ticket.optionIndex >= 0 && !(ticket.price > 0)) {
            warn(QString::fromUtf8(kOptionPriceAboveZero));
            return;
        }
        // Only a trade the document accepts sets addedSomething_, which settle later revalues.
        warn({});
        // A recorded trade reaches the portfolio table through the document.
        if (window->document().recordTrade(*chain_, ticket)) addedSomething_ = true;
    }
}

void TradeDialog::settle() {
    MainWindow* window = window_.data();
    if (!addedSomething_ || !window) return;
    // The flag is cleared before revaluing, so a second settle, such as a close after a rebind,
    // does nothing.
    addedSomething_ = false;
    window->document().revalue();
}

void TradeDialog::closeEvent(QCloseEvent* event) {
    settle();
    opened_ = false;
    event->accept();
}

// Escape, like "Done", closes the dialog.
void TradeDialog::reject() {
    // Routing Escape through close() makes closeEvent settle the portfolio.
    close();
}

bool TradeDialog::eventFilter(QObject* watched, QEvent* event) {
    const bool field = watched == quantity_ || watched == price_ || watched == commission_;
    // Only key presses in the three number fields are filtered; a true from fieldKey swallows the
    // key.
    if (field && event->type() == QEvent::KeyPress) return fieldKey(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

// Keys in Quantity, Price and Commission; true when the key is consumed.
bool TradeDialog::fieldKey(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Up:
        // Up and Down move the option choice and still reach the field. Up stops at the first
        // option, Down stops at the last, and Down from no choice picks the first.
        if (optionName_->currentIndex() > 0) optionName_->setCurrentIndex(optionName_->currentIndex() - 1);
        return false;
    case Qt::Key_Down:
        if (optionName_->currentIndex() + 1 < optionName_->count())
            optionName_->setCurrentIndex(optionName_->currentIndex() + 1);
        return false;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return false;
    // D, E and N are commands and are never typed: D hides the dialog without closing it, and E
    // and N switch the commission rule.
    case Qt::Key_D:
        hide();
        return true;
    case Qt::Key_E:
        existant_->setChecked(true);
        return true;
    case Qt::Key_N:
        fresh_->setChecked(true);
        return true;
    default:
        break;
    }
    // Any other key passes only if it is a digit, a period or a comma; letters, signs and the rest
    // are swallowed.
    const int k = key->key();
    const bool digit = k >= Qt::Key_0 && k <= Qt::Key_9;
    return !(digit || k == Qt::Key_Period || k == Qt::Key_Comma);
}

} // namespace vexa
