#include "CWebZoneDlg.h"

#include "CHtmlCtrl.h"
#include "CTestHtmlView.h"

bool CWebZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    m_view = new CTestHtmlView(this);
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
    if (m_settings.url.empty())
        return;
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
        m_view->SetUrl({});
        m_view->NavigateUrl("about:blank");
        return;
    }
    Navigate();
}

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
    m_control->setGeometry(rect());
    m_control->show();
    m_control->Navigate(m_settings.htmlPath);
    PlaceControl();
    return true;
}

void CHtmlZoneDlg::Refresh(const ZoneItemSettings& settings)
{
    m_settings = settings;
    Place(PlacementStacking());
    if (!m_control)
        return;
    m_control->Navigate(m_settings.htmlPath);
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
