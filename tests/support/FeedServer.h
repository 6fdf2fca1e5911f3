#pragma once
// A small HTTP server on 127.0.0.1 and a free port for the tests that fetch feeds and pages: each path
// answers with a status and a body (served as a feed unless its answer names another type), or never
// answers, or answers slowly (its first bytes late, the rest spread over a time); it counts the requests
// for each path. Lives on the thread that makes it and needs its event loop
// (FeedServerThread gives it a thread of its own); its answers and counts may be used from any thread.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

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

    QTcpServer m_server;
    mutable std::mutex m_mutex;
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
