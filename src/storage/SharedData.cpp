/*
 * Loads the three shared reference lists (strategies, asset kinds and the expiration calendar)
 * into one SharedData. Each list is read from the user's settings folder when possible, otherwise
 * from the copy delivered with the application. Warnings from every read gather on the one Result,
 * in the order the files are read.
 */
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
void readWithFallback(const QString& user, const QString& delivered, Result<SharedData>& data, Read read) {
    // A user copy that reads cleanly ends the call with only its warnings. One that fails adds its
    // message and, when a delivered copy exists, that copy is read instead. With no user copy, the
    // delivered copy is read directly.
    const bool haveDelivered = !delivered.isEmpty() && QFileInfo::exists(delivered);
    if (QFileInfo::exists(user)) {
        const Status r = read(user);
        if (r.ok()) {
            data.warn(r.warnings());
            return;
        }
        data.warn(haveDelivered ? r.message() + " The copy delivered with the application is used instead."
                                : r.message());
    }
    if (!haveDelivered) return;
    data.warn(read(delivered).texts());
}

// An empty folder gives an empty path, which QFileInfo::exists reports as missing, so that source
// is skipped.
QString fileIn(const QString& folder, const char* name) {
    return folder.isEmpty() ? QString() : pathIn(folder, name);
}

} // namespace

QString settingsSubfolder(const QString& prefsFolder) {
    return pathIn(prefsFolder, kSettingsFolder);
}

Result<SharedData> loadWebData(const QString& settingsFolder, const QString& deliveredFolder) {
    if (!settingsFolder.isEmpty()) QDir().mkpath(settingsFolder);
    Result<SharedData> data{SharedData{}};
    SharedData& lists = data.value();
    readWithFallback(fileIn(settingsFolder, kStrategiesFileName),
                     fileIn(deliveredFolder, kStrategiesFileName), data,
                     [&](const QString& f) { return readStrategies(f, lists.stratTypes); });
    readWithFallback(fileIn(settingsFolder, kAssetListFileName), fileIn(deliveredFolder, kAssetListFileName),
                     data, [&](const QString& f) { return readKinds(f, lists.kinds); });
    readWithFallback(fileIn(settingsFolder, kCalendarFileName), fileIn(deliveredFolder, kCalendarFileName),
                     data, [&](const QString& f) { return readPrefs(f, lists.expirations); });
    return data;
}

} // namespace vexa::FileHandling
