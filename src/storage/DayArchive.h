#pragma once

#include "model/Result.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace vexa {

// Limits on what one archive may unpack to; the defaults are far beyond any day of data.
struct UnpackLimits {
    std::uint64_t maxEntryBytes = std::uint64_t{1} << 30; // one file
    std::uint64_t maxTotalBytes = std::uint64_t{4} << 30; // the whole archive (a preference)
    std::int64_t maxEntries = 10000;
    std::uint64_t maxDayFileBytes = std::uint64_t{256} << 20; // the day's required file
    // A file unpacks to at most this many times the bytes it takes in the archive: text
    // of quotes packs to a tenth or so, an archive made to fill a disk to a thousandth.
    // Files of up to ratioFloor bytes are not held to it.
    std::uint64_t maxRatio = 200;
    std::uint64_t ratioFloor = std::uint64_t{1} << 20;
};
// The limits with the preferences' most a day may unpack to, in MiB.
UnpackLimits unpackLimits(std::int64_t maxUnpackedMiB);

// Told the bytes written so far and the total the archive declares; false stops the unpack.
using UnpackProgress = std::function<bool(std::uint64_t written, std::uint64_t total)>;

// Unpacks the zip archive `archive` into the folder `dayFolder` (a path), which it
// replaces only when everything was unpacked and the folder then holds `requiredFile`.
// On Linux the replacement is one step: a process that dies at any moment leaves the old
// day folder or the new one, whole.
// Entries may sit at the top of the archive or inside one folder of the day folder's
// name. The whole archive is refused, and the day folder left as it was, when an entry
// has an absolute path, a ".." part, a backslash, a drive letter, is a symbolic link, is
// encrypted, or is larger than the limits (its size, the sum of all, its size against what it
// takes packed, each counted as it is unpacked too); when the required file is not a regular file
// of 1 byte to `maxDayFileBytes`; when the file is not a zip archive or is damaged; when
// the disk cannot take it; or when `progress` answers false. The message names the archive
// and the reason. Nothing outside the data folder is touched: a day folder that is a
// symbolic link is replaced by a real folder, the link's target left alone. May run on
// any thread.
Status unpackDayArchive(const QString& archive, const QString& dayFolder, const QString& requiredFile,
                        const UnpackLimits& limits = {}, const UnpackProgress& progress = {});

} // namespace vexa
