#pragma once

#include "model/Records.h"
#include "portfolio/Trade.h"

#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vexa {

class MainWindow;

// The trade dialog, "Operation": records simulated purchases and sales of the underlying,
// of calls or of puts into a document window's portfolio. It is bound to the window that
// opened it and to the chain selected there at that moment; each "OK" records one
// operation and leaves the dialog open, "Done" (or closing it) revalues the portfolio when
// something was recorded. The figures come from the trade rules of portfolio/Trade.h.
//
// Controls, by object name: OpType (operation), OptionName (with OptionNameLabel),
// Existant and New (the commission rule), Quantity, Price, Commission, Total (with
// TotalLabel), Cool ("OK") and Ready ("Done").
class TradeDialog : public QDialog {
    Q_OBJECT

public:
    // The mask of commissions and totals set from a rule: a zero shows as ".".
    static constexpr const char* kMoneyMask = "#.00;(#.00);#.##";

    explicit TradeDialog(QWidget* parent = nullptr);
    ~TradeDialog() override;

    // Binds the dialog to `window` and the chain selected there, shows it and brings it
    // forward, then applies `kind`; with `optionRow` ≥ 0 the listed option whose index in
    // the chain is `optionRow` is chosen.
    void openFor(MainWindow& window, OpKind kind, int optionRow = -1);

    MainWindow* boundWindow() const;
    OpKind kind() const;
    bool addedSomething() const { return addedSomething_; }

    // The background of each kind of operation: grey for stock, yellow for calls, cyan for puts.
    static QColor backgroundFor(OpKind kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildControls();
    void typeChanged(int row);
    void listOptions(bool calls);
    void selectTag(int tag);
    void optionChosen(int row);
    void ruleChosen();
    void fieldChanged();
    void recordOperation();
    // Revalues the bound window's portfolio when something was recorded into it.
    void settle();
    bool fieldKey(QKeyEvent* key);
    double number(const QLineEdit* field) const;
    const Preference* prefs() const;
    // Shares per contract of the chosen option (100 for stock rows and before a choice).
    double shares() const;
    // A line under the fields that says what is missing; empty hides it.
    void warn(const QString& text);

    QComboBox* opType_ = nullptr;
    QLabel* optionLabel_ = nullptr;
    QComboBox* optionName_ = nullptr;
    QRadioButton* existant_ = nullptr;
    QRadioButton* fresh_ = nullptr;
    QButtonGroup* rule_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QLineEdit* price_ = nullptr;
    QLineEdit* commission_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* warning_ = nullptr;
    QPushButton* recordButton_ = nullptr;
    QPushButton* doneButton_ = nullptr;

    QPointer<MainWindow> window_;
    QMetaObject::Connection windowClosing_;
    ConstChainPtr chain_;
    int oldindex_ = 7; // the operation shown before the last change; 7 = none yet
    bool addedSomething_ = false;
    bool opened_ = false;
};

} // namespace vexa
