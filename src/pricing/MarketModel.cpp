#include "pricing/MarketModel.h"

#include "model/Text.h"
#include "pricing/OptionMeasures.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <system_error>
#include <thread>
#include <tuple>

namespace vexa {
namespace {

double normalCdf(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

constexpr double kLowestVolatility = 1e-4;
constexpr double kHighestVolatility = 5.0;
constexpr double kPoint = 0.01; // one point of volatility or rate
constexpr double kDay = 1.0 / 365;

// The letters an option code begins with: its root ("SPXW" of an OSI code, "XYZ" of a
// 2006 one), which tells a weekly's series from the monthly's where they share a day.
std::string rootOf(const std::string& code) {
    std::string root;
    for (const char c : code) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '^' || c == '_')) break;
        root += c;
    }
    return root;
}

// The symbol of an underlying's name: "^SPX" of "^SPX (S&P 500 INDEX)", "AAPL" of
// "APPLE INC (AAPL)", the name itself when it is a bare symbol; upper case, without the
// caret or underscore an index may carry.
std::string symbolOf(const std::string& asset) {
    const std::string_view first = text::field(asset, ' ', 1);
    std::string_view symbol = first;
    if (!first.empty() && first.front() != '^' && first.front() != '_') {
        const std::string_view inside = text::between(asset, '(', ')');
        if (!inside.empty()) symbol = inside;
    }
    std::string out;
    for (const char c : symbol)
        if (c != '^' && c != '_') out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
}

} // namespace

double bsmValue(OptionRight right, double S, double X, double T, double r, double b, double v) {
    if (right == OptionRight::None || !std::isfinite(S) || !std::isfinite(X)) return 0;
    const double discount = std::exp(-r * std::max(0.0, T));
    const double carried = S * std::exp((b - r) * std::max(0.0, T)); // S·e^((b−r)T) = DF·F
    if (!(T > 0) || !(v > 0) || !(S > 0) || !(X > 0)) {
        const double forward = carried / discount;
        const double z = right == OptionRight::Call ? 1.0 : -1.0;
        return discount * std::max(0.0, z * (forward - X));
    }
    const double sd = v * std::sqrt(T);
    const double d1 = (std::log(S / X) + (b + 0.5 * v * v) * T) / sd;
    const double d2 = d1 - sd;
    if (right == OptionRight::Call) return carried * normalCdf(d1) - X * discount * normalCdf(d2);
    return X * discount * normalCdf(-d2) - carried * normalCdf(-d1);
}

MarketPricer::MarketPricer(OptionRight right, bool european, double X, double T, double r, double b)
    : right_(right), european_(european), X_(X), T_(T), r_(r), b_(b) {}

double MarketPricer::earlyExercise(double S, double v) const {
    if (european_ || right_ == OptionRight::None || !(T_ > 0) || !(v > 0)) return 0;
    // A call on what pays nothing out before expiration is worth more alive than exercised.
    if (right_ == OptionRight::Call && b_ >= r_) return 0;
    // Below v·√dt = |b|·dt the trees' up-probability leaves [0, 1] and they price nothing
    // sound: a volatility that small is taken at that floor.
    const double floor = 1.0001 * std::abs(b_) * std::sqrt(T_ / kEarlyExerciseSteps);
    const double tree = std::max(v, floor);
    const CrrTree american(Exercise::American, right_, S, X_, T_, r_, b_, kEarlyExerciseSteps);
    const CrrTree european(Exercise::European, right_, S, X_, T_, r_, b_, kEarlyExerciseSteps);
    return std::max(0.0, american.value(tree) - european.value(tree));
}

double MarketPricer::value(double S, double v) const {
    const double closed = bsmValue(right_, S, X_, T_, r_, b_, v);
    if (european_) return closed;
    // Never less than exercising at once.
    return std::max(closed + earlyExercise(S, v), payoffAtExpiration(right_, S, X_));
}

PricingTerms pricingTerms(const Option& option, double rfRate) {
    if (!option.marketModel()) return {false, false, rfRate, rfRate};
    return {true, option.european, option.modelRate, option.modelCarry};
}

double optionValue(const Option& option, double rfRate, double S, double years, double v) {
    const PricingTerms t = pricingTerms(option, rfRate);
    const OptionRight right = rightOfType(option.type);
    if (!t.market)
        return crrBinomial(Exercise::American, right, S, option.strike, years, t.r, t.b, v, kSearchSteps);
    return MarketPricer(right, t.european, option.strike, years, t.r, t.b).value(S, v);
}

double marketTarget(const Option& option) {
    const double bid = option.bid > 0 ? option.bid : 0.0;
    if (!(option.ask > 0) || !std::isfinite(option.ask) || bid > option.ask) return 0;
    return 0.5 * (bid + option.ask);
}

double MarketPricer::europeanVolatility(double S, double target) const {
    return MarketPricer(right_, true, X_, T_, r_, b_).bracketedVolatility(S, target);
}

double marketImpliedVolatility(const MarketPricer& pricer, double S, double T, double target) {
    if (!(T >= kShortestMarketTime) || !(target > 0) || !std::isfinite(target) || !(S > 0)) return 0;
    return pricer.impliedVolatility(S, target);
}

double MarketPricer::impliedVolatility(double S, double target) const {
    if (european_ || (right_ == OptionRight::Call && b_ >= r_)) return bracketedVolatility(S, target);
    // What early exercise adds changes little with the volatility: the European volatility of
    // the quote less it, then of the quote less what it adds at that volatility, settles in
    // a few rounds, each two trees instead of two for every step of a search.
    if (!(target > payoffAtExpiration(right_, S, X_))) return 0;
    double v = europeanVolatility(S, target);
    for (int round = 0; round < 8 && v > 0; ++round) {
        const double next = europeanVolatility(S, target - earlyExercise(S, v));
        if (!(next > 0)) break;
        const bool settled = std::abs(next - v) < 1e-6;
        v = next;
        if (settled) return v < kLargestVolatility ? v : 0;
    }
    return bracketedVolatility(S, target);
}

double MarketPricer::bracketedVolatility(double S, double target) const {
    double lo = kLowestVolatility, hi = kHighestVolatility;
    double fLo = value(S, lo) - target;
    if (!(fLo < 0)) return 0; // at or below what the option is worth without volatility
    double fHi = value(S, hi) - target;
    if (!(fHi > 0)) return 0;
    // False position, the end that stays put halved each time (Illinois): the value grows
    // with the volatility, so the bracket always holds the answer.
    int kept = 0;
    double v = lo;
    for (int i = 0; i < 200; ++i) {
        v = lo - fLo * (hi - lo) / (fHi - fLo);
        if (!(v > lo && v < hi)) v = 0.5 * (lo + hi);
        const double f = value(S, v) - target;
        // The trees of an American option are the cost: a tenth of a cent's hundredth will do.
        const double tolerance = european_ ? kMarketPriceTolerance : 1e-5;
        if (std::abs(f) <= tolerance || hi - lo < 1e-12) break;
        if (f > 0) {
            hi = v;
            fHi = f;
            if (kept == -1) fLo *= 0.5;
            kept = -1;
        } else {
            lo = v;
            fLo = f;
            if (kept == 1) fHi *= 0.5;
            kept = 1;
        }
    }
    return v > 0 && v < kLargestVolatility ? v : 0;
}

Sensitivities marketSensitivities(const Option& option, double volatility, const DateTime& from) {
    const OptionRight right = rightOfType(option.type);
    const double S = option.stockAsk, X = option.strike, v = volatility;
    const double T = yearsBetween(from, option.expiration);
    const double r = option.modelRate, b = option.modelCarry;
    Sensitivities s;
    if (!(S > 0)) return s;
    // The European part on the closed form, by differences.
    const MarketPricer european(right, true, X, T, r, b);
    const double h = std::max(1e-4, 1e-3 * S);
    const double at = european.value(S, v), up = european.value(S + h, v), down = european.value(S - h, v);
    s.delta = (up - down) / (2 * h);
    if (!(T > 0) || !(v > 0)) {
        // At expiration: the payoff's own slope.
        const double z = right == OptionRight::Call ? 1.0 : -1.0;
        s.delta = z * (S - X) > 0 ? z : 0.0;
        return s;
    }
    s.gamma = (up - 2 * at + down) / (h * h);
    s.theta = MarketPricer(right, true, X, std::max(0.0, T - kDay), r, b).value(S, v) - at;
    s.vega = v > kPoint ? (european.value(S, v + kPoint) - european.value(S, v - kPoint)) / 2
                        : european.value(S, v + kPoint) - at;
    s.rho = (MarketPricer(right, true, X, T, r + kPoint, b + kPoint).value(S, v) -
             MarketPricer(right, true, X, T, r - kPoint, b - kPoint).value(S, v)) /
            2;
    // What early exercise adds, from the first steps of the pair of trees, and how it moves
    // with the volatility.
    const MarketPricer american(right, false, X, T, r, b);
    if (option.european || (right == OptionRight::Call && b >= r)) return s;
    const double floor = 1.0001 * std::abs(b) * std::sqrt(T / kEarlyExerciseSteps);
    const double tv = std::max(v, floor);
    const CrrTree::Steps a = CrrTree(Exercise::American, right, S, X, T, r, b, kEarlyExerciseSteps).steps(tv);
    const CrrTree::Steps e = CrrTree(Exercise::European, right, S, X, T, r, b, kEarlyExerciseSteps).steps(tv);
    if (!(a.value - e.value > 0)) return s; // nothing in early exercise here
    s.delta += a.delta - e.delta;
    s.gamma += a.gamma - e.gamma;
    s.theta += a.theta - e.theta;
    s.vega += american.earlyExercise(S, v + kPoint) - std::max(0.0, a.value - e.value);
    return s;
}

ForwardFit fitForward(const std::vector<ParityQuote>& quotes, double spot, double T, double fallbackRate) {
    ForwardFit fit;
    if (quotes.size() < 3 || !(spot > 0) || !(T > 0)) return fit;
    const double fallbackDiscount = std::exp(-fallbackRate * T);
    double centre = spot * std::exp(fallbackRate * T);
    const double width = spot * std::max(0.05, 0.2 * std::sqrt(T));
    std::vector<bool> kept(quotes.size(), true);
    for (int round = 0; round < 8; ++round) {
        // Weighted least squares of y = a + s·K.
        double sw = 0, sk = 0, sy = 0, skk = 0, sky = 0;
        std::int32_t n = 0;
        std::vector<double> weight(quotes.size(), 0.0);
        for (std::size_t i = 0; i < quotes.size(); ++i) {
            if (!kept[i]) continue;
            const ParityQuote& q = quotes[i];
            const double away = (q.strike - centre) / width;
            const double spread = q.callSpread + q.putSpread + 0.01;
            weight[i] = std::exp(-0.5 * away * away) / (spread * spread);
            const double y = q.call - q.put, w = weight[i];
            sw += w, sk += w * q.strike, sy += w * y, skk += w * q.strike * q.strike, sky += w * q.strike * y;
            ++n;
        }
        if (n < 3 || !(sw > 0)) return fit; // what the rounds before found, if any
        const double det = sw * skk - sk * sk;
        double discount = det > 0 ? -(sw * sky - sk * sy) / det : 0;
        double forward = discount > 0 ? ((sy + discount * sk) / sw) / discount : 0;
        const double rate = discount > 0 ? -std::log(discount) / T : std::numeric_limits<double>::infinity();
        if (!(rate >= -0.05 && rate <= 0.25) || !std::isfinite(forward)) {
            // Too few strikes, or too close to expiration, to tell the rate: the forward alone.
            discount = fallbackDiscount;
            double f = 0;
            for (std::size_t i = 0; i < quotes.size(); ++i)
                if (kept[i])
                    f += weight[i] * (quotes[i].strike + (quotes[i].call - quotes[i].put) / discount);
            forward = f / sw;
        }
        if (!(forward > 0.5 * spot && forward < 2 * spot)) return fit;
        fit = {true, discount, forward, n};
        // Quotes off the line by far more than the others and their spread are stale or wrong;
        // every quote is judged again against each new line.
        std::vector<double> off;
        for (std::size_t i = 0; i < quotes.size(); ++i)
            if (kept[i])
                off.push_back(
                    std::abs(quotes[i].call - quotes[i].put - discount * (forward - quotes[i].strike)));
        std::nth_element(off.begin(), off.begin() + static_cast<std::ptrdiff_t>(off.size() / 2), off.end());
        const double mad = off[off.size() / 2];
        std::vector<bool> judged(quotes.size());
        std::int32_t left = 0;
        for (std::size_t i = 0; i < quotes.size(); ++i) {
            const ParityQuote& q = quotes[i];
            const double e = std::abs(q.call - q.put - discount * (forward - q.strike));
            judged[i] = e <= std::max(4 * 1.4826 * mad, 0.5 * (q.callSpread + q.putSpread) + 0.01);
            left += judged[i] ? 1 : 0;
        }
        centre = forward;
        if (judged == kept || left < 3) break;
        kept = std::move(judged);
    }
    return fit;
}

bool europeanExercise(const std::string& asset, const std::vector<UnderlyingKindPtr>& kinds) {
    const std::string symbol = symbolOf(asset);
    for (const UnderlyingKindPtr& kind : kinds) {
        if (!kind || !(text::equalsIgnoreCase(kind->asset, asset) || symbolOf(kind->asset) == symbol))
            continue;
        if (text::equalsIgnoreCase(kind->exercise, "European")) return true;
        if (text::equalsIgnoreCase(kind->exercise, "American")) return false;
        if (text::equalsIgnoreCase(kind->type, "index") && symbol != "OEX") return true;
    }
    static const std::array<const char*, 7> kCashSettled{"SPX", "SPXW", "XSP", "NDX", "RUT", "VIX", "DJX"};
    return std::any_of(kCashSettled.begin(), kCashSettled.end(), [&](const char* s) { return symbol == s; });
}

namespace {

// One expiration fitted and its options given their terms.
Chain::Forward calibrateExpiration(const std::vector<Option*>& options, const DateTime& quoted, double S,
                                   double rfRate, bool european) {
    Chain::Forward fwd;
    {
        fwd.expiration = options.front()->expiration;
        fwd.european = european;
        const double T = yearsBetween(quoted, fwd.expiration);
        // The strikes quoted on both sides, each series (root and contract size) apart.
        std::map<std::tuple<std::string, double, double>, std::pair<const Option*, const Option*>> pairs;
        for (const Option* o : options) {
            if (!(o->bid > 0) || !(o->ask >= o->bid) || !std::isfinite(o->ask)) continue;
            auto& pair = pairs[{rootOf(o->Ticker), o->multiple, o->strike}];
            (rightOfType(o->type) == OptionRight::Call ? pair.first : pair.second) = o;
        }
        std::vector<ParityQuote> quotes;
        for (const auto& [key, pair] : pairs)
            if (pair.first && pair.second)
                quotes.push_back({std::get<2>(key), 0.5 * (pair.first->bid + pair.first->ask),
                                  0.5 * (pair.second->bid + pair.second->ask),
                                  pair.first->ask - pair.first->bid, pair.second->ask - pair.second->bid});
        ForwardFit fit = S > 0 && T > 0 ? fitForward(quotes, S, T, rfRate) : ForwardFit{};
        // American quotes hold what early exercise adds; taken off at the volatilities the
        // fit so far implies (the strikes nearest the forward, where the fit looks), the
        // calls less the puts are a European pair again.
        // The quotes as they stand overstate the puts and understate the rate: the first
        // terms are the preferences' rate and the forward the quotes give.
        double r = rfRate, b = fit.fitted ? std::log(fit.forward / S) / T : rfRate;
        for (int round = 0; round < 30 && fit.fitted && !european; ++round) {
            std::vector<ParityQuote> nearest = quotes;
            std::sort(nearest.begin(), nearest.end(), [&](const ParityQuote& a, const ParityQuote& c) {
                return std::abs(a.strike - fit.forward) < std::abs(c.strike - fit.forward);
            });
            if (nearest.size() > 16) nearest.resize(16);
            for (ParityQuote& q : nearest) {
                const MarketPricer call(OptionRight::Call, false, q.strike, T, r, b);
                const MarketPricer put(OptionRight::Put, false, q.strike, T, r, b);
                const double vc = marketImpliedVolatility(call, S, T, q.call);
                const double vp = marketImpliedVolatility(put, S, T, q.put);
                if (vc > 0) q.call -= call.earlyExercise(S, vc);
                if (vp > 0) q.put -= put.earlyExercise(S, vp);
            }
            const ForwardFit again = fitForward(nearest, S, T, rfRate);
            if (!again.fitted) break;
            const bool settled = std::abs(again.forward / fit.forward - 1) < 1e-8 &&
                                 std::abs(again.discount - fit.discount) < 1e-9;
            fit = again;
            r = -std::log(fit.discount) / T;
            b = std::log(fit.forward / S) / T;
            if (settled) break;
        }
        fwd.fitted = fit.fitted;
        if (fit.fitted) {
            fwd.rate = -std::log(fit.discount) / T;
            fwd.carry = std::log(fit.forward / S) / T;
            fwd.forward = fit.forward;
            fwd.pairs = fit.used;
        } else {
            fwd.rate = fwd.carry = rfRate;
            fwd.forward = S * std::exp(rfRate * std::max(0.0, T));
        }
        for (Option* o : options) {
            o->european = european;
            o->modelRate = fwd.rate;
            o->modelCarry = fwd.carry;
        }
    }
    return fwd;
}

// Options enough to share the expirations' fits between two cores.
constexpr std::size_t kOptionsWorthThreads = 2000;

} // namespace

void calibrateChain(Chain& chain, double rfRate, bool european) {
    // The options of each expiration, in the order of their expirations.
    std::map<std::int64_t, std::vector<Option*>> byExpiration;
    for (const OptionPtr& o : chain.loadedOptions)
        if (o) byExpiration[o->expiration.totalSeconds()].push_back(o.get());
    const double S = chain.ask > 0 ? chain.ask : chain.bid;
    std::vector<const std::vector<Option*>*> groups;
    groups.reserve(byExpiration.size());
    for (const auto& [seconds, options] : byExpiration)
        groups.push_back(&options);
    // Each expiration's fit touches its own options alone: a large chain's are shared
    // between this core and another, taken in turn, the results kept in expiration order.
    std::vector<Chain::Forward> fits(groups.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < groups.size(); i = next++)
            fits[i] = calibrateExpiration(*groups[i], chain.chainDate, S, rfRate, european);
    };
    std::thread helper;
    if (chain.loadedOptions.size() >= kOptionsWorthThreads && groups.size() > 1 &&
        std::thread::hardware_concurrency() > 1) {
        try {
            helper = std::thread(work);
        } catch (const std::system_error&) {
            // No thread to be had: this core fits them all.
        }
    }
    work();
    if (helper.joinable()) helper.join();
    chain.forwards = std::move(fits);
}

} // namespace vexa
