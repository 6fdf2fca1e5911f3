#include "FlashContentServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

Q_LOGGING_CATEGORY(lcFlashRuntime, "render.flash", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFlashPage, "render.flash.page", QtInfoMsg)

namespace flashruntime {

QString CollectAndRuntimeMemoryCall()
{
    return QStringLiteral("(()=>{const collect=window[\"%1\"];if(typeof collect===\"function\")collect();return %2;})()")
        .arg(QLatin1String(kCollectGarbageName), QLatin1String(kRuntimeMemoryCall));
}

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

namespace {
// What a request target (its path) asks the server for: one of Ruffle's files (by name), or a play's page or
// movie (by the play's token); a file name that would leave Ruffle's folder is refused.
struct Asked {
    enum Kind { Nothing, Refused, RuntimeFile, Page, Movie } kind = Nothing;
    QString name;
};
Asked AskedFor(const QString& target)
{
    const QStringList parts = QUrl(target).path().split('/', Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return {};
    const QString& kind = parts[0];
    const QString& name = parts[1];
    if (kind == "ruffle")
        return {name.contains('\\') || name.startsWith('.') ? Asked::Refused : Asked::RuntimeFile, name};
    if (kind == "page" && name.endsWith(".html"))
        return {Asked::Page, name.section('.', 0, 0)};
    if (kind == "movie" && name.endsWith(".swf"))
        return {Asked::Movie, name.section('.', 0, 0)};
    return {};
}
} // namespace

QString PlayCall(const QString& movieAddress, const PageSettings& settings, bool emptyMovie)
{
    return QString("playMovie(\"%1\",\"%2\",\"%3\",\"%4\",%5)")
        .arg(movieAddress, CssColour(settings.backColor), ScaleName(settings.scale), QualityName(settings.quality),
             emptyMovie ? QStringLiteral("true") : QStringLiteral("false"));
}

QString PageHtml(const QString& base, const QString& movieAddress, const PageSettings& settings, bool emptyMovie)
{
    const QString colour = CssColour(settings.backColor);
    QString page = QString("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                           "<style>html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:%1}"
                           "ruffle-player,ruffle-object{display:block;width:100%;height:100%}</style>\n")
                       .arg(colour);
    if (!settings.playMovie)
        return page + "</head><body></body></html>\n";
    const QString scale = ScaleName(settings.scale);
    page +=
        QString("<script>window.RufflePlayer=window.RufflePlayer||{};window.RufflePlayer.config={"
                "publicPath:\"%2\",polyfills:false,autoplay:\"on\",unmuteOverlay:\"hidden\",splashScreen:false,"
                "contextMenu:\"off\",letterbox:\"off\",backgroundColor:\"%1\",quality:\"%4\",scale:\"%3\","
                "forceScale:true,warnOnUnsupportedContent:false,showSwfDownload:false,openUrlMode:\"deny\","
                "allowNetworking:\"none\",logLevel:\"error\"};</script>\n"
                // The runtime's animation frames, kept track of: a player that goes leaves a frame it
                // asked for pending, which would call into its dropped code (an uncaught error at the
                // end of every movie). Once no player is left, its pending frames are cancelled.
                "<script>(()=>{const ask=window.requestAnimationFrame.bind(window),"
                "cancel=window.cancelAnimationFrame.bind(window),pending=new Set();\n"
                "window.requestAnimationFrame=(f)=>{const id=ask((t)=>{pending.delete(id);f(t);});pending.add(id);"
                "return id;};\n"
                "window.cancelAnimationFrame=(id)=>{pending.delete(id);cancel(id);};\n"
                "window.cancelPendingFrames=()=>{for(const id of pending)cancel(id);pending.clear();};})();"
                "</script>\n"
                // Whether the player has drawn on its canvas in the page since the canvas was last sized
                // (its canvases off the page do not count), plain or WebGL: the canvas is opaque, so a
                // movie loaded but not yet drawn shows black. Sizing a canvas clears it. A canvas drawn
                // some other way is not watched (canvasDrawn null).
                "<script>(()=>{const watch=(P,names)=>{if(P)for(const m of names){const draw=P[m];if(draw)"
                "P[m]=function(){if(this.canvas&&this.canvas.isConnected)window.canvasDrawn=true;return draw.apply(this,arguments);};}};\n"
                "watch(CanvasRenderingContext2D.prototype,[\"fillRect\",\"strokeRect\",\"fill\",\"stroke\",\"drawImage\","
                "\"putImageData\",\"fillText\",\"strokeText\"]);\n"
                "const gl=[\"clear\",\"drawArrays\",\"drawElements\",\"drawArraysInstanced\",\"drawElementsInstanced\","
                "\"drawRangeElements\"];watch(window.WebGLRenderingContext&&WebGLRenderingContext.prototype,gl);"
                "watch(window.WebGL2RenderingContext&&WebGL2RenderingContext.prototype,gl);\n"
                "for(const k of [\"width\",\"height\"]){const d=Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype,k);"
                "Object.defineProperty(HTMLCanvasElement.prototype,k,{configurable:true,enumerable:d.enumerable,get:d.get,"
                "set(v){if(window.canvasDrawn&&this.isConnected)window.canvasDrawn=false;d.set.call(this,v);}});}})();"
                "</script>\n"
                // The runtime's memory (its WebAssembly memories, which grow and never shrink), for the
                // host to read: runtimeMemory() in bytes.
                "<script>(()=>{const memories=new Set();const keep=(r)=>{const i=r&&(r.instance||r);"
                "if(i&&i.exports)for(const k in i.exports)if(i.exports[k] instanceof WebAssembly.Memory)"
                "memories.add(i.exports[k]);return r;};\n"
                "for(const f of [\"instantiate\",\"instantiateStreaming\"]){const o=WebAssembly[f];"
                "if(o)WebAssembly[f]=function(){return o.apply(this,arguments).then(keep);};}\n"
                "const M=WebAssembly.Memory;WebAssembly.Memory=function(d){const m=new M(d);memories.add(m);return m;};"
                "WebAssembly.Memory.prototype=M.prototype;\n"
                "window.runtimeMemory=()=>{let n=0;for(const m of memories)n+=m.buffer.byteLength;return n;};})();</script>\n"
                "<script src=\"%2ruffle.js\"></script></head>\n<body><script>\n"
                // The page's player; one that could not load or run its movie is dropped, so the page's
                // colour shows and never the error panel, and the next movie gets a new player (the
                // runtime's compiled code stays with the page). The host hears of the failure once.
                "let player=null;\n"
                "const dropPlayer=(p)=>{if(p.isConnected)p.remove();if(p===player)player=null;"
                "if(!player)window.cancelPendingFrames();};\n"
                "const failed=(p,why)=>{if(p===player&&!window.emptyMovie)console.error(\"%5\"+why);dropPlayer(p);};\n"
                "const newPlayer=()=>{const p=window.RufflePlayer.newest().createPlayer();"
                "document.body.appendChild(p);\n"
                "if(p.shadowRoot){const root=p.shadowRoot;new MutationObserver(()=>{"
                "if(root.querySelector(\"#panic\")){if(p===player)window.runtimeStopped=true;failed(p,\"%7\");}})"
                ".observe(root,{childList:true,subtree:true});}\n"
                // Once a movie plays: a player that draws on a plain canvas found no WebGL, and the
                // page's later movies draw there at once rather than asking the engine again.
                "p.addEventListener(\"loadeddata\",()=>{if(p!==player)return;if(!window.emptyMovie){"
                "const c=p.shadowRoot&&p.shadowRoot.querySelector(\"canvas\");"
                "if(c&&c.getContext(\"2d\"))window.plainCanvas=true;"
                "else if(!c||!(c.getContext(\"webgl2\")||c.getContext(\"webgl\")))window.canvasDrawn=null;"
                "console.info(\"%6\");}"
                "window.movieReady=true});return p;};\n"
                // The page's movie, now or later (a page made ahead gets one by this call), in a
                // player of its own: the one before goes first.
                "window.playMovie=(url,colour,scale,quality,empty)=>{window.movieReady=false;window.canvasDrawn=false;"
                "window.runtimeStopped=false;"
                "window.emptyMovie=empty;"
                "document.documentElement.style.background=colour;document.body.style.background=colour;"
                "if(player)parkPlayer();const p=player=newPlayer();"
                "const o={url:url,backgroundColor:colour,quality:quality,scale:scale,forceScale:true,"
                "letterbox:\"off\"};if(empty||window.plainCanvas)o.preferredRenderer=\"canvas\";"
                "Promise.resolve(p.load(o)).catch((e)=>failed(p,String(e&&e.message||e)));return true;};\n"
                // A page waiting for its next movie keeps no player: nothing draws, runs or sounds,
                // while the runtime's compiled code stays with the page for the next one.
                "window.parkPlayer=()=>{if(player)dropPlayer(player);return true;};\n")
            .arg(colour, base + "/ruffle/", scale, QualityName(settings.quality), QLatin1String(kMovieFailedTag),
                 QLatin1String(kMoviePlaysTag), QLatin1String(kRuntimeStopped));
    if (!movieAddress.isEmpty())
        page += PlayCall(movieAddress, settings, emptyMovie) + ";\n";
    page += "</script></body></html>\n";
    return page;
}

// The listening socket and the connections, on the server's thread.
class FlashContentServer::Connections : public QObject {
public:
    explicit Connections(FlashContentServer* owner) : m_owner(owner)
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
    quint16 Listen() { return m_server.listen(QHostAddress::LocalHost, 0) ? m_server.serverPort() : 0; }

private:
    void OnRead(QTcpSocket* socket)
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
        const QString target = QString::fromLatin1(line[1]);
        const int status = m_owner->Resolve(target, &mime, &body);
        // Ruffle's own files do not change while the server runs (its address changes with every start),
        // so the engine may keep them: a movie's page then neither fetches nor compiles the player code
        // again. Pages and movies are never kept, nor is a runtime's file asked for with a query (the
        // runtime never does; a movie may, at a new address every time).
        const QUrl url(target);
        const bool lasting = status == 200 && url.path().startsWith(QStringLiteral("/ruffle/")) && !url.hasQuery();
        Reply(socket, status, mime, body, lasting);
    }
    static void Reply(QTcpSocket* socket, int status, const QByteArray& mime, const QByteArray& body,
                      bool lasting = false)
    {
        const QByteArray reason = status == 200   ? "OK"
                                  : status == 404 ? "Not Found"
                                  : status == 429 ? "Too Many Requests"
                                                  : "Error";
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\nContent-Type: " + mime +
                      "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nCache-Control: " +
                      (lasting ? "max-age=86400, immutable" : "no-store") + "\r\nConnection: close\r\n\r\n");
        socket->write(body);
        socket->disconnectFromHost();
    }

    FlashContentServer* m_owner;
    QTcpServer m_server{this}; // a child, so it moves to the server's thread with its owner
    std::map<QTcpSocket*, QByteArray> m_pending;
};

FlashContentServer& FlashContentServer::Instance()
{
    static FlashContentServer* server = new FlashContentServer(QCoreApplication::instance());
    return *server;
}

FlashContentServer::FlashContentServer(QObject* parent) : QObject(parent) { m_clock.start(); }

FlashContentServer::~FlashContentServer()
{
    if (!m_thread)
        return;
    m_thread->quit();
    m_thread->wait();
}

bool FlashContentServer::Listening()
{
    if (m_port)
        return true;
    if (!m_thread) {
        m_thread = new QThread(this);
        m_thread->setObjectName(QStringLiteral("Flash content"));
        m_connections = new Connections(this);
        m_connections->moveToThread(m_thread);
        connect(m_thread, &QThread::finished, m_connections, &QObject::deleteLater);
        m_thread->start();
    }
    quint16 port = 0;
    QMetaObject::invokeMethod(
        m_connections, [this, &port] { port = m_connections->Listen(); }, Qt::BlockingQueuedConnection);
    m_port = port;
    return port != 0;
}

QString FlashContentServer::Base() const { return QString("http://127.0.0.1:%1").arg(m_port.load()); }

quint64 FlashContentServer::Add(const QString& token, const QString& moviePath, const QByteArray& page)
{
    std::lock_guard lock(m_mutex);
    Movie& movie = m_movies[token] = Movie{moviePath, page};
    movie.play = ++m_plays;
    return movie.play;
}

int FlashContentServer::Loads(const QString& token)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_movies.find(token);
    return it == m_movies.end() ? 0 : it->second.loads;
}

QString FlashContentServer::CountLoad(Movie& movie, qint64 size, bool ownMovie, const QString& target)
{
    if (movie.over)
        return QStringLiteral("past its bound");
    const qint64 now = m_clock.elapsed();
    if (movie.secondStart_ms < 0 || now - movie.secondStart_ms >= 1000) {
        movie.secondStart_ms = now;
        movie.inSecond = 0;
    }
    ++movie.loads;
    ++movie.inSecond;
    movie.bytes += size;
    // What it asked for last, when it was not its movie (said only of the request past the bound): printable
    // (a movie's address), not too long.
    const auto asked = [&target] {
        QString last = QString::fromLatin1(QUrl(target).toEncoded(QUrl::FullyEncoded));
        if (last.size() > 120)
            last = last.left(120) + QStringLiteral("...");
        return QStringLiteral(" (the last for %1)").arg(last);
    };
    QString why;
    if (movie.loads > kMovieLoads)
        why = ownMovie ? QStringLiteral("it loaded its movie more than the %1 times a play may").arg(kMovieLoads)
                       : QStringLiteral("it made more than the %1 requests of the player a play may").arg(kMovieLoads) +
                             asked();
    else if (movie.inSecond > kMovieLoadsPerSecond)
        why = ownMovie
                  ? QStringLiteral("it loaded its movie more than %1 times within a second").arg(kMovieLoadsPerSecond)
                  : QStringLiteral("it made more than %1 requests of the player within a second").arg(kMovieLoadsPerSecond) +
                        asked();
    else if (movie.bytes > kMovieBytes)
        why = ownMovie ? QStringLiteral("it was served more than the %1 MB of movies a play may").arg(kMovieBytes >> 20)
                       : QStringLiteral("it was served more than the %1 MB a play may").arg(kMovieBytes >> 20) + asked();
    movie.over = !why.isEmpty();
    return why;
}

qint64 FlashContentServer::ServedSize(const QString& token, const Movie& movie, const QString& target, bool* ownMovie)
{
    *ownMovie = false;
    const Asked asked = AskedFor(target);
    if (asked.kind == Asked::RuntimeFile) {
        if (const auto cached = m_ruffle.find(asked.name); cached != m_ruffle.end())
            return cached->second.size();
        return QFileInfo(QDir(RuffleFolder()).filePath(asked.name)).size();
    }
    if (asked.kind != Asked::Page && asked.kind != Asked::Movie)
        return 0;
    const Movie* served = &movie;
    if (asked.name != token) {
        const auto it = m_movies.find(asked.name);
        if (it == m_movies.end())
            return 0;
        served = &it->second;
    }
    if (asked.kind == Asked::Page)
        return served->page.size();
    *ownMovie = served == &movie;
    return served->path.isEmpty() ? EmptyMovie().size() : QFileInfo(served->path).size();
}

QString FlashContentServer::Admit(const QString& token, const QString& target)
{
    QString why;
    bool first = false;
    quint64 play = 0;
    QString path;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_movies.find(token);
        if (it == m_movies.end())
            return {};
        Movie& movie = it->second;
        bool ownMovie = false;
        const qint64 size = ServedSize(token, movie, target, &ownMovie);
        first = !movie.over;
        play = movie.play;
        path = movie.path;
        why = CountLoad(movie, size, ownMovie, target);
    }
    if (!why.isEmpty() && first) {
        qCDebug(lcFlashRuntime) << "the movie" << path << "is refused:" << why;
        emit OverBound(token, play, why);
    }
    return why;
}

void FlashContentServer::Remove(const QString& token)
{
    std::lock_guard lock(m_mutex);
    m_movies.erase(token);
}

int FlashContentServer::Resolve(const QString& target, QByteArray* mime, QByteArray* body)
{
    const Asked asked = AskedFor(target);
    *mime = "text/plain";
    if (asked.kind == Asked::Nothing)
        return 404;
    if (asked.kind == Asked::Refused)
        return 403;
    const QString& name = asked.name;
    if (asked.kind == Asked::RuntimeFile) {
        std::lock_guard lock(m_mutex);
        auto cached = m_ruffle.find(name);
        if (cached == m_ruffle.end()) {
            QFile f(QDir(RuffleFolder()).filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                return 404;
            cached = m_ruffle.emplace(name, f.readAll()).first;
        }
        *body = cached->second;
        *mime = name.endsWith(".wasm") ? "application/wasm"
                : name.endsWith(".js") ? "text/javascript"
                                       : "application/octet-stream";
        return 200;
    }
    const QString& token = name;
    Movie movie;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_movies.find(token);
        if (it == m_movies.end())
            return 404;
        movie = it->second;
    }
    if (asked.kind == Asked::Page) {
        *body = movie.page;
        *mime = "text/html; charset=utf-8";
        return 200;
    }
    *mime = "application/x-shockwave-flash";
    if (movie.path.isEmpty()) {
        *body = EmptyMovie();
    } else {
        QFile f(movie.path);
        if (!f.open(QIODevice::ReadOnly)) {
            qCDebug(lcFlashRuntime) << "movie" << movie.path << "cannot be read";
            return 404;
        }
        // Counted by its page's gate before it came (Admit); a play past its bound is served nothing more.
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_movies.find(token);
            if (it == m_movies.end() || it->second.path != movie.path)
                return 404; // its play is over
            if (it->second.over) {
                *body = "too many requests";
                return 429;
            }
        }
        *body = f.readAll();
    }
    return 200;
}

} // namespace flashruntime
