#pragma once
// The TV zone: a capture device's live picture, always at the bottom of the zone windows.
#include "CCapturePreviewWnd.h"
#include "CZoneDlg.h"

class CTvZoneDlg : public CZoneDlg {
    Q_OBJECT
public:
    CTvZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow);
    ~CTvZoneDlg() override;

    bool OnInitDialog() override;
    Stacking PlacementStacking() const override { return Stacking::Bottom; }
    sorvik::CCapturePreviewWnd* CaptureWindow() const { return m_capture; }

protected:
    // The first frame is on show (or nothing will come: the content could not be opened).
    bool ContentPainted() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    sorvik::CCapturePreviewWnd* m_capture;
};
