/*
 * Downloads one URL into a file through QSaveFile, so the target is replaced only by a successful
 * commit. The download runs under the size, silence, overall-time and pace limits held in limits_.
 * get() resets the state of each download, opens the target, and start() sends the request.
 * onReadyRead() writes each chunk, and onFinished() decides the outcome. After a 401 it asks once
 * more with a Basic login, and while that login is in use it follows same-server redirections
 * itself. Completion and failures go through finish(), which emits downloadComplete and calls the
 * callback given to fetch() once; abort() only drops the download and reports nothing.
 */
#include "net/FeedSocket.h"

#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vexa {
namespace {

// The reply keeps at most this much unread; the rest waits in the network.
constexpr qint64 kReadBuffer = qint64{1} << 20;

// Why a write to the target failed: a full disk said so, which Qt's text may not say.
QString writeFailure(const QFileDevice& file, int error) {
    // Compares Qt's text with the C library's text for a code, since Qt may report a full disk in
    // words while errno no longer says so.
    const auto says = [&](int code) {
        return file.errorString() == QString::fromLocal8Bit(std::strerror(code));
    };
    if (error == ENOSPC || error == EDQUOT || says(ENOSPC) || says(EDQUOT))
        return QStringLiteral("The disk is full: the download could not be kept.");
    const QString why = file.errorString();
    // When Qt gives no usable text, the errno text is used, and an errno of 0 reads "no reason
    // given".
    if (why.isEmpty() || why == QLatin1String("Unknown error"))
        return QStringLiteral("The download could not be written to the disk (%1).")
            .arg(error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                            : QStringLiteral("no reason given"));
    return QStringLiteral("The download could not be written to the disk (%1).").arg(why);
}

// Uses the largest whole unit: 7200000 gives "2 hours" and 120000 gives "2 minutes", but 90000
// gives "90 seconds".
QString durationText(int ms) {
    if (ms % 3600000 == 0) {
        const int h = ms / 3600000;
        return h == 1 ? QStringLiteral("an hour") : QStringLiteral("%1 hours").arg(h);
    }
    if (ms % 60000 == 0) {
        const int m = ms / 60000;
        return m == 1 ? QStringLiteral("a minute") : QStringLiteral("%1 minutes").arg(m);
    }
    return QStringLiteral("%1 seconds").arg(QString::number(ms / 1000.0));
}

} // namespace

// Picks the largest unit that divides exactly: 2147483648 gives "2 GiB", but 1536 gives "1536
// bytes".
QString byteSizeText(qint64 bytes) {
    constexpr qint64 kib = 1024, mib = kib * 1024, gib = mib * 1024;
    if (bytes >= gib && bytes % gib == 0) return QStringLiteral("%1 GiB").arg(bytes / gib);
    if (bytes >= mib && bytes % mib == 0) return QStringLiteral("%1 MiB").arg(bytes / mib);
    if (bytes >= kib && bytes % kib == 0) return QStringLiteral("%1 KiB").arg(bytes / kib);
    return QStringLiteral("%1 bytes").arg(bytes);
}

FetchLimits fetchLimits(FetchKind kind) {
    constexpr qint64 mib = qint64{1} << 20;
    switch (kind) {
    case FetchKind::Archive:
        return {2048 * mib, 30000, 2 * 3600 * 1000, QStringLiteral("The end-of-day server")};
    case FetchKind::History:
        return {16 * mib, 30000, 120000, QStringLiteral("The historical quotes service")};
    case FetchKind::DelayedQuotes:
        return {64 * mib, 30000, 120000, QStringLiteral("The exchange's delayed-quotes service")};
    }
    return {};
}

FeedSocket::FeedSocket(QObject* parent) : QObject(parent) {
    stall_.setSingleShot(true);
    overall_.setSingleShot(true);
    connect(&stall_, &QTimer::timeout, this,
            [this] { stop(QStringLiteral("%1 stopped answering.").arg(limits_.source), kFetchStalled); });
    // pace_ is not single-shot, so it checks every window. With 1024 bytes a second over a 60000
    // ms window, the floor is 61440 bytes. Fewer bytes since the window started stops the
    // download; otherwise the next window starts at the current count.
    connect(&pace_, &QTimer::timeout, this, [this] {
        const qint64 floor = limits_.minBytesPerSecond * limits_.rateWindowMs / 1000;
        if (received_ - windowStart_ < floor) {
            stop(QStringLiteral("%1 sent less than %2 a second for %3 and was stopped.")
                     .arg(limits_.source, byteSizeText(limits_.minBytesPerSecond),
                          durationText(limits_.rateWindowMs)),
                 kFetchTooSlow);
            return;
        }
        windowStart_ = received_;
    });
    connect(&overall_, &QTimer::timeout, this, [this] {
        stop(QStringLiteral("%1 did not finish within %2 and was stopped.")
                 .arg(limits_.source, durationText(limits_.overallMs)),
             kFetchTooLong);
    });
    // Qt is never given a login: it would send it again on every new challenge. A 401 ends
    // the request, and the socket asks once more itself, with the login (see onFinished).
}

FeedSocket::~FeedSocket() {
    callback_ = nullptr;
    drop();
}

// The reply pointer is cleared and disconnected before abort(), so the aborted reply reaches no
// handler. cancelWriting() means the partial file never replaces the target.
void FeedSocket::drop() {
    stall_.stop();
    overall_.stop();
    pace_.stop();
    if (QNetworkReply* r = reply_.data()) {
        reply_.clear();
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
    if (file_) file_->cancelWriting();
    file_.reset();
}

void FeedSocket::abort() {
    drop();
}

// Acts only while a reply is live, so a second timer firing afterwards, or a stop after the end,
// reports nothing. error() is emitted before downloadComplete.
void FeedSocket::stop(const QString& why, int code) {
    if (!reply_) return;
    drop();
    Q_EMIT error(code, why);
    finish(false, why, code);
}

// Every per-download counter and flag is reset here, so nothing carries over from the previous
// download. Qt follows redirections itself, except from https to http, and it never adds stored
// credentials to the request.
void FeedSocket::get(const QUrl& url, const QString& file) {
    drop();
    target_ = file;
    Done = false;
    whatReceived = 0;
    received_ = 0;
    announced_ = false;
    loginSent_ = false;
    login_.clear();
    redirects_ = 0;
    // A login remembered from an earlier request is not sent again without being asked.
    manager_.clearAccessCache();
    if (!openTarget()) return;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    start(request);
}

// Any failure here is reported through error() and finish() with code 0, and false tells the
// caller to send nothing.
bool FeedSocket::openTarget() {
    // A save through a link would write its target, wherever that is: the link goes, and the
    // file takes its place.
    if (QFileInfo(target_).isSymLink() && !QFile::remove(target_)) {
        const QString why = QStringLiteral("A link named \u201C%1\u201D is in the way and cannot be removed.")
                                .arg(QFileInfo(target_).fileName());
        Q_EMIT error(0, why);
        finish(false, why, 0);
        return false;
    }
    file_ = std::make_unique<QSaveFile>(target_);
    if (file_->open(QIODevice::WriteOnly)) return true;
    const QString why = file_->errorString();
    file_.reset();
    Q_EMIT error(0, why);
    finish(false, why, 0);
    return false;
}

// Serves the first request and each retry alike. The timers restart, and windowStart_ is set to
// received_ so that pace is measured from this request.
void FeedSocket::start(const QNetworkRequest& request) {
    QNetworkReply* reply = manager_.get(request);
    reply_ = reply;
    reply->setReadBufferSize(kReadBuffer);
    if (limits_.stallMs > 0) stall_.start(limits_.stallMs);
    if (limits_.overallMs > 0) overall_.start(limits_.overallMs);
    windowStart_ = received_;
    if (limits_.minBytesPerSecond > 0 && limits_.rateWindowMs > 0) pace_.start(limits_.rateWindowMs);
    // The size limit is checked only for a 2xx status, since the body of a 401 or a redirection is
    // not the file. connected() is emitted once per get(), even across retries, because announced_
    // is reset only there.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!reply_) return;
        if (limits_.stallMs > 0) stall_.start(limits_.stallMs);
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (status >= 200 && status <= 299 && limits_.maxBytes > 0 && length.isValid() &&
            length.toLongLong() > limits_.maxBytes) {
            stop(QStringLiteral("%1 declares %2, more than %3, and was stopped.")
                     .arg(limits_.source, byteSizeText(length.toLongLong()), byteSizeText(limits_.maxBytes)),
                 kFetchTooLarge);
            return;
        }
        if (announced_) return;
        announced_ = true;
        Q_EMIT connected();
    });
    connect(reply, &QNetworkReply::readyRead, this, &FeedSocket::onReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Clamped to the largest 32-bit value, so 3 GiB received reads 2147483647.
        whatReceived = static_cast<std::int32_t>(std::min<qint64>(received, INT32_MAX));
        Q_EMIT receiveProgress(received, total < 0 ? 0 : total);
    });
    connect(reply, &QNetworkReply::finished, this, &FeedSocket::onFinished);
}

void FeedSocket::fetch(const std::string& url, const QString& file, std::function<void(const Status&)> done) {
    callback_ = std::move(done);
    get(QUrl(QString::fromStdString(url)), file);
}

// An empty chunk does not restart the silence timer. The limit is checked before writing, so the
// chunk that passes the limit is never written.
void FeedSocket::onReadyRead() {
    if (!reply_ || !file_) return;
    const QByteArray chunk = reply_->readAll();
    if (chunk.isEmpty()) return;
    if (limits_.stallMs > 0) stall_.start(limits_.stallMs);
    received_ += chunk.size();
    if (limits_.maxBytes > 0 && received_ > limits_.maxBytes) {
        stop(QStringLiteral("%1 sent more than %2 and was stopped.")
                 .arg(limits_.source, byteSizeText(limits_.maxBytes)),
             kFetchTooLarge);
        return;
    }
    // errno is cleared so that writeFailure() sees only what this write set.
    errno = 0;
    if (file_->write(chunk) != chunk.size()) stop(writeFailure(*file_, errno), 0);
}

// The remaining data is written first. If that write or the size check stopped the download, the
// outcome was already reported and the check below returns.
void FeedSocket::onFinished() {
    QNetworkReply* r = reply_.data();
    if (!r) return;
    onReadyRead();
    if (!reply_) return; // stopped and reported
    stall_.stop();
    overall_.stop();
    reply_.clear();
    r->deleteLater();
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString why;
    int code = 0;
    // A first 401 asks once for a login; a 401 after the login was sent is refused. With an empty
    // user there is no retry, and the failure says a login is needed.
    if (r->error() == QNetworkReply::AuthenticationRequiredError || status == 401) {
        if (!loginSent_ && retryWithLogin(r->url())) return;
        code = loginSent_ ? kFetchLoginRefused : kFetchNoLogin;
        why = loginSent_ ? QStringLiteral("The server refused the login.")
                         : QStringLiteral("The server asks for a login.");
    } else if (loginSent_ && status >= 300 && status <= 399 && followWithLogin(*r, status)) {
        return;
    } else if (r->error() == QNetworkReply::TooManyRedirectsError ||
               r->error() == QNetworkReply::InsecureRedirectError) {
        code = kFetchRedirected;
        why = failureText(*r, status);
    } else if (status != 0 && (status < 200 || status > 299)) {
        // The server's own answer says more than the network error Qt makes of it.
        code = status >= 300 && status <= 399 ? kFetchRedirected : status;
        why = failureText(*r, status);
    } else if (r->error() != QNetworkReply::NoError) {
        code = static_cast<int>(r->error());
        why = failureText(*r, status);
    }
    // Any failure drops the partial file, leaving the target as it was.
    if (code != 0) {
        file_->cancelWriting();
        file_.reset();
        Q_EMIT error(code, why);
        finish(false, why, code);
        return;
    }
    // commit() is what replaces the target; if it fails, the reason comes from errno through
    // writeFailure().
    errno = 0;
    const bool committed = file_->commit();
    const QString commitError = committed ? QString() : writeFailure(*file_, errno);
    file_.reset();
    if (!committed) Q_EMIT error(0, commitError);
    finish(committed, commitError, 0);
}

// authenticationRequired fills `user` and `password` through references, so only a handler that
// runs before the emit returns can supply them. For example, "u" and "p" give "Basic dTpw". It
// returns true when openTarget() fails because that failure was already reported.
bool FeedSocket::retryWithLogin(const QUrl& url) {
    QString user, password;
    Q_EMIT authenticationRequired(url, user, password);
    if (user.isEmpty()) return false;
    loginSent_ = true;
    // The answer to the first request is not kept: the file starts again.
    file_->cancelWriting();
    if (!openTarget()) return true;
    received_ = 0;
    // To the address that asked, and nowhere else: a redirection is not followed with it.
    QNetworkRequest request(url);
    login_ = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
    request.setRawHeader("Authorization", login_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    start(request);
    return true;
}

bool FeedSocket::followWithLogin(QNetworkReply& r, int status) {
    const QUrl from = r.url();
    const QUrl to = from.resolved(r.header(QNetworkRequest::LocationHeader).toUrl());
    constexpr int kMostRedirects = 5;
    const bool sameServer = to.isValid() && to.scheme() == from.scheme() &&
                            to.host().compare(from.host(), Qt::CaseInsensitive) == 0 &&
                            to.port(from.scheme() == QLatin1String("https") ? 443 : 80) ==
                                from.port(from.scheme() == QLatin1String("https") ? 443 : 80);
    if (!sameServer || redirects_ >= kMostRedirects || status == 304 || status == 300) return false;
    ++redirects_;
    // The body of the redirection is not the file.
    file_->cancelWriting();
    if (!openTarget()) return true;
    received_ = 0;
    QNetworkRequest request(to);
    request.setRawHeader("Authorization", login_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    start(request);
    return true;
}

// The checks run in order: a loop, a step down from https, a 3xx with no target or another server,
// an HTTP error with its reason phrase ("HTTP 503 Service Unavailable"), a network error, and
// finally a status that is no final answer.
QString FeedSocket::failureText(QNetworkReply& r, int status) const {
    const QString source = limits_.source.isEmpty() ? QStringLiteral("The server") : limits_.source;
    if (r.error() == QNetworkReply::TooManyRedirectsError ||
        (status >= 300 && status <= 399 && redirects_ >= 5))
        return QStringLiteral("%1 sent the download on again and again, in a loop; it was stopped.")
            .arg(source);
    if (r.error() == QNetworkReply::InsecureRedirectError)
        return QStringLiteral(
                   "%1 sent the download on to an address that is not secure; it was not followed.")
            .arg(source);
    if (status >= 300 && status <= 399) {
        const QUrl to = r.url().resolved(r.header(QNetworkRequest::LocationHeader).toUrl());
        if (to.isEmpty() || !to.isValid())
            return QStringLiteral("%1 sent the download on without saying where (HTTP %2).")
                .arg(source)
                .arg(status);
        return QStringLiteral(
                   "%1 sent the download on to another server, \u201C%2\u201D; the login is not sent "
                   "there, and it was not followed.")
            .arg(source, to.host());
    }
    if (status >= 400) {
        const QString phrase = r.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        return QStringLiteral("%1 answered with an error: HTTP %2%3.")
            .arg(source)
            .arg(status)
            .arg(phrase.isEmpty() ? QString() : QStringLiteral(" ") + phrase);
    }
    // For example, "Decompression failed: ." contains ": ." and so reads as a damaged answer.
    // "Connection timed out." becomes "The server: Connection timed out." when no source name is
    // set.
    if (r.error() != QNetworkReply::NoError) {
        QString why = r.errorString().trimmed();
        // Qt's text may end in an empty reason ("Decompression failed: ."): the kind is said instead.
        while (why.endsWith(QLatin1Char('.')) || why.endsWith(QLatin1Char(':')))
            why.chop(1);
        if (why.isEmpty() || r.errorString().contains(QStringLiteral(": .")) ||
            r.errorString().trimmed().endsWith(QLatin1Char(':')))
            why = r.error() == QNetworkReply::ProtocolFailure ||
                          r.errorString().contains(QStringLiteral("ecompress"))
                      ? QStringLiteral("its answer was damaged and could not be unpacked")
                      : QStringLiteral("the transfer failed (Qt network error %1)")
                            .arg(static_cast<int>(r.error()));
        return QStringLiteral("%1: %2.").arg(source, why);
    }
    return QStringLiteral("%1 ended its answer without sending the file (HTTP %2 is no final answer).")
        .arg(source)
        .arg(status);
}

// callback_ is taken out before it is called, so it runs once. A new fetch() started from inside
// the callback keeps the callback it sets.
void FeedSocket::finish(bool ok, const QString& errorText, int /*code*/) {
    Done = true;
    Q_EMIT downloadComplete(ok, errorText);
    if (auto cb = std::exchange(callback_, nullptr))
        cb(ok ? Status() : Status::failure(errorText.toStdString()));
}

} // namespace vexa
