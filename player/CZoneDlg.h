#pragma once
// Base of the zone windows: a frameless child of the player window that covers its zone rectangle and
// stacks itself by its topmost setting (topmost: above the other zone windows; else at the bottom,
// just above the player's background).
#include "ZoneItemSettings.h"

#include <QWidget>

class CZoneDlg : public QWidget {
    Q_OBJECT
public:
    CZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow);

    const ZoneItemSettings& Settings() const { return m_settings; }
    // Refreshes a reused item with new settings (image, clock, HTML control) and shows it again.
    virtual void Refresh(const ZoneItemSettings& settings);
    // Hides a reused item.
    virtual void HideItem() { hide(); }

    enum class Stacking { Top, Bottom };
    void Place(Stacking stacking);
    Stacking DefaultStacking() const { return m_settings.topMost ? Stacking::Top : Stacking::Bottom; }

protected:
    ZoneItemSettings m_settings;
};
