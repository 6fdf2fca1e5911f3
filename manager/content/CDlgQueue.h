#pragma once
// The Queue editor: a queue-ticket display, the ticket calls of a counter service as a stack of text
// lines (older calls in the previous colour, the newest in the current colour) over a background colour
// or picture, with an optional icon beside the newest line. The preview draws the controls' state on the
// 800 x 600 queue canvas every 15 ms. The item is stored with the RSS text code "9".
#include "CDlgContentBase.h"
#include "EditorControls.h"
#include "ContentRecords.h"
#include "QueuePreview.h"

class ColorPickerButton;
class CQueueCanvas;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CDlgQueue : public CDlgContentBase {
    Q_OBJECT
public:
    static constexpr int kFrameTimer_ms = 15;
    static constexpr int kPictureTimer_ms = 400;

    explicit CDlgQueue(QWidget* parent = nullptr);
    ~CDlgQueue() override;

    Rgb m_crPrevious{255, 0, 0};
    Rgb m_crCurrent{255, 0, 0};
    std::string m_strFontName = "Arial";
    std::string m_strFontSize = "48";
    std::string m_strTicketText = "Ticket # Please go to ";
    std::string m_strCounterText = "Counter #";
    int m_nLines = 5;
    int m_nBgMode = 1; // read at opening: non-zero opens in Picture mode
    std::string m_strPicture;
    int m_bBold = 0, m_bItalic = 0, m_bUnderline = 0;
    int m_nX = 0, m_nY = 0;
    int m_nLineSpace = 0;
    int m_bShowIcon = 0;

    QueueContent Item() const;

    void Initialise();
    int exec() override;

    void OnOkButton();
    void OnApply();
    void OnBrowse();
    void OnShowIcon();
    // One preview frame: the controls' state drawn and shown.
    void OnFrame();
    // The controls' state as the preview reads it.
    queuepreview::State PreviewState() const;

    CQueueCanvas* Canvas() const { return m_canvas; }
    const std::vector<queuepreview::Line>& LastLines() const { return m_lastLines; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void UpdateData(bool save);
    bool SaveContent();

    editorcontrols::NameFields m_names;
    QRadioButton* m_radioPicture = nullptr;
    QRadioButton* m_radioColor = nullptr;
    QLabel* m_picturePath = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    ColorPickerButton* m_bgPicker = nullptr;
    QComboBox* m_cboFont = nullptr;
    QComboBox* m_cboSize = nullptr;
    QPushButton* m_chkBold = nullptr;
    QPushButton* m_chkItalic = nullptr;
    QPushButton* m_chkUnderline = nullptr;
    QLineEdit* m_editTicket = nullptr;
    QLineEdit* m_editCounter = nullptr;
    ColorPickerButton* m_prevPicker = nullptr;
    ColorPickerButton* m_currPicker = nullptr;
    QSpinBox* m_spinLines = nullptr;
    QSpinBox* m_spinX = nullptr;
    QSpinBox* m_spinY = nullptr;
    QSpinBox* m_spinLineSpace = nullptr;
    QCheckBox* m_chkIcon = nullptr;
    QSpinBox* m_spinDuration = nullptr;
    QFrame* m_previewArea = nullptr;
    CQueueCanvas* m_canvas = nullptr;
    bool m_initialised = false;
    int m_frameTimer = 0;
    int m_pictureTimer = 0;
    std::vector<queuepreview::Line> m_lastLines;
};
