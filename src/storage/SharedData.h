#pragma once

#include "model/Records.h"
#include "model/Result.h"
#include "portfolio/Strategy.h"

#include <QString>
#include <string>
#include <vector>

namespace vexa {

// The three shared lists the application holds for the whole run.
struct SharedData {
    std::vector<StrategyPtr> stratTypes;
    std::vector<UnderlyingKindPtr> kinds;
    std::vector<ExpirationDatePtr> expirations;
};

namespace FileHandling {

// The "Settings" folder inside the settings folder.
QString settingsSubfolder(const QString& prefsFolder);

// Reads "strategies.xml", "AssetList.xml" and "ExpCalendar.xml", in that order, from
// `settingsFolder` (created when missing; none when empty). A file that is missing there, or that cannot be
// read, is taken from `deliveredFolder` instead; a file found in neither leaves its list
// empty. No file is written. The warnings tell of user copies that could not be read and
// were replaced by the delivered ones.
Result<SharedData> loadWebData(const QString& settingsFolder, const QString& deliveredFolder);

} // namespace FileHandling
} // namespace vexa
