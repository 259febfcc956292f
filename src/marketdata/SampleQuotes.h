#pragma once

#include "model/DateTime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

// Settings of a generated CBOE quote file.
struct SampleSpec {
    std::string underlying = "XYZ CORP (XYZ)";
    double price = 50.0;
    int expirations = 6;   // monthly, from the month of `now` on
    int strikes = 15;      // per expiration, centred on the price
    double strikeStep = 0; // US$ between strikes; 0: by the price (1, 2.5 or 5)
    DateTime now;          // the quote time written in line 2
    std::uint32_t seed = 20061;
};

// Writes a realistic quote file: prices from a volatility smile, bid/ask spreads,
// volumes and open interest (some 0), the nearest expiration quoted per exchange
// (several exchanges that the reader merges) and the others consolidated followed by
// per-exchange lines. Lines end in CRLF, as the exchange's files do.
std::string makeSampleQuotes(const SampleSpec& sample);

// One underlying of a generated day of end-of-day data.
struct SampleStock {
    std::string symbol;
    std::string name;
    double close = 50.0;
};

// A generated day of end-of-day data: the stock file's and the option file's text.
struct SampleEodDay {
    std::string stocks;
    std::string options;
};

// Writes the end-of-day files of `day` for `stocks`: a stock line each, and for each
// three monthly expirations of nine strikes, calls and puts, some without open interest.
SampleEodDay makeSampleEodDay(const DateTime& day, const std::vector<SampleStock>& stocks,
                              std::uint32_t seed = 20061);

// One day of a generated series of quote files.
struct SampleDay {
    DateTime quoteTime; // the day at 15:45
    double price = 0;   // the underlying's price that day
};

// `days` trading days (Monday to Friday) ending on the day of `last`, quoted at 15:45, the
// price following one random walk from `price` (30 % a year, lognormal steps) drawn from
// `seed`: the same arguments give the same series, whatever day it is generated.
std::vector<SampleDay> sampleWalk(const DateTime& last, int days, double price, std::uint32_t seed);

} // namespace vexa
