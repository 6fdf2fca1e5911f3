#pragma once
// The web zone (web pages and RSS feed pages): the address in a scrolling web view over the zone. One
// web zone serves every page of its zone: a stop hides it (and leaves the page), the next page shows it
// again.
#include "CZoneDlg.h"

#include <QPixmap>

class CTestHtmlView;
class CHtmlCtrl;
class PageProcessWatch;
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
    // The view shows an operator's page, in the zone's own web profile, its page process watched (a feed
    // page is the player's own, in the default profile beside its pictures and clocks).
    PageProcessWatch* ProcessWatch() const { return m_process; }

protected:
    bool ContentPainted() const override;
    // A feed page that could not be made, or a page whose process was ended before it was drawn: the
    // window stops waiting at once, without a line of its own (the reason is in the log already).
    bool ContentFailed() const override;
    bool ContentFailureLogged() const override { return ContentFailed(); }
    // A page left busy, or still loading its document, is ended (one line names it and why).
    void Leaving() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The view for the current item: an operator's page in a view of the zone's own profile, a feed
    // page in one of the player's; a view of the other kind goes.
    void UseView();
    void Navigate();
    // Sends the view from its page to "about:blank" (the page was not ended).
    void LeavePage();
    // The page's process is about to be ended: its last frame is still in the view.
    void OnPageEnding();
    // The page's process has gone (`pid`).
    void OnPageEnded(qint64 pid);
    // The page process `pid` was there, not answering, when the item was asked for: the page before held
    // the item up (and the item has not been asked for again yet).
    bool HeldUpByPageBefore(qint64 pid) const;

    CTestHtmlView* m_view = nullptr;
    WebPaintWatch* m_watch = nullptr;
    PageProcessWatch* m_process = nullptr;
    bool m_loading = false;
    // The current item's page process ended before the page was drawn: the item never comes in.
    bool m_pageEnded = false;
    // The page left was being ended: the item's page loads once the engine has seen its process go.
    bool m_navigateWhenEnded = false;
    // The page process of the view when the item was asked for, whether a question to it was waiting
    // for its answer then, and whether the item was asked for again after that process ended (it held
    // up the item: the page before was hung).
    qint64 m_pidAtNavigate = 0;
    bool m_stuckAtNavigate = false;
    bool m_askedAgain = false;
    // The item's picture when it came in: kept in place should its process end by itself.
    QPixmap m_shownPicture;
};

// The HTML-control zone: a page or file shown as it is, without scrolling; an operator's page, in the
// zone's own web profile, its page process watched.
class CHtmlZoneDlg : public CZoneDlg {
    Q_OBJECT
public:
    CHtmlZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow) : CZoneDlg(settings, playerWindow) {}

    bool OnInitDialog() override;
    void Refresh(const ZoneItemSettings& settings) override;
    CHtmlCtrl* Control() const { return m_control; }

protected:
    bool ContentPainted() const override;
    bool ContentFailed() const override { return m_pageEnded; }
    bool ContentFailureLogged() const override { return m_pageEnded; }
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceControl();
    void Navigate();
    CHtmlCtrl* m_control = nullptr;
    WebPaintWatch* m_watch = nullptr;
    PageProcessWatch* m_process = nullptr;
    // Its page's process ended before the page was drawn.
    bool m_pageEnded = false;
};
