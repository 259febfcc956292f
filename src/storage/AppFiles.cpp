#include "storage/AppFiles.h"

#include "model/Text.h"
#include "storage/AtomicFile.h"
#include "storage/FileHandling.h"
#include "storage/ReferenceFiles.h"
#include "storage/SharedData.h"
#include "storage/StrategiesFile.h"
#include "storage/XmlDocument.h"

#include <QDir>
#include <QFile>

namespace vexa::FileHandling {
namespace {

void setFirstStart(Preference& prefs, MenuMarks& marks, const QString& folder) {
    prefs.setFirstStartValues(additionalDataPath(folder));
    // "Use Decimal Notation" starts checked, and the record says the same.
    prefs.viewDecimal = marks.viewDecimal = true;
}

// Moves a password read in clear text into the store; the file is rewritten without it.
// Keeps the password in the store; what the user is told when it cannot be kept.
std::string keepPassword(const Preference& prefs, PasswordStore* passwords) {
    if (!passwords) return passwordNotKept("no credential store is available");
    const Status r = passwords->writePassword(prefs.brindle_login, prefs.brindle_password);
    return r.ok() ? std::string() : passwordNotKept(r.message());
}

// Moves a password read in clear text into the store; the file is rewritten without it.
std::vector<std::string> moveClearTextPassword(const QString& prefsPath, Preference& prefs,
                                               const MenuMarks& marks, PasswordStore* passwords) {
    std::vector<std::string> messages;
    if (std::string kept = keepPassword(prefs, passwords); !kept.empty()) messages.push_back(kept);
    const Status saved = savePrefs(prefsPath, prefs, marks);
    if (!saved.ok()) messages.push_back(saved.message());
    return messages;
}

} // namespace

std::string passwordNotKept(const std::string& why) {
    return "The password of the data service could not be kept in the system\u2019s credential store (" +
           why + "). It is used until the application quits; you will be asked for it again next time.";
}

bool readWarning(const QString& path, bool ifMissing) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return ifMissing;
    const QByteArray line = file.readLine().trimmed();
    return !text::equalsIgnoreCase(std::string_view(line.constData(), static_cast<std::size_t>(line.size())),
                                   "False");
}

Status writeWarning(const QString& path, bool warnOrNot) {
    return writeFileAtomically(path, warnOrNot ? QByteArrayLiteral("True\n") : QByteArrayLiteral("False\n"));
}

Result<PrefsStart> loadPrefs(const QString& folder, Preference& prefs, MenuMarks& marks, bool& warnOrNot,
                             PasswordStore* passwords) {
    QDir().mkpath(folder);
    const QString prefsPath = pathIn(folder, kPrefsFileName);
    Result<PrefsStart> report(PrefsStart::Read);
    if (QFile::exists(prefsPath)) {
        const Status r = readPrefs(prefsPath, PrefsTarget{prefs, marks, folder});
        if (!r.ok()) {
            // Not a reason to run on zero fees and a zero data delay: the first-start
            // values stand in until the file is written again at quit.
            report.warn(r.message());
            setFirstStart(prefs, marks, folder);
        } else if (!prefs.brindle_password.empty()) {
            report.warn(moveClearTextPassword(prefsPath, prefs, marks, passwords));
        } else if (passwords && !prefs.brindle_login.empty()) {
            const Result<std::optional<std::string>> stored = passwords->readPassword(prefs.brindle_login);
            if (stored.ok() && stored.value()) prefs.brindle_password = *stored.value();
        }
    } else {
        report = PrefsStart::FirstStart;
        setFirstStart(prefs, marks, folder);
        const Status saved = savePrefs(prefsPath, prefs, marks);
        report.warn(saved.message());
    }
    warnOrNot = readWarning(pathIn(folder, kWarningFileName), warnOrNot);
    return report;
}

Status saveOnQuit(const QString& folder, const QuitState& state) {
    QDir().mkpath(folder);
    Status report;
    const Status prefs = savePrefs(pathIn(folder, kPrefsFileName), state.prefs, state.marks);
    if (!prefs.ok()) report = Status::failure(std::string(kPrefsNotSaved) + ": " + prefs.message());
    const auto note = [&](const Status& r) { report.warn(r.message()); };
    note(writeWarning(pathIn(folder, kWarningFileName), state.warnOrNot));
    const QString settings = settingsSubfolder(folder);
    QDir().mkpath(settings);
    note(writeXMLStrategies(pathIn(settings, kStrategiesFileName), state.stratTypes));
    note(writeXMLCalendar(pathIn(settings, kCalendarFileName), state.expirations, state.now));
    note(writeXMLKind(pathIn(settings, kAssetListFileName), state.kinds));
    if (!state.prefs.brindle_password.empty()) report.warn(keepPassword(state.prefs, state.passwords));
    return report;
}

} // namespace vexa::FileHandling
