#pragma once
// The Flash zone: the movie plays in the shared Flash player control (CShockwaveFlash, the Ruffle web
// build in a web view, render/), fitted or stretched over the zone's background colour. A movie that
// cannot be played leaves the zone in its background colour.
#include "CZoneDlg.h"

class CShockwaveFlash;
class WebPaintWatch;

class CFlashZoneDlg : public CZoneDlg {
    Q_OBJECT
public:
    CFlashZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow);
    ~CFlashZoneDlg() override;

    bool OnInitDialog() override;
    CShockwaveFlash* View() const { return m_view; }

protected:
    // The movie has its first picture (or cannot be played and the zone shows its colour).
    bool ContentPainted() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CShockwaveFlash* m_view = nullptr;
    WebPaintWatch* m_watch = nullptr;
};
