#pragma once

#include "marketdata/Historical.h"
#include "model/Records.h"
#include "model/Result.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

class QDomElement;

namespace vexa {

// The two menu states stored with the preferences: the check mark of "Use Decimal
// Notation" and which of "Show Exercise Profits/Losses" (false) and "Show Exit
// Profits/Losses" (true) carries its mark.
struct MenuMarks {
    bool viewDecimal = false;
    bool showExitProfits = false;
    // File ▸ Open Recent: the portfolios and quote files last opened or saved, newest first.
    std::vector<std::string> recentFiles{};
};
inline constexpr std::size_t kRecentFiles = 10;

// Where the preferences readers put what they read. `settingsFolder` is where an empty
// data path makes them create "Additional Data".
struct PrefsTarget {
    Preference& prefs;
    MenuMarks& marks;
    QString settingsFolder;
};

// Address of the historical-quotes service that a preferences file without its own
// address falls back to.
inline constexpr const char* kHistoricalServiceAddress = kDefaultHistoricalAddress;

namespace FileHandling {

// The 27 lines of "General.xml". The data-service password is never written: the
// `brindle` element carries the login and an empty password.
std::vector<std::string> writeXMLPrefs(const Preference& prefs, const MenuMarks& marks);
// Writes "General.xml" (or another path) atomically.
Status savePrefs(const QString& path, const Preference& prefs, const MenuMarks& marks);

// Reads a preferences file into the target. A missing file is not an error and changes
// nothing; a file that cannot be read or parsed, or is not a preferences file, changes
// nothing and gives ok == false with the message to show.
Status readPrefs(const QString& file, const PrefsTarget& target);
// The calendar kind of the same reader: appends the `expiration` elements of an
// expiration calendar file to `calendar` (see nodeToCalendar).
Status readPrefs(const QString& file, std::vector<ExpirationDatePtr>& calendar);

// Fills the target from the root element of a parsed preferences document.
void nodeToPrefs(const QDomElement& root, const PrefsTarget& target);

// Sets the figure `key` (lower case: "flatfee", "cpert", "lag", "maxloss", "rfrate",
// "maxlapse" or "pricewidth") of `prefs` from its text in a preferences file, for both
// readers of the file; false for any other key. A figure is the text's leading number
// ("12.5abc" is 12.5, "lots" 0), except where a value would break what the setting
// drives; there the first-start value stands:
// - maxlapse, the hours after which a quote file is too old: a text that is not a finite
//   number as a whole, or a negative one (else every quote file would be too old);
// - pricewidth, the half-width of the search's price band in volatilities: below 0 or
//   above 100 (the band would turn over into negative prices, or beyond any double);
// - lag, the hours the user's clock is ahead of the exchange's: beyond 24 either way;
// - rfrate, the annual risk-free rate: beyond 1 (100 %) either way (the option trees
//   overflow on huge rates).
bool setPreferenceFigure(Preference& prefs, std::string_view key, std::string_view text);
// The symbols of a preferences file's "delayedQuotes" element (separated by commas), each
// one the service can be asked for, at most kRecentSymbols of them.
std::vector<std::string> recentSymbols(std::string_view text);
// The download limits as the preferences file gives them: a least pace of 0 to a gigabyte a
// second, a most a day may unpack to of 1 MiB to a tebibyte; the default for anything else.
std::int64_t minTransferRateOf(std::string_view text);
std::int64_t maxUnpackedMiBOf(std::string_view text);
// The data lapse and the price width of a file that gives neither: their first-start
// values. Both readers set them before reading the file's figures.
void setUnstatedFigures(Preference& prefs);

// The data path of an empty `datapath` element: "Additional Data" in the settings folder,
// created when missing; its absolute path.
std::string additionalDataPath(const QString& settingsFolder);

} // namespace FileHandling
} // namespace vexa
