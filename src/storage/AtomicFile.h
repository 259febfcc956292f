#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>

namespace vexa {

// What a save does with a symbolic link at its path: writes the file the link points to (a
// file the user chose), or puts the new file in the link's place, the link's target left
// alone (a file of the data folder, which the application alone names and writes).
enum class AtALink { Follow, Replace };

// Writes `data` to `path` through a temporary file that replaces the old one only when
// everything was written, so a failed save leaves the previous file intact. A failure
// says which file could not be saved and why (a full disk said so).
Status writeFileAtomically(const QString& path, const QByteArray& data, AtALink link = AtALink::Follow);

} // namespace vexa
