#pragma once

#include "marketdata/Historical.h"
#include "model/Records.h"
#include "storage/FileResult.h"

#include <QString>
#include <string>
#include <vector>

class QDomElement;

namespace vexa {

// The two menu states stored with the preferences: the check mark of "Use Decimal
// Notation" and which of "Show Exercise Profits/Losses" (false) and "Show Exit
// Profits/Losses" (true) carries its mark.
struct MenuMarks {
    bool viewDecimal = false;
    bool showExitProfits = false;
};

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
FileResult savePrefs(const QString& path, const Preference& prefs, const MenuMarks& marks);

// Reads a preferences file into the target. A missing file is not an error and changes
// nothing; a file that cannot be read or parsed, or is not a preferences file, changes
// nothing and gives ok == false with the message to show.
FileResult readPrefs(const QString& file, const PrefsTarget& target);
// The calendar kind of the same reader: appends the `expiration` elements of an
// expiration calendar file to `calendar` (see nodeToCalendar).
FileResult readPrefs(const QString& file, std::vector<ExpirationDatePtr>& calendar);

// Fills the target from the root element of a parsed preferences document.
void nodeToPrefs(const QDomElement& root, const PrefsTarget& target);

// The data path of an empty `datapath` element: "Additional Data" in the settings folder,
// created when missing; its absolute path.
std::string additionalDataPath(const QString& settingsFolder);

} // namespace FileHandling
} // namespace vexa
