#include "portfolio/Document.h"

#include "model/Text.h"

#include <algorithm>

namespace vexa {

Document::Document(const Preference& prefs, const DateTime& now) : prefs_(prefs) {
    myPortfolio.init();
    stratego = std::make_shared<Strategy>();
    stratego->init();
    preddate = now;
    // The whole part of the hours: a lag of 1.5 moves 13:00 to 14:00.
    if (!preddate.isNull()) preddate.setHour(static_cast<std::int64_t>(now.hour() + prefs.lag));
}

void Document::notify(DocumentChange what) {
    // An observer may add another; go by index.
    for (std::size_t i = 0; i < observers_.size(); ++i)
        observers_[i](what);
}

Document::ChainMerge Document::addChain(const ChainPtr& chain) {
    ChainMerge merge;
    if (!chain) return merge;
    bool matched = false;
    for (std::size_t i = 0; i < montages.size(); ++i) {
        if (!montages[i] || !text::equalsIgnoreCase(montages[i]->asset, chain->asset)) continue;
        matched = true;
        if (montages[i]->chainDate < chain->chainDate) {
            montages[i] = chain;
            merge.replaced.push_back(static_cast<int>(i));
        }
    }
    if (!matched) {
        montages.push_back(chain);
        merge.appended = true;
    }
    merge.kept = matched && merge.replaced.empty();
    selected_ = static_cast<int>(montages.size()) - 1;
    notify(DocumentChange::Chains);
    return merge;
}

ChainPtr Document::selectedChain() const {
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= montages.size()) return nullptr;
    return montages[static_cast<std::size_t>(selected_)];
}

void Document::selectChain(int row) {
    const int chosen = row >= 0 && static_cast<std::size_t>(row) < montages.size() ? row : -1;
    if (chosen == selected_) return;
    selected_ = chosen;
    notify(DocumentChange::Chains);
}

int Document::chainRowFor(const Asset& position) const {
    const std::string& symbol = position.isOption() ? position.asset : position.Ticker;
    for (std::size_t i = 0; i < montages.size(); ++i)
        if (montages[i] && text::sameFirstWord(montages[i]->asset, symbol)) return static_cast<int>(i);
    return -1;
}

AssetPtr Document::recordTrade(const Chain& chain, const TradeTicket& ticket, const DateTime& now) {
    AssetPtr added = vexa::recordTrade(myPortfolio, chain, ticket, now);
    if (!added) return added;
    modified_ = true;
    notify(DocumentChange::Positions);
    return added;
}

int Document::addOptionsByCode(const std::vector<std::string>& codes, bool sale, const DateTime& now) {
    const ChainPtr chain = selectedChain();
    int recorded = 0;
    if (chain) {
        const auto& options = chain->loadedOptions;
        for (const std::string& code : codes) {
            const auto found = std::find_if(options.begin(), options.end(), [&](const OptionPtr& o) {
                return o && text::equalsIgnoreCase(o->Ticker, code);
            });
            if (found == options.end()) continue;
            const bool call = text::equalsIgnoreCase((*found)->type, "Call");
            TradeTicket ticket;
            ticket.kind = call ? (sale ? OpKind::SellCalls : OpKind::BuyCalls)
                               : (sale ? OpKind::SellPuts : OpKind::BuyPuts);
            ticket.optionIndex = static_cast<int>(found - options.begin());
            ticket.quantity = 1;
            ticket.price = proposedPrice(*chain, ticket);
            ticket.commission = newCommission(prefs_, 1);
            if (vexa::recordTrade(myPortfolio, *chain, ticket, now)) ++recorded;
        }
    }
    if (recorded > 0) modified_ = true;
    revalue();
    return recorded;
}

bool Document::removePositions(const std::set<const Asset*>& positions) {
    bool removed = false;
    auto drop = [&](auto& list) {
        const auto end = std::remove_if(list.begin(), list.end(),
                                        [&](const auto& p) { return positions.count(p.get()) > 0; });
        removed = removed || end != list.end();
        list.erase(end, list.end());
    };
    drop(myPortfolio.assets);
    drop(myPortfolio.options);
    for (const Asset* p : positions)
        selection_.erase(p);
    if (removed) modified_ = true;
    revalue();
    return removed;
}

void Document::clearAll() {
    const bool had = hasPositions();
    myPortfolio.init();
    myPortfolio.value = 0;
    myPortfolio.earnings = 0;
    selection_.clear();
    if (had) modified_ = true;
    notify(DocumentChange::Cleared);
}

void Document::positionsRead(bool wasEmpty) {
    // Positions read into an empty portfolio are what its file holds: nothing to save.
    modified_ = !wasEmpty && hasPositions();
    revalue();
}

void Document::replacePortfolio(const Strategy& strategy) {
    Portfolio fresh;
    fresh.init();
    for (const AssetPtr& a : strategy.assets)
        if (a) fresh.assets.push_back(a->clone());
    for (const OptionPtr& o : strategy.options)
        if (o) fresh.options.push_back(o->cloneOption());
    myPortfolio = std::move(fresh);
    selection_.clear();
    modified_ = hasPositions();
    revalue();
}

void Document::revalue() {
    myPortfolio.updateData(montages, prefs_.rfRate);
    notify(DocumentChange::Positions);
}

void Document::setSelection(std::set<const Asset*> positions) {
    selection_ = std::move(positions);
}

bool Document::selectionHasChains() const {
    auto held = [&](const Asset* p) { return chainRowFor(*p) >= 0; };
    return std::all_of(selection_.begin(), selection_.end(), held);
}

bool Document::buildStrategy(int tab) {
    change = true;
    stratego = std::make_shared<Strategy>();
    stratego->init();
    const bool filled = !selection_.empty() && tab >= 0 && tab <= 2 && selectionHasChains();
    if (filled) {
        for (const AssetPtr& a : myPortfolio.assets)
            if (selection_.count(a.get())) stratego->assets.push_back(a);
        for (const OptionPtr& o : myPortfolio.options)
            if (selection_.count(o.get())) stratego->options.push_back(o);
    }
    notify(DocumentChange::Strategy);
    return filled;
}

} // namespace vexa
