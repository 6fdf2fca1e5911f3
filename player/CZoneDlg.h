#pragma once
// Base of the zone windows: a frameless child of the player window that covers its zone rectangle and
// stacks itself by its topmost setting (topmost: above the other zone windows; else at the bottom,
// just above the player's background). Overlay texts stay above every other zone window.
#include "ZoneItemSettings.h"

#include <QWidget>

class CZoneDlg : public QWidget {
    Q_OBJECT
public:
    CZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow);

    const ZoneItemSettings& Settings() const { return m_settings; }
    // Builds the window's content from its settings and places it; false when it cannot show anything
    // (the window then stays as an empty window in its zone).
    virtual bool OnInitDialog();
    // The step after the window has been shown (a topmost video or an overlay is stacked again).
    virtual void AfterShow() {}
    // Refreshes a reused item with new settings (image, clock, HTML control) and shows it again.
    virtual void Refresh(const ZoneItemSettings& settings);
    // Hides a reused item.
    virtual void HideItem() { hide(); }

    enum class Stacking { Top, Bottom };
    void Place(Stacking stacking);
    // Raises the overlay texts among the player's zone windows again (in their own order), after a
    // window has been raised above them.
    void KeepOverlaysOnTop();
    bool IsOverlay() const { return m_settings.kind == ZoneKind::Overlay && m_settings.overlay == 1; }
    Stacking DefaultStacking() const { return m_settings.topMost ? Stacking::Top : Stacking::Bottom; }
    // Where the window stacks itself when it is placed (each kind has its rule).
    virtual Stacking PlacementStacking() const { return DefaultStacking(); }

    int ZoneWidth() const { return m_settings.rect.right - m_settings.rect.left; }
    int ZoneHeight() const { return m_settings.rect.bottom - m_settings.rect.top; }

protected:
    void paintEvent(QPaintEvent* event) override;

    ZoneItemSettings m_settings;
};
