#include "CShockwaveFlash.h"

#include "TextRules.h"

#include <QLoggingCategory>
#include <QMetaMethod>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>
#include <set>
#include <utility>

using namespace flashruntime;

namespace {
// Movies already reported as unplayable: a schedule plays the same item again and again, and its log
// says so once (GUI thread only). A movie that played since may be reported again.
std::set<QString>& Reported()
{
    static std::set<QString> reported;
    return reported;
}

// The runtime's own console says the same things at every movie (an instance made, a movie loaded, a
// renderer it falls back from): debug lines only. The page tells its host when its movie could not be
// loaded or run, and when it plays.
class FlashPage : public QWebEnginePage {
public:
    FlashPage(QWebEngineProfile* profile, QObject* parent, std::function<void(bool plays, const QString& why)> onMovie)
        : QWebEnginePage(profile ? profile : QWebEngineProfile::defaultProfile(), parent), m_onMovie(std::move(onMovie))
    {}
    // The view goes: nothing the page still says reaches it.
    void Detach() { m_onMovie = [](bool, const QString&) {}; }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                  const QString& source) override
    {
        // The runtime's own word that it stopped a frame script is a line of its console too.
        if (message.contains(QLatin1String(kScriptTimeoutText)))
            m_onMovie(false, QLatin1String(kScriptTimedOut));
        if (message.startsWith(QLatin1String(kMovieFailedTag)))
            m_onMovie(false, message.mid(int(qstrlen(kMovieFailedTag))));
        else if (message == QLatin1String(kMoviePlaysTag))
            m_onMovie(true, {});
        else
            qCDebug(lcFlashPage) << message << "(" << source << line << ")";
    }

private:
    std::function<void(bool, const QString&)> m_onMovie;
};
} // namespace

// The page's own gate, after its profile's (the player's gate of local files): only the view's server is
// reached, and every request to it counts toward the play's bounds (FlashContentServer::Admit) before it goes
// out, but the runtime's files that the page loads once (its first load of each, as its runtime starts): a
// request past them is blocked here, before the engine's network service (in the player's own process)
// fetches and holds what it would be served. Addresses that reach no server (data:, blob:, about:) pass.
// Called on the GUI thread.
class CShockwaveFlash::RequestGate : public QWebEngineUrlRequestInterceptor {
public:
    explicit RequestGate(CShockwaveFlash* view) : QWebEngineUrlRequestInterceptor(view), m_view(view) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("about"))
            return;
        FlashContentServer& server = FlashContentServer::Instance();
        const QUrl base(server.Base());
        if (scheme != QLatin1String("http") || url.host() != base.host() || url.port() != base.port() ||
            base.port() <= 0) {
            info.block(true);
            m_view->OnRefused(url);
            return;
        }
        // A page of its own: the runtime's files it loads are its own, once each.
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            m_runtimeFiles.clear();
        const QString path = url.path();
        if (path.startsWith(QLatin1String("/ruffle/")) && m_runtimeFiles.insert(path).second)
            return;
        if (!server.Admit(m_view->m_token, QString::fromLatin1(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)))
                 .isEmpty())
            info.block(true);
    }

private:
    CShockwaveFlash* m_view;
    // The runtime's files the page has loaded (their paths).
    std::set<QString> m_runtimeFiles;
};

CShockwaveFlash::CShockwaveFlash(QWidget* parent, QWebEngineProfile* ownProfile)
    : QWebEngineView(parent), m_token(QUuid::createUuid().toString(QUuid::Id128))
{
    setPage(new FlashPage(ownProfile, this, [this](bool plays, const QString& why) { OnMovie(plays, why); }));
    page()->setUrlRequestInterceptor(new RequestGate(this));
    connect(&FlashContentServer::Instance(), &FlashContentServer::OverBound, this,
            [this](const QString& token, quint64 play, const QString& why) {
                if (token == m_token)
                    OnOverBound(play, why);
            });
    // A child after the page, so it goes after it.
    if (ownProfile)
        ownProfile->setParent(this);
    setContextMenuPolicy(Qt::NoContextMenu);
    page()->setBackgroundColor(Qt::black);
    // Nobody clicks a display: a movie's sound plays without a gesture (otherwise the runtime starts
    // muted and holds every new movie hidden a moment while it waits for one).
    page()->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (m_primed != PrimeState::Loading)
            return;
        if (ok) {
            AwaitPrimed();
            return;
        }
        // No page made ahead after all: a movie asked for meanwhile gets a page of its own.
        m_primed = PrimeState::No;
        if (std::exchange(m_pending, false)) {
            m_inPlace = false;
            ShowPage();
        }
        emit PrimeFailed();
    });
}

CShockwaveFlash::~CShockwaveFlash()
{
    // The page goes after this view's own part: what it reports on its way out (a load it ends, a
    // script callback it runs) must find nothing to do here.
    disconnect(this, &QWebEngineView::loadFinished, this, nullptr);
    m_primed = PrimeState::No;
    m_pending = false;
    EndPlay();
    if (auto* own = dynamic_cast<FlashPage*>(page()))
        own->Detach();
    FlashContentServer::Instance().Remove(m_token);
}

void CShockwaveFlash::AwaitPrimed()
{
    // Ready once the page's player has loaded the empty movie (its code is then compiled and running).
    QPointer<QObject> alive(&m_alive);
    page()->runJavaScript(QStringLiteral("window.movieReady===true"), [this, alive](const QVariant& ready) {
        if (!alive || m_primed != PrimeState::Loading)
            return;
        if (!ready.toBool()) {
            QTimer::singleShot(kPrimePoll_ms, this, [this] {
                if (m_primed == PrimeState::Loading)
                    AwaitPrimed();
            });
            return;
        }
        qCDebug(lcFlashRuntime) << "Flash player ready" << m_primeClock.elapsed() << "ms after it was made,"
                                << m_waitClock.elapsed() << "ms after it was asked for";
        m_primed = PrimeState::Ready;
        // A movie asked for meanwhile plays now; else the empty movie's player goes until one comes.
        if (std::exchange(m_pending, false))
            PlayInPage();
        else
            page()->runJavaScript(QString::fromLatin1(kParkCall));
        emit Primed();
    });
}

void CShockwaveFlash::AwaitPrime()
{
    if (m_primed != PrimeState::No || !RuffleInstalled() || !FlashContentServer::Instance().Listening())
        return;
    m_primed = PrimeState::Waiting;
    m_waitClock.start();
}

void CShockwaveFlash::Prime()
{
    FlashContentServer& server = FlashContentServer::Instance();
    if (m_primed != PrimeState::No && m_primed != PrimeState::Waiting)
        return;
    if (!RuffleInstalled() || !server.Listening()) {
        // Not to be made ahead after all: a movie given to it meanwhile gets a page of its own (which says
        // why it cannot play).
        if (std::exchange(m_primed, PrimeState::No) == PrimeState::Waiting) {
            if (std::exchange(m_pending, false)) {
                m_inPlace = false;
                ShowPage();
            }
            emit PrimeFailed();
        }
        return;
    }
    if (m_primed == PrimeState::No)
        m_waitClock.start();
    const QString base = server.Base();
    // The page plays the empty movie, so the player's code is loaded and compiled and the next movie
    // only replaces it.
    m_page = PageHtml(base, base + "/movie/" + m_token + ".swf?primed", m_settings, true);
    Serve({});
    m_primed = PrimeState::Loading;
    m_primeClock.start();
    setUrl(QUrl(base + "/page/" + m_token + ".html?primed"));
}

void CShockwaveFlash::Unload()
{
    EndPlay();
    m_movie.clear();
    m_inPlace = false;
    m_pending = false;
    if (m_primed != PrimeState::Ready)
        return; // not made ahead, or still getting ready (Primed comes then)
    // The movie's player goes; the page and the runtime's compiled code stay for the next movie.
    page()->runJavaScript(QString::fromLatin1(kParkCall));
    emit Primed();
}

void CShockwaveFlash::SetQuality(int quality)
{
    if (m_settings.quality == quality)
        return;
    m_settings.quality = quality;
    if (m_primed == PrimeState::No && !m_movie.empty())
        ShowPage();
    else if (m_primed == PrimeState::Ready && m_inPlace)
        PlayInPage();
}

void CShockwaveFlash::SetScaleMode(int mode)
{
    const auto scale = mode >= 0 && mode <= 3 ? flashruntime::ScaleMode(mode) : flashruntime::ScaleMode::ShowAll;
    if (m_settings.scale == scale)
        return;
    m_settings.scale = scale;
    if (m_primed == PrimeState::No && !m_movie.empty())
        ShowPage();
    else if (m_primed == PrimeState::Ready && m_inPlace)
        PlayInPage();
}

void CShockwaveFlash::SetBackgroundColor(uint32_t flashColor)
{
    flashColor &= 0xFFFFFF;
    const QColor colour(int(flashColor >> 16), int((flashColor >> 8) & 0xFF), int(flashColor & 0xFF));
    page()->setBackgroundColor(colour);
    if (m_settings.backColor == flashColor && !m_page.isEmpty())
        return;
    m_settings.backColor = flashColor;
    if (m_primed == PrimeState::No)
        ShowPage();
    else if (m_primed == PrimeState::Ready && m_inPlace)
        PlayInPage();
}

void CShockwaveFlash::LoadMovie(int layer, const std::string& path)
{
    if (layer != 0)
        return;
    EndPlay();
    m_movie = path;
    m_inPlace = m_primed != PrimeState::No;
    switch (m_primed) {
    case PrimeState::No: ShowPage(); break;
    case PrimeState::Waiting:
    case PrimeState::Loading: m_pending = true; break; // never a new page: that would start the runtime anew
    case PrimeState::Ready: PlayInPage(); break;
    }
}

QString CShockwaveFlash::PlayableMovie()
{
    const QString movie = QString::fromStdString(m_movie);
    if (movie.isEmpty())
        return {};
    const QString problem = MovieProblem(movie);
    if (problem.isEmpty())
        return movie;
    Report(movie, problem);
    return {};
}

void CShockwaveFlash::Report(const QString& movie, const QString& why)
{
    m_failed = true;
    // The path came from a schedule and the reason may come from the movie (a script's error): printable,
    // on one line, not too long.
    const auto printable = [](const QString& text, size_t longest) {
        return QString::fromStdString(PrintableText(CutToCharacters(text.toStdString(), longest)));
    };
    const QString shown = printable(movie, 300);
    const QString reason = printable(why, 300);
    const QString prefix = m_logName.isEmpty() ? QString() : m_logName + QStringLiteral(": ");
    if (Reported().insert(movie).second)
        qCWarning(lcFlashRuntime).noquote().nospace()
            << prefix << "the Flash movie " << shown << " cannot be played: " << reason;
    else
        qCDebug(lcFlashRuntime).noquote().nospace()
            << prefix << "the Flash movie " << shown << " cannot be played (again): " << reason;
}

void CShockwaveFlash::EndPlay()
{
    if (std::exchange(m_played, false) && !std::exchange(m_failed, false))
        Reported().erase(QString::fromStdString(m_movie));
    m_failed = false;
}

void CShockwaveFlash::PlayInPage()
{
    FlashContentServer& server = FlashContentServer::Instance();
    if (!server.Listening()) {
        qCWarning(lcFlashRuntime) << "the Flash player cannot serve its movie";
        return;
    }
    // The page stays; the movie (or, when there is none to play, the empty movie over the colour) is
    // served under the view's token at a fresh address and played by the page's player.
    const QString movie = PlayableMovie();
    Serve(movie);
    static unsigned serial = 0;
    const QString address = server.Base() + "/movie/" + m_token + ".swf?" + QString::number(++serial);
    page()->runJavaScript(PlayCall(address, m_settings, movie.isEmpty()));
    emit MovieStarted(true);
}

void CShockwaveFlash::ShowPage()
{
    FlashContentServer& server = FlashContentServer::Instance();
    if (!server.Listening()) {
        qCWarning(lcFlashRuntime) << "the Flash player cannot serve its page";
        return;
    }
    const QString movie = PlayableMovie();
    PageSettings settings = m_settings;
    settings.playMovie = !movie.isEmpty();
    if (settings.playMovie && !RuffleInstalled())
        qCWarning(lcFlashRuntime) << "the Flash player (ruffle.js) is missing from" << RuffleFolder();
    const QString base = server.Base();
    m_page = PageHtml(base, base + "/movie/" + m_token + ".swf", settings);
    Serve(movie);
    // A fresh address per page, so the engine never shows a cached one.
    static unsigned serial = 0;
    setUrl(QUrl(base + "/page/" + m_token + ".html?" + QString::number(++serial)));
    emit MovieStarted(false);
}

void CShockwaveFlash::Serve(const QString& movie)
{
    m_play = FlashContentServer::Instance().Add(m_token, movie, m_page.toUtf8());
    m_overBound = false;
    m_refused = 0;
}

void CShockwaveFlash::OnRefused(const QUrl& url)
{
    ++m_refused;
    // Said of the first few of a play (a movie may ask again and again).
    if (m_refused <= 8) {
        const QString shown = QString::fromStdString(PrintableText(CutToCharacters(url.toString().toStdString(), 300)));
        const QString prefix = m_logName.isEmpty() ? QString() : m_logName + QStringLiteral(": ");
        qCDebug(lcFlashRuntime).noquote().nospace()
            << prefix << "a request of the Flash movie " << QString::fromStdString(PrintableText(m_movie)) << " for "
            << shown
            << ": refused, a movie reaches only what its view's server serves it";
    }
    if (m_refused == kRefusedRequests + 1)
        OnOverBound(m_play, QStringLiteral("it asked for more than the %1 addresses other than its own a play may")
                                .arg(kRefusedRequests));
}

void CShockwaveFlash::OnOverBound(quint64 play, const QString& why)
{
    const QString movie = QString::fromStdString(m_movie);
    if (play != m_play || movie.isEmpty() || std::exchange(m_overBound, true))
        return;
    m_failed = true;
    if (isSignalConnected(QMetaMethod::fromSignal(&CShockwaveFlash::MovieOverBound))) {
        emit MovieOverBound(why);
        return;
    }
    // Nobody ends the view's process: the movie's player goes (the colour shows), and the movie is named.
    Report(movie, why);
    page()->runJavaScript(QString::fromLatin1(kParkCall));
    emit MovieFailed(why);
}

void CShockwaveFlash::OnMovie(bool plays, const QString& why)
{
    const QString movie = QString::fromStdString(m_movie);
    if (movie.isEmpty())
        return;
    if (plays) {
        m_played = true;
        emit MoviePlays();
        return;
    }
    Report(movie, why);
    emit MovieFailed(why);
}
