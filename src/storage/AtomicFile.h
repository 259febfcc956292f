#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>

namespace vexa {

// Writes `data` to `path` through a temporary file that replaces the old one only when
// everything was written, so a failed save leaves the previous file intact. A failure
// says which file could not be saved and why.
Status writeFileAtomically(const QString& path, const QByteArray& data);

} // namespace vexa
