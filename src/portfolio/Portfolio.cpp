#include "portfolio/Portfolio.h"

#include "model/Numbers.h"
#include "model/Text.h"
#include "pricing/OptionMeasures.h"
#include "pricing/Sensitivities.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace vexa {
namespace {

// Later duplicates merged into the first of their kind and dropped, keeping order. A later
// position merges into the first one still standing with the same ticker and operation
// (ignoring case) whose entry ask or entry bid equals its own; the first keeps its prices.
// Positions are grouped by ticker and operation and, within a group, by price, so that
// each candidate is looked at once or twice instead of once for every earlier position.
template <typename Ptr> void mergeDuplicates(std::vector<Ptr>& positions) {
    using Bucket = std::unordered_map<double, std::vector<std::size_t>>;
    struct Group {
        Bucket byAsk, byBid;
    };
    const std::size_t n = positions.size();
    std::unordered_map<std::string, Group> groups;
    std::vector<Group*> groupOf(n);
    // NaN equals no price.
    const auto priced = [](double v) { return !std::isnan(v); };
    for (std::size_t i = 0; i < n; ++i) {
        const Asset& p = *positions[i];
        Group& g = groups[std::to_string(p.Ticker.size()) + ':' + text::toLower(p.Ticker) +
                          text::toLower(p.op_type)];
        groupOf[i] = &g;
        if (priced(p.op_ask)) g.byAsk[p.op_ask].push_back(i);
        if (priced(p.op_bid)) g.byBid[p.op_bid].push_back(i);
    }
    std::vector<bool> merged(n, false);
    std::vector<std::size_t> later;
    for (std::size_t i = 0; i < n; ++i) {
        if (merged[i]) continue;
        Asset& first = *positions[i];
        later.clear();
        // Every earlier position of a bucket is a first already or merged: the bucket is
        // used up once its first has taken the rest.
        const auto take = [&](Bucket& bucket, double price) {
            if (!priced(price)) return;
            const auto it = bucket.find(price);
            if (it == bucket.end()) return;
            for (std::size_t l : it->second)
                if (l > i && !merged[l]) merged[l] = true, later.push_back(l);
            bucket.erase(it);
        };
        take(groupOf[i]->byAsk, first.op_ask);
        take(groupOf[i]->byBid, first.op_bid);
        std::sort(later.begin(), later.end()); // summed in file order, as one pass would
        for (std::size_t l : later) {
            first.op_amount = addSaturated(first.op_amount, positions[l]->op_amount);
            first.op_commission += positions[l]->op_commission;
        }
    }
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!merged[i]) positions[k++] = std::move(positions[i]);
    positions.resize(k);
    for (const Ptr& p : positions)
        p->makeDescription();
}

} // namespace

void Portfolio::init() {
    assets.clear();
    options.clear();
    tickers.clear();
}

void Portfolio::updateData(const std::vector<ChainPtr>& chains, double rfRate) {
    double v = 0, e = 0, mv = 0;
    for (const AssetPtr& stock : assets) {
        for (const ChainPtr& chain : chains) {
            if (!chain || !text::sameFirstWord(chain->asset, stock->Ticker)) continue;
            stock->currentDate = chain->chainDate;
            stock->ask = chain->ask;
            stock->bid = chain->bid;
        }
        const double q = stock->op_amount, c = stock->op_commission;
        const double result =
            isBuy(*stock) ? q * (stock->bid - stock->op_ask) - c : q * (stock->op_bid - stock->ask) - c;
        v += round3(isBuy(*stock) ? q * stock->bid - c : -q * stock->ask - c);
        e += round3(result);
        mv += round3(isBuy(*stock) ? q * stock->bid : -q * stock->ask);
    }
    for (const OptionPtr& o : options) {
        for (const ChainPtr& chain : chains) {
            if (!chain || !text::sameFirstWord(chain->asset, o->asset)) continue;
            o->currentDate = chain->chainDate;
            o->expired = o->expiration < o->currentDate;
            o->stockAsk = chain->ask;
            o->stockBid = chain->bid;
            for (const OptionPtr& quoted : chain->loadedOptions) {
                if (!quoted || !text::equalsIgnoreCase(quoted->Ticker, o->Ticker)) continue;
                o->ask = quoted->ask;
                o->bid = quoted->bid;
                o->volume = quoted->volume;
                o->oi = quoted->oi;
                // Valued and searched on the terms the chain found for the option's expiration.
                o->european = quoted->european;
                o->modelRate = quoted->modelRate;
                o->modelCarry = quoted->modelCarry;
                o->crossed = quoted->crossed;
                o->relativeExpiration = daysBetween(o->currentDate, o->expiration);
                if (o->relativeExpiration <= 0) o->expired = true;
                o->intrinsic =
                    text::equalsIgnoreCase(o->type, "Call")  ? std::max(0.0, o->stockAsk - o->strike)
                    : text::equalsIgnoreCase(o->type, "Put") ? std::max(0.0, o->strike - o->stockBid)
                                                             : o->intrinsic;
                if (o->intrinsic > 0) o->inTheMoney = true;
                o->findTimePremium();
                findVolatility(*o, rfRate);
                findSensitivities(*o, rfRate, chain->aveVol);
                o->namesDay = o->namesDay || quoted->namesDay;
                o->makeDescription();
            }
        }
        const double q = o->op_amount, m = o->multiple, c = o->op_commission;
        const double result = isBuy(*o) ? q * m * (o->bid - o->op_ask) - c : q * m * (o->op_bid - o->ask) - c;
        v += round3(result);
        e += round3(result);
        mv += round3(isBuy(*o) ? q * m * o->bid : -q * m * o->ask);
    }
    value = v;
    earnings = e;
    marketValue = mv;
}

void Portfolio::summarize() {
    // Two held expirations of one underlying in one month (a weekly and the monthly): their
    // texts name the day, as the chain's do, even before that chain is loaded.
    // One pass over the options, grouped by underlying and month: the first day seen in
    // each group, and whether another day follows.
    struct Month {
        std::int64_t firstDay = 0;
        bool twoDays = false;
    };
    std::unordered_map<std::string, Month> months;
    auto monthOf = [](const Option& o) {
        return text::toLower(o.asset) + '|' + std::to_string(o.expiration.year()) + '-' +
               std::to_string(o.expiration.month());
    };
    for (const OptionPtr& o : options) {
        if (!o) continue;
        const auto [it, fresh] = months.try_emplace(monthOf(*o), Month{o->expiration.day(), false});
        if (!fresh && it->second.firstDay != o->expiration.day()) it->second.twoDays = true;
    }
    for (const OptionPtr& o : options)
        if (o && months[monthOf(*o)].twoDays) o->namesDay = true;
    mergeDuplicates(assets);
    mergeDuplicates(options);
    // The underlyings in order of first appearance (ignoring case), stock positions first.
    tickers.clear();
    std::unordered_set<std::string> seen;
    auto add = [&](const Asset& position) {
        if (seen.insert(text::toLower(position.asset)).second) tickers.push_back(position.asset);
    };
    for (const AssetPtr& a : assets)
        add(*a);
    for (const OptionPtr& o : options)
        add(*o);
    // Each position's row in the portfolio table: the value and the profit after rows 0
    // and 1, then each underlying's group row followed by its stock and option positions.
    std::int32_t row = 2;
    for (const std::string& ticker : tickers) {
        ++row; // the group row
        for (const AssetPtr& a : assets)
            if (text::equalsIgnoreCase(a->asset, ticker)) a->index = row++;
        for (const OptionPtr& o : options)
            if (text::equalsIgnoreCase(o->asset, ticker)) o->index = row++;
    }
}

} // namespace vexa
