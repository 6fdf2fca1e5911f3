#include "RHtmlView.h"

#include "PageAddress.h"

#include <QContextMenuEvent>
#include <QLoggingCategory>
#include <QWebEngineHttpRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <atomic>
#include <mutex>

Q_LOGGING_CATEGORY(lcOutsidePage, "suite.render.outside")

// Lets a page of outside content reach file addresses only for itself and the pictures and media it
// shows: no other file as a frame, a style sheet, a script, a font or anything a script could read.
class OutsidePageGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void SetPage(const QUrl& url)
    {
        std::lock_guard lock(m_mutex);
        m_page = url.adjusted(QUrl::RemoveFragment);
    }
    int Refused() const { return m_refused; }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        if (!url.isLocalFile())
            return;
        const auto type = info.resourceType();
        if (type == QWebEngineUrlRequestInfo::ResourceTypeImage || type == QWebEngineUrlRequestInfo::ResourceTypeMedia)
            return;
        {
            std::lock_guard lock(m_mutex);
            if (type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame && url.adjusted(QUrl::RemoveFragment) == m_page)
                return;
        }
        ++m_refused;
        qCInfo(lcOutsidePage) << "refused" << url.toString() << "of type" << type;
        info.block(true);
    }

private:
    std::mutex m_mutex;
    QUrl m_page;
    std::atomic<int> m_refused{0};
};

RHtmlView::RHtmlView(QWidget* parent)
    : QWebEngineView(parent), m_page(new LegacyWebPage(this)), m_guard(new OutsidePageGuard(this))
{
    setPage(m_page);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        OnDocumentComplete(ok);
        emit DocumentComplete(ok);
    });
}

bool RHtmlView::Create(QWidget* parent, const QRect& rect)
{
    setParent(parent);
    setGeometry(rect);
    show();
    return true;
}

void RHtmlView::SetHostFlags(int flags)
{
    m_hostFlags = flags;
    setContextMenuPolicy((flags & kNoContextMenu) ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, (flags & kNoScrollBars) == 0);
    NavigateAgain();
}

void RHtmlView::SetOutsideContent(bool on)
{
    m_outside = on;
    QWebEngineSettings* settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, !on);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, !on);
    // File addresses are left to the guard: the engine's own switch would refuse the page's pictures too.
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    m_page->setUrlRequestInterceptor(on ? m_guard : nullptr);
}

int RHtmlView::RefusedRequests() const { return m_guard->Refused(); }

void RHtmlView::SetNo3DBorder(int on) { SetHostFlags(on ? (m_hostFlags | kNo3DBorder) : (m_hostFlags & ~kNo3DBorder)); }

void RHtmlView::SetNoScrollBars(int on)
{
    SetHostFlags(on ? (m_hostFlags | kNoScrollBars) : (m_hostFlags & ~kNoScrollBars));
}

void RHtmlView::SetOpenNewWindow(int on)
{
    SetHostFlags(on ? (m_hostFlags | kOpenNewWindow) : (m_hostFlags & ~kOpenNewWindow));
}

void RHtmlView::NavigateSilent(int on)
{
    m_silent = on != 0;
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, !m_silent);
    NavigateAgain();
}

std::string RHtmlView::GetLocationUrl() const { return url().toString().toStdString(); }

void RHtmlView::NavigateAgain()
{
    const QUrl current = url();
    if (current.isEmpty())
        return;
    ++m_navigations;
    m_page->load(current);
}

void RHtmlView::NavigateUrl(const std::string& address, int /*flags*/, const std::string& /*targetFrame*/,
                            const std::string& headers, const QByteArray& postData)
{
    const QUrl target = pageaddress::ToUrl(address);
    m_guard->SetPage(target);
    ++m_navigations;
    if (headers.empty() && postData.isEmpty()) {
        m_page->load(target);
        return;
    }
    QWebEngineHttpRequest request(target,
                                  postData.isEmpty() ? QWebEngineHttpRequest::Get : QWebEngineHttpRequest::Post);
    for (const QString& line : QString::fromStdString(headers).split(QStringLiteral("\n"), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        request.setHeader(line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toLatin1());
    }
    if (!postData.isEmpty())
        request.setPostData(postData);
    m_page->load(request);
}

void RHtmlView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_hostFlags & kNoContextMenu) {
        event->accept();
        return;
    }
    QWebEngineView::contextMenuEvent(event);
}
