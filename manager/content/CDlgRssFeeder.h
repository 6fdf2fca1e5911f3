#pragma once
// The RSS Feeder editor ("8"): a feed shown as a page (tempr.htm in the base folder) with a channel
// header, font, size, text and header colours, a number of items and a scroll type. Preview fetches the
// feed (a local file or an http/https address) and makes its page without blocking the dialog (a later
// Preview or the close gives it up) and shows the page; a feed that cannot be read leaves the preview as
// it was, without a message.
#include "CDlgContentBase.h"
#include "ContentRecords.h"
#include "EditorControls.h"

class CInternetView;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class RssFeedReader;

class CDlgRssFeeder : public CDlgContentBase {
    Q_OBJECT
public:
    explicit CDlgRssFeeder(QWidget* parent = nullptr);
    ~CDlgRssFeeder() override;

    std::string m_strAddress;
    std::string m_strFontName = "Arial";
    std::string m_strFontSize = "20";
    std::string m_strPagePath;
    int m_nScrollType = 1;
    int m_nFeedItems = 5;
    std::string m_strChannelHeader;
    int m_nRefresh_s = 0;
    Rgb m_crText{0, 0, 0};
    Rgb m_crHeader{0, 0, 255};

    void SetItem(const RssFeederContent& item);
    RssFeederContent Item() const;

    void Initialise();
    int exec() override;
    void done(int result) override;

    void OnPreview();
    void OnOkButton();
    void OnApply();
    // False when the name is missing; true otherwise, whatever the database did.
    bool SaveContent(bool writeDatabase);

    CInternetView* View() const { return m_view; }
    RssFeedReader* Reader() const { return m_reader; }
    // Previews whose feed was read and whose page was shown.
    int PagesShown() const { return m_pagesShown; }
    int PreviewsFailed() const { return m_previewsFailed; }

signals:
    // A preview's feed has been handled (shown or failed).
    void PreviewDone(bool shown);

private:
    void UpdateData(bool save);

    editorcontrols::NameFields m_names;
    editorcontrols::FeedPageControls m_feed;
    QFrame* m_previewArea = nullptr;
    QRadioButton* m_radio[3] = {};
    QSpinBox* m_spinDuration = nullptr;
    QSpinBox* m_spinItems = nullptr;
    QSpinBox* m_spinRefresh = nullptr;
    CInternetView* m_view = nullptr;
    RssFeedReader* m_reader = nullptr;
    bool m_initialised = false;
    int m_pagesShown = 0;
    int m_previewsFailed = 0;
};
