#pragma once
// Base of the image and clock zone windows: a generated page in a web view that covers the zone (one
// pixel beyond it on the left and top, which hides the view's edge). Each build writes a new page file
// and navigates to it; a stopped zone is hidden and shown again by the next command for it.
#include "CZoneDlg.h"
#include "ZonePageFiles.h"

class CTestHtmlView;
class WebPaintWatch;

class CPageZoneDlg : public CZoneDlg {
    Q_OBJECT
public:
    CPageZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow, const QString& tempFolder,
                 const QString& filePrefix);

    bool OnInitDialog() override;
    void Refresh(const ZoneItemSettings& settings) override;

    CTestHtmlView* View() const { return m_view; }
    // The page on show.
    const QString& PagePath() const { return m_pages.Current(); }

protected:
    // Writes the page for the current settings; false when it could not be written.
    virtual bool BuildPage(const std::string& path) = 0;
    // The colour the page is drawn on (its own background colour).
    virtual uint32_t PageColour() const = 0;
    // A script asked in the loaded page until it answers true, before the page counts as drawn (none:
    // drawn once loaded).
    virtual QString ReadyScript() const { return {}; }
    bool ContentPainted() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceView();
    bool Build();
    void Navigate();

    CTestHtmlView* m_view = nullptr;
    WebPaintWatch* m_watch = nullptr;
    ZonePageFiles m_pages;
};

// The picture zone: a picture over a background picture or colour, switched in with its transition. A
// picture the engine cannot read is taken out of the page before it is shown, with the black under it.
class CImageZoneDlg : public CPageZoneDlg {
    Q_OBJECT
public:
    CImageZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow, const QString& tempFolder)
        : CPageZoneDlg(settings, playerWindow, tempFolder, "E")
    {}

protected:
    bool BuildPage(const std::string& path) override;
    uint32_t PageColour() const override { return m_settings.imageBgColor; }
    // A picture that cannot be read leaves the zone in its background colour, not a broken picture on
    // black.
    QString ReadyScript() const override;
};

// The clock zone: date, time and weekday on a background picture or colour.
class CClockZoneDlg : public CPageZoneDlg {
    Q_OBJECT
public:
    CClockZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow, const QString& tempFolder)
        : CPageZoneDlg(settings, playerWindow, tempFolder, "C")
    {}

protected:
    bool BuildPage(const std::string& path) override;
    uint32_t PageColour() const override { return m_settings.clockBgColor; }
};
