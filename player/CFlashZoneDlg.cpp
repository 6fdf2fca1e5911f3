#include "CFlashZoneDlg.h"

#include "CShockwaveFlash.h"

CFlashZoneDlg::CFlashZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow) : CZoneDlg(settings, playerWindow)
{}

CFlashZoneDlg::~CFlashZoneDlg() = default;

bool CFlashZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    m_view = new CShockwaveFlash(this);
    m_view->setGeometry(rect());
    m_view->SetQuality(1);
    m_view->SetScaleMode(m_settings.flashKeepAspect ? int(flashruntime::ScaleMode::ShowAll)
                                                    : int(flashruntime::ScaleMode::ExactFit));
    m_view->SetBackgroundColor(flashruntime::FlashColorOf(m_settings.flashBgColor));
    m_view->LoadMovie(0, m_settings.flashPath);
    m_view->show();
    return true;
}

void CFlashZoneDlg::resizeEvent(QResizeEvent*)
{
    if (m_view)
        m_view->setGeometry(rect());
}
