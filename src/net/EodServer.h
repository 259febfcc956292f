#pragma once

#include "model/Result.h"

#include <QString>
#include <QUrl>

namespace vexa {

// The address of the archive `archiveName` at the end-of-day data service `base`
// ("BASE/eod/NAME"), or why it may not be asked: no address set, or one that is neither
// https nor http on this computer (127.0.0.1, localhost, ::1).
Result<QUrl> eodArchiveAddress(const QString& base, const QString& archiveName);

// Whether `url` is on the server of `service`: the same scheme, host and port. A login
// goes only there, whatever a redirection asks.
bool sameService(const QUrl& url, const QUrl& service);

} // namespace vexa
