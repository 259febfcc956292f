// vexa-cli search: the strategy maker's search over the template library for a predicted
// price, printed as the ranked list the strategy maker offers.
#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/Positions.h"
#include "cli/Session.h"
#include "model/Format.h"
#include "model/Text.h"
#include "portfolio/Search.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>

namespace vexa::cli {
namespace {

// runSearch refuses any --budget above this.
constexpr double kLargestBudget = 1e9; // US$; quantities must stay within 32 bits

// The whole text must be consumed, so "12abc" and "" fail. std::from_chars takes no leading
// whitespace or '+'. "inf" and "nan" parse but are refused by the isfinite test.
bool parseNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// `out` is written only on a match; on an unknown word it stays as it was and false is returned.
bool parseCriterion(const std::string& word, SearchCriterion& out) {
    if (word == "max-profit")
        out = SearchCriterion::MaximumProfit;
    else if (word == "min-risk")
        out = SearchCriterion::MinimizeRisk;
    else if (word == "best-average")
        out = SearchCriterion::BestAverageProfits;
    else
        return false;
    return true;
}

// Index-and-date pairs starting at 0, so a rejected --expiration shows the numbers it may take.
std::string expirationsList(const Chain& chain) {
    std::string out;
    for (std::size_t i = 0; i < chain.expirations.size(); ++i)
        out += (i ? ", " : "") + std::to_string(i) + " = " + chain.expirations[i].toIso().substr(0, 10);
    return out;
}

// The price a position was taken at: the ask for a purchase, the bid for a sale.
double tradePrice(const Asset& a) {
    return text::equalsIgnoreCase(a.op_type, "Sell") ? a.op_bid : a.op_ask;
}

std::string figure(double v) {
    return formatNumber(v, "0.00");
}

// The worst result at expiration (every position still open at `now`, each at its own
// expiration) as a figure, or "unlimited" where the loss has no bound.
std::optional<double> worstAtExpiration(const Strategy& s, const DateTime& now) {
    const double worst = s.worstAtExpiration(now);
    if (std::isinf(worst) && worst < 0) return std::nullopt;
    return worst;
}

// r.rows[i] and r.foundStrategies[i] describe the same strategy, so foundStrategies needs at least
// as many entries as rows. The first row is flagged as the best.
void printJson(const SearchResult& r, const Prediction& prediction, SearchCriterion criterion, double budget,
               const DateTime& now) {
    JsonWriter j;
    j.beginObject()
        .value("criterion", criterionName(criterion))
        .value("target", prediction.day.toIso())
        .value("price", prediction.price)
        .value("budget", budget);
    j.beginArray("strategies");
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const Strategy& s = *r.foundStrategies[i];
        j.beginObject()
            .value("name", r.rows[i].text)
            .value("best", i == 0)
            .value("description", r.rows[i].tag)
            .value("maxValue", s.maxValue)
            .value("minValue", s.minValue)
            .value("average", s.average);
        // The JSON field is a number, or the string "unlimited" when the loss has no bound, so
        // readers must accept both types.
        if (const std::optional<double> worst = worstAtExpiration(s, now))
            j.value("worstAtExpiration", *worst);
        else
            j.value("worstAtExpiration", "unlimited");
        j.beginArray("positions");
        // The lambda captures the writer by reference. Options are passed through their Asset
        // part, so stocks and options share one set of fields.
        auto position = [&](const Asset& a) {
            j.beginObject()
                .value("summary", a.summary)
                .value("op_type", a.op_type)
                .value("quantity", a.op_amount)
                .value("price", tradePrice(a))
                .value("commission", a.op_commission)
                .endObject();
        };
        for (const AssetPtr& a : s.assets)
            position(*a);
        for (const OptionPtr& o : s.options)
            position(*o);
        j.endArray().endObject();
    }
    j.endArray().endObject();
    std::cout << j.text() << '\n';
}

// The table numbers its rows from 1, while JSON marks index 0 as the best.
void printTable(const SearchResult& r, const Prediction& prediction, SearchCriterion criterion, double budget,
                const DateTime& now) {
    std::cout << criterionName(criterion) << " for " << money(prediction.price) << " on "
              << prediction.day.toIso().substr(0, 10) << ", budget US$ " << money(budget) << '\n';
    if (r.rows.empty()) {
        std::cout << "No strategy makes a profit on the way to the predicted price.\n";
        return;
    }
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const Strategy& s = *r.foundStrategies[i];
        std::cout << '\n'
                  << i + 1 << ". " << r.rows[i].text << '\n'
                  << "   " << r.rows[i].tag << '\n'
                  << "   maxValue " << figure(s.maxValue) << "   minValue " << figure(s.minValue)
                  << "   average " << figure(s.average) << '\n';
        const std::optional<double> worst = worstAtExpiration(s, now);
        std::cout << "   worstAtExpiration " << (worst ? figure(*worst) : "unlimited") << '\n';
        auto position = [](const Asset& a) {
            std::cout << "     " << a.summary << "   quantity " << a.op_amount << "   price "
                      << figure(tradePrice(a)) << "   commission " << figure(a.op_commission) << '\n';
        };
        for (const AssetPtr& a : s.assets)
            position(*a);
        for (const OptionPtr& o : s.options)
            position(*o);
    }
}

} // namespace

int runSearch(const Args& args) {
    // values() counts repeated --chain options, so two chains are refused just as none is.
    if (args.values("chain").size() != 1) return fail("search takes one --chain FILE");
    SearchCriterion criterion{};
    if (!parseCriterion(args.value("criterion"), criterion))
        return fail("--criterion is max-profit, min-risk or best-average");
    // The criterion, price and budget are checked before the session and chain are loaded, so bad
    // words fail without reading files. The expiration is checked only later, because its range
    // depends on the chain.
    double price = 0, budget = 0, expiration = 0;
    if (!parseNumber(args.value("price"), price) || !(price > 0))
        return fail("--price takes the stock price predicted for the target expiration, above 0");
    // 0 searches at one lot of each leg, the quantities as built.
    if (!parseNumber(args.value("budget"), budget) || !(budget >= 0) || budget > kLargestBudget)
        return fail("--budget takes the Amount to invest in dollars: 0 or more (0 buys one lot of each leg), "
                    "at most 1000000000");
    auto made = makeSession(args);
    if (!made.ok()) return fail(made.message());
    const auto session = std::move(made).value();
    Result<std::vector<ChainPtr>> loaded = loadChains(args, *session);
    if (!loaded.ok()) return fail(loaded.message());
    std::vector<ChainPtr> chains = std::move(loaded).value();
    const Chain& chain = *chains.front();
    const std::size_t count = chain.expirations.size();
    // A chain with three expirations accepts 0, 1 and 2; 3, -1 and 1.5 are refused.
    if (!parseNumber(args.value("expiration"), expiration) || expiration != std::floor(expiration) ||
        expiration < 0 || expiration >= static_cast<double>(count))
        return fail("--expiration takes the number of one of the chain's expirations: " +
                    expirationsList(chain));
    const Prediction prediction{chain.expirations[static_cast<std::size_t>(expiration)], price};

    const SearchInput input{chain, prediction, criterion, session->prefs, session->clock->now()};
    // The search runs over the session's strategy templates, with the budget as given.
    const SearchResult result = Globals::runStrategies(session->stratTypes, input, budget);
    if (session->json)
        printJson(result, prediction, criterion, budget, input.now);
    else
        printTable(result, prediction, criterion, budget, input.now);
    return 0;
}

} // namespace vexa::cli
