/*
 * Builds the address of an end-of-day archive, accepting only https or http to this computer, and
 * tells whether a URL is on the same server as the service.
 */
#include "net/EodServer.h"

#include "model/Messages.h"

namespace vexa {
namespace {

// Only these exact host texts count; "LOCALHOST" or another 127.x address does not.
bool isLoopback(const QUrl& url) {
    return url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost") ||
           url.host() == QLatin1String("::1");
}

} // namespace

Result<QUrl> eodArchiveAddress(const QString& base, const QString& archiveName) {
    QString root = base.trimmed();
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (root.isEmpty()) return Result<QUrl>::failure(kNoEodServer);
    const QUrl address(root + QStringLiteral("/eod/") + archiveName);
    if (!address.isValid() || address.host().isEmpty() ||
        !(address.scheme() == QLatin1String("https") ||
          (address.scheme() == QLatin1String("http") && isLoopback(address))))
        return Result<QUrl>::failure(kEodServerNotSecure);
    return address;
}

bool sameService(const QUrl& url, const QUrl& service) {
    return url.scheme() == service.scheme() && url.host() == service.host() && url.port() == service.port();
}

} // namespace vexa
