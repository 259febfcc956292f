// Reading each layout of the exchange's quote files: the same quotes as a 2006 file, a
// 2010–2019 file (codes that carry the day) and a file of 2019 on (OSI tickers, expiration
// and strike fields, the exchange's IV, delta and gamma), each some 20,000 lines, read
// beside a bare read-and-split of the same bytes in the same run.
#include "ReadAndSplit.h"
#include "marketdata/CboeReader.h"
#include "marketdata/SampleQuotes.h"
#include "model/Format.h"
#include "model/Months.h"
#include "model/Text.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vexa;

enum Layout { Year2006, Years2010To2019, From2019 };
constexpr std::array<const char*, 3> kLayoutNames = {"2006", "2010-2019", "2019 on"};

// The third Friday of a month, the standard expiration of these files.
DateTime thirdFriday(int year, int month) {
    DateTime d = DateTime::fromFields(year, month, 1, 23, 59);
    while (d.dayOfWeek() != 6)
        d.setDay(d.day() + 1);
    d.setDay(d.day() + 14);
    return d;
}

std::string strikeCode(double strike) {
    std::string s = formatNumber(strike, "0.###");
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// One side of a 2006 line ("26 Jan 45.00 (XYZ AF-E)" and its six numbers) in the later
// layouts' terms.
struct SideOf2006 {
    int year = 0, month = 0;
    double strike = 0;
    bool put = false;
    std::string root, suffix; // suffix with its '-', or empty
};

SideOf2006 sideOf(std::string_view label) {
    SideOf2006 s;
    s.year = 2000 + static_cast<int>(text::val(text::field(label, ' ', 1)));
    s.month = Globals::nummonth(text::field(label, ' ', 2));
    s.strike = text::val(text::field(label, ' ', 3));
    const std::string_view code = text::between(label, '(', ')');
    s.root = std::string(text::field(code, ' ', 1));
    const std::string_view letters = text::field(code, ' ', 2);
    s.put = !letters.empty() && letters.front() >= 'M';
    const std::size_t dash = letters.find('-');
    if (dash != std::string_view::npos) s.suffix = std::string(letters.substr(dash));
    return s;
}

// The 2006 sample rewritten line by line: the same quotes, the same exchange books.
std::string rewrite(const std::string& file2006, Layout layout) {
    if (layout == Year2006) return file2006;
    std::istringstream in(file2006);
    std::string line, out;
    out.reserve(file2006.size() * 3 / 2);
    for (int n = 1; std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (n == 3 && layout == From2019) {
            out += "Expiration Date,Calls,Last Sale,Net,Bid,Ask,Vol,IV,Delta,Gamma,Open Int,Strike,Puts,Last "
                   "Sale,Net,"
                   "Bid,Ask,Vol,IV,Delta,Gamma,Open Int\r\n";
            continue;
        }
        if (n <= 3) {
            out += line + "\r\n";
            continue;
        }
        const auto f = text::fields<14>(line, ',');
        const SideOf2006 call = sideOf(f[0]), put = sideOf(f[7]);
        const DateTime day = thirdFriday(call.year, call.month);
        if (layout == Years2010To2019) {
            auto code = [&](const SideOf2006& s) {
                char head[16];
                std::snprintf(head, sizeof head, "%02d%02d%c", s.year % 100, day.day(),
                              static_cast<char>((s.put ? 'M' : 'A') + s.month - 1));
                return s.root + head + strikeCode(s.strike) + s.suffix;
            };
            auto side = [&](std::string_view label, const SideOf2006& s, std::size_t first) {
                std::string t = std::string(label.substr(0, label.find('('))) + "(" + code(s) + ")";
                for (std::size_t i = first; i < first + 6; ++i)
                    t += "," + std::string(f[i]);
                return t + ",";
            };
            out += side(f[0], call, 1) + side(f[7], put, 8) + "\r\n";
        } else {
            auto ticker = [&](const SideOf2006& s) {
                char t[40];
                std::snprintf(t, sizeof t, "%s%02d%02d%02d%c%08ld", s.root.c_str(), s.year % 100, s.month,
                              day.day(), s.put ? 'P' : 'C', static_cast<long>(s.strike * 1000 + 0.5));
                return t + s.suffix;
            };
            auto side = [&](const SideOf2006& s, std::size_t first, const char* greeks) {
                return ticker(s) + "," + std::string(f[first]) + "," + std::string(f[first + 1]) + "," +
                       std::string(f[first + 2]) + "," + std::string(f[first + 3]) + "," +
                       std::string(f[first + 4]) + "," + greeks + "," + std::string(f[first + 5]);
            };
            char date[16];
            std::snprintf(date, sizeof date, "%02d/%02d/%04d", call.month, day.day(), call.year);
            out += std::string(date) + "," + side(call, 1, "0.2811,0.5120,0.0213") + "," +
                   formatNumber(call.strike, "0.00") + "," + side(put, 8, "0.2934,-0.4870,0.0213") + "\r\n";
        }
    }
    return out;
}

// A file of each layout, some 20,000 lines: ten monthly expirations of 645 strikes around
// 2,000, the nearest in four exchange books, the others consolidated and then in two books.
struct LayoutFile {
    SampleSpec sample;
    std::string file;
    std::int64_t lines = 0;
    Preference prefs;
    std::vector<UnderlyingKindPtr> kinds;
    std::vector<ExpirationDatePtr> calendar;
    FixedClock clock{DateTime::fromFields(2024, 3, 15, 12, 0)};
    SilentMessenger messenger;

    explicit LayoutFile(Layout layout) {
        sample.now = clock.now();
        sample.price = 2000;
        sample.expirations = 10;
        sample.strikes = 645;
        file = rewrite(makeSampleQuotes(sample), layout);
        for (char c : file)
            lines += c == '\n';
        prefs.setFirstStartValues({});
    }
    MarketContext context() { return {prefs, kinds, calendar, clock, messenger}; }
};

LayoutFile& fileOf(Layout layout) {
    static LayoutFile files[] = {LayoutFile(Year2006), LayoutFile(Years2010To2019), LayoutFile(From2019)};
    return files[layout];
}

// The floor under any reading: the bytes read line by line and split at every comma.
void bareReadAndSplit(benchmark::State& state) {
    const LayoutFile& f = fileOf(static_cast<Layout>(state.range(0)));
    std::vector<std::string_view> fields;
    std::int64_t count = 0;
    for (auto _ : state) {
        count += readAndSplit(f.file, fields);
        benchmark::DoNotOptimize(count);
    }
    state.SetLabel(kLayoutNames[static_cast<std::size_t>(state.range(0))]);
    state.counters["lines"] = static_cast<double>(f.lines);
}

// range(1) 1: the whole read, volatilities and sensitivities included; 0: without the
// volatility searches, the part of a read that the layout decides.
void read(benchmark::State& state) {
    LayoutFile& f = fileOf(static_cast<Layout>(state.range(0)));
    const MarketContext ctx = f.context();
    const bool volatilities = state.range(1) == 1;
    std::size_t kept = 0, expirations = 0;
    for (auto _ : state) {
        std::istringstream in(f.file);
        const ChainResult r =
            volatilities ? Globals::writeoptions(in, ctx) : Globals::writeoptionsWithoutVolatilities(in, ctx);
        if (!r.ok()) {
            state.SkipWithError(r.message().c_str());
            break;
        }
        kept = r.value()->loadedOptions.size();
        expirations = r.value()->expirations.size();
        benchmark::DoNotOptimize(r.value());
    }
    state.SetLabel(std::string(kLayoutNames[static_cast<std::size_t>(state.range(0))]) +
                   (volatilities ? ", whole read" : ", without volatilities"));
    state.counters["lines"] = static_cast<double>(f.lines);
    state.counters["options_kept"] = static_cast<double>(kept);
    state.counters["expirations"] = static_cast<double>(expirations);
}

} // namespace

BENCHMARK(bareReadAndSplit)
    ->Name("layouts/bareReadAndSplit")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(read)->Name("layouts/read")->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
