#pragma once
// The RSS Text editor ("9"): the titles and descriptions of a feed as one line of text scrolling over a
// background colour or picture. The banner preview shows the text built from the fetched feed (a local
// file or an http/https address, fetched without blocking the dialog); a feed that cannot be read
// gives "failed to get the RSS source".
#include "BannerPreviewSettings.h"
#include "CDlgContentBase.h"
#include "ContentRecords.h"

class CBannerPreviewWnd;
class ColorPickerButton;
class HistoryComboBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class RssFeedLoader;

class CDlgRssText : public CDlgContentBase {
    Q_OBJECT
public:
    explicit CDlgRssText(QWidget* parent = nullptr, int templateId = 392);
    ~CDlgRssText() override;

    int m_nBgMode = 0; // 0 colour, 1 picture
    int m_nBehavior = 0;
    int m_iScrollSpeed = 2;
    int m_iTopPos = 0;
    int m_iLeftPos = 0;
    int m_bBold = 0, m_bItalic = 0, m_bUnderline = 0;
    int m_nFeedItems = 5;
    std::string m_strTitlePrefix = "[";
    std::string m_strTitleSuffix = "] ";
    int m_nShowMode = 0; // 0 title and description, 1 title only, 2 description only
    std::string m_strAddress;
    int m_nDirection = 0;
    int m_nTextStyle = 0;
    std::string m_strFontSize = "40";
    std::string m_strFontName = "Arial";

    void SetItem(const RssTextContent& item);
    RssTextContent Item() const;

    void Initialise();
    int exec() override;

    void Preview();
    void OnOkButton();
    void OnApply();
    void OnBrowsePicture();
    void OnColorChoice();
    void OnPictureChoice();
    // False after a refused input; true otherwise (the feed need not be readable).
    bool SaveContent(bool writeDatabase);

    const BannerPreviewSettings& LastPreview() const { return m_lastPreview; }
    CBannerPreviewWnd* PreviewWindow() const { return m_wndPreview; }
    int PreviewsShown() const { return m_previewsShown; }
    int PreviewsFailed() const { return m_previewsFailed; }

signals:
    void PreviewDone(bool shown);

private:
    void UpdateData(bool save);
    void ShowText(const std::string& text);

    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editDesc = nullptr;
    HistoryComboBox* m_address = nullptr;
    QRadioButton* m_radioShow[3] = {};
    QSpinBox* m_spinItems = nullptr;
    QLineEdit* m_editPrefix = nullptr;
    QLineEdit* m_editSuffix = nullptr;
    QRadioButton* m_radioColor = nullptr;
    QRadioButton* m_radioPicture = nullptr;
    ColorPickerButton* m_bgPicker = nullptr;
    QLabel* m_picturePath = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    ColorPickerButton* m_fgPicker = nullptr;
    QComboBox* m_cboFont = nullptr;
    QComboBox* m_cboSize = nullptr;
    QPushButton* m_chkBold = nullptr;
    QPushButton* m_chkItalic = nullptr;
    QPushButton* m_chkUnderline = nullptr;
    QComboBox* m_cboBehavior = nullptr;
    QComboBox* m_cboFadeEdge = nullptr;
    QComboBox* m_cboDirection = nullptr;
    QSpinBox* m_spinLeft = nullptr;
    QSpinBox* m_spinTop = nullptr;
    QSpinBox* m_spinSpeed = nullptr;
    QSpinBox* m_spinDuration = nullptr;
    QSpinBox* m_spinDelay = nullptr;  // hidden, not exchanged
    QCheckBox* m_chkRepeat = nullptr; // hidden
    CBannerPreviewWnd* m_wndPreview = nullptr;
    RssFeedLoader* m_loader = nullptr;
    bool m_initialised = false;
    BannerPreviewSettings m_lastPreview;
    int m_previewsShown = 0;
    int m_previewsFailed = 0;
};
