#pragma once

#include "model/Records.h"
#include "portfolio/Strategy.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace vexa {

// "Preferences": the user's settings on five tabs, and the strategy templates switched on
// or off for the search. Template switches take effect at once and survive Cancel; every
// other field is stored on OK. A number field takes only the characters of a number in its
// range; a text it cannot hold all the same (pasted, or set by a program) keeps OK from
// storing anything and the dialog open, on that field, with a line saying what it takes.
class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    // `chooseFolder` asks for a folder starting at the given one; empty when cancelled.
    PreferencesDialog(Preference& prefs, std::vector<StrategyPtr>& templates,
                      std::function<QString(const QString& start)> chooseFolder, QWidget* parent = nullptr);

    // Fills the controls from the records again.
    void load();
    // Stores the fields into the preferences (what OK does before closing). Stores nothing
    // and says so under the tabs when a number field cannot hold its text; false then.
    bool store();

    QTabWidget* tabs() const { return tabs_; }
    QLineEdit* field(const char* name) const;
    QTableWidget* strategyTable() const { return table_; }
    // The line under the tabs that says why OK stored nothing; hidden when there is none.
    QLabel* warning() const { return warning_; }

private:
    // A number field and the preference it shows, `scale` times the stored value (per cent
    // for a fraction); it holds from `bottom` to `top`, the bottom itself only when
    // `bottomKept`. `takes` says so in words.
    struct NumberField {
        QLineEdit* edit;
        const char* label;
        double Preference::*value;
        double scale;
        double bottom, top;
        bool bottomKept;
        const char* takes;
    };

    QLineEdit* addField(QGridLayout* grid, int row, const char* label, const char* name, const char* unit);
    void addNumberField(QGridLayout* grid, int row, NumberField number, const char* name, const char* unit);
    // The value of the field's text, when the field can hold it.
    static std::optional<double> keptValue(const NumberField& number);
    // Shows the field that cannot hold its text, and says what it takes.
    void refuse(const NumberField& number);

    Preference& prefs_;
    std::vector<StrategyPtr>& templates_;
    std::function<QString(const QString&)> chooseFolder_;
    QTabWidget* tabs_ = nullptr;
    QButtonGroup* dataOptions_ = nullptr;
    QCheckBox* longTerm_ = nullptr;
    QCheckBox* pathOnlyLoss_ = nullptr; // "Maximum loss only along the drawn path"
    QComboBox* pricing_ = nullptr;      // "Pricing model"
    QTableWidget* table_ = nullptr;
    QLabel* warning_ = nullptr;
    std::vector<NumberField> numbers_;
    bool filling_ = false;
};

} // namespace vexa
