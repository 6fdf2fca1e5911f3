/*
 * Runs each feed fetch as one QNetworkReply keyed in m_pending, with a single-shot time-out timer
 * and a size check on download progress. A time-out or an oversized download goes through Fail,
 * which records the reason and aborts the reply. That abort, like a normal end, reaches Finish
 * through the finished signal. Finish removes the entry and calls the callback with the document
 * or the load error.
 */
#include "RssFeedLoader.h"

#include "MediaPath.h"
#include "RssFeed.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

RssFeedLoader::RssFeedLoader(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

RssFeedLoader::~RssFeedLoader()
{
    // Disconnected before the abort, so the finished signal that the abort raises does not reach
    // Finish and no callback runs.
    for (auto& [reply, pending] : m_pending) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_pending.clear();
}

void RssFeedLoader::Load(const std::string& address, Callback done)
{
    const QString text = QString::fromStdString(address).trimmed();
    QUrl url;
    // An address that is neither a URL nor a file path leaves the URL empty and invalid, and it is
    // refused below.
    if (mediapath::IsAddress(address))
        url = QUrl(text);
    else if (mediapath::IsFilePath(address))
        url = QUrl::fromLocalFile(text);
    const QString scheme = url.scheme().toLower();
    const bool supported = url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                                             scheme == QLatin1String("file"));
    if (!supported) {
        const std::string detail = "not a feed address: " + address;
        // The failure is reported through a zero-delay timer, so the callback never runs inside
        // Load.
        QTimer::singleShot(0, this, [done = std::move(done), detail] {
            done({false, {}, rssfeed::kLoadFailed, detail});
        });
        return;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Sorvik feed reader"));
    QNetworkReply* reply = m_network->get(request);
    Pending& pending = m_pending[reply];
    pending.done = std::move(done);
    // The timer is a child of the reply and is deleted with it.
    pending.timer = new QTimer(reply);
    pending.timer->setSingleShot(true);
    connect(pending.timer, &QTimer::timeout, this, [this, reply] { Fail(reply, "timed out"); });
    pending.timer->start(m_timeout_ms);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // total is -1 when the size is unknown, and then only the bytes received are compared.
        if (received > kMaxDocumentBytes || total > kMaxDocumentBytes)
            Fail(reply, "feed document too large");
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Finish(reply); });
}

void RssFeedLoader::Fail(QNetworkReply* reply, const std::string& detail)
{
    const auto found = m_pending.find(reply);
    // A reply that has already finished is no longer in m_pending, so a late time-out or progress
    // signal does nothing.
    if (found == m_pending.end())
        return;
    found->second.failure = detail;
    reply->abort(); // finishes the reply: Finish reports the failure
}

void RssFeedLoader::Finish(QNetworkReply* reply)
{
    const auto found = m_pending.find(reply);
    if (found == m_pending.end())
        return;
    // The entry is moved out and erased before the callback runs, so the callback already sees
    // this load as finished.
    Pending pending = std::move(found->second);
    m_pending.erase(found);
    reply->disconnect(this);
    reply->deleteLater();

    Result result;
    // File replies have no HTTP status. The missing attribute reads as 0 and passes the status
    // check.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The recorded reason comes first. An aborted reply also reports an operation-cancelled error,
    // whose text would hide why it was aborted.
    if (!pending.failure.empty()) {
        result.detail = pending.failure;
    } else if (reply->error() != QNetworkReply::NoError) {
        result.detail = reply->errorString().toStdString();
    } else if (status >= 400) {
        result.detail = "HTTP status " + std::to_string(status);
    } else {
        result.document = reply->readAll();
        if (result.document.size() > kMaxDocumentBytes) {
            result.document.clear();
            result.detail = "feed document too large";
        } else {
            result.ok = true;
        }
    }
    if (!result.ok)
        result.error = rssfeed::kLoadFailed;
    pending.done(result);
}
