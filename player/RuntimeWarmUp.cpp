#include "RuntimeWarmUp.h"

#include "FlashContentServer.h"

#include <QLoggingCategory>
#include <QUrl>
#include <QUuid>
#include <QWebEnginePage>

Q_LOGGING_CATEGORY(lcWarmUp, "sorvik.warmup", QtInfoMsg)

namespace warmup {

namespace {

void StartFlash(QObject* owner)
{
    using namespace flashruntime;
    FlashContentServer& server = FlashContentServer::Instance();
    if (!RuffleInstalled() || !server.Listening()) {
        qCInfo(lcWarmUp) << "the Flash runtime is not started ahead: it is missing or cannot be served";
        return;
    }
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    const QString base = server.Base();
    server.Add(token, {}, PageHtml(base, base + "/movie/" + token + ".swf", PageSettings{}).toUtf8());
    auto* page = new QWebEnginePage(owner);
    page->load(QUrl(base + "/page/" + token + ".html"));
}

} // namespace

void PrepareWebEngine()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--process-per-site")) {
        flags += flags.isEmpty() ? "" : " ";
        flags += "--process-per-site";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
}

void Start(QObject* owner)
{
    auto* blank = new QWebEnginePage(owner);
    blank->load(QUrl(QStringLiteral("about:blank")));
    StartFlash(owner);
}

} // namespace warmup
