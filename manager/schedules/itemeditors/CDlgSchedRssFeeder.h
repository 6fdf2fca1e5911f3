#pragma once
// The RSS Feeder item editor: a feed shown as a page, with its address, channel header, font, size,
// text and header colours, scroll type and number of items, its start and duration. The page is written
// to tempr.htm in the base folder and shown in a web view, a second after opening for an item with an
// address and on Preview. The "Addresses2" history is read, never written.
#include "CDlgContentBase.h"
#include "EditorControls.h"
#include "ItemEditorFrame.h"

class CInternetView;
class QFrame;
class QRadioButton;
class QSpinBox;
class RssFeedReader;

class CDlgSchedRssFeeder : public ItemEditorDialog<CDlgContentBase> {
    Q_OBJECT
public:
    explicit CDlgSchedRssFeeder(QWidget* parent = nullptr);

    void Initialise() override;
    void done(int result) override;

    void OnPreview();
    void OnOkButton();

    CInternetView* View() const { return m_view; }
    RssFeedReader* Reader() const { return m_reader; }
    const std::string& PagePath() const { return m_strPagePath; }
    // Previews whose page was shown, and those whose feed could not be read.
    int PagesShown() const { return m_pagesShown; }
    int PreviewsFailed() const { return m_previewsFailed; }

signals:
    // A preview's feed has been handled (shown or failed).
    void PreviewDone(bool shown);

private:
    void ReadControls();

    editorcontrols::FeedPageControls m_feed;
    QRadioButton* m_radio[3] = {};
    QSpinBox* m_spinDuration = nullptr;
    QSpinBox* m_spinItems = nullptr;
    QFrame* m_previewArea = nullptr;
    CInternetView* m_view = nullptr;
    RssFeedReader* m_reader = nullptr;
    std::string m_strPagePath;
    bool m_initialised = false;
    int m_pagesShown = 0;
    int m_previewsFailed = 0;
};
