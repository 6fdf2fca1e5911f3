#pragma once
// The Image editor: a foreground picture shown over a background colour or picture, switched by a
// transition effect with up to four parameters; previewed as an HTML page in a web view; saved as
// one content row of type "0".
#include "CDlgContentBase.h"
#include "ContentRecords.h"
#include "EditorControls.h"

class CInternetView;
class ColorPickerButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CDlgImage : public CDlgContentBase {
    Q_OBJECT
public:
    explicit CDlgImage(QWidget* parent = nullptr);
    ~CDlgImage() override;

    int m_nEffect = -1;
    int m_nBgChoice = -1; // 0 picture, 1 colour
    int m_nParam1 = -1, m_nParam2 = -1, m_nParam3 = -1, m_nParam4 = -1;
    std::string m_strPreviewPage;

    void SetItem(const ImageContent& item);
    ImageContent Item() const;

    void Initialise();
    int exec() override;
    void done(int result) override;

    void OnPreview();
    void OnApply();
    void OnOkButton();
    void OnBrowseFgPicture();
    void OnBrowseBgPicture();
    void OnPictureChoice();
    void OnColorChoice();
    void OnEffectChange();
    int SaveContent(bool write);
    // Writes the preview page of the current fields to temp.htm in the base folder.
    void WritePreviewPage();

    // The web view of the preview and how often the page was written.
    CInternetView* PreviewView() const { return m_pPreview; }
    int PageWrites() const { return m_pageWrites; }

    // The labels of the four parameter pairs that show now ("" for a hidden pair).
    std::vector<std::string> VisibleParameterLabels() const;

protected:
private:
    void UpdateData(bool save);
    void DeletePreviewPage();

    editorcontrols::NameFields m_names;
    editorcontrols::ForegroundGroup m_fg;
    editorcontrols::BackgroundGroup m_bg;
    QSpinBox* m_spinDuration = nullptr;
    QCheckBox* m_chkRepeat = nullptr;
    editorcontrols::EffectGroup m_effect; // parameter pairs 1 to 4: lists 1030, 1031, 1033, 1032
    QFrame* m_previewArea = nullptr;
    bool m_initialised = false;
    bool m_ready = false;
    CInternetView* m_pPreview = nullptr; // a child: it goes with the dialog
    int m_pageWrites = 0;
};
