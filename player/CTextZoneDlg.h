#pragma once
// The text zone and the overlay text: the banner's video drawn into the zone window itself. An overlay
// goes above the other zone windows and ends itself after its display time.
#include "CBannerPreviewWnd.h"
#include "CZoneDlg.h"

#include <QTimer>

#include <functional>

class CTextZoneDlg : public CZoneDlg {
    Q_OBJECT
public:
    // overlayDone: told the zone number when an overlay's display time is over.
    CTextZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow,
                 std::function<void(int zone)> overlayDone = {});
    ~CTextZoneDlg() override;

    bool OnInitDialog() override;
    void AfterShow() override;
    Stacking PlacementStacking() const override { return m_settings.overlay ? Stacking::Top : Stacking::Bottom; }

    CBannerPreviewWnd& Banner() { return m_banner; }
    // The marquee's font style for the item's flags: underline wins over bold and italic.
    static int32_t FontStyle(int32_t bold, int32_t italic, int32_t underline);
    // The overlay's display timer (timer 10 of the old design).
    void OnTimer();

protected:
    // The banner's first frame is on show (or its graph could not be made).
    bool ContentPainted() const override;

private:
    CBannerPreviewWnd m_banner{nullptr, BannerHost::PlayerZone()}; // no window of its own is shown
    QTimer m_overlayTimer;
    std::function<void(int)> m_overlayDone;
};
