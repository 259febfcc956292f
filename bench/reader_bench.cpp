// Reading a quote file: the time per 1,000 lines should not grow with the file, and a file
// like a real one reads in a small multiple of a bare read-and-split of its bytes. A chain of
// 20,000 options, from a quote file and from the delayed-quote answer of an index, against
// the written-out forms.
#include "ReadAndSplit.h"
#include "marketdata/CboeReader.h"
#include "marketdata/DelayedQuotes.h"
#include "marketdata/SampleQuotes.h"
#include "pricing/Sensitivities.h"
#include "support/DelayedAnswers.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A generated file of `series` options (10 expirations unless said) and what the reader
// takes with it.
struct SampleFile {
    vexa::SampleSpec sample;
    std::string file;
    vexa::Preference prefs;
    std::vector<vexa::UnderlyingKindPtr> kinds;
    std::vector<vexa::ExpirationDatePtr> calendar;
    vexa::FixedClock clock{vexa::DateTime::fromFields(2006, 4, 28, 12, 0)};
    vexa::SilentMessenger messenger;

    explicit SampleFile(int series, int expirations = 10) {
        sample.now = clock.now();
        sample.expirations = expirations;
        sample.strikes = series / sample.expirations;
        sample.price = 500;
        file = vexa::makeSampleQuotes(sample);
        prefs.setFirstStartValues({});
    }
    vexa::MarketContext context() { return {prefs, kinds, calendar, clock, messenger}; }
};

// A file like a real day's quotes of one underlying (21,203 lines, of which the chain keeps
// some 2,700 options): 14 monthly expirations of 100 strikes around 500, the nearest month
// quoted by exchange books only (four, which the reader merges), every other series
// consolidated and then quoted again by 15 exchange books, which the reader passes over.
struct RealLikeFile : SampleFile {
    std::int64_t lines = 0;

    RealLikeFile() : SampleFile(1400, 14) {
        file = withMoreExchangeBooks(file);
        for (char c : file)
            lines += c == '\n';
    }

    // After each consolidated line, 13 more exchanges (besides the generator's two) with
    // the same quotes: each code in parentheses takes the exchange's suffix.
    static std::string withMoreExchangeBooks(const std::string& generated) {
        static const char* const exchanges[] = {"B", "C", "I", "M", "Q", "W", "Z",
                                                "H", "N", "T", "4", "8", "9"};
        std::string out;
        out.reserve(generated.size() * 6);
        std::size_t start = 0;
        for (int index = 0; start < generated.size(); ++index) {
            std::size_t end = generated.find('\n', start);
            end = end == std::string::npos ? generated.size() : end + 1;
            const std::string_view line(generated.data() + start, end - start);
            start = end;
            out += line;
            const std::size_t open = line.find('('), close = line.find(')');
            if (index < 3 || close == std::string_view::npos || open > close) continue; // the heading lines
            if (line.substr(open, close - open).find('-') != std::string_view::npos)
                continue; // an exchange's own
            for (const char* exchange : exchanges)
                for (char c : line) {
                    if (c == ')') out += std::string("-") + exchange;
                    out += c;
                }
        }
        return out;
    }
};

RealLikeFile& realLikeFile() {
    static RealLikeFile f;
    return f;
}

// The same bytes read line by line and split at every comma, and nothing else: the floor
// under any reading of the file.
void realLikeBareReadAndSplit(benchmark::State& state) {
    const RealLikeFile& f = realLikeFile();
    std::vector<std::string_view> fields;
    std::int64_t count = 0;
    for (auto _ : state) {
        count += readAndSplit(f.file, fields);
        benchmark::DoNotOptimize(count);
    }
    state.counters["lines"] = static_cast<double>(f.lines);
}

// range(0) 1: the whole read (volatilities and sensitivities included); 0: the read without
// the volatility searches; 2: the written-out form, a search for every quote as it is read.
void realLikeRead(benchmark::State& state) {
    RealLikeFile& f = realLikeFile();
    const vexa::MarketContext ctx = f.context();
    const auto form = state.range(0);
    std::size_t kept = 0;
    for (auto _ : state) {
        std::istringstream in(f.file);
        auto result = form == 1   ? vexa::Globals::writeoptions(in, ctx)
                      : form == 0 ? vexa::Globals::writeoptionsWithoutVolatilities(in, ctx)
                                  : vexa::Globals::writeoptionsSearchingEveryQuote(in, ctx);
        kept = result.value()->loadedOptions.size();
        benchmark::DoNotOptimize(result.value());
    }
    state.SetLabel(form == 1 ? "whole read" : form == 0 ? "without volatilities" : "every quote searched");
    state.counters["lines"] = static_cast<double>(f.lines);
    state.counters["options_kept"] = static_cast<double>(kept);
}

// range(1) 1: the volatility searched for every quote as it is read (the written-out form).
void readSample(benchmark::State& state) {
    SampleFile f(static_cast<int>(state.range(0)));
    const bool everyQuote = state.range(1) == 1;
    std::int64_t lines = 0;
    for (char c : f.file)
        lines += c == '\n';
    const vexa::MarketContext ctx = f.context();
    std::size_t kept = 0;
    for (auto _ : state) {
        std::istringstream in(f.file);
        auto result = everyQuote ? vexa::Globals::writeoptionsSearchingEveryQuote(in, ctx)
                                 : vexa::Globals::writeoptions(in, ctx);
        kept = result.value() ? result.value()->loadedOptions.size() : 0;
        benchmark::DoNotOptimize(result.value());
    }
    state.SetLabel(everyQuote ? "every quote searched" : "kept options searched");
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["options_kept"] = static_cast<double>(kept);
    state.counters["per_1000_lines"] =
        benchmark::Counter(static_cast<double>(lines) / 1000.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A file of some 10,000 lines, and the same quotes ten times over under ten roots (some
// 100,000 lines): reading is linear when the time per 1,000 lines is the same for both.
struct ScaledFile : SampleFile {
    std::int64_t lines = 0;

    explicit ScaledFile(int copies) : SampleFile(3230) {
        const std::size_t bodyStart = nthLineEnd(file, 3);
        const std::string body = file.substr(bodyStart);
        file.resize(bodyStart);
        for (int k = 0; k < copies; ++k) {
            std::string copy = body;
            const std::string root = "(XY" + std::string(1, static_cast<char>('Z' - k)) + " ";
            for (std::size_t at = copy.find("(XYZ "); at != std::string::npos;
                 at = copy.find("(XYZ ", at + 1))
                copy.replace(at, root.size(), root);
            file += copy;
        }
        for (char c : file)
            lines += c == '\n';
    }
    static std::size_t nthLineEnd(const std::string& text, int n) {
        std::size_t at = 0;
        for (int i = 0; i < n; ++i)
            at = text.find('\n', at) + 1;
        return at;
    }
};

// range(0): copies (1 or 10); range(1) 1: the whole read; 0: the read without the
// volatility searches.
void readScaled(benchmark::State& state) {
    ScaledFile f(static_cast<int>(state.range(0)));
    const bool whole = state.range(1) == 1;
    const vexa::MarketContext ctx = f.context();
    std::size_t kept = 0;
    for (auto _ : state) {
        std::istringstream in(f.file);
        auto result = whole ? vexa::Globals::writeoptions(in, ctx)
                            : vexa::Globals::writeoptionsWithoutVolatilities(in, ctx);
        kept = result.value() ? result.value()->loadedOptions.size() : 0;
        benchmark::DoNotOptimize(result.value());
    }
    state.SetLabel(whole ? "whole read" : "without volatilities");
    state.counters["lines"] = static_cast<double>(f.lines);
    state.counters["options_kept"] = static_cast<double>(kept);
    state.counters["per_1000_lines"] =
        benchmark::Counter(static_cast<double>(f.lines) / 1000.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The sensitivities alone, as every load computes them: what a load would cost without
// them is the load less this.
void sensitivitiesOfAChain(benchmark::State& state) {
    SampleFile f(static_cast<int>(state.range(0)));
    std::istringstream in(f.file);
    const vexa::ChainPtr chain = vexa::Globals::writeoptions(in, f.context()).value();
    for (auto _ : state) {
        vexa::findSensitivities(*chain, f.prefs.rfRate);
        benchmark::DoNotOptimize(chain->loadedOptions.data());
    }
    state.counters["options"] = static_cast<double>(chain->loadedOptions.size());
}

// A chain of 20,000 options from a quote file: the generated file of 10,000 series (31,003
// lines, 20,157 options kept). range(0) 0: writeoptions; 1: the written-out form, every
// quote built and searched as it is read.
void chain20kQuoteFile(benchmark::State& state) {
    static SampleFile f(10000);
    const vexa::MarketContext ctx = f.context();
    const bool writtenOut = state.range(0) == 1;
    std::size_t kept = 0;
    for (auto _ : state) {
        std::istringstream in(f.file);
        auto result = writtenOut ? vexa::Globals::writeoptionsSearchingEveryQuote(in, ctx)
                                 : vexa::Globals::writeoptions(in, ctx);
        kept = result.value()->loadedOptions.size();
        benchmark::DoNotOptimize(result.value());
    }
    state.SetLabel(writtenOut ? "every quote searched" : "writeoptions");
    state.counters["options"] = static_cast<double>(kept);
}

// The delayed-quote answer of an index: 20,000 options of 40 expirations (Mondays,
// Wednesdays and Fridays from 18 March 2024 on), 250 strikes each from 4,500 to 5,745, calls
// and puts, priced at a volatility smile around the index at 5,117.94 (Black–Scholes, 3 %),
// the bid 2 % below, the ask 2 % and 5 cents above; one option in 17 without open interest.
struct IndexAnswer {
    std::string json;
    QByteArray bytes;
    vexa::Preference prefs;
    std::vector<vexa::UnderlyingKindPtr> kinds;
    std::vector<vexa::ExpirationDatePtr> calendar;
    vexa::FixedClock clock{vexa::DateTime::fromFields(2024, 3, 15, 12, 0)};
    vexa::SilentMessenger messenger;

    IndexAnswer() {
        const double S = 5117.94, r = 0.03;
        const auto N = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
        std::vector<vexa::test::QuotedOption> options;
        vexa::DateTime day = vexa::DateTime::fromFields(2024, 3, 15);
        int number = 0;
        for (int expirations = 0; expirations < 40;) {
            day.setDay(day.day() + 1);
            const int weekday = day.dayOfWeek(); // 2 Monday, 4 Wednesday, 6 Friday
            if (weekday != 2 && weekday != 4 && weekday != 6) continue;
            ++expirations;
            const double T = vexa::daysBetween(vexa::DateTime::fromFields(2024, 3, 15), day) / 365.0;
            const bool monthly = weekday == 6 && day.day() >= 15 && day.day() <= 21;
            for (int k = 0; k < 250; ++k) {
                const double K = 4500 + 5 * k;
                const double v = 0.13 + 0.3 * std::fabs(std::log(K / S));
                const double d1 = (std::log(S / K) + (r + v * v / 2) * T) / (v * std::sqrt(T)),
                             d2 = d1 - v * std::sqrt(T);
                const double call = S * N(d1) - K * std::exp(-r * T) * N(d2);
                for (const bool put : {false, true}) {
                    ++number;
                    const double price = put ? call - S + K * std::exp(-r * T) : call;
                    char bid[32], ask[32], iv[32];
                    std::snprintf(bid, sizeof bid, "%.2f", std::max(0.0, price * 0.98));
                    std::snprintf(ask, sizeof ask, "%.2f", price * 1.02 + 0.05);
                    std::snprintf(iv, sizeof iv, "%.4f", v);
                    const int oi = number % 17 == 0 ? 0 : number * 7919 % 5000 + 1;
                    options.push_back(vexa::test::quoted(monthly ? "SPX" : "SPXW", day.year(), day.month(),
                                                         day.day(), put, K, bid, ask, number * 31 % 900, oi,
                                                         iv, put ? "-0.5" : "0.5"));
                }
            }
        }
        json = vexa::test::delayedAnswer(vexa::test::spx(), options);
        bytes = QByteArray(json.data(), static_cast<qsizetype>(json.size()));
        prefs.setFirstStartValues({});
    }
    vexa::MarketContext context() { return {prefs, kinds, calendar, clock, messenger}; }
};

IndexAnswer& indexAnswer() {
    static IndexAnswer a;
    return a;
}

// range(0) 0: the whole read, readDelayedQuotes; 1: the written-out form, the answer taken
// apart through Qt's JSON document (delayedQuoteSheetByDocument) and then read.
void chain20kAnswer(benchmark::State& state) {
    IndexAnswer& a = indexAnswer();
    const vexa::MarketContext ctx = a.context();
    const bool writtenOut = state.range(0) == 1;
    std::size_t kept = 0;
    for (auto _ : state) {
        vexa::ChainResult result = vexa::ChainResult::failure("");
        if (writtenOut) {
            const auto sheet = vexa::delayedQuoteSheetByDocument(a.bytes);
            result = vexa::Globals::readQuoteSheet(sheet.value(), ctx);
        } else {
            result = vexa::readDelayedQuotes(a.bytes, ctx);
        }
        kept = result.value()->loadedOptions.size();
        benchmark::DoNotOptimize(result.value());
    }
    state.SetLabel(writtenOut ? "through the document" : "readDelayedQuotes");
    state.counters["options"] = static_cast<double>(kept);
    state.counters["MB"] = static_cast<double>(a.json.size()) / 1e6;
}

// The answer taken apart alone. range(0) 0: delayedQuoteSheet; 1: through the document.
void chain20kAnswerSheet(benchmark::State& state) {
    const IndexAnswer& a = indexAnswer();
    const bool writtenOut = state.range(0) == 1;
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto sheet =
            writtenOut ? vexa::delayedQuoteSheetByDocument(a.bytes) : vexa::delayedQuoteSheet(a.bytes);
        rows = sheet.value().rows.size();
        benchmark::DoNotOptimize(sheet.value().rows.data());
    }
    state.SetLabel(writtenOut ? "through the document" : "delayedQuoteSheet");
    state.counters["rows"] = static_cast<double>(rows);
}

// The two chains as files, to time vexa-cli on: DIR/chain20k.dat (quoted 28 April 2006 at
// 12:00) and DIR/chain20k.json (15 March 2024 at 11:45).
int writeInputs(const std::string& folder) {
    SampleFile file(10000);
    for (const auto& [name, text] :
         {std::pair{"/chain20k.dat", &file.file}, std::pair{"/chain20k.json", &indexAnswer().json}}) {
        std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
        out << *text;
        if (!out) {
            std::fprintf(stderr, "could not write %s%s\n", folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}

} // namespace

BENCHMARK(readSample)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(readScaled)
    ->Args({1, 1})
    ->Args({10, 1})
    ->Args({1, 0})
    ->Args({10, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(realLikeBareReadAndSplit)->Name("realLike/bareReadAndSplit")->Unit(benchmark::kMillisecond);
BENCHMARK(realLikeRead)->Name("realLike/read")->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(sensitivitiesOfAChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(chain20kQuoteFile)->Name("chain20k/quoteFile")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(chain20kAnswer)->Name("chain20k/answer")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(chain20kAnswerSheet)->Name("chain20k/answerSheet")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// --write-inputs=DIR writes the chains of chain20k as files and runs nothing.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (const std::string_view arg = argv[i]; arg.rfind("--write-inputs=", 0) == 0)
            return writeInputs(std::string(arg.substr(15)));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
