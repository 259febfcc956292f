#pragma once

#include "model/Clock.h"
#include "model/Records.h"
#include "portfolio/Portfolio.h"
#include "portfolio/Search.h"
#include "portfolio/Strategy.h"
#include "portfolio/Trade.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vexa {

// What changed in a document, as its observers are told.
enum class DocumentChange {
    Chains,       // a chain was added or replaced, or another one selected
    ChainFigures, // a chain's kind, contract size, span or price history changed
    Positions,    // positions were added, removed, revalued or marked
    Cleared,      // every position was removed at once (Clear All)
    Strategy,     // the strategy of the selected positions was rebuilt
    Prediction,   // the strategy maker's prediction or the price marked on a chart changed
    ChartDate,    // the day the exit chart values on changed
    Clock,        // "now" or the trading day changed
    Saved,        // the portfolio was saved
    Found,        // the strategies of the last search
};

// The document of one window, without Qt: its portfolio, the chains loaded for any number
// of underlyings in the order the window lists them and which one is selected, the
// selected positions and the strategy built from them, the strategies the last search
// found, the strategy maker's prediction, the price and the chart date marked on the
// charts, the trading day of the end-of-day data and the window's one "now". It alone
// changes this state, through the intents below, and tells its observers what changed;
// everything else reads it.
class Document {
public:
    // `prefs` (rate, fees, lag) and `clock` are the application's and outlive the document.
    Document(const Preference& prefs, const Clock& clock);

    const Preference& prefs() const { return prefs_; }

    // ---- "now": the application's clock, or the quote time of a file analysed as of it
    const Clock& clock() const { return clock_; }
    DateTime now() const { return clock_.now(); }
    bool analysedAsOfQuoteTime() const { return !clock_.fixed().isNull(); }
    // From now on the document values, draws and searches as of `quoteTime`, which is also
    // its trading day.
    void analyseAsOf(const DateTime& quoteTime);
    // The trading day of the end-of-day data in use; none until a day's folder is chosen.
    const DateTime& tradingDay() const { return tradingDay_; }
    void setTradingDay(const DateTime& day);
    // The projected date: the opening time with its hour moved on by the preferred lag.
    const DateTime& preddate() const { return preddate_; }

    // ---- chains
    std::size_t chainCount() const { return chains_.size(); }
    ConstChainPtr chain(std::size_t row) const;
    // The chains in the order the window lists them.
    std::vector<ConstChainPtr> chains() const;
    // The selected chain's row, -1 with none.
    int selectedChainRow() const { return selected_; }
    ConstChainPtr selectedChain() const;
    // The chain a position is valued with: the first whose underlying has the same first
    // word as the stock's ticker or the option's underlying; -1 with none loaded.
    int chainRowFor(const Asset& position) const;

    // Where a freshly read chain went: `replaced` lists the rows it replaced; `appended` is
    // true when it was added as the last row; `kept` when an equally new or newer chain of
    // that underlying was already there.
    struct ChainMerge {
        bool appended = false;
        bool kept = false;
        std::vector<int> replaced;
    };
    // Replaces every chain of the same underlying (case-insensitive) with an earlier quote
    // date in place; without such a chain appends it. The last chain is then selected, and
    // the positions are valued afresh.
    ChainMerge addChain(const ChainPtr& chain);
    void selectChain(int row);
    // The kind of the underlying of the chain at `row` and its contract size.
    void setChainKind(int row, const std::string& assetType, std::int32_t multiple);
    // The days the time chart covers for the chain at `row`.
    void setChainSpan(int row, std::int32_t span);
    // The year of daily quotes read for `which`: its quotes, their range and statistics,
    // the file they came from (and the name the file was looked up under). False when the
    // document no longer holds that chain (a newer one replaced it, or it never was).
    bool setChainHistory(const Chain* which, const Chain& withHistory);

    // ---- positions
    const Portfolio& portfolio() const { return portfolio_; }
    bool hasPositions() const { return !portfolio_.assets.empty() || !portfolio_.options.empty(); }
    // Records one operation on `chain` as of now; null when nothing was recorded.
    AssetPtr recordTrade(const Chain& chain, const TradeTicket& ticket);
    // Records the options of the selected chain with these codes as one-contract
    // purchases, or sales, each with a new operation's commission, then revalues. An
    // option without a quote on that side (no ask to buy at, no bid to sell at) is not
    // recorded: its code is handed back in `unquoted`.
    struct CodesAdded {
        int recorded = 0;
        std::vector<std::string> unquoted;
    };
    CodesAdded addOptionsByCode(const std::vector<std::string>& codes, bool sale);
    // Removes these positions and revalues; false when none of them was held.
    bool removePositions(const std::set<const Asset*>& positions);
    // Empties the portfolio, its value and earnings.
    void clearAll();
    // Appends the positions read from a file (`read`, whose file name is the one the
    // portfolio saves back to afterwards). When the portfolio was empty and the file was
    // read whole (`whole`), the portfolio counts as unchanged since its last save.
    void appendPositions(const Portfolio& read, bool whole);
    // A found strategy becomes the portfolio: a new one holding copies of its positions,
    // every one of them selected.
    void replacePortfolio(const Strategy& strategy);
    // Shows a position's mark as filled or not (it is not part of any file).
    void toggleSavedMark(const Asset* position);
    // Refreshes every position from the chains, merges duplicates, groups the positions by
    // underlying and sets the totals.
    void revalue();

    // ---- changes since the last save
    bool isModified() const { return modified_; }
    // The positions are now what the file holds; with `file`, that is where they were
    // saved, and where they save to from now on.
    void markSaved(const std::string& file = {});
    // Whether the positions differ from the file's, as the history of changes says after an
    // undo or a redo (back at the state last saved: false).
    void markModified(bool modified);

    // ---- taking changes back
    // The positions as they stand, copied so that later valuing does not reach them, and
    // the file they save to.
    struct PositionsState {
        std::vector<AssetPtr> assets;
        std::vector<OptionPtr> options;
        std::string filename;
    };
    PositionsState positionsState() const;
    // Puts the positions back as `state` holds them and values them; nothing is recorded.
    void restorePositions(const PositionsState& state);
    // Told after each change of the positions that can be taken back (a trade, a drop, a
    // removal, Clear All, a found strategy, positions read from a file): its name, such as
    // "Buy 2 AAPL 17 Jan 26 150.00 Call" or "Clear All", and the positions before it.
    using ChangeRecorder = std::function<void(const std::string& name, const PositionsState& before)>;
    void recordChangesWith(ChangeRecorder recorder) { recorder_ = std::move(recorder); }

    // The market trend the selected chain's option prices imply (Read Stock Trend):
    // computed on the first request and kept with the chain.
    std::string readTrend(std::string_view selectorText);

    // ---- selection and strategy
    const std::set<const Asset*>& selection() const { return selection_; }
    void setSelection(std::set<const Asset*> positions);
    // True when every selected position has its chain loaded.
    bool selectionHasChains() const;
    // The strategy of the selected positions, as last built; never drawn into: the charts
    // sample copies of it.
    const Strategy& strategy() const { return strategy_; }
    // Rebuilds the strategy from the selected positions for the chart of `tab` (0 exercise,
    // 1 time, 2 exit; any other page draws nothing): a fresh strategy, filled in portfolio
    // order when something is selected and every selected position has its chain.
    // Returns true when the strategy holds the selection.
    bool buildStrategy(int tab);
    // Whether the charts may draw: false after a position whose chain is not loaded was
    // clicked, until the strategy is built again.
    bool chartsReady() const { return chartsReady_; }
    void holdCharts();

    // ---- the charts' marks and the strategy maker
    // The price the last click on the exercise or exit chart marked; none before the first.
    const std::optional<double>& markedPrice() const { return markedPrice_; }
    void setMarkedPrice(std::optional<double> price);
    // The day picked on the time chart (now after a pick in the past); the exit chart
    // values the positions on it. None until the first pick.
    const std::optional<DateTime>& chartDate() const { return chartDate_; }
    void setChartDate(std::optional<DateTime> date);
    // The chart date, or now without one.
    DateTime valuationDate() const { return chartDate_.value_or(now()); }
    // The strategy maker's prediction; none until a trend was drawn.
    const std::optional<Prediction>& prediction() const { return prediction_; }
    void setPrediction(std::optional<Prediction> prediction);
    // The strategies the last search found, best first.
    const std::vector<StrategyPtr>& foundStrategies() const { return found_; }
    void setFoundStrategies(std::vector<StrategyPtr> found);

    // ---- observers
    using Observer = std::function<void(DocumentChange)>;
    void observe(Observer observer) { observers_.push_back(std::move(observer)); }

private:
    void notify(DocumentChange change);
    Chain* heldChain(int row);
    // After any change of the positions: duplicates merged, groups and totals set afresh,
    // the selection kept to the positions still held; observers told.
    void positionsChanged();
    // The positions before a change, copied only when a recorder will take them.
    PositionsState beforeChange() const;
    // Tells the recorder of changes, if any.
    void recorded(const std::string& name, const PositionsState& before) const;

    const Preference& prefs_;
    DocumentClock clock_;
    DateTime tradingDay_;
    DateTime preddate_;
    Portfolio portfolio_;
    std::vector<ChainPtr> chains_;
    int selected_ = -1;
    std::set<const Asset*> selection_;
    Strategy strategy_;
    bool chartsReady_ = true;
    bool modified_ = false;
    std::optional<double> markedPrice_;
    std::optional<DateTime> chartDate_;
    std::optional<Prediction> prediction_;
    std::vector<StrategyPtr> found_;
    std::vector<Observer> observers_;
    ChangeRecorder recorder_;
};

// The name of a change that adds or removes `position`: its operation, quantity, underlying
// and what it is ("Buy 2 AAPL 17 Jan 26 150.00 Call", "Sell 100 XYZ @ 50.10").
std::string changeName(const Asset& position);

} // namespace vexa
