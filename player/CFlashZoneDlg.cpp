#include "CFlashZoneDlg.h"

#include "CShockwaveFlash.h"
#include "WebPaintWatch.h"

namespace {
// The page's player has loaded its movie, or was dropped because it could not (the page then shows its
// colour alone), or the page has none.
const QString kMovieLoaded =
    QStringLiteral("(function(){var p=document.querySelector('ruffle-player,ruffle-object');"
                   "if(!p)return document.readyState==='complete';return window.movieReady===true;})()");
} // namespace

CFlashZoneDlg::CFlashZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow) : CZoneDlg(settings, playerWindow)
{}

CFlashZoneDlg::~CFlashZoneDlg() = default;

bool CFlashZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    m_view = TakeFlashView();
    m_view->setGeometry(rect());
    m_view->SetQuality(1);
    m_view->SetScaleMode(m_settings.flashKeepAspect ? int(flashruntime::ScaleMode::ShowAll)
                                                    : int(flashruntime::ScaleMode::ExactFit));
    m_view->SetBackgroundColor(flashruntime::FlashColorOf(m_settings.flashBgColor));
    m_view->LoadMovie(0, m_settings.flashPath);
    m_watch = new WebPaintWatch(m_view);
    // A view made ahead plays the movie in the page it has; else the page of the movie is the view's
    // last navigation.
    if (m_view->LoadedInPlace())
        m_watch->ExpectInPage(kMovieLoaded);
    else
        m_watch->Expect(m_view->url(), kMovieLoaded);
    m_view->show();
    return true;
}

bool CFlashZoneDlg::ContentPainted() const { return !m_watch || m_watch->Painted(); }

void CFlashZoneDlg::resizeEvent(QResizeEvent*)
{
    if (m_view)
        m_view->setGeometry(rect());
}
