#pragma once

#include "model/DateTime.h"

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;

namespace vexa {

// What the user chose in the data-source window. The window itself reads nothing: the
// application's quote loader reads the file, or fills the asset table from the folder.
struct DataSourceChoice {
    enum Kind { Nothing, CboeFile, DayFolder, DelayedQuotes };
    Kind kind = Nothing;
    QString path; // the file, or the day's folder (absolute)
    DateTime day; // of a day folder: the day its name gives after "data_"; null when none
};

// The data-source window: a single CBOE file for the front window, a folder of a day's
// end-of-day data, or the exchange's delayed quotes of a symbol (their own window).
class DataMonger : public QDialog {
    Q_OBJECT
public:
    enum Row { SelectSource = 0, SingleCboeFile = 1, DataFolder = 2, DelayedQuotes = 3 };

    // `chooseCboeFile` and `chooseDataFolder` ask the user; empty when cancelled.
    DataMonger(std::function<QString()> chooseCboeFile, std::function<QString()> chooseDataFolder,
               QWidget* parent = nullptr);

    QComboBox* whichData() const { return whichData_; }
    // The choice "OK" made; Nothing after Cancel, a cancelled file or folder dialog, or
    // a file or folder that is not there.
    const DataSourceChoice& choice() const { return choice_; }

    // "OK": asks for the file or folder of the chosen row, then closes.
    void good();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<QString()> chooseCboeFile_;
    std::function<QString()> chooseDataFolder_;
    QComboBox* whichData_ = nullptr;
    DataSourceChoice choice_;
};

} // namespace vexa
