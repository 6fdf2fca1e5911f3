#pragma once
// Fetches feed documents without blocking the thread it lives on: http and https addresses through
// the network access manager (redirects followed when they do not lower the security), file paths and
// file:// addresses from disk. Each load ends once, with the document or with the feed's load error
// text, when it completes, fails, takes longer than the time-out or grows past the size limit.
#include <QObject>

#include <functional>
#include <map>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

class RssFeedLoader : public QObject {
    Q_OBJECT
public:
    struct Result {
        bool ok = false;
        QByteArray document;
        std::string error;  // rssfeed::kLoadFailed when not ok
        std::string detail; // what went wrong, for the log
    };
    using Callback = std::function<void(const Result&)>;

    static constexpr int kDefaultTimeout_ms = 20000;
    static constexpr qint64 kMaxDocumentBytes = 16 * 1024 * 1024;

    explicit RssFeedLoader(QObject* parent = nullptr);
    // Pending loads are abandoned: their callbacks are not called.
    ~RssFeedLoader() override;

    void SetTimeout(int timeout_ms) { m_timeout_ms = timeout_ms; }
    // `done` runs later on this object's thread, never from inside Load.
    void Load(const std::string& address, Callback done);
    int PendingLoads() const { return static_cast<int>(m_pending.size()); }

private:
    struct Pending {
        Callback done;
        QTimer* timer = nullptr;
        std::string failure;
    };
    void Finish(QNetworkReply* reply);
    void Fail(QNetworkReply* reply, const std::string& detail);

    QNetworkAccessManager* m_network;
    int m_timeout_ms = kDefaultTimeout_ms;
    std::map<QNetworkReply*, Pending> m_pending;
};
