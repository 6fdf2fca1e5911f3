#pragma once
// The Flash and Power Point editor: one dialog for Flash movies ("7") and PowerPoint presentations
// ("99"). The operator picks the file, names the item, sets its duration and, for a movie, its
// background colour and whether it keeps its aspect ratio; the movie plays in the Flash player control,
// a presentation in the presentation area through the PPTX source filter.
#include "CDlgContentBase.h"
#include "EditorControls.h"
#include "ContentRecords.h"
#include "FlashPreviewPanel.h"

class CShockwaveFlash;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CDlgFlash : public CDlgContentBase {
    Q_OBJECT
public:
    explicit CDlgFlash(QWidget* parent = nullptr);
    ~CDlgFlash() override;

    // The opener's two switches: Power Point mode (0 Flash, 1 Power Point) and which preview shows.
    int m_bPowerPoint = 0;
    void UsePresentationPreview() { m_bPresentationPreview = 1; }
    void UseFlashPlayer() { m_bPresentationPreview = 0; }

    std::string m_strFilePath;
    int m_bKeepAspect = 1;

    void SetItem(const FlashContent& item);
    void SetItem(const PowerPointContent& item);
    FlashContent FlashItem() const;
    PowerPointContent PowerPointItem() const;

    void Initialise();
    int exec() override;

    void OnBrowse();
    void OnOkButton();
    void OnApply();
    // The one-shot preview of the stored file (timer 1, a second after an existing item opens).
    void OnTimer();

    CShockwaveFlash* FlashControl() const { return m_preview.Flash(); }
    QFrame* PresentationArea() const { return m_preview.PresentationArea(); }
    QLabel* PresentationWords() const { return m_preview.PresentationWords(); }
    bool PresentationRunning() const { return m_preview.PresentationRunning(); }
    int PresentationOpens() const { return m_preview.PresentationOpens(); }

private:
    void UpdateData(bool save);
    bool SaveContent(bool okButton);

    int m_bPresentationPreview = 1;
    editorcontrols::NameFields m_names;
    QLabel* m_filePath = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    FlashPreviewPanel m_preview; // presentation area 1181
    QSpinBox* m_spinDuration = nullptr;
    bool m_initialised = false;
    int m_timerId = 0;

    void timerEvent(QTimerEvent* event) override;
};
