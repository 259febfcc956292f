#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QNetworkReply;

namespace vexa {

// Whether `base` may be asked for quotes: an https address, or http on this computer
// (127.0.0.1, localhost, ::1). The message says why not.
Status checkServiceAddress(const QUrl& base);

// What the service answered: the bytes as they came, and the symbol that got them (the
// index form after a retry).
struct DelayedAnswer {
    QByteArray bytes;
    std::string symbol;
};

// Fetches from the exchange's delayed-quote service: a symbol's chain or its daily
// history. One request per symbol and kind at a time (a second ask joins the first); an
// answer less than 60 seconds old is handed out again rather than asked for. A symbol the
// service does not know (403 or 404) is asked for once more in its index form ("_SPX").
// Only https is used, or http on this computer; a redirection to another server is not
// followed; an answer larger than kMaxDelayedAnswer is not read; a server silent for 30
// seconds, or still answering after two minutes, is given up. The messages say what failed, for which symbol,
// and why.
class DelayedQuotesClient : public QObject {
    Q_OBJECT
public:
    enum class Kind { Chain, History };
    using Done = std::function<void(const Result<DelayedAnswer>&)>;

    explicit DelayedQuotesClient(QObject* parent = nullptr);
    ~DelayedQuotesClient() override;

    // Fetches the chain or history of `symbol` (a serviceSymbol) from the service at
    // `base`. `done` is called once, on the interface thread, never from within fetch().
    void fetch(const std::string& base, const std::string& symbol, Kind kind, Done done);
    // Stops every request for `symbol` of that kind; their callers hear a failure without
    // a message (the user who cancelled knows).
    void cancel(const std::string& symbol, Kind kind);
    void cancelAll();
    bool busy() const { return !requests_.empty(); }

    // Milliseconds without any data after which a request is given up; 30 s.
    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
    // Milliseconds a whole answer may take, however steadily it comes; two minutes.
    void setOverallTimeout(int milliseconds) { overallMs_ = milliseconds; }
    // The largest answer read, in bytes; kMaxDelayedAnswer.
    void setLimit(qint64 bytes) { limit_ = bytes; }
    // How long an answer is handed out again, in milliseconds; 60 s.
    void setFreshFor(qint64 milliseconds) { freshMs_ = milliseconds; }

Q_SIGNALS:
    // Bytes received of the answer for `symbol`; `total` is 0 when the server does not say.
    void progress(const QString& symbol, qint64 received, qint64 total);

private:
    struct Request {
        std::string base, symbol, asked;
        Kind kind = Kind::Chain;
        QPointer<QNetworkReply> reply;
        QByteArray body;
        std::unique_ptr<QTimer> silence;
        std::unique_ptr<QTimer> overall;
        std::vector<Done> waiting;
        bool retried = false;
        int redirections = 0; // followed so far, on the same server
    };
    struct Kept {
        DelayedAnswer answer;
        QElapsedTimer age;
    };
    static std::string keyOf(const std::string& base, const std::string& symbol, Kind kind);

    void start(const std::string& key);
    void finished(const std::string& key);
    void fail(const std::string& key, const std::string& message);
    void complete(const std::string& key, const Result<DelayedAnswer>& result);
    void stop(Request& r);
    std::string what(const Request& r) const;

    QNetworkAccessManager manager_;
    std::map<std::string, std::unique_ptr<Request>> requests_;
    std::map<std::string, Kept> kept_;
    int timeoutMs_ = 30000;
    int overallMs_ = 120000;
    qint64 limit_;
    qint64 freshMs_ = 60000;
};

} // namespace vexa
