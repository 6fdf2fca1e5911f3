#include "CZoneDlg.h"

#include <QPainter>

CZoneDlg::CZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow)
    : QWidget(playerWindow), m_settings(settings)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // Sized to its zone from the start, so the content is built at its final size.
    const ZoneRect& r = m_settings.rect;
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool CZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    return true;
}

void CZoneDlg::Refresh(const ZoneItemSettings& settings)
{
    m_settings = settings;
    Place(PlacementStacking());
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
    KeepOverlaysOnTop();
}

void CZoneDlg::KeepOverlaysOnTop()
{
    QWidget* player = parentWidget();
    if (!player)
        return;
    // A copy: raising reorders the player's children.
    const QObjectList windows = player->children();
    for (QObject* child : windows)
        if (auto* zone = qobject_cast<CZoneDlg*>(child); zone && zone->IsOverlay())
            zone->raise();
}

void CZoneDlg::paintEvent(QPaintEvent*)
{
    // What the content does not cover stays black.
    QPainter(this).fillRect(rect(), Qt::black);
}
