#pragma once
// The Text Message editor: a line of text shown as a banner over a background colour or picture, with
// font, size, style, colours, behaviour (scroll or stay), direction, fade-edge style, position, speed
// and duration; a live banner preview; saved as one content row of type "1".
#include "BannerPreviewSettings.h"
#include "CDlgContentBase.h"
#include "ContentRecords.h"
#include "EditorControls.h"

class CBannerPreviewWnd;
class ColorPickerButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CDlgTextMessage : public CDlgContentBase {
    Q_OBJECT
public:
    explicit CDlgTextMessage(QWidget* parent = nullptr);
    ~CDlgTextMessage() override;

    int m_nFadeEdge = 0;
    int m_nDirection = 0;
    std::string m_strFontName = "Arial";
    std::string m_strText;
    int m_nBgChoice = 0; // 0 colour, 1 picture
    int m_bBold = 0, m_bItalic = 0, m_bUnderline = 0;
    std::string m_strFontSize = "40";
    int m_iTopPos = 0;
    int m_iScrollSpeed = 4;
    std::string m_strPicture;
    int m_nBehavior = 0;
    int m_iLeftPos = 0;
    std::string m_strPreviewPage;

    // The stored row into the fields (the edit dispatch), and the fields as the row a save writes.
    void SetItem(const TextContent& item);
    TextContent Item() const;

    void Initialise();
    int exec() override;

    void OnPreview();
    void OnApply();
    void OnOkButton();
    void OnBrowsePicture();
    void OnColorChoice();
    void OnPictureChoice();
    void OnFontChange();
    // Checks the fields (returns 0 with a message when one is missing), previews, and writes the row
    // when `write` is set; 1 when the checks passed, whether or not the operator agreed to overwrite.
    int SaveContent(bool write);
    // The sizes of the size list: 8 to 12, the even sizes 14 to 98, 99, then 110 to 150 by 10.
    static std::vector<std::string> FontSizes();

    // What the last preview showed (the banner preview window's settings).
    const BannerPreviewSettings& LastPreview() const { return m_lastPreview; }
    CBannerPreviewWnd* PreviewWindow() const { return m_banner.window; }
    int PreviewCount() const { return m_previewCount; }

private:
    void UpdateData(bool save);
    void FillFontList();
    void FillFontSizes();
    void DeleteTempPage();

    editorcontrols::NameFields m_names;
    QPlainTextEdit* m_editText = nullptr;
    editorcontrols::BackgroundGroup m_bg;
    editorcontrols::BannerControls m_banner; // the banner preview's window is static 1157
    QSpinBox* m_spinDuration = nullptr;
    QPushButton* m_btnPreview = nullptr;
    bool m_initialised = false;
    BannerPreviewSettings m_lastPreview;
    int m_previewCount = 0;
};
