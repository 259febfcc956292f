#pragma once

#include "model/Result.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>

namespace vexa {

// What a download may take: its largest body, how long the server may stay silent, how
// long the whole transfer may last, and who is named in the messages ("The end-of-day
// server").
struct FetchLimits {
    qint64 maxBytes = 0;
    int stallMs = 30000;
    int overallMs = 0;
    QString source;
    // The slowest pace a transfer may keep, in bytes a second, counted over each rateWindowMs
    // (a minute); 0: none (Preference::minTransferRate).
    qint64 minBytesPerSecond = 0;
    int rateWindowMs = 60000;
};

// The limits of each kind of download: an end-of-day archive (2 GiB, two hours), a file
// of historical quotes (16 MiB, two minutes), an answer of the delayed-quotes service
// (64 MiB, two minutes). No byte for 30 seconds ends any of them.
enum class FetchKind { Archive, History, DelayedQuotes };
FetchLimits fetchLimits(FetchKind kind);

// Codes of the failures a socket decides itself, beside Qt's errors and HTTP statuses.
enum FetchFailure : int {
    kFetchTooLarge = 1001,
    kFetchStalled = 1002,
    kFetchTooLong = 1003,
    kFetchLoginRefused = 1004,
    kFetchNoLogin = 1005,
    kFetchTooSlow = 1006,
    kFetchRedirected = 1007,
};
inline bool isFetchRefusal(int code) {
    return code >= kFetchTooLarge && code <= kFetchRedirected;
}

// "2 GiB", "16 MiB", "512 KiB", "300 bytes".
QString byteSizeText(qint64 bytes);

// Fetches an address into a file. The body goes to a temporary file that replaces the
// target only when the transfer completed with a success status, so a failed, refused or
// cut-off download never destroys a good file. A body larger than the limit (declared or
// counted as it comes), a server silent for too long or a transfer lasting too long is
// stopped with its own message, as is one slower than the limits' pace over a whole window;
// a login is sent at most once per request, and a server that asks again has refused it.
// After the login, a redirection to the same server (scheme, host and port) is followed
// with the login, a few times at most; one to another server is not followed. A symbolic
// link at the target is replaced by the file, its own target left alone. Every failure
// says what happened. Events arrive on the interface thread.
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

    // The limits of the next downloads; an archive's by default.
    void setLimits(const FetchLimits& limits) { limits_ = limits; }
    const FetchLimits& limits() const { return limits_; }

    // Starts a GET of `url` into `file`; a download under way is abandoned first.
    void get(const QUrl& url, const QString& file);
    // Stops the download under way: the user cancelled it ("The download was cancelled.").
    void abort();
    bool busy() const { return reply_ != nullptr; }

    // get() with one call back when the download ends: whether the file now holds the
    // complete answer, and why not.
    void fetch(const std::string& url, const QString& file, std::function<void(const Status&)> done);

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
    // A fresh temporary file for the target; false (and the download over) when none opens.
    bool openTarget();
    void start(const QNetworkRequest& request);
    void onReadyRead();
    void onFinished();
    // Asks the handler for a login for `url` and sends the request again with it; false
    // when there is none to send.
    bool retryWithLogin(const QUrl& url);
    // Ends the transfer under way with `why`, the partial body removed.
    void stop(const QString& why, int code);
    void drop();
    void finish(bool ok, const QString& errorText, int code);

    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QSaveFile> file_;
    QString target_;
    std::function<void(const Status&)> callback_;
    FetchLimits limits_ = fetchLimits(FetchKind::Archive);
    // Follows a redirection answer of the request sent with the login; false when `r` is none.
    bool followWithLogin(QNetworkReply& r, int status);
    // Why the reply `r` with `status` failed, in the user's words.
    QString failureText(QNetworkReply& r, int status) const;

    QTimer stall_, overall_, pace_;
    qint64 received_ = 0;
    qint64 windowStart_ = 0; // received_ when the pace's window began
    QByteArray login_;       // the Authorization header sent, for a redirection after it
    int redirects_ = 0;
    bool announced_ = false;
    bool loginSent_ = false;
};

} // namespace vexa
