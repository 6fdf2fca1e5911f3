#include "FlashContentServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QUrl>

Q_LOGGING_CATEGORY(lcFlashRuntime, "render.flash")

namespace flashruntime {

QString RuffleFolder()
{
    const QString beside = QCoreApplication::applicationDirPath() + "/ruffle";
    if (QFileInfo::exists(beside + "/ruffle.js"))
        return beside;
    const QString bin = qEnvironmentVariable("SUITE_BIN_DIR");
    if (!bin.isEmpty() && QFileInfo::exists(bin + "/ruffle/ruffle.js"))
        return bin + "/ruffle";
    return beside;
}

bool RuffleInstalled() { return QFileInfo::exists(RuffleFolder() + "/ruffle.js"); }

uint32_t FlashColorOf(uint32_t colorRef)
{
    const uint32_t red = colorRef & 0xFF, green = (colorRef >> 8) & 0xFF, blue = (colorRef >> 16) & 0xFF;
    return red << 16 | green << 8 | blue;
}

QString CssColour(uint32_t flashColor)
{
    return QString("#%1").arg(flashColor & 0xFFFFFF, 6, 16, QChar('0')).toUpper();
}

QString QualityName(int quality)
{
    switch (quality) {
    case 0:
    case 2: return QStringLiteral("low");
    case 4: return QStringLiteral("medium");
    case 5: return QStringLiteral("best");
    default: return QStringLiteral("high");
    }
}

bool IsFlashMovie(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(3);
    return head == "FWS" || head == "CWS" || head == "ZWS";
}

namespace {
QString ScaleName(ScaleMode mode)
{
    switch (mode) {
    case ScaleMode::NoBorder: return QStringLiteral("noBorder");
    case ScaleMode::ExactFit: return QStringLiteral("exactFit");
    case ScaleMode::NoScale: return QStringLiteral("noScale");
    default: return QStringLiteral("showAll");
    }
}
} // namespace

QString PageHtml(const QString& base, const QString& movieAddress, const PageSettings& settings)
{
    const QString colour = CssColour(settings.backColor);
    QString page = QString("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                           "<style>html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:%1}"
                           "ruffle-player,ruffle-object{display:block;width:100%;height:100%}</style>\n")
                       .arg(colour);
    if (!settings.playMovie)
        return page + "</head><body></body></html>\n";
    const QString scale = ScaleName(settings.scale);
    page += QString("<script>window.RufflePlayer=window.RufflePlayer||{};window.RufflePlayer.config={"
                    "publicPath:\"%2\",polyfills:false,autoplay:\"on\",unmuteOverlay:\"hidden\",splashScreen:false,"
                    "contextMenu:\"off\",letterbox:\"off\",backgroundColor:\"%1\",quality:\"%5\",scale:\"%3\","
                    "forceScale:true,warnOnUnsupportedContent:false,showSwfDownload:false,openUrlMode:\"deny\","
                    "allowNetworking:\"none\",logLevel:\"error\"};</script>\n"
                    "<script src=\"%2ruffle.js\"></script></head>\n<body><script>\n"
                    "const player=window.RufflePlayer.newest().createPlayer();document.body.appendChild(player);\n"
                    // A movie that cannot be loaded or run leaves the page's colour, not the error panel.
                    "const dropPlayer=()=>{if(player.isConnected)player.remove();};\n"
                    "if(player.shadowRoot){const root=player.shadowRoot;new MutationObserver(()=>{"
                    "if(root.querySelector(\"#panic\"))dropPlayer();}).observe(root,{childList:true,subtree:true});}\n"
                    "Promise.resolve(player.load({url:\"%4\",scale:\"%3\",forceScale:true,letterbox:\"off\"}))"
                    ".catch(dropPlayer);\n</script></body></html>\n")
                .arg(colour, base + "/ruffle/", scale, movieAddress, QualityName(settings.quality));
    return page;
}

FlashContentServer& FlashContentServer::Instance()
{
    static FlashContentServer* server = new FlashContentServer(QCoreApplication::instance());
    return *server;
}

FlashContentServer::FlashContentServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_pending.erase(socket);
                socket->deleteLater();
            });
        }
    });
}

bool FlashContentServer::Listening() { return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, 0); }

QString FlashContentServer::Base() const { return QString("http://127.0.0.1:%1").arg(m_server.serverPort()); }

void FlashContentServer::Add(const QString& token, const QString& moviePath, const QByteArray& page)
{
    m_movies[token] = Movie{moviePath, page};
}

void FlashContentServer::Remove(const QString& token) { m_movies.erase(token); }

void FlashContentServer::OnRead(QTcpSocket* socket)
{
    QByteArray& request = m_pending[socket];
    request += socket->readAll();
    if (request.size() > 16384) {
        m_pending.erase(socket);
        Reply(socket, 400, "text/plain", "bad request");
        return;
    }
    if (!request.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    m_pending.erase(socket);
    if (line.size() < 2 || line[0] != "GET") {
        Reply(socket, 405, "text/plain", "method not allowed");
        return;
    }
    QByteArray mime;
    QByteArray body;
    const int status = Resolve(QString::fromLatin1(line[1]), &mime, &body);
    Reply(socket, status, mime, body);
}

int FlashContentServer::Resolve(const QString& target, QByteArray* mime, QByteArray* body)
{
    const QStringList parts = QUrl(target).path().split('/', Qt::SkipEmptyParts);
    *mime = "text/plain";
    if (parts.size() != 2)
        return 404;
    const QString& kind = parts[0];
    const QString& name = parts[1];
    if (kind == "ruffle") {
        if (name.contains('\\') || name.startsWith('.'))
            return 403;
        QFile f(QDir(RuffleFolder()).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return 404;
        *body = f.readAll();
        *mime = name.endsWith(".wasm") ? "application/wasm"
                : name.endsWith(".js") ? "text/javascript"
                                       : "application/octet-stream";
        return 200;
    }
    const QString token = name.section('.', 0, 0);
    const auto it = m_movies.find(token);
    if (it == m_movies.end())
        return 404;
    if (kind == "page" && name.endsWith(".html")) {
        *body = it->second.page;
        *mime = "text/html; charset=utf-8";
        return 200;
    }
    if (kind == "movie" && name.endsWith(".swf")) {
        QFile f(it->second.path);
        if (!f.open(QIODevice::ReadOnly)) {
            qCWarning(lcFlashRuntime) << "movie" << it->second.path << "cannot be read";
            return 404;
        }
        *body = f.readAll();
        *mime = "application/x-shockwave-flash";
        return 200;
    }
    return 404;
}

void FlashContentServer::Reply(QTcpSocket* socket, int status, const QByteArray& mime, const QByteArray& body)
{
    const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Error";
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\nContent-Type: " + mime +
                            "\r\nContent-Length: " + QByteArray::number(body.size()) +
                            "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    socket->write(head + body);
    socket->disconnectFromHost();
}

} // namespace flashruntime
