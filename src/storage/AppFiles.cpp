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
void moveClearTextPassword(const QString& prefsPath, Preference& prefs, const MenuMarks& marks,
                           PasswordStore* passwords, std::vector<std::string>& messages) {
    if (!passwords) {
        messages.push_back(passwordNotKept("no credential store is available"));
    } else {
        const PasswordStore::Result r = passwords->writePassword(prefs.brindle_login, prefs.brindle_password);
        if (!r.ok) messages.push_back(passwordNotKept(r.error));
    }
    const FileResult saved = savePrefs(prefsPath, prefs, marks);
    if (!saved.ok) messages.push_back(saved.message);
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

FileResult writeWarning(const QString& path, bool warnOrNot) {
    const QString why =
        writeFileAtomically(path, warnOrNot ? QByteArrayLiteral("True\n") : QByteArrayLiteral("False\n"));
    if (!why.isEmpty()) return {false, xmlfile::cannotSave(path, why)};
    return {};
}

StartReport loadPrefs(const QString& folder, Preference& prefs, MenuMarks& marks, bool& warnOrNot,
                      PasswordStore* passwords) {
    StartReport report;
    QDir().mkpath(folder);
    const QString prefsPath = pathIn(folder, kPrefsFileName);
    if (QFile::exists(prefsPath)) {
        const FileResult r = readPrefs(prefsPath, PrefsTarget{prefs, marks, folder});
        if (!r.ok) {
            // Not a reason to run on zero fees and a zero data delay: the first-start
            // values stand in until the file is written again at quit.
            report.messages.push_back(r.message);
            setFirstStart(prefs, marks, folder);
        } else if (!prefs.brindle_password.empty()) {
            moveClearTextPassword(prefsPath, prefs, marks, passwords, report.messages);
        } else if (passwords && !prefs.brindle_login.empty()) {
            const PasswordStore::Result stored = passwords->readPassword(prefs.brindle_login);
            if (stored.ok && stored.found) prefs.brindle_password = stored.password;
        }
    } else {
        report.firstStart = true;
        setFirstStart(prefs, marks, folder);
        const FileResult saved = savePrefs(prefsPath, prefs, marks);
        if (!saved.ok) report.messages.push_back(saved.message);
    }
    warnOrNot = readWarning(pathIn(folder, kWarningFileName), warnOrNot);
    return report;
}

QuitReport saveOnQuit(const QString& folder, const QuitState& state) {
    QuitReport report;
    QDir().mkpath(folder);
    const auto note = [&](const FileResult& r) {
        if (!r.ok) report.messages.push_back(r.message);
    };
    const FileResult prefs = savePrefs(pathIn(folder, kPrefsFileName), state.prefs, state.marks);
    if (!prefs.ok) {
        report.beep = true;
        report.messages.emplace_back(kPrefsNotSaved);
        report.details.push_back(prefs.message);
    }
    note(writeWarning(pathIn(folder, kWarningFileName), state.warnOrNot));
    const QString settings = settingsSubfolder(folder);
    QDir().mkpath(settings);
    note(writeXMLStrategies(pathIn(settings, kStrategiesFileName), state.stratTypes));
    note(writeXMLCalendar(pathIn(settings, kCalendarFileName), state.expirations, state.now));
    note(writeXMLKind(pathIn(settings, kAssetListFileName), state.kinds));
    if (!state.prefs.brindle_password.empty()) {
        if (!state.passwords) {
            report.messages.push_back(passwordNotKept("no credential store is available"));
        } else {
            const PasswordStore::Result r =
                state.passwords->writePassword(state.prefs.brindle_login, state.prefs.brindle_password);
            if (!r.ok) report.messages.push_back(passwordNotKept(r.error));
        }
    }
    return report;
}

} // namespace vexa::FileHandling
