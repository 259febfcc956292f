#include "net/FeedSocket.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

namespace vexa {
namespace {

// The reply keeps at most this much unread; the rest waits in the network.
constexpr qint64 kReadBuffer = qint64{1} << 20;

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

void FeedSocket::drop() {
    stall_.stop();
    overall_.stop();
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

void FeedSocket::stop(const QString& why, int code) {
    if (!reply_) return;
    drop();
    Q_EMIT error(code, why);
    finish(false, why, code);
}

void FeedSocket::get(const QUrl& url, const QString& file) {
    drop();
    target_ = file;
    Done = false;
    whatReceived = 0;
    received_ = 0;
    announced_ = false;
    loginSent_ = false;
    // A login remembered from an earlier request is not sent again without being asked.
    manager_.clearAccessCache();
    if (!openTarget()) return;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    start(request);
}

bool FeedSocket::openTarget() {
    file_ = std::make_unique<QSaveFile>(target_);
    if (file_->open(QIODevice::WriteOnly)) return true;
    const QString why = file_->errorString();
    file_.reset();
    Q_EMIT error(0, why);
    finish(false, why, 0);
    return false;
}

void FeedSocket::start(const QNetworkRequest& request) {
    QNetworkReply* reply = manager_.get(request);
    reply_ = reply;
    reply->setReadBufferSize(kReadBuffer);
    if (limits_.stallMs > 0) stall_.start(limits_.stallMs);
    if (limits_.overallMs > 0) overall_.start(limits_.overallMs);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!reply_) return;
        if (limits_.stallMs > 0) stall_.start(limits_.stallMs);
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (status >= 200 && status <= 299 && limits_.maxBytes > 0 && length.isValid() &&
            length.toLongLong() > limits_.maxBytes) {
            stop(QStringLiteral("%1 sent more than %2 and was stopped.")
                     .arg(limits_.source, byteSizeText(limits_.maxBytes)),
                 kFetchTooLarge);
            return;
        }
        if (announced_) return;
        announced_ = true;
        Q_EMIT connected();
    });
    connect(reply, &QNetworkReply::readyRead, this, &FeedSocket::onReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        whatReceived = static_cast<std::int32_t>(std::min<qint64>(received, INT32_MAX));
        Q_EMIT receiveProgress(received, total < 0 ? 0 : total);
    });
    connect(reply, &QNetworkReply::finished, this, &FeedSocket::onFinished);
}

void FeedSocket::fetch(const std::string& url, const QString& file, std::function<void(const Status&)> done) {
    callback_ = std::move(done);
    get(QUrl(QString::fromStdString(url)), file);
}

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
    if (file_->write(chunk) != chunk.size()) stop(file_->errorString(), 0);
}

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
    if (r->error() == QNetworkReply::AuthenticationRequiredError || status == 401) {
        if (!loginSent_ && retryWithLogin(r->url())) return;
        code = loginSent_ ? kFetchLoginRefused : kFetchNoLogin;
        why = loginSent_ ? QStringLiteral("The server refused the login.")
                         : QStringLiteral("The server asks for a login.");
    } else if (r->error() != QNetworkReply::NoError) {
        code = static_cast<int>(r->error());
        why = r->errorString();
    } else if (status < 200 || status > 299) {
        code = status;
        why = QStringLiteral("HTTP %1").arg(status);
    }
    if (code != 0) {
        file_->cancelWriting();
        file_.reset();
        Q_EMIT error(code, why);
        finish(false, why, code);
        return;
    }
    const bool committed = file_->commit();
    const QString commitError = committed ? QString() : file_->errorString();
    file_.reset();
    if (!committed) Q_EMIT error(0, commitError);
    finish(committed, commitError, 0);
}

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
    request.setRawHeader("Authorization",
                         "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    start(request);
    return true;
}

void FeedSocket::finish(bool ok, const QString& errorText, int /*code*/) {
    Done = true;
    Q_EMIT downloadComplete(ok, errorText);
    if (auto cb = std::exchange(callback_, nullptr))
        cb(ok ? Status() : Status::failure(errorText.toStdString()));
}

} // namespace vexa
