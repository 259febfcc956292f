#pragma once

#include <QByteArray>
#include <QString>

namespace vexa {

// Writes `data` to `path` through a temporary file that replaces the old one only when
// everything was written, so a failed save leaves the previous file intact.
// Returns an empty text on success, else the reason.
QString writeFileAtomically(const QString& path, const QByteArray& data);

} // namespace vexa
