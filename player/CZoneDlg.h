#pragma once
// Base of the zone windows: a frameless child of the player window that covers its zone rectangle and
// stacks itself by its topmost setting (topmost: above the other zone windows; else at the bottom,
// just above the player's background). Overlay texts stay above every other zone window.
//
// A window prepares its content off the screen (stacked in its place, but beyond the player window's
// right edge) and comes into its zone only when the content has its first frame (ContentPainted): no
// timer brings in a window whose content is not drawn. Meanwhile the zone keeps the last picture of what
// it showed before (ZoneHandover), so a switch shows neither a blank page nor the background. An item
// whose first frame does not come before its slot ends (the window is stopped, replaced or goes) leaves
// the zone as it was, and one line in the log; so does one still waiting after kDrawnLimit_ms, which
// goes on waiting (the line is not written again for that item).
//
// Web views' paint watches are made through the window (WatchPaint): they are halted while the window
// is hidden and go before its views, so nothing of a page that goes calls back into the window.
#include "ZoneItemSettings.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class CShockwaveFlash;
class CTestHtmlView;
class QWebEngineView;
class WebPaintWatch;
class PageProcessWatch;
class QWebEngineProfile;
class SiteProfiles;
class WebViewSpare;
class ZoneHandover;

class CZoneDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContentPoll_ms = 10;
    // How long a window waits for its content's first frame before it says, once, that the item has not
    // been drawn (it goes on waiting, the zone keeping what it showed): the player is not told how long an
    // item's slot is, so a bound longer than most slots.
    static constexpr int kDrawnLimit_ms = 60000;

    CZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow);
    ~CZoneDlg() override;

    void SetHandover(ZoneHandover* handover) { m_handover = handover; }
    void SetViewSpare(WebViewSpare* spare);
    void SetSiteProfiles(SiteProfiles* profiles) { m_siteProfiles = profiles; }
    // The window is in its zone (its content had its first frame).
    bool IsRevealed() const { return m_revealed; }
    // It came in with its content's first frame (the only way a window comes in).
    bool CameInWithFirstFrame() const { return m_revealed; }
    // Its last content never had a first frame before its slot ended (the zone kept what it showed).
    bool GaveUp() const { return m_gaveUp; }
    // It shows a picture kept in place of its content (its page's process ended while it was on show).
    bool KeepsPicture() const { return !m_kept.isNull(); }
    // The line that says its content has not been drawn has been written (once per content).
    bool SaidNeverDrawn() const { return m_saidNeverDrawn; }
    // Another bound than kDrawnLimit_ms for the wait after which that line is written.
    void SetDrawnLimit(int ms) { m_drawnLimit_ms = ms; }
    // Before new content: the zone keeps the window's last picture while the window goes off the screen.
    void Restage();
    // The content has been started: the window watches for its first frame and then comes into its zone.
    void BeginReveal();
    // The window is about to go: the zone keeps its last picture until a next item shows (or briefly).
    void LeaveStill();

    const ZoneItemSettings& Settings() const { return m_settings; }
    // Builds the window's content from its settings and places it; false when it cannot show anything
    // (the window then stays as an empty window in its zone).
    virtual bool OnInitDialog();
    // The step after the window has been shown (a topmost video or an overlay is stacked again).
    virtual void AfterShow() {}
    // Refreshes a reused item with new settings (image, clock, HTML control) and shows it again.
    virtual void Refresh(const ZoneItemSettings& settings);
    // Hides a reused item.
    virtual void HideItem() { hide(); }

    enum class Stacking { Top, Bottom };
    void Place(Stacking stacking);
    // Raises the overlay texts among the player's zone windows again (in their own order), after a
    // window has been raised above them.
    void KeepOverlaysOnTop();
    bool IsOverlay() const { return m_settings.kind == ZoneKind::Overlay && m_settings.overlay == 1; }
    Stacking DefaultStacking() const { return m_settings.topMost ? Stacking::Top : Stacking::Bottom; }
    // Where the window stacks itself when it is placed (each kind has its rule).
    virtual Stacking PlacementStacking() const { return DefaultStacking(); }

    int ZoneWidth() const { return m_settings.rect.right - m_settings.rect.left; }
    int ZoneHeight() const { return m_settings.rect.bottom - m_settings.rect.top; }

signals:
    // The window has come into its zone.
    void Revealed();

protected:
    // True once the content has a first frame to show (a kind without a notion of it: at once).
    virtual bool ContentPainted() const { return true; }
    // True when the content can never have its first frame (a player inside it that did not start): the
    // window stops waiting, stays off the screen and says so once.
    virtual bool ContentFailed() const { return false; }
    // The failure has been logged where it happened: the window gives up without a line of its own.
    virtual bool ContentFailureLogged() const { return false; }
    // The content is about to be left for the next item: a window that ends content which would hold up
    // the next one does it now, so that its own line (ContentFailed(), ContentFailureLogged()) is the one.
    virtual void Leaving() {}
    // A watch of the view's first frames, which the window halts while hidden and ends before its views.
    WebPaintWatch* WatchPaint(QWebEngineView* view);
    // How long the window has been preparing its content.
    qint64 StagedFor_ms() const { return m_staged.isValid() ? m_staged.elapsed() : 0; }
    // A web view for the window's content, made ahead of time when the player keeps one.
    CTestHtmlView* TakeWebView();
    // The web profile of the operator's pages of this window's zone (null: the default profile).
    QWebEngineProfile* SiteProfile() const;
    // A new web view for an operator's page, in the zone's own profile.
    CTestHtmlView* MakeSiteView();
    // A watch of the page process of an operator's page in `view`, ended with the view's page.
    PageProcessWatch* WatchProcess(QWebEngineView* view);
    // The watch goes before its view does (the window replaces the view).
    void DropWatch(WebPaintWatch* watch);
    // The window shows `picture` in place of its content (a page whose process has ended keeps its last
    // picture until the zone's next item); a null picture: the content shows again.
    void KeepPicture(const QPixmap& picture);
    // A Flash view made ahead of time (its player ready, or getting ready) when the player keeps them. One
    // not ready yet may be swapped for one that gets ready first (`swap`: WebViewSpare::TakeFlash).
    CShockwaveFlash* TakeFlashView(std::function<CShockwaveFlash*(CShockwaveFlash* ready)> swap = {});
    // The window is done with its Flash view: it waits for the next Flash window (or goes).
    void ReturnFlashView(CShockwaveFlash* view);
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    ZoneItemSettings m_settings;

private:
    void PollContent();
    void Reveal();
    // The window stops waiting for its content's first frame (`why`: what ended the wait, logged; none:
    // nothing logged).
    void GiveUp(const char* why);
    // The one line that says the content was never drawn (none once it has been written).
    void SayNeverDrawn(const char* why);
    QRect PlacedGeometry() const;

    ZoneHandover* m_handover = nullptr;
    // The player's spares go before the zone windows when the player closes.
    QPointer<WebViewSpare> m_viewSpare;
    SiteProfiles* m_siteProfiles = nullptr;
    bool m_tookSpare = false;
    bool m_revealed = false;
    bool m_gaveUp = false;
    bool m_saidNeverDrawn = false;
    int m_drawnLimit_ms = kDrawnLimit_ms;
    std::vector<QPointer<WebPaintWatch>> m_watches;
    QTimer m_contentPoll;
    QElapsedTimer m_staged;
    QPixmap m_kept;
};
