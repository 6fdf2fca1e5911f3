#pragma once
// The Flash zone: the movie plays in the shared Flash player control (CShockwaveFlash, the Ruffle web
// build in a web view, render/), fitted or stretched over the zone's background colour. A movie that
// cannot be played leaves the zone in its background colour. The view is one the player made ahead; when
// the window goes the view goes back to the player for the next Flash window.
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

    // How long a window waits for its movie's first frame (the player still getting ready, the runtime
    // being compiled, included) before it shows the zone's colour: a movie that cannot play says so at
    // once, so only a runtime that hangs or a machine far too busy reaches it.
    static constexpr int kRuntimeWait_ms = 20000;

protected:
    // The movie has its first picture (or cannot be played and the zone shows its colour).
    bool ContentPainted() const override;
    // The view's player is still getting ready, or the movie it then started has no first frame yet: the
    // zone keeps what it shows meanwhile (up to kRuntimeWait_ms). A late movie never shows the zone's
    // colour before its first picture.
    bool HoldsBack() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CShockwaveFlash* m_view = nullptr;
    WebPaintWatch* m_watch = nullptr;
    bool m_movieStarted = false;
};
