/*
 * Holds the working state of one analysis: the loaded chains, the portfolio of positions, the
 * selected positions, the strategy built from them and the charts' marks. Every change tells the
 * observers which kind of thing changed, through notify. Edits to positions follow a common
 * sequence. First beforeChange captures the positions, but only when a recorder is set. Then the
 * portfolio is changed and modified_ is set. Next revalue reprices, summarizes, prunes the
 * selection and notifies Positions. Last, recorded hands the change's name and the earlier state
 * to the recorder.
 */
#include "portfolio/Document.h"

#include "model/Text.h"
#include "portfolio/Readings.h"

#include <algorithm>

namespace vexa {

// The prediction date starts at the opening time. The hour is then moved by the lag preference,
// unless the clock gives a null time.
Document::Document(const Preference& prefs, const Clock& clock) : prefs_(prefs), clock_(clock) {
    portfolio_.init();
    strategy_.init();
    const DateTime opened = clock_.now();
    preddate_ = opened;
    // The whole part of the hours: a lag of 1.5 moves 13:00 to 14:00.
    if (!preddate_.isNull()) preddate_.setHour(static_cast<std::int64_t>(opened.hour() + prefs.lag));
}

// The same loop also calls an observer added during this notification. Going by index avoids
// iterators that push_back could invalidate.
void Document::notify(DocumentChange what) {
    // An observer may add another; go by index.
    for (std::size_t i = 0; i < observers_.size(); ++i)
        observers_[i](what);
}

// ---- "now"

void Document::analyseAsOf(const DateTime& quoteTime) {
    // Fixing the clock and the trading day to the quote's time raises a single Clock notification.
    clock_.fix(quoteTime);
    tradingDay_ = quoteTime;
    notify(DocumentChange::Clock);
}

void Document::setTradingDay(const DateTime& day) {
    tradingDay_ = day;
    notify(DocumentChange::Clock);
}

// ---- chains

ConstChainPtr Document::chain(std::size_t row) const {
    // A row past the end gives nullptr.
    return row < chains_.size() ? chains_[row] : nullptr;
}

std::vector<ConstChainPtr> Document::chains() const {
    return {chains_.begin(), chains_.end()};
}

ConstChainPtr Document::selectedChain() const {
    // With no selection (-1) or a row past the end, the result is nullptr.
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= chains_.size()) return nullptr;
    return chains_[static_cast<std::size_t>(selected_)];
}

Chain* Document::heldChain(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= chains_.size()) return nullptr;
    return chains_[static_cast<std::size_t>(row)].get();
}

int Document::chainRowFor(const Asset& position) const {
    // An option position is matched by its underlying, and any other position by its ticker. The
    // first row whose asset starts with the same word is returned.
    const std::string& symbol = position.isOption() ? position.asset : position.Ticker;
    for (std::size_t i = 0; i < chains_.size(); ++i)
        if (chains_[i] && text::sameFirstWord(chains_[i]->asset, symbol)) return static_cast<int>(i);
    return -1;
}

Document::ChainMerge Document::addChain(const ChainPtr& chain) {
    ChainMerge merge;
    if (!chain) return merge;
    bool matched = false;
    for (std::size_t i = 0; i < chains_.size(); ++i) {
        if (!chains_[i] || !text::equalsIgnoreCase(chains_[i]->asset, chain->asset)) continue;
        matched = true;
        // Only a strictly later chainDate replaces a held row, and every matching row is checked.
        // A same-day or older chain is kept out and sets kept. In every case the selection moves
        // to the last row. For example, with rows [A, B] and a newer A, row 0 is replaced and B
        // ends up selected.
        if (chains_[i]->chainDate < chain->chainDate) {
            chains_[i] = chain;
            merge.replaced.push_back(static_cast<int>(i));
        }
    }
    if (!matched) {
        chains_.push_back(chain);
        merge.appended = true;
    }
    merge.kept = matched && merge.replaced.empty();
    selected_ = static_cast<int>(chains_.size()) - 1;
    notify(DocumentChange::Chains);
    return merge;
}

void Document::selectChain(int row) {
    // A row out of range clears the selection. Choosing the current row again notifies nobody.
    const int chosen = row >= 0 && static_cast<std::size_t>(row) < chains_.size() ? row : -1;
    if (chosen == selected_) return;
    selected_ = chosen;
    notify(DocumentChange::Chains);
}

void Document::setChainKind(int row, const std::string& assetType, std::int32_t multiple) {
    Chain* c = heldChain(row);
    if (!c) return;
    // With no underlying, only the multiple decides whether anything changed, and the asset type
    // is dropped.
    const bool sameType = !c->underlying || c->underlying->assetType == assetType;
    if (sameType && c->multiple == multiple) return;
    if (c->underlying) c->underlying->assetType = assetType;
    c->multiple = multiple;
    notify(DocumentChange::ChainFigures);
}

void Document::setChainSpan(int row, std::int32_t span) {
    Chain* c = heldChain(row);
    if (!c || c->span == span) return;
    c->span = span;
    notify(DocumentChange::ChainFigures);
}

bool Document::setChainHistory(const Chain* which, const Chain& withHistory) {
    // The chain is found by pointer identity. Only the history fields are copied, so the options
    // and figures already held stay as they are.
    const auto held =
        std::find_if(chains_.begin(), chains_.end(), [&](const ChainPtr& c) { return c.get() == which; });
    if (!which || held == chains_.end()) return false;
    Chain& c = **held;
    c.asset = withHistory.asset;
    c.historical_item = withHistory.historical_item;
    c.quotes = withHistory.quotes;
    c.start = withHistory.start;
    c.finish = withHistory.finish;
    c.close_min = withHistory.close_min;
    c.close_max = withHistory.close_max;
    c.histVol = withHistory.histVol;
    notify(DocumentChange::ChainFigures);
    return true;
}

// ---- positions

void Document::positionsChanged() {
    // Positions that are no longer in the portfolio drop out of the selection before observers
    // hear of the change.
    portfolio_.summarize();
    // Positions merged away leave the selection.
    std::set<const Asset*> kept;
    for (const AssetPtr& a : portfolio_.assets)
        if (selection_.count(a.get())) kept.insert(a.get());
    for (const OptionPtr& o : portfolio_.options)
        if (selection_.count(o.get())) kept.insert(o.get());
    selection_ = std::move(kept);
    notify(DocumentChange::Positions);
}

Document::PositionsState Document::beforeChange() const {
    // Without a recorder, no clones are made and the returned state is empty.
    return recorder_ ? positionsState() : PositionsState{};
}

void Document::recorded(const std::string& name, const PositionsState& before) const {
    if (recorder_) recorder_(name, before);
}

Document::PositionsState Document::positionsState() const {
    PositionsState state;
    // Every position is cloned, so later edits to the portfolio leave this state unchanged.
    for (const AssetPtr& a : portfolio_.assets)
        if (a) state.assets.push_back(a->clone());
    for (const OptionPtr& o : portfolio_.options)
        if (o) state.options.push_back(o->cloneOption());
    state.filename = portfolio_.filename;
    return state;
}

void Document::restorePositions(const PositionsState& state) {
    // Restoring clones the saved positions again, so the saved state can be restored more than
    // once. Nothing is recorded, and revalue recomputes the zeroed totals and notifies Positions.
    portfolio_.init();
    for (const AssetPtr& a : state.assets)
        portfolio_.assets.push_back(a->clone());
    for (const OptionPtr& o : state.options)
        portfolio_.options.push_back(o->cloneOption());
    portfolio_.filename = state.filename;
    portfolio_.value = 0;
    portfolio_.earnings = 0;
    portfolio_.marketValue = 0;
    selection_.clear();
    revalue();
}

void Document::markModified(bool modified) {
    // Observers hear of a change only when the flag actually flips.
    if (modified_ == modified) return;
    modified_ = modified;
    notify(DocumentChange::Saved);
}

std::string changeName(const Asset& position) {
    // The underlying's symbol: the one in parentheses of a name such as "APPLE INC (AAPL)".
    std::string symbol = position.isOption() ? position.asset : position.Ticker;
    // "APPLE INC (AAPL)" gives "AAPL". A name without non-empty parentheses, such as "AAPL US",
    // falls back to its first word, "AAPL".
    const std::size_t open = symbol.rfind('('), close = symbol.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open + 1)
        symbol = symbol.substr(open + 1, close - open - 1);
    else
        symbol = std::string(text::field(symbol, ' ', 1));
    // The summary reads "Buy 2 Jan 26 150.00 Call": the symbol goes after the quantity.
    const std::string& summary = position.summary;
    const std::size_t first = summary.find(' ');
    const std::size_t second = first == std::string::npos ? first : summary.find(' ', first + 1);
    // With "Buy 2 Jan 26 150.00 Call" the result is "Buy 2 AAPL Jan 26 150.00 Call". A summary of
    // one word, such as "Buy", gives "Buy AAPL", and an empty one gives just "AAPL".
    if (second == std::string::npos) return summary.empty() ? symbol : summary + " " + symbol;
    return summary.substr(0, second) + " " + symbol + summary.substr(second);
}

AssetPtr Document::recordTrade(const Chain& chain, const TradeTicket& ticket) {
    const PositionsState before = beforeChange();
    AssetPtr added = vexa::recordTrade(portfolio_, chain, ticket, now());
    // When no trade is made, nothing is marked modified, notified or recorded.
    if (!added) return added;
    modified_ = true;
    positionsChanged();
    recorded(changeName(*added), before);
    return added;
}

Document::CodesAdded Document::addOptionsByCode(const std::vector<std::string>& codes, bool sale) {
    // Without a selected chain, no code is looked up. The portfolio is still revalued and
    // observers are still notified.
    const ConstChainPtr chain = selectedChain();
    const PositionsState before = beforeChange();
    CodesAdded added;
    std::string lastName;
    int& count = added.recorded;
    if (chain) {
        const auto& options = chain->loadedOptions;
        for (const std::string& code : codes) {
            const auto found = std::find_if(options.begin(), options.end(), [&](const OptionPtr& o) {
                return o && text::equalsIgnoreCase(o->Ticker, code);
            });
            // A code with no option in the selected chain (compared ignoring case) is skipped
            // without a trace. An option whose type is not "Call" is traded as a put.
            if (found == options.end()) continue;
            const bool call = text::equalsIgnoreCase((*found)->type, "Call");
            TradeTicket ticket;
            ticket.kind = call ? (sale ? OpKind::SellCalls : OpKind::BuyCalls)
                               : (sale ? OpKind::SellPuts : OpKind::BuyPuts);
            ticket.optionIndex = static_cast<int>(found - options.begin());
            ticket.quantity = 1;
            ticket.price = proposedPrice(*chain, ticket);
            // The negated test also sends a NaN price to the unquoted list.
            if (!(ticket.price > 0)) {
                added.unquoted.push_back((*found)->Ticker);
                continue;
            }
            ticket.commission = newCommission(prefs_, 1);
            if (const AssetPtr position = vexa::recordTrade(portfolio_, *chain, ticket, now())) {
                ++count;
                lastName = changeName(*position);
            }
        }
    }
    if (count > 0) modified_ = true;
    revalue();
    if (count == 1) recorded(lastName, before);
    // One trade is recorded under its own name. Three, for example, are recorded as "Sell 3
    // Options" or "Buy 3 Options".
    if (count > 1) recorded((sale ? "Sell " : "Buy ") + std::to_string(count) + " Options", before);
    return added;
}

bool Document::removePositions(const std::set<const Asset*>& positions) {
    const PositionsState before = beforeChange();
    std::string name;
    int count = 0;
    // Positions that are not in the portfolio are neither counted nor named. With one match, name
    // is that position's name.
    auto named = [&](const auto& list) {
        for (const auto& p : list) {
            if (!positions.count(p.get())) continue;
            ++count;
            name = changeName(*p);
        }
    };
    named(portfolio_.assets);
    named(portfolio_.options);
    bool removed = false;
    auto drop = [&](auto& list) {
        const auto end = std::remove_if(list.begin(), list.end(),
                                        [&](const auto& p) { return positions.count(p.get()) > 0; });
        removed = removed || end != list.end();
        list.erase(end, list.end());
    };
    drop(portfolio_.assets);
    drop(portfolio_.options);
    // Every given pointer leaves the selection, even one that was not in the portfolio.
    for (const Asset* p : positions)
        selection_.erase(p);
    if (removed) modified_ = true;
    revalue();
    if (removed)
        recorded(count == 1 ? "Remove " + name : "Remove " + std::to_string(count) + " Positions", before);
    return removed;
}

void Document::clearAll() {
    // Clearing notifies Cleared instead of revaluing. An already empty portfolio is neither marked
    // modified nor recorded.
    const bool had = hasPositions();
    const PositionsState before = beforeChange();
    portfolio_.init();
    portfolio_.value = 0;
    portfolio_.earnings = 0;
    portfolio_.marketValue = 0;
    selection_.clear();
    if (had) modified_ = true;
    notify(DocumentChange::Cleared);
    if (had) recorded("Clear All", before);
}

void Document::appendPositions(const Portfolio& read, bool whole) {
    const bool wasEmpty = !hasPositions();
    const PositionsState before = beforeChange();
    // The read positions are appended as they are. Unlike restorePositions and replacePortfolio,
    // they are not cloned.
    portfolio_.assets.insert(portfolio_.assets.end(), read.assets.begin(), read.assets.end());
    portfolio_.options.insert(portfolio_.options.end(), read.options.begin(), read.options.end());
    portfolio_.filename = read.filename;
    // Positions read whole into an empty portfolio are what its file holds: nothing to save.
    modified_ = !(wasEmpty && whole) && hasPositions();
    revalue();
    const std::size_t slash = read.filename.find_last_of("/\\");
    // Only the file name after the last slash or backslash goes into the record's name.
    recorded("Open " + (slash == std::string::npos ? read.filename : read.filename.substr(slash + 1)),
             before);
}

void Document::replacePortfolio(const Strategy& strategy) {
    const PositionsState before = beforeChange();
    Portfolio fresh;
    fresh.init();
    // The positions are cloned, so editing the portfolio leaves the strategy's own positions
    // alone.
    for (const AssetPtr& a : strategy.assets)
        if (a) fresh.assets.push_back(a->clone());
    for (const OptionPtr& o : strategy.options)
        if (o) fresh.options.push_back(o->cloneOption());
    portfolio_ = std::move(fresh);
    // The strategy chosen is what the charts are to show: every one of its positions selected.
    selection_.clear();
    for (const AssetPtr& a : portfolio_.assets)
        selection_.insert(a.get());
    for (const OptionPtr& o : portfolio_.options)
        selection_.insert(o.get());
    modified_ = hasPositions();
    revalue();
    recorded(strategy.name.empty() ? std::string("Strategy") : "Strategy " + strategy.name, before);
}

void Document::toggleSavedMark(const Asset* position) {
    // Positions are matched by address. The flip reaches observers through positionsChanged but
    // does not mark the portfolio modified.
    auto flip = [&](const auto& list) {
        for (const auto& p : list)
            if (p.get() == position) p->saved = !p->saved;
    };
    flip(portfolio_.assets);
    flip(portfolio_.options);
    positionsChanged();
}

void Document::revalue() {
    // Every position is repriced from the held chains at the preference's risk-free rate before
    // the summary and the notification.
    portfolio_.updateData(chains_, prefs_.rfRate);
    positionsChanged();
}

void Document::markSaved(const std::string& file) {
    // An empty name keeps the portfolio's current file name.
    if (!file.empty()) portfolio_.filename = file;
    modified_ = false;
    notify(DocumentChange::Saved);
}

std::string Document::readTrend(std::string_view selectorText) {
    // With nothing selected, heldChain gives nullptr, and that is what readStockTrend receives.
    return readStockTrend(heldChain(selected_), selectorText);
}

// ---- selection and strategy

void Document::setSelection(std::set<const Asset*> positions) {
    // The new selection is neither notified nor checked against the portfolio. buildStrategy reads
    // it later.
    selection_ = std::move(positions);
}

bool Document::selectionHasChains() const {
    // An empty selection passes this test, which is why buildStrategy checks for emptiness
    // separately.
    auto held = [&](const Asset* p) { return chainRowFor(*p) >= 0; };
    return std::all_of(selection_.begin(), selection_.end(), held);
}

bool Document::buildStrategy(int tab) {
    chartsReady_ = true;
    strategy_ = Strategy();
    strategy_.init();
    // The charts are marked ready and observers notified even when the strategy stays empty. This
    // happens with no selection, with a tab outside 0 to 2, or with a selected position that has
    // no chain.
    const bool filled = !selection_.empty() && tab >= 0 && tab <= 2 && selectionHasChains();
    if (filled) {
        // The strategy shares the portfolio's position pointers, in portfolio order rather than
        // selection order.
        for (const AssetPtr& a : portfolio_.assets)
            if (selection_.count(a.get())) strategy_.assets.push_back(a);
        for (const OptionPtr& o : portfolio_.options)
            if (selection_.count(o.get())) strategy_.options.push_back(o);
    }
    notify(DocumentChange::Strategy);
    return filled;
}

void Document::holdCharts() {
    chartsReady_ = false;
}

// ---- the charts' marks and the strategy maker

void Document::setMarkedPrice(std::optional<double> price) {
    markedPrice_ = price;
    notify(DocumentChange::Prediction);
}

void Document::setChartDate(std::optional<DateTime> date) {
    // An unchanged date raises no notification, whereas a new price or prediction always does.
    if (chartDate_ == date) return;
    chartDate_ = date;
    notify(DocumentChange::ChartDate);
}

void Document::setPrediction(std::optional<Prediction> prediction) {
    prediction_ = prediction;
    notify(DocumentChange::Prediction);
}

void Document::setFoundStrategies(std::vector<StrategyPtr> found) {
    // Observers hear of the new list even when it is empty.
    found_ = std::move(found);
    notify(DocumentChange::Found);
}

} // namespace vexa
