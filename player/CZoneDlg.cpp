#include "CZoneDlg.h"

CZoneDlg::CZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow)
    : QWidget(playerWindow), m_settings(settings)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void CZoneDlg::Refresh(const ZoneItemSettings& settings)
{
    m_settings = settings;
    Place(DefaultStacking());
}

void CZoneDlg::Place(Stacking stacking)
{
    const ZoneRect& r = m_settings.rect;
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (stacking == Stacking::Top)
        raise();
    else
        lower();
    show();
}
