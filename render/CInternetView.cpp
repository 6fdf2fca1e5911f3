/*
 * Drives a web view that loads one address and scrolls it by itself: InternetViewScroller decides
 * when to start and where each step goes, while this class measures the page, reads its scroll
 * state on every timer tick and applies each step through script probes. Each load bumps
 * m_generation, and every asynchronous probe answer carries the generation it was asked under, so
 * an answer that arrives after a new load has begun is dropped.
 */
#include "CInternetView.h"

#include "HungPageRescue.h"
#include "OutsidePageGuard.h"
#include "PageAddress.h"
#include "PageProbe.h"

#include <QTimer>

CInternetView::CInternetView(QWidget* parent)
    : QWebEngineView(parent), m_page(new LegacyWebPage(this)), m_guard(new OutsidePageGuard(this)),
      m_timer(new QTimer(this))
{
    setPage(m_page);
    m_timer->setInterval(kTick_ms);
    connect(m_timer, &QTimer::timeout, this, &CInternetView::Tick);
    connect(this, &QWebEngineView::loadStarted, this, [this] { ++m_generation; });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        // Scrolling starts only when the scroller reports that this load completes what it was
        // waiting for.
        if (m_scroller.DocumentComplete())
            StartScrolling();
        emit DocumentComplete(ok);
    });
}

void CInternetView::SetUrl(const std::string& address)
{
    m_address = address;
    m_scroller.SetUrlSet(!address.empty());
}

void CInternetView::SetScrollMode(int mode)
{
    m_scroller.SetScrollMode(mode);
    if (m_scroller.StartsOnModeChange())
        StartScrolling();
}

void CInternetView::SetScrollSteps(int count) { m_scroller.SetScrollSteps(count); }

void CInternetView::SetLoop(int loop) { m_scroller.SetLoop(loop); }

void CInternetView::SetTickInterval(int interval_ms) { m_timer->setInterval(interval_ms); }

void CInternetView::SetOutsideContent(bool on)
{
    m_outside = on;
    m_guard->Apply(m_page, on);
}

void CInternetView::OnInitialUpdate()
{
    m_scroller.Navigating();
    const QUrl target = pageaddress::ToUrl(m_address);
    m_guard->SetPage(target);
    if (m_rescue)
        m_rescue->Loading(target);
    m_page->load(target);
}

void CInternetView::RecoverFromHungPages()
{
    // The rescue is created on the first call; later calls keep the existing one.
    if (!m_rescue)
        m_rescue = new HungPageRescue(m_page);
}

void CInternetView::StartScrolling()
{
    if (!m_scroller.StartWanted())
        return;
    const unsigned generation = m_generation;
    pageprobe::Measure(m_page, true, this, [this, generation](std::optional<int> height) {
        if (!height || generation != m_generation)
            return;
        m_scroller.Start(*height);
        SyncTimer();
    });
}

void CInternetView::SyncTimer()
{
    // The timer is started only when it is not already running, so a running interval is not
    // restarted, and it is stopped whenever the scroller no longer wants ticks.
    if (m_scroller.TimerRunning() && !m_timer->isActive())
        m_timer->start();
    else if (!m_scroller.TimerRunning())
        m_timer->stop();
}

void CInternetView::Tick()
{
    if (!m_scroller.Active())
        return;
    const unsigned generation = m_generation;
    pageprobe::Read(m_page, this, [this, generation](std::optional<PageReading> reading) {
        if (!reading || generation != m_generation)
            return;
        const ScrollStep step = m_scroller.Tick(*reading);
        if (step.scrollTo)
            pageprobe::ScrollTo(m_page, step.scrollTo->first, step.scrollTo->second);
        SyncTimer();
        emit Ticked();
    });
}
