#pragma once

#include "model/Records.h"
#include "portfolio/Strategy.h"

#include <QDialog>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace vexa {

// "Preferences": the user's settings on five tabs, and the strategy templates switched on
// or off for the search. Template switches take effect at once and survive Cancel; every
// other field is stored on OK. Text that is not a number stores 0.
class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    // `chooseFolder` asks for a folder starting at the given one; empty when cancelled.
    PreferencesDialog(Preference& prefs, std::vector<StrategyPtr>& templates,
                      std::function<QString(const QString& start)> chooseFolder, QWidget* parent = nullptr);

    // Fills the controls from the records again.
    void load();
    // Stores the fields into the preferences (what OK does before closing).
    void store();

    QTabWidget* tabs() const { return tabs_; }
    QLineEdit* field(const char* name) const;
    QTableWidget* strategyTable() const { return table_; }

private:
    QLineEdit* addField(QGridLayout* grid, int row, const char* label, const char* name, const char* unit);

    Preference& prefs_;
    std::vector<StrategyPtr>& templates_;
    std::function<QString(const QString&)> chooseFolder_;
    QTabWidget* tabs_ = nullptr;
    QButtonGroup* dataOptions_ = nullptr;
    QCheckBox* longTerm_ = nullptr;
    QTableWidget* table_ = nullptr;
    bool filling_ = false;
};

} // namespace vexa
