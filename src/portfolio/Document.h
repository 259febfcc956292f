#pragma once

#include "model/Records.h"
#include "portfolio/Portfolio.h"
#include "portfolio/Strategy.h"
#include "portfolio/Trade.h"

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace vexa {

// What changed in a document, as its observers are told.
enum class DocumentChange {
    Chains,    // a chain was added or replaced, or another one selected
    Positions, // positions were added, removed or revalued
    Cleared,   // every position was removed at once (Clear All)
    Strategy,  // the strategy of the selected positions was rebuilt
};

// The document of one window: its portfolio (`myPortfolio`), the chains loaded for any
// number of underlyings (`montages`, in the order the window lists them), which chain is
// selected, which positions are selected, and the strategy built from them (`stratego`).
// It knows nothing of windows; a window observes it and draws from it.
class Document {
public:
    // `prefs` (rate, fees, lag) is the application's and outlives the document.
    Document(const Preference& prefs, const DateTime& now);

    Portfolio myPortfolio;
    std::vector<ChainPtr> montages;
    // Rebuilt from the selected positions on every update; never null.
    StrategyPtr stratego;
    // The strategies the last search found.
    std::vector<StrategyPtr> foundStrategies;
    // The trading day of the end-of-day data in use; none until a day's folder is chosen.
    DateTime when;
    // The projected date: opening time with its hour moved on by the preferred lag.
    DateTime preddate;
    // The charts must compute their curves again.
    bool change = true;

    const Preference& prefs() const { return prefs_; }

    // ---- chains
    // Where a freshly read chain went: `row` is its position in `montages` (the last row
    // when it was appended); `replaced` lists the rows it replaced; `kept` is true when
    // an equally new or newer chain of that underlying was already there.
    struct ChainMerge {
        bool appended = false;
        bool kept = false;
        std::vector<int> replaced;
    };
    // Replaces every chain of the same underlying (case-insensitive) with an earlier quote
    // date in place; without such a chain appends it. The last chain is then selected.
    ChainMerge addChain(const ChainPtr& chain);
    // The selected chain's row in `montages`, -1 with none.
    int selectedChainRow() const { return selected_; }
    ChainPtr selectedChain() const;
    void selectChain(int row);
    // The chain a position is valued with: the first whose underlying has the same first
    // word as the stock's ticker or the option's underlying; -1 with none loaded.
    int chainRowFor(const Asset& position) const;

    // ---- positions
    bool hasPositions() const { return !myPortfolio.assets.empty() || !myPortfolio.options.empty(); }
    // Records one operation on `chain`; null when nothing was recorded.
    AssetPtr recordTrade(const Chain& chain, const TradeTicket& ticket, const DateTime& now);
    // Records the options of the selected chain with these codes as one-contract
    // purchases, or sales, each with a new operation's commission, then revalues.
    // Returns how many were recorded.
    int addOptionsByCode(const std::vector<std::string>& codes, bool sale, const DateTime& now);
    // Removes these positions and revalues; false when none of them was held.
    bool removePositions(const std::set<const Asset*>& positions);
    // Empties the portfolio, its value and earnings.
    void clearAll();
    // Positions were appended to the portfolio from a file; with `wasEmpty` (an empty
    // portfolio read a whole file) it counts as unchanged since its last save.
    void positionsRead(bool wasEmpty);
    // Refreshes every position from the chains and sets the totals.
    void revalue();
    // A found strategy becomes the portfolio: a new one holding copies of its positions.
    void replacePortfolio(const Strategy& strategy);

    // ---- changes since the last save
    bool isModified() const { return modified_; }
    void markSaved() { modified_ = false; }

    // ---- selection and strategy
    void setSelection(std::set<const Asset*> positions);
    const std::set<const Asset*>& selection() const { return selection_; }
    // True when every selected position has its chain loaded.
    bool selectionHasChains() const;
    // Rebuilds `stratego` from the selected positions for the chart of `tab` (0 exercise,
    // 1 time, 2 exit; any other page draws nothing): a fresh strategy, filled in portfolio
    // order when something is selected and every selected position has its chain.
    // Returns true when the strategy holds the selection.
    bool buildStrategy(int tab);

    // ---- observers
    using Observer = std::function<void(DocumentChange)>;
    void observe(Observer observer) { observers_.push_back(std::move(observer)); }

private:
    void notify(DocumentChange change);

    const Preference& prefs_;
    int selected_ = -1;
    bool modified_ = false;
    std::set<const Asset*> selection_;
    std::vector<Observer> observers_;
};

} // namespace vexa
