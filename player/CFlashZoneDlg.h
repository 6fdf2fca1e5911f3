#pragma once
// The Flash zone: the movie plays in the shared Flash player control (CShockwaveFlash, the Ruffle web
// build in a web view, render/), fitted or stretched over the zone's background colour. A movie that
// cannot be played leaves the zone in its background colour. The view is one the player made ahead; when
// the window goes the view goes back to the player for the next Flash window.
//
// A runtime that stops (its panic) is never shown: the movie is started again, up to kRestarts times,
// the zone keeping what it showed (its last picture, once on the screen) until the movie's first frame;
// then the item is given up (the zone keeps what it showed, one log line); a movie that never played is
// given up when the runtime stops a second time.
//
// The view's page process is watched while the movie plays (FlashProcessWatch): a movie that takes it past
// its bound has it ended, and the zone keeps the movie's last picture (or, before its first frame, what it
// showed) until its next item. When the window goes, the view goes back still watched: it plays another
// movie only once it has settled (its page answers, its process at rest), and a script that holds it then
// has its process ended, naming this window's movie. Every movie that does not play as it should is named in one line with the
// zone (CShockwaveFlash, FlashProcessWatch), and the window adds none of its own.
#include "CZoneDlg.h"

class CShockwaveFlash;
class FlashProcessWatch;
class WebPaintWatch;

class CFlashZoneDlg : public CZoneDlg {
    Q_OBJECT
public:
    CFlashZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow);
    ~CFlashZoneDlg() override;

    bool OnInitDialog() override;
    CShockwaveFlash* View() const { return m_view; }
    // How often the movie was started again after its runtime stopped.
    int Restarts() const { return m_restarts; }

    // How long a window waits for its movie's first frame once the movie has started loading (the player
    // still getting ready, the runtime being compiled, included) before it gives the item up: a movie
    // that cannot play says so at once, so only a runtime that hangs or a machine far too busy reaches it.
    static constexpr int kRuntimeWait_ms = 20000;
    // Another bound than kRuntimeWait_ms for this window's movie (tests on a machine busier than a display
    // computer); set before OnInitDialog.
    void SetRuntimeWait(int ms) { m_runtimeWait_ms = ms; }
    // How often a movie whose runtime stopped is started again before the item is given up.
    static constexpr int kRestarts = 2;

protected:
    // The movie has its first picture (or cannot be played and the zone shows its colour).
    bool ContentPainted() const override;
    // The movie's player never got its first picture, or its runtime kept stopping, or its process was
    // ended.
    bool ContentFailed() const override;
    // The runtime's stops and an ended process have been named with the movie.
    bool ContentFailureLogged() const override { return m_failed || m_processEnded; }
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnMovieFailed(const QString& why);
    // The window plays its movie in m_view: its paint, its process and its movie's signals watched.
    void AttachView();
    // The window lets go of its view (nothing of it reaches the window again), and gives it.
    CShockwaveFlash* DetachView();

    CShockwaveFlash* m_view = nullptr;
    WebPaintWatch* m_watch = nullptr;
    FlashProcessWatch* m_process = nullptr;
    // The movie's picture when its process was about to be ended.
    QPixmap m_shownPicture;
    bool m_processEnded = false;
    int m_restarts = 0;
    int m_runtimeWait_ms = kRuntimeWait_ms;
    bool m_failed = false;
    bool m_played = false; // the movie has played in this window at least once
};
