#pragma once

#include "marketdata/MarketContext.h"
#include "model/Clock.h"
#include "model/Platform.h"
#include "model/Records.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// What the fuzz targets share: a scratch folder for the readers that take a path, the
// market a quote reader runs in, and the check that stops a run when a property fails.
namespace vexa::fuzz {

// The moment every target reads at: the day the seed files were generated for.
inline DateTime fuzzNow() {
    return DateTime::fromFields(2006, 12, 15, 14, 30, 0);
}

// A folder of this process (under $TMPDIR), removed when the process ends normally.
inline const QTemporaryDir& scratch() {
    static const QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no scratch folder: %s\n", qPrintable(dir.errorString()));
        std::abort();
    }
    return dir;
}
inline QString scratchPath(const char* name) {
    return scratch().filePath(QString::fromUtf8(name));
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Writes the input to `path`, replacing what was there.
inline void writeInput(const QString& path, const std::uint8_t* data, std::size_t size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

// A property of the code under test that must hold for every input.
inline void require(bool holds, const char* property, const std::string& detail = {}) {
    if (holds) return;
    std::fprintf(stderr, "property violated: %s\n%s\n", property, detail.c_str());
    std::abort();
}

// Every figure a chain read from a file carries is finite.
inline void requireFinite(const Chain& chain) {
    require(std::isfinite(chain.bid) && std::isfinite(chain.ask) && std::isfinite(chain.minStrike) &&
                std::isfinite(chain.maxStrike) && std::isfinite(chain.histVol),
            "a chain's figures are finite");
    for (const OptionPtr& o : chain.loadedOptions) {
        if (!o) continue;
        for (const double v : {o->strike, o->bid, o->ask, o->intrinsic, o->timePremium, o->implied, o->delta,
                               o->relativeStrike, o->relativeExpiration})
            require(std::isfinite(v), "an option's figures are finite", o->Ticker);
    }
    for (const StockQuotePtr& q : chain.quotes)
        if (q)
            for (const double v : {q->open, q->high, q->low, q->close})
                require(std::isfinite(v), "a quote's figures are finite");
}

// A market for the quote readers: the first-start preferences without an age limit on
// quote files (so that every file is read through), a clock standing at fuzzNow(), the
// kinds and calendar given, no messages.
struct Market {
    Preference prefs;
    std::vector<UnderlyingKindPtr> kinds;
    std::vector<ExpirationDatePtr> calendar;
    FixedClock clock{fuzzNow()};
    SilentMessenger messenger;

    Market() {
        prefs.setFirstStartValues({});
        prefs.maxLapse = 1e12;
    }
    MarketContext context() { return {prefs, kinds, calendar, clock, messenger}; }
};

} // namespace vexa::fuzz
