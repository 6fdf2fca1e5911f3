#include "CFlashZoneDlg.h"

#include "CShockwaveFlash.h"
#include "FlashProcessWatch.h"
#include "WebPaintWatch.h"

#include <QWebEnginePage>

#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcFlashZone, "sorvik.flashzone", QtInfoMsg)

namespace {
// The page's player has loaded its movie and drawn it on its canvas since the canvas was last sized (an
// opaque canvas not drawn yet is black), or was dropped because it could not play it (the page then
// shows its colour alone), or the page has none; never while the runtime has stopped (the movie is
// started again). A player drawing other than on a plain canvas is not asked about its drawings.
const QString kMovieLoaded =
    QStringLiteral("(function(){if(window.runtimeStopped===true)return false;"
                   "var p=document.querySelector('ruffle-player,ruffle-object');"
                   "if(!p)return document.readyState==='complete';"
                   "return window.movieReady===true&&window.canvasDrawn!==false;})()");
} // namespace

CFlashZoneDlg::CFlashZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow) : CZoneDlg(settings, playerWindow)
{}

CFlashZoneDlg::~CFlashZoneDlg()
{
    if (!m_view)
        return;
    // The watch and the signals go before the view goes back: nothing of it reaches this window again.
    FlashProcessWatch* process = m_process;
    CShockwaveFlash* view = DetachView();
    if (process) {
        // The movie is over: a page its script still holds has its process ended now (the view then goes);
        // else the view settles before it plays another movie (WebViewSpare::ReturnFlash).
        process->Stop();
        if (process->Ending() || process->Gone())
            view->SetPlayFailed();
    }
    ReturnFlashView(view);
}

CShockwaveFlash* CFlashZoneDlg::DetachView()
{
    delete m_watch;
    m_watch = nullptr;
    disconnect(m_view, nullptr, this, nullptr);
    if (m_process) {
        disconnect(m_process, nullptr, this, nullptr);
        disconnect(this, nullptr, m_process, nullptr);
    }
    m_process = nullptr;
    return std::exchange(m_view, nullptr);
}

bool CFlashZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    // A view not ready yet is swapped for the first one ready meanwhile (its movie had not begun in it).
    m_view = TakeFlashView([this](CShockwaveFlash* ready) {
        CShockwaveFlash* waited = DetachView();
        m_view = ready;
        AttachView();
        return waited;
    });
    AttachView();
    return true;
}

void CFlashZoneDlg::AttachView()
{
    m_view->SetLogName(QStringLiteral("zone %1").arg(m_settings.zone));
    m_view->setGeometry(rect());
    if ((m_process = FlashProcessWatch::Of(m_view))) {
        m_process->Start(m_settings.zone, QString::fromStdString(m_settings.flashPath));
        // The movie's picture, for the zone to keep when the process goes: as it came in, and as it was
        // when the process is about to be ended.
        connect(this, &CZoneDlg::Revealed, m_process, [this] {
            if (m_view && m_view->isVisible())
                m_shownPicture = grab();
        });
        connect(m_process, &FlashProcessWatch::EndingSoon, this, [this] {
            if (IsRevealed() && isVisible())
                m_shownPicture = grab();
        });
        connect(m_process, &FlashProcessWatch::Ended, this, [this] {
            m_processEnded = true;
            // On the screen: the zone keeps the movie's last picture (a view whose process has gone shows
            // nothing). Before: the window never comes in.
            if (IsRevealed()) {
                KeepPicture(m_shownPicture);
                m_view->hide();
            }
        });
    }
    m_view->SetQuality(1);
    m_view->SetScaleMode(m_settings.flashKeepAspect ? int(flashruntime::ScaleMode::ShowAll)
                                                    : int(flashruntime::ScaleMode::ExactFit));
    m_view->SetBackgroundColor(flashruntime::FlashColorOf(m_settings.flashBgColor));
    m_watch = WatchPaint(m_view);
    // The movie's first frame is watched for from the moment it starts loading (a view still getting
    // ready starts it once its player is): a view made ahead plays it in the page it has, else the page
    // of the movie is the view's last navigation.
    connect(m_view, &CShockwaveFlash::MovieStarted, m_watch, [this](bool inPage) {
        if (inPage)
            m_watch->ExpectInPage(kMovieLoaded, m_runtimeWait_ms);
        else
            m_watch->Expect(m_view->url(), kMovieLoaded, m_runtimeWait_ms);
    });
    connect(m_view, &CShockwaveFlash::MovieFailed, this, &CFlashZoneDlg::OnMovieFailed);
    connect(m_view, &CShockwaveFlash::MoviePlays, this, [this] { m_played = true; });
    m_view->LoadMovie(0, m_settings.flashPath);
    m_view->show();
}

void CFlashZoneDlg::OnMovieFailed(const QString& why)
{
    if (why != QLatin1String(flashruntime::kRuntimeStopped) || m_failed || m_processEnded || !isVisible())
        return;
    // On the screen already: the zone keeps the window's last picture until the movie's first frame
    // (or until the item's slot ends, when it is given up).
    const bool shown = IsRevealed();
    // A runtime that stopped again before the movie ever played will not play it: given up at once, as
    // one that played is after its restarts (never shown, the zone keeping what it showed).
    const bool hopeless = !m_played && m_restarts >= 1;
    if (shown)
        Restage();
    if (hopeless || m_restarts >= kRestarts) {
        // Given up: the zone window says so once (ContentFailed).
        m_failed = true;
    } else {
        ++m_restarts;
        qCInfo(lcFlashZone).nospace() << "zone " << m_settings.zone
                                      << ": the Flash runtime stopped; the movie starts again";
        // The movie starts loading again, and its first frame is watched for anew (MovieStarted).
        m_view->LoadMovie(0, m_settings.flashPath);
    }
    if (shown)
        BeginReveal();
}

bool CFlashZoneDlg::ContentPainted() const
{
    return !m_failed && !m_processEnded && !(m_process && m_process->Ending()) && (!m_watch || m_watch->Painted());
}

bool CFlashZoneDlg::ContentFailed() const { return m_failed || m_processEnded || (m_watch && m_watch->GaveUp()); }

void CFlashZoneDlg::resizeEvent(QResizeEvent*)
{
    if (m_view)
        m_view->setGeometry(rect());
}
