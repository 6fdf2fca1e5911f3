#include "CFlashZoneDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>
#include <QWebEngineView>

#include <map>

Q_LOGGING_CATEGORY(lcFlash, "sorvik.flash")

namespace {

struct Movie {
    QString path;
    QByteArray page;
};

// Serves the Flash pages over http on 127.0.0.1 (the web engine fetches Ruffle's code and the movie,
// which it does only from web addresses): "/ruffle/<file>" from Ruffle's folder (plain names only),
// "/page/<token>.html" and "/movie/<token>.swf" for the movies the zones registered under a random
// token. GET only; nothing else of the file system is reachable.
class FlashContentServer : public QObject {
public:
    static FlashContentServer& Instance()
    {
        static FlashContentServer* server = new FlashContentServer(QCoreApplication::instance());
        return *server;
    }
    bool Listening() { return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, 0); }
    QString Base() const { return QString("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    void Add(const QString& token, Movie movie) { m_movies[token] = std::move(movie); }
    void Remove(const QString& token) { m_movies.erase(token); }

private:
    explicit FlashContentServer(QObject* parent) : QObject(parent)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnRead(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    void OnRead(QTcpSocket* socket)
    {
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        if (request.size() > 16384) {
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

    int Resolve(const QString& target, QByteArray* mime, QByteArray* body)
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
            QFile f(QDir(CFlashZoneDlg::RuffleFolder()).filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                return 404;
            *body = f.readAll();
            *mime = name.endsWith(".wasm") ? "application/wasm"
                    : name.endsWith(".js") ? "text/javascript"
                                           : "application/octet-stream";
            return 200;
        }
        QString token = name.section('.', 0, 0);
        auto it = m_movies.find(token);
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
                qCWarning(lcFlash) << "movie" << it->second.path << "cannot be read";
                return 404;
            }
            *body = f.readAll();
            *mime = "application/x-shockwave-flash";
            return 200;
        }
        return 404;
    }

    static void Reply(QTcpSocket* socket, int status, const QByteArray& mime, const QByteArray& body)
    {
        const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Error";
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\nContent-Type: " + mime +
                          "\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
        socket->write(head + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::map<QString, Movie> m_movies;
    std::map<QTcpSocket*, QByteArray> m_pending;
};

QString HexColour(uint32_t colorRef)
{
    return QString("#%1%2%3")
        .arg(colorRef & 0xFF, 2, 16, QChar('0'))
        .arg((colorRef >> 8) & 0xFF, 2, 16, QChar('0'))
        .arg((colorRef >> 16) & 0xFF, 2, 16, QChar('0'))
        .toUpper();
}

} // namespace

QString CFlashZoneDlg::RuffleFolder()
{
    const QString beside = QCoreApplication::applicationDirPath() + "/ruffle";
    if (QFileInfo::exists(beside + "/ruffle.js"))
        return beside;
    const QString bin = qEnvironmentVariable("SUITE_BIN_DIR");
    if (!bin.isEmpty() && QFileInfo::exists(bin + "/ruffle/ruffle.js"))
        return bin + "/ruffle";
    return beside;
}

QString CFlashZoneDlg::PageHtml(const QString& base, const QString& movieAddress, uint32_t backColor, int keepAspect)
{
    // The background property: the colour with red and blue in their web order.
    const QString colour = HexColour(backColor);
    const QString scale = keepAspect ? "showAll" : "exactFit";
    return QString("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                   "<style>html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:%1}"
                   "ruffle-player,ruffle-object{display:block;width:100%;height:100%}</style>\n"
                   "<script>window.RufflePlayer=window.RufflePlayer||{};window.RufflePlayer.config={"
                   "publicPath:\"%2\",polyfills:false,autoplay:\"on\",unmuteOverlay:\"hidden\",splashScreen:false,"
                   "contextMenu:\"off\",letterbox:\"off\",backgroundColor:\"%1\",quality:\"high\",scale:\"%3\","
                   "forceScale:true,warnOnUnsupportedContent:false,showSwfDownload:false,openUrlMode:\"deny\","
                   "allowNetworking:\"none\",logLevel:\"error\"};</script>\n"
                   "<script src=\"%2ruffle.js\"></script></head>\n<body><script>\n"
                   "const player=window.RufflePlayer.newest().createPlayer();document.body.appendChild(player);"
                   "player.load({url:\"%4\",scale:\"%3\",forceScale:true,letterbox:\"off\"});\n</script></body></html>\n")
        .arg(colour, base + "/ruffle/", scale, movieAddress);
}

CFlashZoneDlg::CFlashZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow)
    : CZoneDlg(settings, playerWindow), m_token(QUuid::createUuid().toString(QUuid::Id128))
{
}

CFlashZoneDlg::~CFlashZoneDlg() { FlashContentServer::Instance().Remove(m_token); }

bool CFlashZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    if (!QFileInfo::exists(RuffleFolder() + "/ruffle.js"))
        qCWarning(lcFlash) << "the Flash player (ruffle.js) is missing from" << RuffleFolder();
    FlashContentServer& server = FlashContentServer::Instance();
    if (!server.Listening()) {
        qCWarning(lcFlash) << "the Flash zone cannot serve its page";
        return false;
    }
    const QString base = server.Base();
    Movie movie;
    movie.path = QString::fromStdString(m_settings.flashPath);
    movie.page = PageHtml(base, base + "/movie/" + m_token + ".swf", m_settings.flashBgColor, m_settings.flashKeepAspect)
                     .toUtf8();
    server.Add(m_token, movie);

    m_view = new QWebEngineView(this);
    m_view->setGeometry(rect());
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->page()->setBackgroundColor(Qt::black);
    m_view->show();
    m_view->setUrl(QUrl(base + "/page/" + m_token + ".html"));
    return true;
}

void CFlashZoneDlg::resizeEvent(QResizeEvent*)
{
    if (m_view)
        m_view->setGeometry(rect());
}
