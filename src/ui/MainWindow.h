#pragma once

#include "model/Clock.h"
#include "model/Platform.h"
#include "model/Records.h"
#include "portfolio/Portfolio.h"
#include "portfolio/Trade.h"
#include "charts/ProfitLossChart.h"
#include "portfolio/Strategy.h"
#include "ui/ChainTableModel.h"

#include <QMainWindow>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QSlider;
class QTabWidget;
class QTableView;

namespace vexa {

class ChainTableView;
class ProfitLossCanvas;
class PortfolioTableModel;
class PortfolioView;
class QuoteBar;

// What a document window takes from the application; every part outlives the window.
struct WindowServices {
    const Clock& clock;
    Messenger& messenger;
    const std::vector<UnderlyingKindPtr>& kinds; // the known kinds of underlying
};

inline constexpr const char* kNoOperationsFeasible =
    "Please load options data onto your front-most window. Otherwise, no operations are feasible.";
inline constexpr const char* kExpiredWarning =
    "At least one of the selected options is expired. We recommend removing it from your portfolio.";
inline constexpr const char* kChainHelp =
    "Drag an option from this table to the one at left to simulate an option purchase. Keeping the ctrl key "
    "pressed down while dragging will simulate an option sale.";
// "Please load the " + symbol + kLoadDataRequestEnd.
inline constexpr const char* kLoadDataRequestEnd =
    " data into Options Vexa to update your Portfolio values and charts.";

// A document window: one portfolio (`myPortfolio`) and the options chains loaded for any
// number of underlyings (`montages`), the underlying pop-up (`CurrentAsset`), the quote
// bar, the portfolio table (`SummaryBox`), the tab panel (`Shifter`) with the options
// chain table (`DataTable`) on its "Options Chain" page, the file-reading progress bar
// (`togo`) and the busy indicator (`Arrows`). Controls carry these names as object names.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    enum Tab { ExerciseChart = 0, TimeChart = 1, ExitChart = 2, OptionsChain = 3, Assets = 4 };

    // `prefs` is the application's record and outlives the window. `placeAtOrigin` puts
    // the window at (30, 70), as for a window opened while window 0 is the active one.
    MainWindow(Preference& prefs, const WindowServices& services, bool placeAtOrigin,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Position in the window registry; the registry keeps it equal to that position.
    int myIndex = 0;
    // The loaded chains, one per underlying, in the order of the rows of CurrentAsset.
    std::vector<ChainPtr> montages;
    Portfolio myPortfolio;
    // The charts must compute their curves again.
    bool change = true;
    // The strategy drawn: the selected positions, rebuilt on every update.
    std::shared_ptr<Strategy> stratego;
    // The last click on the exercise or exit chart: picture x, a blank, canvas y.
    QString theClick;
    // Point size of chart labels.
    int charttextsize = 8;
    // The trading day of the end-of-day data in use (none until a day's folder is chosen).
    DateTime when;

    QComboBox* currentAsset() const { return currentAsset_; }
    QTabWidget* shifter() const { return shifter_; }
    QProgressBar* togo() const { return togo_; }
    QProgressBar* arrows() const { return arrows_; }
    ChainTableView* dataTable() const { return dataTable_; }
    PortfolioView* summaryBox() const { return summaryBox_; }
    ChainTableModel* chainModel() const { return chainModel_; }
    PortfolioTableModel* portfolioModel() const { return portfolioModel_; }
    QuoteBar* quoteBar() const { return quoteBar_; }
    ProfitLossCanvas* callPGraph() const { return callPGraph_; }
    QSlider* chartMover() const { return chartMover_; }

    const Preference& prefs() const { return prefs_; }
    DateTime now() const { return services_.clock.now(); }

    // The chain chosen in CurrentAsset; null when none is loaded.
    ChainPtr selectedChain() const;
    // The options chain table has rows.
    bool hasChainRows() const;

    // Takes a freshly read chain: it replaces every chain of the same underlying
    // (case-insensitive) with an earlier quote date in place, together with that row of
    // CurrentAsset; without a chain of that underlying it is appended as a new last row;
    // an equally new or newer chain is kept. The last row is then selected and the chain
    // table rebuilt in absolute form.
    void addChain(const ChainPtr& chain);

    // Rebuilds the chain table for the selected chain, fills the quote bar, settles the
    // underlying's kind and, when the portfolio holds positions, revalues it.
    void updateChainTable(ChainTableModel::Form form);
    // Merges duplicate positions and rebuilds the portfolio table; with `select` every
    // position row is selected. Warns when a held option has expired.
    void updatePortfolioTable(bool select);
    // Refreshes the positions from the window's chains and sets the portfolio's totals.
    void revaluePortfolio();
    // Bid and ask of the quote bar in decimals or sixteenths; false when no chain is selected.
    bool showQuoteNotation(bool decimal);

    // Records the options of the selected chain whose codes `codes` holds (separated by
    // "____") as one-contract purchases, or sales, with a new operation's commission.
    void addDroppedOptions(const QString& codes, bool sale);

    // The central update: builds `stratego` from the selected positions and samples its
    // curve for the chart of the current tab, then redraws that chart.
    void doTheUpdateThing();
    // The chart geometry, the selected chain and the user's figures for the curves.
    CurveContext curveContext() const;
    // What the profit/loss chart draws.
    Drafting::ChartInput chartInput() const;

    // Edit commands.
    void copyCommand();
    void clearCommand();
    void clearAllCommand();
    void selectAllCommand();
    // What Copy puts on the clipboard: the selected rows of the chain table on its page,
    // of the portfolio table otherwise; each cell followed by a tab, each row by a CR.
    QString selectedRowsText() const;

    // The font of the tables and the tab panel.
    void setUserFont(const QString& family);

    // Busy indicator and progress bar around a load: `beginLoad` shows Arrows (and, when
    // given, a line about what is loading), `endLoad` hides them and shows the window.
    void beginLoad(const QString& what = {});
    void endLoad();

Q_SIGNALS:
    // The window became the active one.
    void activated(vexa::MainWindow* window);
    // The window is closing; it is deleted once control returns to the event loop.
    void closing(vexa::MainWindow* window);
    // A trade was asked for from the chain table: `kind` preset for option `optionRow`.
    void tradeRequested(vexa::MainWindow* window, vexa::OpKind kind, int optionRow);
    // A CBOE quote file was dropped on the chain table.
    void quoteFileDropped(vexa::MainWindow* window, const QString& path);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    QWidget* buildExerciseChartPage();
    // Samples the exercise curve for the canvas as it is now.
    void sampleExerciseCurve();
    void applyOpeningSize();
    void settleUnderlyingKind(Chain& chain);
    void chainRowDoubleClicked(int row);
    void positionPressed(int row);
    void positionDoubleClicked(int row);
    void deleteSelectedPositions();
    // Removes the positions whose rows are selected; true when a row was selected.
    bool removeSelectedPositions();
    // After positions were added or removed: totals from the chains, table rebuilt.
    void portfolioChanged();

    Preference& prefs_;
    WindowServices services_;
    QComboBox* currentAsset_ = nullptr;
    QuoteBar* quoteBar_ = nullptr;
    QTabWidget* shifter_ = nullptr;
    QProgressBar* togo_ = nullptr;
    QProgressBar* arrows_ = nullptr;
    QLabel* loading_ = nullptr;
    PortfolioView* summaryBox_ = nullptr;
    PortfolioTableModel* portfolioModel_ = nullptr;
    ChainTableView* dataTable_ = nullptr;
    ChainTableModel* chainModel_ = nullptr;
    QTableView* assetTable_ = nullptr;
    ProfitLossCanvas* callPGraph_ = nullptr;
    QSlider* chartMover_ = nullptr;
};

} // namespace vexa
