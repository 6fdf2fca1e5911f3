/*
 * Drives the view's two-phase scrolling with two timers, one per phase of the scroller. Each tick
 * reads the page through pageprobe and hands the reading to the scroller, then applies the scroll
 * it returns. The scroller alone decides which timer runs, and SyncTimers follows it after each
 * load and each tick. A generation count, raised whenever a load starts, makes late probe replies
 * about a page that has since been replaced drop out.
 */
#include "CTestHtmlView.h"

#include "PageProbe.h"

#include <QMainWindow>
#include <QTimer>

CTestHtmlView::CTestHtmlView(QWidget* parent, QWebEngineProfile* profile)
    : RHtmlView(parent, profile), m_firstPhase(new QTimer(this)), m_secondPhase(new QTimer(this))
{
    m_firstPhase->setInterval(kTick_ms);
    m_secondPhase->setInterval(kTick_ms);
    connect(m_firstPhase, &QTimer::timeout, this, [this] { Tick(false); });
    connect(m_secondPhase, &QTimer::timeout, this, [this] { Tick(true); });
    // Every probe callback captures this count and compares it on return, so readings and heights
    // of an earlier page are ignored.
    connect(this, &QWebEngineView::loadStarted, this, [this] { ++m_generation; });
    connect(Page(), &QWebEnginePage::windowCloseRequested, this, [this] {
        emit PageClosed();
        // The close is queued so the enclosing window closes after this handler and the page's own
        // callback have returned.
        if (auto* frame = qobject_cast<QMainWindow*>(window()))
            QMetaObject::invokeMethod(frame, "close", Qt::QueuedConnection);
    });
}

void CTestHtmlView::SetUrl(const std::string& address)
{
    m_address = address;
    // The scroller is told only whether there is an address at all.
    m_scroller.SetUrlSet(!address.empty());
}

void CTestHtmlView::SetScrollMode(int mode) { m_scroller.SetScrollMode(mode); }

void CTestHtmlView::SetScrollSteps(int count) { m_scroller.SetScrollSteps(count); }

void CTestHtmlView::SetLoop(int loop) { m_scroller.SetLoop(loop); }

void CTestHtmlView::SetTickInterval(int interval_ms)
{
    m_firstPhase->setInterval(interval_ms);
    m_secondPhase->setInterval(interval_ms);
}

void CTestHtmlView::OnInitialUpdate()
{
    m_scroller.Navigating();
    NavigateUrl(m_address);
}

void CTestHtmlView::OnDocumentComplete(bool)
{
    // The height is measured only when the scroller asks for it, and a reply from a page loaded
    // since is dropped.
    if (m_scroller.DocumentComplete()) {
        const unsigned generation = m_generation;
        pageprobe::Measure(Page(), false, this, [this, generation](std::optional<int> height) {
            if (height && generation == m_generation)
                m_scroller.Measured(*height);
        });
    }
    // Timers restart from now, as a page that has just loaded starts its first phase again.
    m_firstPhase->stop();
    m_secondPhase->stop();
    SyncTimers();
}

void CTestHtmlView::SyncTimers()
{
    const auto sync = [](QTimer* timer, bool running) {
        // An active timer is left running so that its period is not restarted by every sync.
        if (running && !timer->isActive())
            timer->start();
        else if (!running)
            timer->stop();
    };
    sync(m_firstPhase, m_scroller.FirstTimerRunning());
    sync(m_secondPhase, m_scroller.SecondTimerRunning());
}

void CTestHtmlView::Tick(bool secondPhase)
{
    // Ticks are ignored while the scroller is inactive, even if a timer still fires.
    if (!m_scroller.Active())
        return;
    const unsigned generation = m_generation;
    pageprobe::Read(Page(), this, [this, generation, secondPhase](std::optional<PageReading> reading) {
        if (!reading || generation != m_generation)
            return;
        const ScrollStep step =
            secondPhase ? m_scroller.TickSecondPhase(*reading) : m_scroller.TickFirstPhase(*reading);
        if (step.scrollTo)
            pageprobe::ScrollTo(Page(), step.scrollTo->first, step.scrollTo->second);
        SyncTimers();
        emit Ticked();
    });
}
