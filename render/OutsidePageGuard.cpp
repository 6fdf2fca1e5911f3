#include "OutsidePageGuard.h"

#include <QLoggingCategory>
#include <QWebEnginePage>
#include <QWebEngineSettings>

Q_LOGGING_CATEGORY(lcOutsidePage, "suite.render.outside")

void OutsidePageGuard::Apply(QWebEnginePage* page, bool on)
{
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, !on);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, !on);
    // File addresses are left to the guard: the engine's own switch would refuse the page's pictures too.
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // The page is a file, and the pictures of its descriptions are on the web: without this the engine
    // asks for none of them. The guard lets nothing else from the web through.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, on);
    page->setUrlRequestInterceptor(on ? this : nullptr);
}

void OutsidePageGuard::SetPage(const QUrl& url)
{
    std::lock_guard lock(m_mutex);
    m_page = url.adjusted(QUrl::RemoveFragment);
}

void OutsidePageGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl url = info.requestUrl();
    const auto type = info.resourceType();
    if (type == QWebEngineUrlRequestInfo::ResourceTypeImage || type == QWebEngineUrlRequestInfo::ResourceTypeMedia)
        return;
    // From the web: only pictures and media (and a followed link, which replaces the page).
    if (!url.isLocalFile() && type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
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
