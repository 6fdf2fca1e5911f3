#pragma once
// The video zone: a media file, a PPTX presentation or a network stream in the player's media window.
// A clip that ends plays again from the start when the item cycles, else it stays on its first frame.
#include "CMediaPreviewWnd.h"
#include "CZoneDlg.h"

#include <QTimer>

class CVideoZoneDlg : public CZoneDlg {
    Q_OBJECT
public:
    CVideoZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow);

    bool OnInitDialog() override;
    void AfterShow() override;
    // Video stays at the bottom of the zone windows unless it is topmost (raised after showing).
    Stacking PlacementStacking() const override { return Stacking::Bottom; }

    sorvik::CMediaPreviewWnd* MediaWindow() const { return m_media; }
    // The position poll of the running clip (every 100 ms).
    void OnTimer();

protected:
    // The first frame is on show.
    bool ContentPainted() const override;
    // The file or presentation cannot be shown (logged where it failed): the zone keeps what it showed.
    bool ContentFailed() const override { return m_media->CannotShow(); }
    bool ContentFailureLogged() const override { return true; }
    void resizeEvent(QResizeEvent* event) override;

private:
    sorvik::CMediaPreviewWnd* m_media;
    QTimer m_poll;
};
