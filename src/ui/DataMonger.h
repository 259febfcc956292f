#pragma once

#include "marketdata/MarketContext.h"

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QProgressBar;
class QPushButton;

namespace vexa {

// The data-source window: a single CBOE file for the front window, or a folder of a
// day's end-of-day data. What it acts on reaches it through these hooks.
struct DataSourceHooks {
    std::function<QString()> chooseCboeFile;   // empty when cancelled
    std::function<QString()> chooseDataFolder; // empty when cancelled
    // Hands a chain read from a CBOE file to the front window, as the application's loader does.
    std::function<void(const ChainPtr&)> mergeIntoFrontWindow;
    // Switches the front window to its "Options Chain" page.
    std::function<void()> showOptionsChain;
    // A day's folder was chosen: its parent is the data folder, its day the window's `when`.
    std::function<void(const QString& folder, const DateTime& when)> useDataFolder;
    // The market the reader works with.
    std::function<MarketContext()> market;
};

inline constexpr const char* kDataMongerFailed = "DataMonger.GoodButton";

class DataMonger : public QDialog {
    Q_OBJECT
public:
    enum Row { SelectSource = 0, SingleCboeFile = 1, DataFolder = 2 };

    DataMonger(DataSourceHooks hooks, Messenger& messenger, QWidget* parent = nullptr);

    QComboBox* whichData() const { return whichData_; }
    QProgressBar* toGo() const { return toGo_; }

    // "OK": runs the chosen source, then closes.
    void good();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadCboeFile();
    void useFolder();

    DataSourceHooks hooks_;
    Messenger& messenger_;
    QComboBox* whichData_ = nullptr;
    QProgressBar* toGo_ = nullptr;
    QProgressBar* circles_ = nullptr;
};

} // namespace vexa
