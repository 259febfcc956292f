#include "net/FeedSocket.h"

#include <QAuthenticator>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace vexa {

FeedSocket::FeedSocket(QObject* parent) : QObject(parent) {
    connect(&manager_, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply* reply, QAuthenticator* auth) {
                QString user, password;
                Q_EMIT authenticationRequired(reply->url(), user, password);
                if (user.isEmpty()) return; // no answer: the request fails with 401
                auth->setUser(user);
                auth->setPassword(password);
            });
}

FeedSocket::~FeedSocket() {
    callback_ = nullptr;
    abort();
}

void FeedSocket::abort() {
    if (QNetworkReply* r = reply_.data()) {
        reply_.clear();
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
    if (file_) file_->cancelWriting();
    file_.reset();
}

void FeedSocket::get(const QUrl& url, const QString& file) {
    abort();
    Done = false;
    whatReceived = 0;
    announced_ = false;
    file_ = std::make_unique<QSaveFile>(file);
    if (!file_->open(QIODevice::WriteOnly)) {
        const QString why = file_->errorString();
        file_.reset();
        Q_EMIT error(0, why);
        finish(false, why, 0);
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = manager_.get(request);
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        if (announced_) return;
        announced_ = true;
        Q_EMIT connected();
    });
    connect(reply_, &QNetworkReply::readyRead, this, &FeedSocket::onReadyRead);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        whatReceived = static_cast<std::int32_t>(std::min<qint64>(received, INT32_MAX));
        Q_EMIT receiveProgress(received, total < 0 ? 0 : total);
    });
    connect(reply_, &QNetworkReply::finished, this, &FeedSocket::onFinished);
}

void FeedSocket::fetch(const std::string& url, const QString& file, std::function<void(const Status&)> done) {
    callback_ = std::move(done);
    get(QUrl(QString::fromStdString(url)), file);
}

void FeedSocket::onReadyRead() {
    if (!reply_ || !file_) return;
    const QByteArray chunk = reply_->readAll();
    if (file_->write(chunk) != chunk.size()) {
        const QString why = file_->errorString();
        abort();
        Q_EMIT error(0, why);
        finish(false, why, 0);
    }
}

void FeedSocket::onFinished() {
    QNetworkReply* r = reply_.data();
    if (!r) return;
    onReadyRead();
    if (!reply_) return; // a write failed and was reported
    reply_.clear();
    r->deleteLater();
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString why;
    int code = 0;
    if (r->error() != QNetworkReply::NoError) {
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

void FeedSocket::finish(bool ok, const QString& errorText, int /*code*/) {
    Done = true;
    Q_EMIT downloadComplete(ok, errorText);
    if (auto cb = std::exchange(callback_, nullptr))
        cb(ok ? Status() : Status::failure(errorText.toStdString()));
}

} // namespace vexa
