#pragma once
// The Flash and Power Point item editor: a Flash movie item ("7") or a PowerPoint item ("99"), its file,
// start and duration, and for a movie its background colour and whether it keeps its aspect ratio. A
// stored item's file is previewed a second after the editor opens: the movie in the Flash player
// control, the presentation in the presentation area through the PPTX source filter.
#include "CDlgContentBase.h"
#include "FlashPreviewPanel.h"
#include "ItemEditorFrame.h"

class CShockwaveFlash;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;

class CDlgSchedFlash : public ItemEditorDialog<CDlgContentBase> {
    Q_OBJECT
public:
    explicit CDlgSchedFlash(QWidget* parent = nullptr);

    void Initialise() override;

    void OnBrowse();
    void OnOkButton();
    void OnApply();
    // The one-shot preview of the stored file (timer 1).
    void OnTimer();

    CShockwaveFlash* FlashControl() const { return m_preview.Flash(); }
    QFrame* PresentationArea() const { return m_preview.PresentationArea(); }
    bool PresentationRunning() const { return m_preview.PresentationRunning(); }
    int PresentationOpens() const { return m_preview.PresentationOpens(); }
    bool PreviewTimerRunning() const { return m_timerId != 0; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void ReadControls();

    FlashPreviewPanel m_preview; // presentation area 1182
    QLabel* m_filePath = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QSpinBox* m_spinDuration = nullptr;
    bool m_initialised = false;
    int m_timerId = 0;
};
