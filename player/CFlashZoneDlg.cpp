#include "CFlashZoneDlg.h"

#include "CShockwaveFlash.h"
#include "WebPaintWatch.h"

#include <utility>

namespace {
// The page's player has loaded its movie, or was dropped because it could not (the page then shows its
// colour alone), or the page has none.
const QString kMovieLoaded =
    QStringLiteral("(function(){var p=document.querySelector('ruffle-player,ruffle-object');"
                   "if(!p)return document.readyState==='complete';return window.movieReady===true;})()");
} // namespace

CFlashZoneDlg::CFlashZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow) : CZoneDlg(settings, playerWindow)
{}

CFlashZoneDlg::~CFlashZoneDlg()
{
    if (!m_view)
        return;
    delete m_watch;
    CShockwaveFlash* view = std::exchange(m_view, nullptr);
    ReturnFlashView(view);
}

bool CFlashZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    m_view = TakeFlashView();
    m_view->setGeometry(rect());
    m_view->SetQuality(1);
    m_view->SetScaleMode(m_settings.flashKeepAspect ? int(flashruntime::ScaleMode::ShowAll)
                                                    : int(flashruntime::ScaleMode::ExactFit));
    m_view->SetBackgroundColor(flashruntime::FlashColorOf(m_settings.flashBgColor));
    m_watch = new WebPaintWatch(m_view);
    // The movie's first frame is watched for from the moment it starts loading (a view still getting
    // ready starts it once its player is): a view made ahead plays it in the page it has, else the page
    // of the movie is the view's last navigation.
    connect(m_view, &CShockwaveFlash::MovieStarted, m_watch, [this](bool inPage) {
        m_movieStarted = true;
        if (inPage)
            m_watch->ExpectInPage(kMovieLoaded, kRuntimeWait_ms);
        else
            m_watch->Expect(m_view->url(), kMovieLoaded, kRuntimeWait_ms);
    });
    m_view->LoadMovie(0, m_settings.flashPath);
    m_view->show();
    return true;
}

bool CFlashZoneDlg::ContentPainted() const { return !m_watch || m_watch->Painted(); }

bool CFlashZoneDlg::HoldsBack() const
{
    if (!m_view || StagedFor_ms() >= kRuntimeWait_ms)
        return false;
    return m_view->IsPriming() || m_movieStarted;
}

void CFlashZoneDlg::resizeEvent(QResizeEvent*)
{
    if (m_view)
        m_view->setGeometry(rect());
}
