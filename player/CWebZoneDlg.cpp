#include "CWebZoneDlg.h"

#include "CHtmlCtrl.h"
#include "CTestHtmlView.h"
#include "PageAddress.h"
#include "PlayerHost.h"
#include "WebPaintWatch.h"

bool CWebZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    m_view = TakeWebView();
    m_watch = WatchPaint(m_view);
    m_watch->SetDrawnFrom(WebPaintWatch::DrawnFrom::FirstContent);
    m_view->setGeometry(rect());
    if (m_settings.topMost)
        m_view->raise();
    else
        m_view->lower();
    m_view->show();
    Navigate();
    return true;
}

void CWebZoneDlg::Navigate()
{
    // A reused zone may go from a feed page (built from outside content: no script of its own) to a web
    // page (shown as the site is) and back, so the setting follows every item.
    m_view->SetOutsideContent(m_settings.outsideContent);
    m_loading = !m_settings.url.empty();
    // A feed page is loaded once, when its feed has been read or could not be: a second load of the
    // same address while the first is under way would be one load to the engine, and the page's first
    // frame would go unnoticed. Meanwhile the zone keeps what it showed.
    if (m_settings.url.empty() || m_settings.feedPending || m_settings.feedFailed)
        return;
    m_watch->Expect(pageaddress::ToUrl(m_settings.url));
    m_view->SetNoScrollBars(1);
    m_view->SetNo3DBorder(1);
    m_view->SetOpenNewWindow(0);
    m_view->NavigateSilent(1);
    m_view->SetUrl(m_settings.url);
    m_view->SetScrollSteps(m_settings.delay_s);
    m_view->SetLoop(m_settings.autoCycle);
    m_view->SetScrollMode(m_settings.scrollType);
    m_view->OnInitialUpdate();
}

void CWebZoneDlg::Refresh(const ZoneItemSettings& settings)
{
    m_settings = settings;
    Place(PlacementStacking());
    if (!m_view)
        return;
    m_view->setGeometry(rect());
    if (m_settings.url.empty()) {
        m_loading = false;
        m_view->SetUrl({});
        m_view->NavigateUrl("about:blank");
        return;
    }
    Navigate();
}

bool CWebZoneDlg::ContentPainted() const
{
    return !m_view || !m_loading ||
           (!m_settings.feedPending && !m_settings.feedFailed && m_watch->Painted());
}

bool CWebZoneDlg::ContentFailed() const { return m_settings.feedFailed; }

void CWebZoneDlg::HideItem()
{
    hide();
    if (!m_view)
        return;
    m_view->SetUrl({});
    m_view->NavigateUrl("about:blank");
}

void CWebZoneDlg::ReloadWebPage(const std::string& url)
{
    m_settings.url = url;
    if (!m_view)
        return;
    m_loading = !url.empty();
    m_watch->Expect(pageaddress::ToUrl(url));
    m_view->SetUrl(url);
    show();
    m_view->OnInitialUpdate();
}

void CWebZoneDlg::resizeEvent(QResizeEvent*)
{
    if (m_view)
        m_view->setGeometry(rect());
}

bool CHtmlZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    m_control = new CHtmlCtrl(this);
    m_watch = WatchPaint(m_control);
    m_watch->SetDrawnFrom(WebPaintWatch::DrawnFrom::FirstContent);
    m_control->setGeometry(rect());
    m_control->show();
    Navigate();
    PlaceControl();
    return true;
}

void CHtmlZoneDlg::Navigate()
{
    m_watch->Expect(pageaddress::ToUrl(m_settings.htmlPath));
    m_control->Navigate(m_settings.htmlPath);
}

bool CHtmlZoneDlg::ContentPainted() const { return !m_control || m_settings.htmlPath.empty() || m_watch->Painted(); }

void CHtmlZoneDlg::Refresh(const ZoneItemSettings& settings)
{
    m_settings = settings;
    Place(PlacementStacking());
    if (!m_control)
        return;
    Navigate();
    PlaceControl();
    show();
}

void CHtmlZoneDlg::PlaceControl()
{
    m_control->setGeometry(rect());
    if (m_settings.topMost)
        m_control->raise();
    else
        m_control->lower();
    m_control->show();
}

void CHtmlZoneDlg::resizeEvent(QResizeEvent*)
{
    if (m_control)
        m_control->setGeometry(rect());
}
