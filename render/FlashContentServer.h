#pragma once
// The Flash runtime that the player's Flash zones and the manager's Flash preview share: movies play in
// the Ruffle web build (from the npm registry, copied beside the programs by the build as "ruffle/")
// inside a web view. The web engine fetches Ruffle's code and the movie only from web addresses, so a
// small web server of the process on 127.0.0.1 serves them: "/ruffle/<file>" from Ruffle's folder (plain
// names only), "/page/<token>.html" and "/movie/<token>.swf" for the movies registered under a random
// token. GET only; nothing else of the file system is reachable. What one play of a movie may ask of the
// server is bounded (kMovieLoads, kMovieLoadsPerSecond, kMovieBytes): every request of its page counts
// (Admit, asked by the page's request gate before the request goes out), whatever it asks for, but the
// runtime's files that the page loads once; a movie that loads itself again and again (into level after
// level), or the runtime's files, or addresses the server does not serve, is refused past the bound, and its
// view told (OverBound).
#include "FlashMovieFile.h"

#include <QLoggingCategory>
#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

class QThread;

// The Flash player's lines: warnings when a movie cannot be played, debug lines on what the controls do;
// and the runtime's own console in the pages, debug lines only. Debug lines are off unless asked for
// (QT_LOGGING_RULES="render.flash.debug=true", "render.flash.page.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcFlashRuntime)
Q_DECLARE_LOGGING_CATEGORY(lcFlashPage)

namespace flashruntime {

// How the movie fills its view (the Flash control's scale modes).
enum class ScaleMode { ShowAll = 0, NoBorder = 1, ExactFit = 2, NoScale = 3 };

// The folder that holds ruffle.js: "ruffle" beside the program, else $SUITE_BIN_DIR/ruffle.
QString RuffleFolder();
bool RuffleInstalled();

// The smallest movie: an empty stage, one frame (what a token registered without a movie file serves).
QByteArray EmptyMovie();

// A Flash colour (0xRRGGBB) of a colour value (red in the low byte).
uint32_t FlashColorOf(uint32_t colorRef);
// "#RRGGBB" of a Flash colour.
QString CssColour(uint32_t flashColor);
// Ruffle's quality name of the Flash control's quality value (0 low, 1 high, 2 autolow, 3 autohigh,
// 4 medium, 5 best).
QString QualityName(int quality);

struct PageSettings {
    uint32_t backColor = 0; // 0xRRGGBB
    ScaleMode scale = ScaleMode::ShowAll;
    int quality = 1;
    // False: the page shows the background colour only (the movie cannot be played).
    bool playMovie = true;
};

// The page that plays a movie over its background colour. A movie that Ruffle cannot load or run
// leaves the background colour on show: the emulator's error panel never appears. An empty movie address
// makes the page with its player ready and no movie yet: PlayCall's script then plays one in it.
// `emptyMovie`: the movie is the empty one (a page made ahead, or nothing to play); it draws on a plain
// canvas, so a page that shows no movie never asks the engine for WebGL. A page whose first movie found
// no WebGL draws every later one on a plain canvas too.
QString PageHtml(const QString& base, const QString& movieAddress, const PageSettings& settings,
                 bool emptyMovie = false);
// The script that plays a movie, in its colour, scale and quality, in a page of PageHtml.
QString PlayCall(const QString& movieAddress, const PageSettings& settings, bool emptyMovie = false);
// What a page of PageHtml tells its host on its console: its movie could not be loaded or run (the
// reason follows), or its movie plays.
inline constexpr const char* kMovieFailedTag = "flash-movie-failed: ";
inline constexpr const char* kMoviePlaysTag = "flash-movie-plays";
// What the runtime says on its console when it stops a frame script that ran past its time limit (15 s);
// the movie goes on without its scripts.
inline constexpr const char* kScriptTimeoutText = "has taken too long to execute";
// The reason given for it.
inline constexpr const char* kScriptTimedOut = "a frame script ran longer than the runtime allows and was stopped";
// The reason given when the runtime itself stopped (its panic), as opposed to a movie it cannot play; the
// page then also says so in window.runtimeStopped until its next movie.
inline constexpr const char* kRuntimeStopped = "the runtime stopped";
// The script that gives the runtime's memory in a page of PageHtml (its WebAssembly memories, which grow and
// never shrink while the page lives), in bytes.
inline constexpr const char* kRuntimeMemoryCall = "window.runtimeMemory?window.runtimeMemory():0";
// The name under which the player's script engine gives its pages a full garbage collection (a switch the
// player sets; not the engine's usual "gc", which pages may look for), and the script that runs one, if
// there, and then gives the runtime's memory as kRuntimeMemoryCall does: what a movie's scripts left behind
// is collected as its view waits for the next one, and the process read after it holds what the view keeps.
inline constexpr const char* kCollectGarbageName = "sorvikCollectGarbage";
QString CollectAndRuntimeMemoryCall();
// The script that lets a page of PageHtml wait for its next movie: its player goes (nothing draws or
// runs), the runtime's compiled code stays.
inline constexpr const char* kParkCall = "parkPlayer()";

// The server answers on a thread of its own: serving Ruffle's code (some 14 MB) never holds up the
// thread that shows the zones.
class FlashContentServer : public QObject {
    Q_OBJECT
public:
    // What one play of a movie (from one Add of its token to the next) may ask of the server: requests of its
    // page (its movie's loads, the page's first load included, and anything else it asks for), requests within
    // one second, and bytes of what they are served. A movie that loads a few others (or itself a few times)
    // at its start is far within them.
    static constexpr int kMovieLoads = 64;
    static constexpr int kMovieLoadsPerSecond = 16;
    static constexpr qint64 kMovieBytes = qint64(256) << 20;

    // The process's one server (made on first use, listening from then on).
    static FlashContentServer& Instance();
    ~FlashContentServer() override;
    bool Listening();
    // "http://127.0.0.1:<port>".
    QString Base() const;
    // A play of the movie at `moviePath` (none: the empty movie) under `token`, its page `page`: what it may
    // ask for starts anew.
    // Gives the play's number, which OverBound names.
    quint64 Add(const QString& token, const QString& moviePath, const QByteArray& page);
    void Remove(const QString& token);
    // Requests counted against the play of `token` so far (any thread).
    int Loads(const QString& token);
    // One request of the page playing the movie of `token`, for `target` on this server (its path and query),
    // counted against the play's bounds with the size of what it would be served, before it goes out: the
    // reason the play is past them (empty: it may go). The request that takes a play past them emits
    // OverBound; the play's later requests are refused too. A token without a play: no bound (the server
    // serves it nothing). Any thread.
    QString Admit(const QString& token, const QString& target);

signals:
    // The movie of `token` asked for more than a play may (`why`): it was refused, and every later request
    // of its play is. Once per play, from the thread that counted the request (Admit's).
    void OverBound(const QString& token, quint64 play, const QString& why);

private:
    explicit FlashContentServer(QObject* parent);
    // What the server answers for a request target: status, type and body (any thread).
    int Resolve(const QString& target, QByteArray* mime, QByteArray* body);

    struct Movie {
        QString path;
        QByteArray page;
        quint64 play = 0;
        int loads = 0;
        qint64 bytes = 0;
        qint64 secondStart_ms = -1; // the loads of the last second: from when, how many
        int inSecond = 0;
        bool over = false;
    };
    // One more request of `movie` (`size` bytes; `ownMovie`: a load of its movie; `target`: what it asked
    // for): the reason it is past its bound (empty: it may be served).
    QString CountLoad(Movie& movie, qint64 size, bool ownMovie, const QString& target);
    // The size of what Resolve would serve for `target` of the play of `token`, and whether it is that play's
    // movie (m_mutex held).
    qint64 ServedSize(const QString& token, const Movie& movie, const QString& target, bool* ownMovie);

    class Connections;
    QThread* m_thread = nullptr;
    Connections* m_connections = nullptr;
    std::atomic<quint16> m_port{0};
    std::mutex m_mutex;
    std::map<QString, Movie> m_movies;
    QElapsedTimer m_clock;
    quint64 m_plays = 0;
    // Ruffle's files, read once (they do not change while the server runs).
    std::map<QString, QByteArray> m_ruffle;
};

} // namespace flashruntime
