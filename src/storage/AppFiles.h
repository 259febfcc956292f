#pragma once

#include "model/DateTime.h"
#include "model/Messages.h"
#include "model/Records.h"
#include "portfolio/Strategy.h"
#include "storage/PasswordStore.h"
#include "storage/PrefsFile.h"

#include <QString>
#include <string>
#include <vector>

// The file work of the application at start-up and at quit, in the settings folder
// (FileHandling::getPrefsFolder()). Each returns what to tell the user; nothing here
// shows anything itself.
namespace vexa::FileHandling {

// How the preferences were found: read from "General.xml", or set to the first-start
// values because there was no such file (it has been written).
enum class PrefsStart { Read, FirstStart };

// Prepares the settings folder, reads "General.xml" into `prefs` and `marks` (or, on the
// first start, sets the first-start values, creates "Additional Data" and writes the
// file), and reads the "Warning" flag into `warnOrNot` (left as it is when the file is
// missing). A password found in clear text in "General.xml" is moved to `passwords` and
// the file rewritten without it; otherwise the password is read from `passwords` for the
// preferences' login. Without a store, or when it fails, the password is kept for this
// run only and the user is told. Always a value; its warnings are what to tell the user, in
// the order they arose.
Result<PrefsStart> loadPrefs(const QString& folder, Preference& prefs, MenuMarks& marks, bool& warnOrNot,
                             PasswordStore* passwords = nullptr);

// What the application holds at quit.
struct QuitState {
    const Preference& prefs;
    const MenuMarks& marks;
    bool warnOrNot = true;
    const std::vector<StrategyPtr>& stratTypes;
    const std::vector<UnderlyingKindPtr>& kinds;
    const std::vector<ExpirationDatePtr>& expirations;
    DateTime now;                       // calendar years before now's are not written
    PasswordStore* passwords = nullptr; // where the data service's password goes
};

// Writes "General.xml", "Warning" and, in "Settings", "strategies.xml", "ExpCalendar.xml"
// and "AssetList.xml", each atomically; a file that cannot be written is reported and the
// others are still written. Keeps the password in `passwords`. Fails ("Error 304" and
// why) when "General.xml" could not be written; the other files' problems are warnings.
Status saveOnQuit(const QString& folder, const QuitState& state);

// The "Warning" flag: false only when the file's first line is "False" (ignoring case).
bool readWarning(const QString& path, bool ifMissing);
Status writeWarning(const QString& path, bool warnOrNot);

// What the user is told when the password could not be kept.
std::string passwordNotKept(const std::string& why);

} // namespace vexa::FileHandling
