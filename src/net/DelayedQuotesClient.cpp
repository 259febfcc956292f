/*
 * Downloads a symbol's option chain or daily history from the delayed-quote service and hands the
 * bytes to callbacks, with one request and one cache entry per kind, symbol and base address.
 * fetch() hands out a fresh kept answer, joins a running request with the same key, or checks the
 * address and creates a Request that start() sends. start() arms two timers and connects the
 * reply's signals; each handler looks its key up again, since the request may have ended.
 * finished() turns the HTTP status and network error into an answer, a message or a single retry.
 * complete() is the only place a request leaves requests_: it keeps a successful answer in kept_
 * and calls every waiting callback.
 */
#include "net/DelayedQuotesClient.h"

#include "marketdata/DelayedQuotes.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cstdio>
#include <utility>

namespace vexa {
namespace {

bool isLoopback(const QUrl& url) {
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Plain http is allowed only when the host is this computer; any other scheme is refused.
bool allowedScheme(const QUrl& url) {
    return url.scheme() == QLatin1String("https") ||
           (url.scheme() == QLatin1String("http") && isLoopback(url));
}

std::string quotedHost(const QUrl& url) {
    return "\u201C" + url.host().toStdString() + "\u201D";
}

// "%g" drops trailing zeros, so 30000 ms reads "30" and 1500 ms reads "1.5".
std::string secondsText(int milliseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", milliseconds / 1000.0);
    return text;
}

// "64 MiB", or the bytes of a smaller limit.
std::string sizeText(qint64 bytes) {
    // Only an exact number of MiB is shown in MiB: 67108864 gives "64 MiB", but 1500000 gives
    // "1500000 bytes".
    constexpr qint64 mib = qint64{1024} * 1024;
    return bytes >= mib && bytes % mib == 0 ? std::to_string(bytes / mib) + " MiB"
                                            : std::to_string(bytes) + " bytes";
}

} // namespace

Status checkServiceAddress(const QUrl& base) {
    const std::string shown = "\u201C" + base.toString().toStdString() + "\u201D";
    if (!base.isValid() || base.host().isEmpty())
        return Status::failure("The delayed-quote service's address " + shown + " is not a web address.");
    if (!allowedScheme(base))
        return Status::failure("The delayed-quote service's address " + shown +
                               " is not secure: it must start with https:// (http:// only for this computer, "
                               "127.0.0.1, localhost or ::1).");
    return {};
}

DelayedQuotesClient::DelayedQuotesClient(QObject* parent) : QObject(parent), limit_(kMaxDelayedAnswer) {}

// Callers are not told on destruction: their callbacks are dropped first. stop() disconnects each
// reply before aborting it, so the abort reaches no handler of this object.
DelayedQuotesClient::~DelayedQuotesClient() {
    for (auto& [key, r] : requests_) {
        r->waiting.clear();
        stop(*r);
    }
}

std::string DelayedQuotesClient::keyOf(const std::string& base, const std::string& symbol, Kind kind) {
    return (kind == Kind::Chain ? "chain|" : "history|") + symbol + "|" + base;
}

std::string DelayedQuotesClient::what(const Request& r) const {
    return (r.kind == Kind::Chain ? "delayed quotes of " : "daily prices of ") + plainSymbol(r.symbol);
}

void DelayedQuotesClient::fetch(const std::string& base, const std::string& symbol, Kind kind, Done done) {
    const std::string key = keyOf(base, symbol, kind);
    // The callback is queued on this object's event loop, so even an answer known at once, or an
    // address refused at once, reaches `done` only after fetch() has returned.
    const auto later = [this](Done d, Result<DelayedAnswer> result) {
        QMetaObject::invokeMethod(
            this, [d = std::move(d), result = std::move(result)] { d(result); }, Qt::QueuedConnection);
    };
    if (const auto kept = kept_.find(key); kept != kept_.end()) {
        // With freshMs_ at 60000, an answer kept 59 s ago is handed out again; one kept 61 s ago
        // is erased and fetched anew. Only successful answers are ever kept, so a failure is
        // always asked again.
        if (kept->second.age.isValid() && kept->second.age.elapsed() < freshMs_) {
            later(std::move(done), kept->second.answer);
            return;
        }
        kept_.erase(kept);
    }
    // A second ask for the same key waits on the running request and gets the same result.
    if (const auto running = requests_.find(key); running != requests_.end()) {
        running->second->waiting.push_back(std::move(done));
        return;
    }
    // The address is checked only when a new request is made.
    if (Status address = checkServiceAddress(QUrl(QString::fromStdString(base))); !address.ok()) {
        later(std::move(done), Result<DelayedAnswer>::failure(address.message()));
        return;
    }
    auto r = std::make_unique<Request>();
    r->base = base;
    // `symbol` stays as fetched, for messages, progress and cancel(). `asked` is what is sent, and
    // it may turn into the index form on a retry.
    r->symbol = r->asked = symbol;
    r->kind = kind;
    r->waiting.push_back(std::move(done));
    requests_[key] = std::move(r);
    start(key);
}

// Serves both the first request and the retry. The Request must already be in requests_, since
// at() throws otherwise. The body and timers are reset because a retry reuses the same Request.
void DelayedQuotesClient::start(const std::string& key) {
    Request& r = *requests_.at(key);
    const std::string address =
        r.kind == Kind::Chain ? chainAddress(r.base, r.asked) : historyAddress(r.base, r.asked);
    const QUrl url(QString::fromStdString(address));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("OptionsVexa/" VEXA_VERSION));
    request.setRawHeader("Accept", "application/json");
    // Each redirection is looked at: only one to the same server is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    r.body.clear();
    r.silence = std::make_unique<QTimer>();
    r.silence->setSingleShot(true);
    r.silence->setInterval(timeoutMs_);
    // The silence timer is restarted by metaDataChanged and readyRead, so it measures time without
    // data rather than total time.
    connect(r.silence.get(), &QTimer::timeout, this, [this, key] {
        const auto it = requests_.find(key);
        if (it == requests_.end()) return;
        fail(key, "The exchange's service did not answer within " + secondsText(timeoutMs_) +
                      " seconds; the " + what(*it->second) + " could not be downloaded.");
    });
    // However steadily it trickles, an answer has its time.
    r.overall = std::make_unique<QTimer>();
    r.overall->setSingleShot(true);
    r.overall->setInterval(overallMs_);
    connect(r.overall.get(), &QTimer::timeout, this, [this, key] {
        const auto it = requests_.find(key);
        if (it == requests_.end()) return;
        fail(key, "The exchange's service did not finish its answer within " + secondsText(overallMs_) +
                      " seconds; the " + what(*it->second) + " could not be downloaded.");
    });
    // The 1 MiB read buffer bounds what Qt holds unread. The rest waits in the network until
    // readyRead drains it.
    QNetworkReply* reply = manager_.get(request);
    r.reply = reply;
    reply->setReadBufferSize(qint64{1} << 20);
    r.silence->start();
    r.overall->start();
    // A redirection is taken only to the same host (ignoring case) and the same port (443 where
    // none is written), with an allowed scheme and no step down from https. Under the
    // user-verified policy, Qt follows it only after redirectAllowed is emitted. The sixth
    // followed redirection fails as a loop. A refused one fails with a message naming the other
    // host, and fail() aborts the reply.
    connect(reply, &QNetworkReply::redirected, this, [this, key, url](const QUrl& to) {
        const auto it = requests_.find(key);
        if (it == requests_.end()) return;
        if (to.host().compare(url.host(), Qt::CaseInsensitive) == 0 && to.port(443) == url.port(443) &&
            allowedScheme(to) && !(url.scheme() == QLatin1String("https") && to.scheme() != url.scheme())) {
            // A few are followed; more are a loop.
            constexpr int kMostRedirections = 5;
            if (++it->second->redirections > kMostRedirections) {
                fail(key,
                     "The " + what(*it->second) +
                         " could not be downloaded: the server sent the request on again and again, in a "
                         "loop.");
                return;
            }
            if (QNetworkReply* rr = it->second->reply.data()) Q_EMIT rr->redirectAllowed();
            return;
        }
        fail(key, "The exchange's service sent the request for " + plainSymbol(it->second->asked) +
                      " on to another server, " + quotedHost(to) + "; it was not followed.");
    });
    // The declared length is checked before any body is read. With a 64 MiB limit, a
    // Content-Length of 100 MiB fails as "declares 100 MiB, more than 64 MiB".
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, key] {
        const auto it = requests_.find(key);
        if (it == requests_.end() || !it->second->reply) return;
        Request& rq = *it->second;
        rq.silence->start();
        const QVariant length = rq.reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit_)
            fail(key, "The exchange's answer for " + plainSymbol(rq.asked) + " declares " +
                          sizeText(length.toLongLong()) + ", more than " + sizeText(limit_) +
                          "; it was not read.");
    });
    // The size check comes after appending, so an answer with no declared length is still dropped
    // as soon as it passes the limit.
    connect(reply, &QNetworkReply::readyRead, this, [this, key] {
        const auto it = requests_.find(key);
        if (it == requests_.end() || !it->second->reply) return;
        Request& rq = *it->second;
        rq.silence->start();
        rq.body.append(rq.reply->readAll());
        if (rq.body.size() > limit_)
            fail(key, "The exchange's answer for " + plainSymbol(rq.asked) + " is larger than " +
                          sizeText(limit_) + "; it was not read.");
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, key](qint64 received, qint64 total) {
        const auto it = requests_.find(key);
        if (it == requests_.end()) return;
        // A total of -1, meaning unknown, is reported as 0.
        Q_EMIT progress(QString::fromStdString(plainSymbol(it->second->symbol)), received,
                        total < 0 ? 0 : total);
    });
    connect(reply, &QNetworkReply::finished, this, [this, key] { finished(key); });
}

// A null reply means the request was already stopped, so nothing is done twice. The last bytes are
// read before the pointer is cleared. deleteLater() keeps the reply alive for the status and error
// reads below.
void DelayedQuotesClient::finished(const std::string& key) {
    const auto it = requests_.find(key);
    if (it == requests_.end()) return;
    Request& r = *it->second;
    QNetworkReply* reply = r.reply.data();
    if (!reply) return;
    r.body.append(reply->readAll());
    r.reply.clear();
    reply->deleteLater();
    r.silence->stop();
    if (r.overall) r.overall->stop();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const std::string symbol = plainSymbol(r.asked);

    // A 403 or 404 is retried once, with the index form of the symbol if there is one, on the same
    // Request and key. A second 403 or 404, or a symbol with no index form, fails naming the
    // symbol as fetched.
    if (status == 403 || status == 404) {
        if (!r.retried) {
            if (const std::optional<std::string> index = indexForm(r.asked)) {
                r.retried = true;
                r.asked = *index;
                start(key);
                return;
            }
        }
        complete(key, Result<DelayedAnswer>::failure(
                          r.kind == Kind::Chain
                              ? "The exchange lists no options for " + plainSymbol(r.symbol) + "."
                              : "The exchange has no daily prices of " + plainSymbol(r.symbol) + "."));
        return;
    }
    // Sent on and on within the server until Qt gives up, with no final answer: a loop.
    if (r.redirections > 0 && (reply->error() == QNetworkReply::TooManyRedirectsError ||
                               (status != 0 && (status < 200 || (status >= 300 && status <= 399))))) {
        complete(key,
                 Result<DelayedAnswer>::failure("The " + what(r) +
                                                " could not be downloaded: the server sent the request on "
                                                "again and again, in a loop."));
        return;
    }
    // Any other status outside 2xx gets its own message: below 200 is no final answer, 3xx is a
    // redirection with no target, and 400 or above is an error, so 503 reads "with an error (HTTP
    // 503)". Status 0 means no HTTP answer came, so the network error below decides.
    if (status != 0 && (status < 200 || status > 299) &&
        reply->error() != QNetworkReply::TooManyRedirectsError) {
        const std::string code = std::to_string(status);
        complete(key, Result<DelayedAnswer>::failure(
                          status < 200 ? "The exchange's service ended its answer for " + symbol +
                                             " without sending it (HTTP " + code +
                                             " is no final answer); try again later."
                          : status < 400 ? "The exchange's service sent the request for " + symbol +
                                               " on without saying where (HTTP " + code + ")."
                                         : "The exchange's service answered the request for " + symbol +
                                               " with an error (HTTP " + code + "); try again later."));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        std::string why;
        const QUrl url = reply->url();
        switch (reply->error()) {
        case QNetworkReply::HostNotFoundError:
            why = "the server " + quotedHost(url) + " was not found; is this computer online?";
            break;
        case QNetworkReply::ConnectionRefusedError:
            why = "the server " + quotedHost(url) + " refused the connection";
            break;
        case QNetworkReply::RemoteHostClosedError:
            why = "the server closed the connection before its answer was complete";
            break;
        case QNetworkReply::SslHandshakeFailedError:
            why = "no secure connection to " + quotedHost(url) + " could be made (" +
                  reply->errorString().toStdString() + ")";
            break;
        case QNetworkReply::TooManyRedirectsError:
            why = "the server sent the request on again and again, in a loop";
            break;
        case QNetworkReply::InsecureRedirectError:
            why = "the server sent the request on to an address that is not secure";
            break;
        // For example, "Decompression failed: ." is an empty reason containing "ecompress", so it
        // reads as a damaged answer. "Connection timed out." is kept as "Connection timed out",
        // and the final message adds its own full stop. Dropping the first letter matches
        // "Decompress" and "decompress" alike.
        default: {
            // Qt's text may end in an empty reason ("Decompression failed: ."): the kind is said instead.
            QString text = reply->errorString().trimmed();
            const bool emptyReason =
                text.isEmpty() || text.endsWith(QLatin1String(": .")) || text.endsWith(QLatin1Char(':'));
            while (text.endsWith(QLatin1Char('.')))
                text.chop(1);
            why = emptyReason ? (text.contains(QLatin1String("ecompress"))
                                     ? std::string("its answer was damaged and could not be unpacked")
                                     : "the transfer failed (network error " +
                                           std::to_string(static_cast<int>(reply->error())) + ")")
                              : text.toStdString();
        }
        }
        complete(key,
                 Result<DelayedAnswer>::failure("The " + what(r) + " could not be downloaded: " + why + "."));
        return;
    }
    // The answer carries the symbol actually asked, which is the index form after a retry.
    complete(key, DelayedAnswer{r.body, r.asked});
}

// Can run more than once. The reply pointer is cleared first, and the reply is disconnected before
// abort(), so the aborted reply's finished signal never reaches finished().
void DelayedQuotesClient::stop(Request& r) {
    if (r.silence) r.silence->stop();
    if (r.overall) r.overall->stop();
    if (QNetworkReply* reply = r.reply.data()) {
        r.reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

// complete() calls stop() again; by then there is nothing left to stop.
void DelayedQuotesClient::fail(const std::string& key, const std::string& message) {
    const auto it = requests_.find(key);
    if (it == requests_.end()) return;
    stop(*it->second);
    complete(key, Result<DelayedAnswer>::failure(message));
}

// The Request is taken out of requests_ before any callback runs. A callback that fetches the same
// key therefore starts a new request instead of joining one that has ended, and a cancel() or
// fail() from a callback finds nothing.
void DelayedQuotesClient::complete(const std::string& key, const Result<DelayedAnswer>& result) {
    const auto it = requests_.find(key);
    if (it == requests_.end()) return;
    std::unique_ptr<Request> r = std::move(it->second);
    requests_.erase(it);
    stop(*r);
    if (result.ok()) {
        Kept& kept = kept_[key];
        kept.answer = result.value();
        kept.age.start();
    }
    for (Done& d : r->waiting)
        if (d) d(result);
}

// Matches the symbol as fetched, at every base. Keys are collected first because complete() erases
// from requests_, which would break the loop over it. The empty message marks the failure as a
// cancellation.
void DelayedQuotesClient::cancel(const std::string& symbol, Kind kind) {
    std::vector<std::string> keys;
    for (const auto& [key, r] : requests_)
        if (r->symbol == symbol && r->kind == kind) keys.push_back(key);
    for (const std::string& key : keys)
        complete(key, Result<DelayedAnswer>::failure(""));
}

void DelayedQuotesClient::cancelAll() {
    std::vector<std::string> keys;
    for (const auto& [key, r] : requests_)
        keys.push_back(key);
    for (const std::string& key : keys)
        complete(key, Result<DelayedAnswer>::failure(""));
}

} // namespace vexa
