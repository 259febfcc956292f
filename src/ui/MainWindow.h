#pragma once

#include "model/Records.h"

#include <QMainWindow>
#include <vector>

class QComboBox;
class QProgressBar;
class QTabWidget;
class QTableView;

namespace vexa {

// A document window: one portfolio and the options chains loaded for any number of
// underlyings. For now it holds its chains, the underlying pop-up (`CurrentAsset`), the
// tab panel (`Shifter`) with placeholder pages, the file-reading progress bar (`togo`)
// and the busy indicator (`Arrows`). Controls carry these names as object names.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    enum Tab { ExerciseChart = 0, TimeChart = 1, ExitChart = 2, OptionsChain = 3, Assets = 4 };

    // `prefs` is the application's record and outlives the window. `placeAtOrigin` puts
    // the window at (30, 70), as for a window opened while window 0 is the active one.
    MainWindow(Preference& prefs, bool placeAtOrigin, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Position in the window registry; the registry keeps it equal to that position.
    int myIndex = 0;
    // The loaded chains, one per underlying, in the order of the rows of CurrentAsset.
    std::vector<ChainPtr> montages;

    QComboBox* currentAsset() const { return currentAsset_; }
    QTabWidget* shifter() const { return shifter_; }
    QProgressBar* togo() const { return togo_; }
    QProgressBar* arrows() const { return arrows_; }

    // Takes a freshly read chain: it replaces every chain of the same underlying
    // (case-insensitive) with an earlier quote date in place, together with that row of
    // CurrentAsset; without a chain of that underlying it is appended as a new last row;
    // an equally new or newer chain is kept. The last row is then selected.
    void addChain(const ChainPtr& chain);

    // The font of the tables and the tab panel.
    void setUserFont(const QString& family);

    // Busy indicator and progress bar around a load: `beginLoad` shows Arrows,
    // `endLoad` hides both and shows the window.
    void beginLoad();
    void endLoad();

Q_SIGNALS:
    // The window became the active one.
    void activated(vexa::MainWindow* window);
    // The window is closing; it is deleted once control returns to the event loop.
    void closing(vexa::MainWindow* window);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void applyOpeningSize();

    Preference& prefs_;
    QComboBox* currentAsset_ = nullptr;
    QTabWidget* shifter_ = nullptr;
    QProgressBar* togo_ = nullptr;
    QProgressBar* arrows_ = nullptr;
    QTableView* summaryBox_ = nullptr;
    QTableView* dataTable_ = nullptr;
    QTableView* assetTable_ = nullptr;
};

} // namespace vexa
