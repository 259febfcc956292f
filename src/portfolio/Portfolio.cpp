#include "portfolio/Portfolio.h"

#include "model/Numbers.h"
#include "model/Text.h"
#include "pricing/OptionMeasures.h"
#include "pricing/Sensitivities.h"

#include <algorithm>
#include <cmath>

namespace vexa {
namespace {

// Marks later duplicates merged into the first of their kind and drops them, keeping order.
template <typename Ptr> void mergeDuplicates(std::vector<Ptr>& positions) {
    std::vector<bool> merged(positions.size(), false);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (merged[i]) continue;
        Asset& first = *positions[i];
        for (std::size_t l = i + 1; l < positions.size(); ++l) {
            if (merged[l]) continue;
            const Asset& later = *positions[l];
            if (text::equalsIgnoreCase(first.Ticker, later.Ticker) &&
                text::equalsIgnoreCase(first.op_type, later.op_type) &&
                (first.op_ask == later.op_ask || first.op_bid == later.op_bid)) {
                first.op_amount += later.op_amount;
                first.op_commission += later.op_commission;
                merged[l] = true;
            }
        }
    }
    std::size_t k = 0;
    for (std::size_t i = 0; i < positions.size(); ++i)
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
    double v = 0, e = 0;
    for (const AssetPtr& stock : assets) {
        for (const ChainPtr& chain : chains) {
            if (!chain || !text::sameFirstWord(chain->asset, stock->Ticker)) continue;
            stock->currentDate = chain->chainDate;
            stock->ask = chain->ask;
            stock->bid = chain->bid;
        }
        const double q = stock->op_amount, c = stock->op_commission;
        if (isBuy(*stock)) {
            v += round3(q * stock->bid - c);
            e += round3(q * (stock->bid - stock->op_ask) - c);
        } else {
            v += round3(-q * stock->ask - c);
            e += round3(q * (stock->op_bid - stock->ask) - c);
        }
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
                o->makeDescription();
            }
        }
        const double q = o->op_amount, m = o->multiple, c = o->op_commission;
        const double result = isBuy(*o) ? q * m * (o->bid - o->op_ask) - c : q * m * (o->op_bid - o->ask) - c;
        v += round3(result);
        e += round3(result);
    }
    value = v;
    earnings = e;
}

void Portfolio::summarize() {
    mergeDuplicates(assets);
    mergeDuplicates(options);
}

} // namespace vexa
