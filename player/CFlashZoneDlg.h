#pragma once
// The Flash zone: the movie plays in the shared Flash player control (CShockwaveFlash, the Ruffle web
// build in a web view, render/), fitted or stretched over the zone's background colour. A movie that
// cannot be played leaves the zone in its background colour. The view is one the player made ahead; when
// the window goes the view goes back to the player for the next Flash window.
#include "CZoneDlg.h"

#include <QElapsedTimer>

class CShockwaveFlash;
class WebPaintWatch;

class CFlashZoneDlg : public CZoneDlg {
    Q_OBJECT
public:
    CFlashZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow);
    ~CFlashZoneDlg() override;

    bool OnInitDialog() override;
    CShockwaveFlash* View() const { return m_view; }

    // How long a window waits for a Flash player that is still getting ready (the runtime being compiled)
    // before it shows the zone's colour.
    static constexpr int kRuntimeWait_ms = 20000;

protected:
    // The movie has its first picture (or cannot be played and the zone shows its colour).
    bool ContentPainted() const override;
    // The view's player is still getting ready, or the movie it then started is still within its time
    // for a first frame: the zone keeps what it shows meanwhile.
    bool HoldsBack() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CShockwaveFlash* m_view = nullptr;
    WebPaintWatch* m_watch = nullptr;
    QElapsedTimer m_movieStarted;
};
