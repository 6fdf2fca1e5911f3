/*
 * Applies a LocalFileGate to every request of a web engine profile: admitted requests go on
 * untouched, and the others are blocked, counted and logged as warnings.
 */
#include "LocalFileInterceptor.h"

#include <QLoggingCategory>
#include <QWebEngineProfile>

Q_LOGGING_CATEGORY(lcLocalFiles, "suite.render.localfiles")

LocalFileInterceptor::LocalFileInterceptor(LocalFileGate gate, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), m_gate(std::move(gate))
{}

// Sets this object as the profile's one request interceptor; it must stay alive as long as the
// profile uses it.
void LocalFileInterceptor::Install(QWebEngineProfile* profile)
{
    (profile ? profile : QWebEngineProfile::defaultProfile())->setUrlRequestInterceptor(this);
}

void LocalFileInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl url = info.requestUrl();
    if (m_gate.AdmitsUrl(url))
        return;
    ++m_refused;
    qCWarning(lcLocalFiles) << "refused" << url.toString() << "of type" << info.resourceType()
                            << "- outside the folders this player may show";
    info.block(true);
}
