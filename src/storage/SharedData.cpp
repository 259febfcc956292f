#include "storage/SharedData.h"

#include "storage/FileHandling.h"
#include "storage/PrefsFile.h"
#include "storage/ReferenceFiles.h"
#include "storage/StrategiesFile.h"

#include <QDir>
#include <QFileInfo>

namespace vexa::FileHandling {
namespace {

// Reads the user's copy, falling back to the delivered one when it is missing or cannot be
// read. `read` appends to its list only when it succeeds.
template <typename Read>
void readWithFallback(const QString& user, const QString& delivered, std::vector<std::string>& messages,
                      Read read) {
    const bool haveDelivered = !delivered.isEmpty() && QFileInfo::exists(delivered);
    if (QFileInfo::exists(user)) {
        const FileResult r = read(user);
        if (r.ok) {
            if (!r.message.empty()) messages.push_back(r.message);
            return;
        }
        messages.push_back(haveDelivered
                               ? r.message + " The copy delivered with the application is used instead."
                               : r.message);
    }
    if (!haveDelivered) return;
    const FileResult r = read(delivered);
    if (!r.message.empty()) messages.push_back(r.message);
}

QString fileIn(const QString& folder, const char* name) {
    return folder.isEmpty() ? QString() : pathIn(folder, name);
}

} // namespace

QString settingsSubfolder(const QString& prefsFolder) {
    return pathIn(prefsFolder, kSettingsFolder);
}

SharedData loadWebData(const QString& settingsFolder, const QString& deliveredFolder) {
    if (!settingsFolder.isEmpty()) QDir().mkpath(settingsFolder);
    SharedData data;
    readWithFallback(fileIn(settingsFolder, kStrategiesFileName),
                     fileIn(deliveredFolder, kStrategiesFileName), data.messages,
                     [&](const QString& f) { return readStrategies(f, data.stratTypes); });
    readWithFallback(fileIn(settingsFolder, kAssetListFileName), fileIn(deliveredFolder, kAssetListFileName),
                     data.messages, [&](const QString& f) { return readKinds(f, data.kinds); });
    readWithFallback(fileIn(settingsFolder, kCalendarFileName), fileIn(deliveredFolder, kCalendarFileName),
                     data.messages, [&](const QString& f) { return readPrefs(f, data.expirations); });
    return data;
}

} // namespace vexa::FileHandling
