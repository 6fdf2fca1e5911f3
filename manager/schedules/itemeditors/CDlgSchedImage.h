#pragma once
// The Image item editor: a picture item's foreground and background pictures or colour, its transition
// effect with its parameters, its start and duration; previewed as the transition page in a web view.
#include "CDlgContentBase.h"
#include "EditorControls.h"
#include "ItemEditorFrame.h"

class CInternetView;
class ColorPickerButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CDlgSchedImage : public ItemEditorDialog<CDlgContentBase> {
    Q_OBJECT
public:
    explicit CDlgSchedImage(QWidget* parent = nullptr);
    ~CDlgSchedImage() override;

    void SetValues(const ZoneItemEditorValues& values);

    void Initialise() override;
    void done(int result) override;

    void OnPreview();
    void OnOkButton();
    void OnColorChoice();
    void OnPictureChoice();
    void OnBrowseBgPicture();
    void OnBrowseFgPicture();
    void OnEffectChange();
    void WritePreviewPage();

    CInternetView* PreviewView() const { return m_pPreview; }
    int PageWrites() const { return m_pageWrites; }
    const std::string& PagePath() const { return m_strPreviewPage; }

protected:

private:
    void UpdateData(bool save);

    std::string m_strPreviewPage;
    editorcontrols::ForegroundGroup m_fg;
    editorcontrols::BackgroundGroup m_bg;
    QSpinBox* m_spinDuration = nullptr;
    QCheckBox* m_chkRepeat = nullptr;
    editorcontrols::EffectGroup m_effect;
    QFrame* m_previewArea = nullptr;
    CInternetView* m_pPreview = nullptr;
    bool m_initialised = false;
    bool m_ready = false;
    int m_pageWrites = 0;
};
