#pragma once

#include "model/Result.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>

namespace vexa {

// Fetches an address into a file. The body goes to a temporary file that replaces the
// target only when the transfer completed with a success status, so a failed, refused or
// cut-off download never destroys a good file. Events arrive on the interface thread.
class FeedSocket : public QObject {
    Q_OBJECT
public:
    explicit FeedSocket(QObject* parent = nullptr);
    ~FeedSocket() override;

    // What the download is for; "historical" for historical quotes.
    QString receiving;
    // Set when a download has ended, successfully or not.
    bool Done = false;
    std::int32_t whatReceived = 0;

    // Starts a GET of `url` into `file`; a download under way is abandoned first.
    void get(const QUrl& url, const QString& file);
    void abort();
    bool busy() const { return reply_ != nullptr; }

    // get() with one call back when the download ends: whether the file now holds the
    // complete answer, and why not.
    void fetch(const std::string& url, const QString& file, std::function<void(const Status&)> done);

    // Milliseconds without data after which a transfer is given up.
    void setTransferTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

Q_SIGNALS:
    void connected();
    // `total` is 0 when the server does not say how long the body is.
    void receiveProgress(qint64 received, qint64 total);
    // A failed transfer: a numeric code and a text for the status line.
    void error(int code, const QString& text);
    // Always last: whether the file now holds the complete answer.
    void downloadComplete(bool ok, const QString& errorText);
    // The server at `url` (where the request ended up, after any redirection) asks for a
    // login; the handler fills the two texts, or leaves them empty to decline.
    void authenticationRequired(const QUrl& url, QString& user, QString& password);

private:
    void onReadyRead();
    void onFinished();
    void finish(bool ok, const QString& errorText, int code);

    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QSaveFile> file_;
    std::function<void(const Status&)> callback_;
    bool announced_ = false;
    int timeoutMs_ = 60000;
};

} // namespace vexa
