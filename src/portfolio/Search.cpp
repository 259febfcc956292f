#include "portfolio/Search.h"

#include "model/Format.h"
#include "model/Text.h"
#include "portfolio/SearchEngine.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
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

// The criterion's figure of a candidate as it is.
double criterionFigure(const Strategy& s, SearchCriterion criterion) {
    if (criterion == SearchCriterion::MinimizeRisk) return s.minValue;
    if (criterion == SearchCriterion::BestAverageProfits) return s.average;
    return s.maxValue;
}

bool hasPositions(const Strategy& s) {
    return !s.options.empty() || !s.assets.empty();
}

// Below this many combinations a search takes a few milliseconds, less than it would wait
// for a second thread to be scheduled on a busy machine.
constexpr std::int64_t kCombinationsWorthAHelper = 50000;

// Lists the combinations of every enabled template, which builds the price tables they
// need: one template after the other, before any search starts, so that the searches only
// read what they share. Returns how many combinations the searches may try.
std::int64_t prepareSearches(const std::vector<StrategyPtr>& stratTypes, const SearchInput& input,
                             double budget, const DateTime& target, search::PricePath& path,
                             std::vector<std::unique_ptr<search::TemplateSearch>>& searches) {
    searches.clear();
    searches.resize(stratTypes.size());
    std::int64_t combinations = 0;
    for (std::size_t i = 0; i < stratTypes.size(); ++i) {
        const StrategyPtr& t = stratTypes[i];
        if (!t || !t->enabled) continue;
        searches[i] =
            std::make_unique<search::TemplateSearch>(parseLegs(t->pre_ops), input, target, budget, path);
        searches[i]->prepare();
        combinations += searches[i]->size();
    }
    return combinations;
}

// The strategies of the templates' outcomes, named, those with positions ranked.
SearchResult rankOutcomes(const std::vector<StrategyPtr>& stratTypes,
                          const std::vector<std::unique_ptr<search::TemplateSearch>>& searches,
                          const std::vector<search::Outcome>& outcomes, const SearchInput& input) {
    std::vector<StrategyPtr> kept;
    for (std::size_t i = 0; i < searches.size(); ++i) {
        if (!searches[i]) continue;
        StrategyPtr candidate = search::buildStrategy(searches[i]->legs(), outcomes[i], input);
        if (!hasPositions(*candidate)) continue;
        candidate->name = stratTypes[i]->name;
        candidate->description = stratTypes[i]->description;
        kept.push_back(std::move(candidate));
    }
    return rankCandidates(kept, input.criterion);
}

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
    // The best: the largest figure of the criterion, the first of equals. A search for the
    // maximum profit finds nothing unless some candidate makes a profit on the way; the
    // other criteria rank whatever was found, profitable or not.
    const Strategy* best = nullptr;
    double bestFigure = 0;
    for (const StrategyPtr& c : candidates) {
        const double f = criterionFigure(*c, criterion);
        if (criterion == SearchCriterion::MaximumProfit && !(f > 0)) continue;
        if (!best || f > bestFigure) {
            best = c.get();
            bestFigure = f;
        }
    }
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
    std::vector<std::unique_ptr<search::TemplateSearch>> searches;
    const std::int64_t combinations = prepareSearches(stratTypes, input, budget, p.target, path, searches);

    // The chunks of every template, templates in library order; a template that is off or
    // lists nothing is one chunk that does nothing. Every thread takes the next chunk; a
    // template's outcome depends on nothing but its chunks, which it takes in list order,
    // so which thread searched which chunk changes nothing. Progress is reported here, once
    // for each template all of whose chunks are done, enabled or not.
    struct Chunk {
        std::size_t search;
        int chunk;
    };
    std::vector<Chunk> chunks;
    const auto left = std::make_unique<std::atomic<int>[]>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int count = searches[i] ? searches[i]->chunks() : 1;
        left[i].store(count);
        for (int c = 0; c < count; ++c)
            chunks.push_back({i, c});
    }
    std::atomic<std::size_t> next{0}, finished{0};
    // A cancelled search takes no further chunk.
    auto stopped = [&] { return progress && progress->cancelled(); };
    auto take = [&](const Chunk& c) {
        if (searches[c.search]) searches[c.search]->runChunk(c.chunk);
        if (--left[c.search] == 0) ++finished;
    };
    auto work = [&] {
        for (std::size_t i = next++; i < chunks.size() && !stopped(); i = next++)
            take(chunks[i]);
    };
    // One thread for each core, this one among them.
    unsigned helpersWanted = 0;
    if (combinations >= kCombinationsWorthAHelper)
        helpersWanted = std::max(1u, std::thread::hardware_concurrency()) - 1;
    std::vector<std::thread> helpers;
    std::vector<std::exception_ptr> helperFailures(helpersWanted);
    // Whatever happens here, the helpers are waited for before what they read goes away.
    struct Joiner {
        std::vector<std::thread>& threads;
        ~Joiner() {
            for (std::thread& t : threads)
                if (t.joinable()) t.join();
        }
    } joiner{helpers};
    for (unsigned h = 0; h < helpersWanted; ++h) {
        try {
            helpers.emplace_back([&, h] {
                try {
                    work();
                } catch (...) {
                    helperFailures[h] = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            break; // no further thread to be had: those running do it all
        }
    }
    std::size_t reported = 0;
    auto report = [&](std::size_t upTo) {
        for (; reported < upTo; ++reported) {
            if (!progress) continue;
            progress->advance(1);
            progress->letEventsRun();
        }
    };
    for (std::size_t i = next++; i < chunks.size() && !stopped(); i = next++) {
        take(chunks[i]);
        report(finished.load());
    }
    for (std::thread& t : helpers)
        t.join();
    for (const std::exception_ptr& failure : helperFailures)
        if (failure) std::rethrow_exception(failure);
    if (stopped()) return {};
    report(n);

    std::vector<search::Outcome> outcomes(n);
    for (std::size_t i = 0; i < n; ++i)
        if (searches[i]) outcomes[i] = searches[i]->outcome();
    return rankOutcomes(stratTypes, searches, outcomes, input);
}

StrategyPtr getStratFromStrings(const std::vector<std::string>& legTexts, const DateTime& target,
                                double budget, const SearchInput& input, double slope) {
    search::PricePath path(input.chain, input, target, slope);
    const std::vector<TemplateLeg> legs = parseLegs(legTexts);
    return search::buildStrategy(legs, search::searchTemplate(legs, input, target, budget, path), input);
}

} // namespace Globals

SearchResult search::runEveryCombination(const std::vector<StrategyPtr>& stratTypes, const SearchInput& input,
                                         double budget) {
    const PricePathSpec p = pathTo(input.chain, input.prediction, input.now);
    if (!p.ok) return {};
    PricePath path(input.chain, input, p.target, p.slope);
    std::vector<std::unique_ptr<TemplateSearch>> searches;
    prepareSearches(stratTypes, input, budget, p.target, path, searches);
    std::vector<Outcome> outcomes(searches.size());
    for (std::size_t i = 0; i < searches.size(); ++i)
        if (searches[i]) outcomes[i] = searches[i]->runEveryCombination();
    return rankOutcomes(stratTypes, searches, outcomes, input);
}

} // namespace vexa
