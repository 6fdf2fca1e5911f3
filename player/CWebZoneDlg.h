#pragma once
// The web zone (web pages and RSS feed pages): the address in a scrolling web view over the zone. One
// web zone serves every page of its zone: a stop hides it (and leaves the page), the next page shows it
// again.
#include "CZoneDlg.h"

class CTestHtmlView;
class CHtmlCtrl;
class WebPaintWatch;

class CWebZoneDlg : public CZoneDlg {
    Q_OBJECT
public:
    CWebZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow) : CZoneDlg(settings, playerWindow) {}

    bool OnInitDialog() override;
    // A reused web item: the new address, scrolling and place, navigated and shown.
    void Refresh(const ZoneItemSettings& settings) override;
    // Hidden, the view leaves its page, so nothing of it runs or plays on.
    void HideItem() override;
    // Gives the view the address again and navigates (a reused web item).
    void ReloadWebPage(const std::string& url);
    CTestHtmlView* View() const { return m_view; }

protected:
    bool ContentPainted() const override;
    // A feed page that could not be made: the window stops waiting at once, without a line of its own.
    bool ContentFailed() const override;
    bool ContentFailureLogged() const override { return m_settings.feedFailed; }
    void resizeEvent(QResizeEvent* event) override;

private:
    void Navigate();
    CTestHtmlView* m_view = nullptr;
    WebPaintWatch* m_watch = nullptr;
    bool m_loading = false;
};

// The HTML-control zone: a page or file shown as it is, without scrolling.
class CHtmlZoneDlg : public CZoneDlg {
    Q_OBJECT
public:
    CHtmlZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow) : CZoneDlg(settings, playerWindow) {}

    bool OnInitDialog() override;
    void Refresh(const ZoneItemSettings& settings) override;
    CHtmlCtrl* Control() const { return m_control; }

protected:
    bool ContentPainted() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceControl();
    void Navigate();
    CHtmlCtrl* m_control = nullptr;
    WebPaintWatch* m_watch = nullptr;
};
