#include "portfolio/Search.h"

#include "model/Format.h"
#include "model/Text.h"
#include "portfolio/SearchEngine.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <numeric>
#include <system_error>
#include <thread>

namespace vexa {
namespace {

// The criterion's figure of a candidate, in whole dollars as the ranking compares them.
double rankingFigure(const Strategy& s, SearchCriterion criterion) {
    double v = s.maxValue;
    if (criterion == SearchCriterion::MinimizeRisk)
        v = s.minValue;
    else if (criterion == SearchCriterion::BestAverageProfits)
        v = s.average;
    return text::val(formatNumber(v, "0000000000000"));
}

bool hasPositions(const Strategy& s) {
    return !s.options.empty() || !s.assets.empty();
}

// Below this many combinations a search takes a few milliseconds, less than it would wait
// for a second thread to be scheduled on a busy machine.
constexpr std::int64_t kCombinationsWorthAHelper = 50000;

} // namespace

const char* criterionName(SearchCriterion criterion) {
    switch (criterion) {
    case SearchCriterion::MaximumProfit:
        return "Maximum Profit";
    case SearchCriterion::MinimizeRisk:
        return "Minimize Risk";
    case SearchCriterion::BestAverageProfits:
        return "Best Average Profits";
    }
    return "";
}

int expirationOn(const Chain& chain, const DateTime& day) {
    if (day.isNull()) return -1;
    for (std::size_t i = 0; i < chain.expirations.size(); ++i)
        if (!chain.expirations[i].isNull() && Globals::sameDate(chain.expirations[i], day))
            return static_cast<int>(i);
    return -1;
}

PricePathSpec pathTo(const Chain& chain, const Prediction& prediction, const DateTime& now) {
    PricePathSpec p;
    const int i = expirationOn(chain, prediction.day);
    if (i < 0) return p;
    p.target = Globals::copyDate(chain.expirations[static_cast<std::size_t>(i)]);
    p.ok = true;
    const std::int64_t seconds = p.target.totalSeconds() - now.totalSeconds();
    // A target that is not after now leaves the price where it is.
    if (seconds > 0) p.slope = (prediction.price - chain.ask) / static_cast<double>(seconds);
    return p;
}

SearchResult rankCandidates(const std::vector<StrategyPtr>& candidates, SearchCriterion criterion) {
    SearchResult r;
    // The best: the largest maxValue above 0, the first of equals, whatever the criterion.
    const Strategy* best = nullptr;
    for (const StrategyPtr& c : candidates)
        if (c->maxValue > 0 && (!best || c->maxValue > best->maxValue)) best = c.get();
    if (!best) return r;
    std::vector<double> figure;
    figure.reserve(candidates.size());
    for (const StrategyPtr& c : candidates)
        figure.push_back(rankingFigure(*c, criterion));
    std::vector<std::size_t> order(candidates.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (figure[a] != figure[b]) return figure[a] > figure[b];
        return a > b;
    });
    r.rows.push_back({best->name + " (Best)", best->description});
    r.foundStrategies.push_back(best->clone());
    for (std::size_t i : order) {
        r.rows.push_back({candidates[i]->name, candidates[i]->description});
        r.foundStrategies.push_back(candidates[i]->clone());
    }
    return r;
}

namespace Globals {

SearchResult runStrategies(const std::vector<StrategyPtr>& stratTypes, const SearchInput& input,
                           double budget, ProgressSink* progress) {
    const PricePathSpec p = pathTo(input.chain, input.prediction, input.now);
    if (!p.ok) return {};
    search::PricePath path(input.chain, input, p.target, p.slope);
    const std::size_t n = stratTypes.size();
    // Listing the combinations builds the price tables they need: one template after the
    // other, before any search starts, so that the searches only read what they share.
    std::vector<std::unique_ptr<search::TemplateSearch>> searches(n);
    std::int64_t combinations = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const StrategyPtr& t = stratTypes[i];
        if (!t || !t->enabled) continue;
        searches[i] =
            std::make_unique<search::TemplateSearch>(parseLegs(t->pre_ops), input, p.target, budget, path);
        searches[i]->prepare();
        combinations += searches[i]->size();
    }

    // This thread and a helper take the templates in library order. A template's outcome
    // depends on nothing but the template, so which thread searched it changes nothing;
    // the progress is reported here, after each template finished, enabled or not.
    std::vector<search::Outcome> outcomes(n);
    std::atomic<std::size_t> next{0}, finished{0};
    std::exception_ptr helperFailure;
    // A cancelled search takes no further template.
    auto stopped = [&] { return progress && progress->cancelled(); };
    auto work = [&] {
        for (std::size_t i = next++; i < n && !stopped(); i = next++) {
            if (searches[i]) outcomes[i] = searches[i]->run();
            ++finished;
        }
    };
    std::thread helper;
    if (combinations >= kCombinationsWorthAHelper && std::thread::hardware_concurrency() > 1) {
        try {
            helper = std::thread([&] {
                try {
                    work();
                } catch (...) {
                    helperFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No second thread to be had: this one does it all.
        }
    }
    // Whatever happens here, the helper is waited for before what it reads goes away.
    struct Joiner {
        std::thread& thread;
        ~Joiner() {
            if (thread.joinable()) thread.join();
        }
    } joiner{helper};
    std::size_t reported = 0;
    auto report = [&](std::size_t upTo) {
        for (; reported < upTo; ++reported) {
            if (!progress) continue;
            progress->advance(1);
            progress->letEventsRun();
        }
    };
    for (std::size_t i = next++; i < n && !stopped(); i = next++) {
        if (searches[i]) outcomes[i] = searches[i]->run();
        ++finished;
        report(finished.load());
    }
    if (helper.joinable()) helper.join();
    if (helperFailure) std::rethrow_exception(helperFailure);
    if (stopped()) return {};
    report(n);

    std::vector<StrategyPtr> kept;
    for (std::size_t i = 0; i < n; ++i) {
        if (!searches[i]) continue;
        StrategyPtr candidate = search::buildStrategy(searches[i]->legs(), outcomes[i], input);
        if (!hasPositions(*candidate)) continue;
        candidate->name = stratTypes[i]->name;
        candidate->description = stratTypes[i]->description;
        kept.push_back(std::move(candidate));
    }
    return rankCandidates(kept, input.criterion);
}

StrategyPtr getStratFromStrings(const std::vector<std::string>& legTexts, const DateTime& target,
                                double budget, const SearchInput& input, double slope) {
    search::PricePath path(input.chain, input, target, slope);
    const std::vector<TemplateLeg> legs = parseLegs(legTexts);
    return search::buildStrategy(legs, search::searchTemplate(legs, input, target, budget, path), input);
}

} // namespace Globals
} // namespace vexa
