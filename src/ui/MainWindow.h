#pragma once

#include "model/Clock.h"
#include "model/Messages.h"
#include "model/Platform.h"
#include "model/Records.h"
#include "portfolio/Document.h"
#include "portfolio/Strategy.h"
#include "portfolio/Trade.h"
#include "ui/ChainTableModel.h"
#include "ui/pages/Page.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QVBoxLayout;
class QLabel;
class QPrinter;
class QProgressBar;
class QSlider;
class QTabWidget;
class QTableView;

namespace vexa {

class ChainTableView;
class DataWindow;
class MainWindow;
class ProfitLossPage;
class OptionsChainPage;
class AssetsPage;
class TimeChartPage;
class ProfitLossCanvas;
class PortfolioTableModel;
class PortfolioView;
class QuoteBar;
class StrategyMakerPanel;

// The user's answer when a window with unsaved changes closes.
enum class SaveAnswer { Save, Discard, Cancel };

// What a document window takes from the application; every part outlives the window.
struct WindowServices {
    const Clock& clock;
    Messenger& messenger;
    const std::vector<UnderlyingKindPtr>& kinds; // the known kinds of underlying
    // Asks whether to save the portfolio named `title` before its window closes.
    std::function<SaveAnswer(const QString& title)> askToSave;
    // Saves the window's portfolio ("Save Portfolio"); false when nothing was saved.
    std::function<bool(MainWindow& window)> savePortfolio;
    // Opens a web page or a local file in the user's browser.
    std::function<void(const QString& url)> openUrl;
    // The strategy templates the strategy maker searches.
    const std::vector<StrategyPtr>& templates;
    // Whether positions changed since the last save may be replaced by a found strategy.
    std::function<bool()> confirmReplace;
    // Asks the user for the kind of an underlying no kind is known for, and keeps it with
    // the known kinds; null when nobody can be asked.
    std::function<UnderlyingKindPtr(const Chain& chain)> defineKind;
};

inline constexpr const char* kChainHelp =
    "Drag an option from this table to the one at left to simulate an option purchase. Keeping the ctrl key "
    "pressed down while dragging will simulate an option sale.";
// The online help page on the help server, when no local copy stands beside the application.
inline constexpr const char* kOnlineHelpPath = "/vexa/VexaHelp/help.html";

// A document window: it holds one document (portfolio, chains, selection, strategy) and
// lays out the underlying pop-up (`CurrentAsset`), the quote bar, the portfolio table
// (`SummaryBox`), the tab panel (`Shifter`) with its five pages, the strategy maker's
// controls, the progress bar (`togo`), the busy indicator (`Arrows`) and the result
// labels. Controls carry these names as object names.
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
    // Chart clicks, zooms and the chart text size.
    WindowState state;

    Document& doc() { return doc_; }
    const Document& doc() const { return doc_; }

    QComboBox* currentAsset() const { return currentAsset_; }
    QTabWidget* shifter() const { return shifter_; }
    QProgressBar* togo() const { return togo_; }
    QProgressBar* arrows() const { return arrows_; }
    ChainTableView* dataTable() const;
    PortfolioView* summaryBox() const { return summaryBox_; }
    ChainTableModel* chainModel() const;
    PortfolioTableModel* portfolioModel() const { return portfolioModel_; }
    QuoteBar* quoteBar() const { return quoteBar_; }
    ProfitLossCanvas* callPGraph() const;
    QSlider* chartMover() const;
    QSlider* dayMover() const;
    QSlider* exitMover() const;
    ProfitLossCanvas* valuePrice() const;
    QWidget* timeChart() const;
    ProfitLossPage* exercisePage() const { return exercisePage_; }
    ProfitLossPage* exitPage() const { return exitPage_; }
    TimeChartPage* timePage() const { return timePage_; }
    StrategyMakerPanel* strategyMaker() const { return strategyMaker_; }
    AssetsPage* assetsPage() const { return assetsPage_; }
    // Strategy mode: the strategy maker's controls show and the time chart takes the trend.
    void setStrategyMode(bool on);
    // The result window while it is open; null otherwise.
    DataWindow* dataWindow() const;
    // The label of number `n` of the label array (`GenText`); null where there is none.
    QLabel* genText(int n) const;

    const Preference& prefs() const { return prefs_; }
    // The document's "now": the application's clock, or the quote time of a file analysed
    // as of its quote time.
    DateTime now() const { return clock_.now(); }
    const Clock& clock() const { return clock_; }
    // From now on the document values, draws and searches as of `quoteTime`.
    void analyseAsOf(const DateTime& quoteTime);
    bool analysedAsOfQuoteTime() const { return !clock_.fixed().isNull(); }

    // The chain chosen in CurrentAsset; null when none is loaded.
    ChainPtr selectedChain() const { return doc_.selectedChain(); }
    // The options chain table has rows.
    bool hasChainRows() const;

    // Takes a freshly read chain into the document (see Document::addChain); the
    // underlying pop-up follows and its last row is selected.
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

    // The central update: the document builds its strategy from the selected positions
    // for the current page, which then draws it.
    void doTheUpdateThing();

    // Edit commands.
    void copyCommand();
    void clearCommand();
    void clearAllCommand();
    void selectAllCommand();
    // What Copy puts on the clipboard: the selected rows of the chain table on its page,
    // of the portfolio table otherwise; each cell followed by a tab, each row by a CR.
    QString selectedRowsText() const;

    // The font of the tables, the tab panel and every label.
    void setUserFont(const QString& family);

    // The portfolio's title as its table heads it: the file's name, or "Untitled".
    QString portfolioTitle() const;
    // Prints the portfolio table, a row a line, onto `printer`.
    void printPortfolio(QPrinter& printer) const;

    // View commands on the chart of the current page: the zoom doubles or halves within
    // its limits (1 to 16 on the profit/loss charts, 0.25 to 1 on the time chart).
    void zoomIn();
    void zoomOut();
    // Redraws the charts after the background preference changed.
    void backgroundChanged();
    // The time chart's bands show results on exit (`exit`) or at exercise.
    void showExitBands(bool exit);
    // Writes the chart of the current page to `path`, a PNG or (ending in ".svg") an SVG
    // file, painted afresh at the chart's size times `scale`. Empty on success, else why not.
    QString exportChart(const QString& path, int scale = 2);
    // The Tools readings on the selected chain: 0 market volatility, 1 stock trend,
    // 2 traded volume, 3 implied volatility of the first selected position.
    void readingCommand(int which);
    // Opens the result window at `global` with the figures at picture x `pictureX` of the
    // exercise chart (`exit` false) or the exit chart.
    void showResults(const QPoint& global, double pictureX, bool exit);

    // The commands this window enables while it is in front, by identifier.
    QStringList EnableMenuItems() const;
    // The window's keyboard commands; `key` and `modifiers` as the key event carries them.
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);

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
    // The chains of the asset table's selected rows were asked for (double click, Return).
    void assetChainsWanted(vexa::MainWindow* window);
    // A day folder of end-of-day data was dropped on the asset table.
    void dayFolderDropped(vexa::MainWindow* window, const QString& folder);
    // The chain now on show has no daily quotes yet.
    void historyWanted(vexa::MainWindow* window);
    // What the window's commands can do may have changed.
    void commandsChanged();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildResultLabels();
    void buildStrategyMaker(QVBoxLayout* column);
    void applyOpeningSize();
    void settleUnderlyingKind(Chain& chain);
    void chainRowDoubleClicked(int row);
    void positionPressed(int row);
    void positionDoubleClicked(int row);
    void deleteSelectedPositions();
    void selectionChanged();
    void documentChanged(DocumentChange change);
    void redrawCurrentChart();
    void moveClicks(int by);
    void openHelp();
    // The positions whose rows are selected in the portfolio table.
    std::set<const Asset*> selectedPositions() const;
    void addLabel(int n, QLabel* label);

    Preference& prefs_;
    WindowServices services_;
    DocumentClock clock_;
    Document doc_;
    QComboBox* currentAsset_ = nullptr;
    QuoteBar* quoteBar_ = nullptr;
    QTabWidget* shifter_ = nullptr;
    QProgressBar* togo_ = nullptr;
    QProgressBar* arrows_ = nullptr;
    PortfolioView* summaryBox_ = nullptr;
    PortfolioTableModel* portfolioModel_ = nullptr;
    ProfitLossPage* exercisePage_ = nullptr;
    TimeChartPage* timePage_ = nullptr;
    ProfitLossPage* exitPage_ = nullptr;
    OptionsChainPage* chainPage_ = nullptr;
    AssetsPage* assetsPage_ = nullptr;
    QPointer<DataWindow> dataWindow_;
    StrategyMakerPanel* strategyMaker_ = nullptr;
    std::array<QLabel*, 51> genText_{};
    bool rebuildingTable_ = false;
};

} // namespace vexa
