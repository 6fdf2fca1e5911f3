#include "CZoneDlg.h"

#include "CShockwaveFlash.h"
#include "CTestHtmlView.h"
#include "PageProcessWatch.h"
#include "SiteProfiles.h"
#include "WebPaintWatch.h"
#include "WebViewSpare.h"
#include "ZoneHandover.h"

#include <QLoggingCategory>
#include <QHideEvent>
#include <QWebEngineView>
#include <QPainter>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcZoneWindow, "sorvik.zonewindow", QtInfoMsg)

CZoneDlg::CZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow)
    : QWidget(playerWindow), m_settings(settings)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // Sized to its zone from the start, so the content is built at its final size, but off the screen
    // until it has something to show.
    setGeometry(PlacedGeometry());
    m_contentPoll.setInterval(kContentPoll_ms);
    connect(&m_contentPoll, &QTimer::timeout, this, &CZoneDlg::PollContent);
}

CZoneDlg::~CZoneDlg()
{
    GiveUp("the item ended");
    // Before the views (children, which go after this): a page that goes runs the script callbacks it
    // still has, and none of them may reach a watch, a view or this window any more.
    for (const QPointer<WebPaintWatch>& watch : m_watches)
        delete watch.data();
    m_watches.clear();
    if (m_handover)
        m_handover->Prepared(this);
}

WebPaintWatch* CZoneDlg::WatchPaint(QWebEngineView* view)
{
    auto* watch = new WebPaintWatch(view);
    std::erase_if(m_watches, [](const QPointer<WebPaintWatch>& w) { return w.isNull(); });
    m_watches.push_back(watch);
    return watch;
}

QRect CZoneDlg::PlacedGeometry() const
{
    const ZoneRect& r = m_settings.rect;
    QRect zone(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (!m_revealed) {
        // Beyond the right edge of the player window: laid out, drawn and playing, but not seen.
        const int right = parentWidget() ? parentWidget()->width() : 0;
        zone.moveLeft(std::max(right, r.right) + 64);
    }
    return zone;
}

void CZoneDlg::SetViewSpare(WebViewSpare* spare) { m_viewSpare = spare; }

QWebEngineProfile* CZoneDlg::SiteProfile() const
{
    return m_siteProfiles ? m_siteProfiles->ForZone(m_settings.zone) : nullptr;
}

CTestHtmlView* CZoneDlg::MakeSiteView() { return new CTestHtmlView(this, SiteProfile()); }

PageProcessWatch* CZoneDlg::WatchProcess(QWebEngineView* view)
{
    return new PageProcessWatch(view->page(), m_settings.zone);
}

void CZoneDlg::DropWatch(WebPaintWatch* watch)
{
    std::erase_if(m_watches, [watch](const QPointer<WebPaintWatch>& w) { return w.isNull() || w == watch; });
    delete watch;
}

CTestHtmlView* CZoneDlg::TakeWebView()
{
    if (!m_viewSpare)
        return new CTestHtmlView(this);
    m_tookSpare = true;
    return m_viewSpare->Take(this);
}

CShockwaveFlash* CZoneDlg::TakeFlashView(std::function<CShockwaveFlash*(CShockwaveFlash* ready)> swap)
{
    if (!m_viewSpare)
        return new CShockwaveFlash(this);
    m_tookSpare = true;
    return m_viewSpare->TakeFlash(this, std::move(swap));
}

void CZoneDlg::ReturnFlashView(CShockwaveFlash* view)
{
    if (!view)
        return;
    if (m_viewSpare)
        m_viewSpare->ReturnFlash(view);
    else
        delete view;
}

void CZoneDlg::LeaveStill()
{
    if (m_handover)
        m_handover->Retire(this);
}

void CZoneDlg::showEvent(QShowEvent*)
{
    if (m_handover && !m_revealed && m_contentPoll.isActive())
        m_handover->Preparing(m_settings.zone, this);
}

void CZoneDlg::hideEvent(QHideEvent* event)
{
    if (event->spontaneous())
        return;
    // A hidden window prepares nothing the zone should wait for, and its pages are not watched. Content
    // ended as it was left has its line already.
    GiveUp(ContentFailed() && ContentFailureLogged() ? nullptr : "the item was stopped");
    for (const QPointer<WebPaintWatch>& watch : m_watches)
        if (watch)
            watch->Halt();
    if (m_handover)
        m_handover->Prepared(this);
}

void CZoneDlg::GiveUp(const char* why)
{
    if (m_revealed || !m_contentPoll.isActive())
        return;
    m_contentPoll.stop();
    m_gaveUp = true;
    if (why)
        SayNeverDrawn(why);
}

void CZoneDlg::SayNeverDrawn(const char* why)
{
    if (std::exchange(m_saidNeverDrawn, true))
        return;
    // One line: the zone kept what it showed before (or stayed empty).
    qCInfo(lcZoneWindow).nospace() << "zone " << m_settings.zone << ": its item was never drawn (" << why << " after "
                                   << StagedFor_ms() << " ms); the zone kept what it showed";
}

void CZoneDlg::Restage()
{
    // A feed page whose feed has been read is the same item going on, not a next one.
    if (m_settings.feedPending)
        m_contentPoll.stop();
    Leaving();
    GiveUp(ContentFailed() && ContentFailureLogged() ? nullptr : "the next item came");
    LeaveStill();
    m_revealed = false;
    m_contentPoll.stop();
    setGeometry(PlacedGeometry());
}

void CZoneDlg::BeginReveal()
{
    if (m_revealed)
        return;
    m_gaveUp = false;
    m_saidNeverDrawn = false;
    m_staged.start();
    if (m_handover)
        m_handover->Preparing(m_settings.zone, this);
    m_contentPoll.start();
    PollContent();
}

void CZoneDlg::PollContent()
{
    if (m_revealed)
        return;
    if (ContentPainted()) {
        Reveal();
        return;
    }
    if (ContentFailed()) {
        // The zone keeps what it showed until the item's slot ends (the window stays preparing).
        GiveUp(ContentFailureLogged() ? nullptr : "its content could not start");
        return;
    }
    // An item stuck before its first frame with nothing after it says so while it is stuck; it may still
    // come in later.
    if (StagedFor_ms() >= m_drawnLimit_ms)
        SayNeverDrawn("still waiting");
}

void CZoneDlg::Reveal()
{
    qCDebug(lcZoneWindow) << "zone" << m_settings.zone << "shows its content" << m_staged.elapsed()
                          << "ms after it was started";
    m_contentPoll.stop();
    m_revealed = true;
    setGeometry(PlacedGeometry());
    if (m_handover) {
        m_handover->Prepared(this);
        // A window hidden meanwhile (stopped before it was ready) takes nothing from the zone.
        if (isVisible())
            m_handover->Shown(m_settings.zone);
    }
    if (m_viewSpare) {
        // The spare this window took is made again now that its page no longer loads.
        if (std::exchange(m_tookSpare, false))
            m_viewSpare->Refill();
        m_viewSpare->ItemShown();
    }
    emit Revealed();
}

bool CZoneDlg::OnInitDialog()
{
    Place(PlacementStacking());
    return true;
}

void CZoneDlg::Refresh(const ZoneItemSettings& settings)
{
    m_settings = settings;
    Place(PlacementStacking());
}

void CZoneDlg::Place(Stacking stacking)
{
    setGeometry(PlacedGeometry());
    if (stacking == Stacking::Top)
        raise();
    else
        lower();
    show();
    KeepOverlaysOnTop();
}

void CZoneDlg::KeepOverlaysOnTop()
{
    QWidget* player = parentWidget();
    if (!player)
        return;
    // A copy: raising reorders the player's children.
    const QObjectList windows = player->children();
    for (QObject* child : windows)
        if (auto* zone = qobject_cast<CZoneDlg*>(child); zone && zone->IsOverlay())
            zone->raise();
}

void CZoneDlg::KeepPicture(const QPixmap& picture)
{
    m_kept = picture;
    update();
}

void CZoneDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_kept.isNull()) {
        p.drawPixmap(rect(), m_kept);
        return;
    }
    // What the content does not cover stays black.
    p.fillRect(rect(), Qt::black);
}
