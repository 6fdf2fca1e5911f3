#pragma once
// A small HTTP server on 127.0.0.1 and a free port for the tests that fetch feeds and pages: each path
// answers with a status and a body (served as a feed unless its answer names another type), or never
// answers, or answers slowly (its first bytes late, the rest spread over a time), or streams without end
// (a body that never ends, at a given rate, for as long as the client reads); it counts the requests for
// each path and the streams still open. Lives on the thread that makes it and needs its event loop
// (FeedServerThread gives it a thread of its own); its answers and counts may be used from any thread.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class FeedServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool never = false;
        QByteArray contentType = "application/rss+xml";
        // A slow server: the head and the first piece of the body after `firstByte_ms`, the rest in pieces
        // spread over `spread_ms` after that (the last piece no earlier than both together).
        int firstByte_ms = 0;
        int spread_ms = 0;
        // A body without end: `body`, then `filler` again and again, `rate_Bps` bytes a second (no length,
        // the connection never closed from here), for as long as the client reads and keeps the
        // connection; a client that stops reading gets no more than a piece or two queued.
        int rate_Bps = 0;
        QByteArray filler = QByteArray();
    };

    FeedServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
            }
        });
    }

    ~FeedServer()
    {
        // The sockets go before the counts they keep.
        for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>()) {
            socket->disconnect();
            delete socket;
        }
    }

    void Set(const QString& path, Answer answer)
    {
        std::lock_guard lock(m_mutex);
        m_answers[path] = std::move(answer);
    }
    // How many requests for the path came.
    int Requests(const QString& path) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_counts.find(path);
        return found == m_counts.end() ? 0 : found->second;
    }
    // How many streams without end of the path are still open (their client has not closed them).
    int Streaming(const QString& path) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_streaming.find(path);
        return found == m_streaming.end() ? 0 : found->second;
    }
    // How many bytes the streams without end of the path have sent.
    qint64 Streamed(const QString& path) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_streamed.find(path);
        return found == m_streamed.end() ? 0 : found->second;
    }
    std::string Url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path).toStdString();
    }

private:
    void Serve(QTcpSocket* socket)
    {
        QByteArray& request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        Answer answer{404, "not here"};
        {
            std::lock_guard lock(m_mutex);
            ++m_counts[path];
            if (const auto found = m_answers.find(path); found != m_answers.end())
                answer = found->second;
        }
        if (answer.never)
            return;
        if (answer.rate_Bps > 0) {
            Stream(socket, path, answer);
            return;
        }
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) +
                                " X\r\nContent-Type: " + answer.contentType +
                                "\r\n"
                                "Connection: close\r\nContent-Length: " +
                                QByteArray::number(answer.body.size()) + "\r\n\r\n";
        if (answer.firstByte_ms <= 0 && answer.spread_ms <= 0) {
            socket->write(head + answer.body);
            socket->disconnectFromHost();
            return;
        }
        constexpr int kPieces = 20;
        const qsizetype piece = (answer.body.size() + kPieces - 1) / kPieces;
        QPointer<QTcpSocket> to(socket);
        for (int i = 0; i < kPieces; ++i) {
            const QByteArray part = answer.body.mid(i * piece, piece);
            const int at = answer.firstByte_ms + answer.spread_ms * i / (kPieces - 1);
            QTimer::singleShot(at, socket, [to, part, first = i == 0 ? head : QByteArray(), last = i == kPieces - 1] {
                if (!to)
                    return;
                to->write(first + part);
                if (last)
                    to->disconnectFromHost();
            });
        }
    }

    void Stream(QTcpSocket* socket, const QString& path, const Answer& answer)
    {
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr); // one answer per connection
        {
            std::lock_guard lock(m_mutex);
            ++m_streaming[path];
        }
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, path] {
            std::lock_guard lock(m_mutex);
            --m_streaming[path];
            m_requests.erase(socket);
            socket->deleteLater();
        });
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Type: " + answer.contentType +
                      "\r\nConnection: close\r\n\r\n" + answer.body);
        constexpr int kTick_ms = 20;
        const qsizetype piece = std::max<qsizetype>(1, qsizetype(answer.rate_Bps) * kTick_ms / 1000);
        const QByteArray filler = answer.filler.isEmpty() ? QByteArray(" ") : answer.filler;
        // Pieces start where the last one ended: the page reads as one document.
        QByteArray text;
        while (text.size() < 4 * piece + filler.size())
            text += filler;
        auto* tick = new QTimer(socket);
        auto since = std::make_shared<QElapsedTimer>();
        auto sent = std::make_shared<qint64>(0);
        since->start();
        // The rate is kept on average (a tick that comes late sends what is owed, up to four pieces), but no more
        // than two pieces wait in the socket for a client that has stopped reading.
        auto send = [this, path, socket, text, piece, since, sent, rate = answer.rate_Bps, unit = filler.size()] {
            if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() >= 2 * piece)
                return;
            const qint64 at = *sent % unit;
            const qint64 owed = std::min<qint64>(since->elapsed() * rate / 1000 - *sent, 4 * piece);
            if (owed <= 0)
                return;
            socket->write(text.constData() + at, owed);
            *sent += owed;
            std::lock_guard lock(m_mutex);
            m_streamed[path] += owed;
        };
        QObject::connect(tick, &QTimer::timeout, socket, send);
        tick->start(kTick_ms);
    }

    QTcpServer m_server;
    mutable std::mutex m_mutex;
    std::map<QString, int> m_streaming;
    std::map<QString, qint64> m_streamed;
    std::map<QString, Answer> m_answers;
    std::map<QTcpSocket*, QByteArray> m_requests;
    std::map<QString, int> m_counts;
};

// A FeedServer answering on a thread of its own, for tests whose own thread is often held (sending records
// that wait for the player's answer, grabbing the screen) while the pages it serves are asked for.
class FeedServerThread {
public:
    FeedServerThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context, [this] { m_server = std::make_unique<FeedServer>(); }, Qt::BlockingQueuedConnection);
    }
    ~FeedServerThread()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    FeedServer& Server() { return *m_server; }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<FeedServer> m_server;
};
