#include "RuntimeWarmUp.h"

#include "FlashContentServer.h"

#include <QFile>
#include <QLoggingCategory>
#include <QUrl>
#include <QUuid>
#include <QWebEnginePage>

Q_LOGGING_CATEGORY(lcWarmUp, "sorvik.warmup", QtInfoMsg)

namespace warmup {

namespace {

// The smallest movie: an empty stage, one frame.
QByteArray EmptyMovie()
{
    QByteArray swf("FWS", 3);
    swf += char(10); // version
    const uint32_t length = 17;
    for (int i = 0; i < 4; ++i)
        swf += char((length >> (8 * i)) & 0xFF);
    swf += char(0);                   // stage rectangle of 0 bits per field
    swf += QByteArray("\x00\x18", 2); // 24 frames a second
    swf += QByteArray("\x01\x00", 2); // one frame
    swf += QByteArray("\x40\x00", 2); // ShowFrame
    swf += QByteArray("\x00\x00", 2); // End
    return swf;
}

void StartFlash(QObject* owner, const QString& tempFolder)
{
    using namespace flashruntime;
    FlashContentServer& server = FlashContentServer::Instance();
    if (!RuffleInstalled() || !server.Listening()) {
        qCInfo(lcWarmUp) << "the Flash runtime is not started ahead: it is missing or cannot be served";
        return;
    }
    const QString moviePath = tempFolder + "/warm-up.swf";
    QFile movie(moviePath);
    if (!movie.open(QIODevice::WriteOnly | QIODevice::Truncate) || movie.write(EmptyMovie()) < 0) {
        qCWarning(lcWarmUp) << "the Flash runtime's warm-up movie cannot be written to" << moviePath;
        return;
    }
    movie.close();
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    const QString base = server.Base();
    server.Add(token, moviePath, PageHtml(base, base + "/movie/" + token + ".swf", PageSettings{}).toUtf8());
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

void Start(QObject* owner, const QString& tempFolder)
{
    auto* blank = new QWebEnginePage(owner);
    blank->load(QUrl(QStringLiteral("about:blank")));
    StartFlash(owner, tempFolder);
}

} // namespace warmup
