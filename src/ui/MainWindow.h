#pragma once

#include "model/Clock.h"
#include "model/Messages.h"
#include "model/Platform.h"
#include "model/Records.h"
#include "portfolio/Document.h"
#include "portfolio/Strategy.h"
#include "portfolio/Trade.h"
#include "ui/ChainTableModel.h"
#include "ui/StrategyMakerPanel.h"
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
class QUndoStack;
class QProgressBar;
class QSlider;
class QTabWidget;

namespace vexa {

class ChainTableView;
class DataWindow;
class MainWindow;
class ProfitLossPage;
class OptionsChainPage;
class AssetsPage;
class TimeChartPage;
class ProfitLossCanvas;
class PortfolioPanel;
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
    // Whether the positions the window holds may be replaced by a found strategy, or the
    // strategy opened in a window of its own; `changed`: they changed since the last save.
    std::function<ReplaceAnswer(bool changed)> confirmReplace;
    // Asks the user for the kind of an underlying no kind is known for, and keeps it with
    // the known kinds; null when nobody can be asked.
    std::function<UnderlyingKindPtr(const Chain& chain)> defineKind;
    // Opens the user guide: the local copy installed with the application, or the help
    // server's page.
    std::function<void()> openHelp;
};

inline constexpr const char* kChainHelp =
    "Drag an option from this table to the one at left to simulate an option purchase. Keeping the ctrl key "
    "pressed down while dragging will simulate an option sale.";
// The online help page on the help server, when no local copy stands beside the application.
inline constexpr const char* kOnlineHelpPath = "/vexa/VexaHelp/help.html";

// A document window: it holds one document (portfolio, chains, selection, strategy, the
// marks on its charts, its clock) and lays out the underlying pop-up (`CurrentAsset`), the
// quote bar, the portfolio table (`SummaryBox`), the tab panel (`Shifter`) with its five
// pages, the strategy maker's controls, the progress bar (`togo`), the busy indicator
// (`Arrows`) and the result labels. It observes the document and shows what changed; the
// pages and panels tell it what a gesture meant and it asks the document for the change.
// Controls carry these names as object names.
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
    // How the window shows its document: chart marks, zooms, text size, strategy mode.
    WindowState state;

    // The document: read through its accessors, changed through its intents.
    const Document& doc() const { return doc_; }
    Document& document() { return doc_; }

    QComboBox* currentAsset() const { return currentAsset_; }
    QTabWidget* shifter() const { return shifter_; }
    QProgressBar* togo() const { return togo_; }
    QProgressBar* arrows() const { return arrows_; }
    ChainTableView* dataTable() const;
    PortfolioPanel* portfolioPanel() const { return portfolio_; }
    // The history of the positions' changes, for Undo and Redo.
    QUndoStack* history() const { return history_; }
    PortfolioView* summaryBox() const;
    ChainTableModel* chainModel() const;
    PortfolioTableModel* portfolioModel() const;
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
    OptionsChainPage* chainPage() const { return chainPage_; }
    StrategyMakerPanel* strategyMaker() const { return strategyMaker_; }
    AssetsPage* assetsPage() const { return assetsPage_; }
    // Strategy mode: the strategy maker's controls show and the time chart takes the trend.
    void setStrategyMode(bool on);
    // The result window while it is open; null otherwise.
    DataWindow* dataWindow() const;
    // The label of number `n` of the label array (`GenText`); null where there is none.
    QLabel* genText(int n) const;

    const Preference& prefs() const { return prefs_; }
    // The document's "now".
    DateTime now() const { return doc_.now(); }

    // The chain chosen in CurrentAsset; null when none is loaded.
    ConstChainPtr selectedChain() const { return doc_.selectedChain(); }
    // The options chain table has rows.
    bool hasChainRows() const;

    // Rebuilds the chain table for the selected chain, fills the quote bar, settles the
    // underlying's kind and, when the portfolio holds positions, revalues it.
    void updateChainTable(ChainTableModel::Form form);
    // Bid and ask of the quote bar in decimals or sixteenths; false when no chain is selected.
    bool showQuoteNotation(bool decimal);

    // The central update: the document builds its strategy from the selected positions
    // for the current page, which then draws it.
    void doTheUpdateThing();
    // Draws the chart of the current page again.
    void redrawCurrentChart();

    // The font of the tables, the tab panel and every label.
    void setUserFont(const QString& family);
    // The portfolio's title as its table heads it: the file's name, or "Untitled".
    QString portfolioTitle() const;
    // The window's name: the portfolio's file name, or the "Untitled N" given here.
    QString documentName() const;
    void setUntitledName(const QString& name);

    // The zoom of the chart on the current page doubles (`in`) or halves within its limits
    // (1 to 16 on the profit/loss charts, 0.25 to 1 on the time chart, whose span of days
    // follows).
    void zoom(bool in);
    // Redraws the charts after the background preference changed.
    void backgroundChanged();
    // The time chart's bands show results on exit (`exit`) or at exercise.
    void showExitBands(bool exit);
    // Opens the result window at `global` with the figures at `price` on the exercise chart
    // (`exit` false) or the exit chart.
    void showResults(const QPoint& global, double price, bool exit);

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
    // A menu command chosen in one of the window's context menus, by its identifier.
    void commandWanted(const QString& id);
    // A found strategy is to be opened in a new window, on copies of this window's chains.
    void strategyWantedInNewWindow(vexa::MainWindow* window, std::shared_ptr<const vexa::Strategy> chosen);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void refreshTitle();
    void buildPages(const PageContext& ctx);
    QWidget* buildResultLabels();
    void buildStrategyMaker(QVBoxLayout* column);
    void applyOpeningSize();
    void settleUnderlyingKind(const Chain& chain);
    void chainRowDoubleClicked(int row);
    void selectionChanged();
    void documentChanged(DocumentChange change);
    void moveMarks(int pixels);
    void openHelp();
    void addLabel(int n, QLabel* label);

    Preference& prefs_;
    WindowServices services_;
    Document doc_;
    QComboBox* currentAsset_ = nullptr;
    QuoteBar* quoteBar_ = nullptr;
    QTabWidget* shifter_ = nullptr;
    QProgressBar* togo_ = nullptr;
    QProgressBar* arrows_ = nullptr;
    PortfolioPanel* portfolio_ = nullptr;
    QUndoStack* history_ = nullptr;
    QString untitled_ = QStringLiteral("Untitled");
    QString kindTitle_; // the description of the underlying's kind, when it has one
    ProfitLossPage* exercisePage_ = nullptr;
    TimeChartPage* timePage_ = nullptr;
    ProfitLossPage* exitPage_ = nullptr;
    OptionsChainPage* chainPage_ = nullptr;
    AssetsPage* assetsPage_ = nullptr;
    QPointer<DataWindow> dataWindow_;
    StrategyMakerPanel* strategyMaker_ = nullptr;
    std::array<QLabel*, 51> genText_{};
};

} // namespace vexa
