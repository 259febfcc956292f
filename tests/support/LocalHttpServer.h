#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <vector>

// A tiny HTTP server on 127.0.0.1 for tests. A route answers the requests whose path (with
// its query) starts with the route's key, the longest key first, in one of ten ways: a
// normal body with its length, a status with a short body, a body cut off before its
// announced length, a body without a length that ends when the connection closes, a
// normal body held back until the test releases it, a redirection (302) to the address
// the body holds, a body without a length that never ends (the route's body over and
// over), the start of a body after which the server says nothing more, or a body without
// a length that comes a byte every 50 ms and never ends; or a large body with its length,
// made as it is sent: the route's head, its body `repeat` times, its tail.
class LocalHttpServer : public QObject {
public:
    enum class Mode { Normal, Status, Drop, NoLength, Held, Redirect, Endless, Stall, Trickle, Repeated };
    struct Route {
        Mode mode = Mode::Normal;
        int status = 200;
        QByteArray body;
        QByteArray head = {}, tail = {}; // Repeated only
        qint64 repeat = 0;
    };

    LocalHttpServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRequest(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    void route(const QByteArray& path, Route r) { routes_[path] = std::move(r); }
    // The path asks for this Basic login ("user:password") first, with a 401.
    void requireLogin(const QByteArray& path, const QByteArray& login) { logins_[path] = login; }
    // The path refuses every login with a 401 of a new realm each time.
    void refuseLogins(const QByteArray& path) { logins_[path] = QByteArray("\n"); }
    QByteArray url(const QByteArray& path) const {
        return "http://127.0.0.1:" + QByteArray::number(server_.serverPort()) + path;
    }
    // The same server under another host name.
    QByteArray urlOnLocalhost(const QByteArray& path) const {
        return "http://localhost:" + QByteArray::number(server_.serverPort()) + path;
    }
    // The User-Agent of the last request.
    QByteArray lastAgent() const { return lastAgent_; }
    // The paths asked for, in order.
    const std::vector<QByteArray>& paths() const { return paths_; }
    int requests() const { return requests_; }
    // Requests held back so far, not yet answered.
    int held() const { return static_cast<int>(held_.size()); }
    // Answers the held requests whose path starts with `prefix`, as Normal routes do.
    void release(const QByteArray& prefix) {
        for (auto it = held_.begin(); it != held_.end();) {
            if (!it->path.startsWith(prefix)) {
                ++it;
                continue;
            }
            if (it->socket) answer(it->socket, Route{Mode::Normal, it->route.status, it->route.body});
            it = held_.erase(it);
        }
    }
    QByteArray lastPath() const { return lastPath_; }
    // The "user:password" of the last request that carried a Basic login.
    QByteArray lastLogin() const { return lastLogin_; }

private:
    void onRequest(QTcpSocket* s) {
        buffer_[s] += s->readAll();
        if (!buffer_[s].contains("\r\n\r\n")) return;
        const QByteArray request = buffer_.take(s);
        const QByteArray path = request.split(' ').value(1);
        ++requests_;
        lastPath_ = path;
        paths_.push_back(path);
        Route r{Mode::Status, 404, "not found"};
        qsizetype longest = -1;
        for (auto it = routes_.cbegin(); it != routes_.cend(); ++it)
            if (path.startsWith(it.key()) && it.key().size() > longest) {
                longest = it.key().size();
                r = it.value();
            }
        QByteArray given;
        for (const QByteArray& line : request.split('\n'))
            if (line.toLower().startsWith("authorization: basic "))
                given = QByteArray::fromBase64(line.mid(21).trimmed());
        if (!given.isEmpty()) lastLogin_ = given;
        for (const QByteArray& line : request.split('\n'))
            if (line.toLower().startsWith("user-agent:")) lastAgent_ = line.mid(11).trimmed();
        const QByteArray login = logins_.value(path.split('?').value(0));
        if (!login.isEmpty() && given != login) {
            const QByteArray realm =
                login == "\n" ? "eod" + QByteArray::number(requests_) : QByteArray("eod");
            s->write("HTTP/1.1 401 X\r\nConnection: close\r\nWWW-Authenticate: Basic realm=\"" + realm +
                     "\"\r\nContent-Length: 0\r\n\r\n");
            s->disconnectFromHost();
            return;
        }
        if (r.mode == Mode::Held) {
            held_.push_back({QPointer<QTcpSocket>(s), path, r});
            return;
        }
        answer(s, r);
    }

    void answer(QTcpSocket* s, const Route& r) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nConnection: close\r\n";
        switch (r.mode) {
        case Mode::Held:
        case Mode::Normal:
        case Mode::Status:
            s->write(head + "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n\r\n" + r.body);
            s->disconnectFromHost();
            break;
        case Mode::Redirect:
            s->write("HTTP/1.1 302 Found\r\nConnection: close\r\nLocation: " + r.body +
                     "\r\nContent-Length: 0\r\n\r\n");
            s->disconnectFromHost();
            break;
        case Mode::Drop:
            s->write(head + "Content-Length: " + QByteArray::number(r.body.size() * 10) + "\r\n\r\n" +
                     r.body);
            s->flush();
            s->abort();
            break;
        case Mode::Repeated: {
            // As fast as the reader takes it, never more than a few pieces ahead.
            const qint64 length = r.head.size() + r.body.size() * r.repeat + r.tail.size();
            s->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(length) +
                     "\r\n\r\n" + r.head);
            auto* pump = new QTimer(s);
            pump->setInterval(0);
            QObject::connect(pump, &QTimer::timeout, s,
                             [s, pump, piece = r.body.repeated(4096), tail = r.tail, left = r.repeat,
                              unit = r.body.size()]() mutable {
                                 if (s->state() != QAbstractSocket::ConnectedState) return;
                                 while (left > 0 && s->bytesToWrite() < 4 * piece.size()) {
                                     const qint64 n = std::min<qint64>(left, 4096);
                                     s->write(piece.constData(), n * unit);
                                     left -= n;
                                 }
                                 if (left == 0) {
                                     pump->stop();
                                     s->write(tail);
                                     s->disconnectFromHost();
                                 }
                             });
            pump->start();
            break;
        }
        case Mode::Endless: {
            // As fast as the reader takes it, never more than a few chunks ahead.
            s->write("HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n");
            auto* pump = new QTimer(s);
            pump->setInterval(0);
            QObject::connect(pump, &QTimer::timeout, s, [s, chunk = r.body.repeated(64)] {
                if (s->state() != QAbstractSocket::ConnectedState) return;
                while (s->bytesToWrite() < 4 * chunk.size())
                    s->write(chunk);
            });
            pump->start();
            break;
        }
        case Mode::Trickle: {
            s->write("HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n");
            auto* drip = new QTimer(s);
            drip->setInterval(50);
            QObject::connect(drip, &QTimer::timeout, s, [s] {
                if (s->state() == QAbstractSocket::ConnectedState) s->write(" ");
            });
            drip->start();
            break;
        }
        case Mode::Stall:
            s->write(head + "Content-Length: " + QByteArray::number(r.body.size() * 10) + "\r\n\r\n" +
                     r.body);
            s->flush();
            break;
        case Mode::NoLength: {
            // Half now, half a moment later, then the end of the connection ends the body.
            const qsizetype half = r.body.size() / 2;
            s->write("HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n" + r.body.left(half));
            s->flush();
            QTimer::singleShot(100, s, [s, rest = r.body.mid(half)] {
                s->write(rest);
                s->disconnectFromHost();
            });
            break;
        }
        }
    }

    struct Held {
        QPointer<QTcpSocket> socket;
        QByteArray path;
        Route route;
    };

    QTcpServer server_;
    QMap<QByteArray, Route> routes_;
    std::vector<Held> held_;
    QMap<QByteArray, QByteArray> logins_;
    QMap<QTcpSocket*, QByteArray> buffer_;
    int requests_ = 0;
    QByteArray lastPath_;
    QByteArray lastLogin_;
    QByteArray lastAgent_;
    std::vector<QByteArray> paths_;
};
