#pragma once
// The RSS Text editor ("9"): the titles and descriptions of a feed as one line of text scrolling over a
// background colour or picture. The banner preview shows the text built from the fetched feed (a local
// file or an http/https address, fetched and read without blocking the dialog; a later preview or the
// close gives up a reading still running); a feed that cannot be read gives "failed to get the RSS
// source".
#include "BannerPreviewSettings.h"
#include "CDlgContentBase.h"
#include "ContentRecords.h"
#include "EditorControls.h"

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
class RssFeedReader;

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
    void done(int result) override;

    void Preview();
    void OnOkButton();
    void OnApply();
    void OnBrowsePicture();
    void OnColorChoice();
    void OnPictureChoice();
    // False after a refused input; true otherwise (the feed need not be readable).
    bool SaveContent(bool writeDatabase);

    const BannerPreviewSettings& LastPreview() const { return m_lastPreview; }
    CBannerPreviewWnd* PreviewWindow() const { return m_banner.window; }
    int PreviewsShown() const { return m_previewsShown; }
    int PreviewsFailed() const { return m_previewsFailed; }
    RssFeedReader* Reader() const { return m_reader; }

signals:
    void PreviewDone(bool shown);

private:
    void UpdateData(bool save);
    void ShowText(const std::string& text);

    editorcontrols::NameFields m_names;
    HistoryComboBox* m_address = nullptr;
    QRadioButton* m_radioShow[3] = {};
    QSpinBox* m_spinItems = nullptr;
    QLineEdit* m_editPrefix = nullptr;
    QLineEdit* m_editSuffix = nullptr;
    editorcontrols::BackgroundGroup m_bg;
    editorcontrols::BannerControls m_banner; // the delay (hidden) is not exchanged, the Repeat box hidden
    QSpinBox* m_spinDuration = nullptr;
    RssFeedReader* m_reader = nullptr;
    bool m_initialised = false;
    BannerPreviewSettings m_lastPreview;
    int m_previewsShown = 0;
    int m_previewsFailed = 0;
};
