/*
 * Scrolling state machines as pure logic. The views call DocumentComplete after a load, measure
 * the page when told to, then call a tick method on each timer event with a fresh reading and
 * carry out the returned scroll. Both scrollers use EndDetector to notice that the page has
 * stopped moving; TestHtmlViewScroller adds a second phase that counts its own position.
 */
#include "PageScroll.h"

int EndDetector::Next(int offset, int step)
{
    const int target = offset + step;
    // The first slot is reset to 1 on every call and overwritten only on alternate calls. With
    // step 50, offsets 0, 50 and 100 give targets that differ, but if the fourth tick still reads
    // 100, both slots hold 150 and the end is found.
    m_firstTarget = 1;
    if (m_alternation)
        m_secondTarget = target;
    else
        m_firstTarget = target;
    m_alternation = !m_alternation;
    return target;
}

void EndDetector::Reset()
{
    m_firstTarget = 1;
    m_secondTarget = 0;
}

void InternetViewScroller::SetScrollSteps(int count)
{
    m_stepsPerPage = count;
    // Example: an extent of 2000 with 40 steps gives 50. Before any measurement (extent 0), or
    // with count 0, the step falls back to 50.
    m_step = (m_pageExtent != 0 && count != 0) ? m_pageExtent / count : 50;
}

bool InternetViewScroller::DocumentComplete()
{
    if (m_stepsPerPage <= 0 || !m_hasAddress)
        return false;
    m_active = 1;
    return StartWanted();
}

void InternetViewScroller::Start(int scrollHeight)
{
    if (!StartWanted())
        return;
    m_pageExtent = scrollHeight;
    // With zero steps per page, the earlier step is kept instead of dividing by zero.
    if (m_stepsPerPage != 0)
        m_step = m_pageExtent / m_stepsPerPage;
    m_timerRunning = true;
}

ScrollStep InternetViewScroller::Tick(const PageReading& page)
{
    ScrollStep result;
    if (!m_active || !m_timerRunning)
        return result;
    if (m_scrollMode == kScrollVertical || m_scrollMode == kScrollHorizontal) {
        const bool vertical = m_scrollMode == kScrollVertical;
        const int target = m_end.Next(vertical ? page.scrollTop : page.scrollLeft, m_step);
        if (m_end.TargetsDiffer())
            result.scrollTo = vertical ? std::make_pair(0, target) : std::make_pair(target, 0);
        else if (m_loop)
            result.scrollTo = std::make_pair(0, 0);
        else
            m_timerRunning = false;
    } else {
        // Modes other than vertical and horizontal pin the page to its origin on every tick and
        // forget earlier targets.
        result.scrollTo = std::make_pair(0, 0);
        m_end.Reset();
    }
    return result;
}

void TestHtmlViewScroller::SetScrollSteps(int count)
{
    m_stepsPerPage = count;
    // Count 0 keeps the previous step; unlike InternetViewScroller, there is no fallback value.
    if (count != 0)
        m_step = m_pageExtent / count;
}

bool TestHtmlViewScroller::DocumentComplete()
{
    bool measure = false;
    if (m_stepsPerPage > 0 && m_hasAddress) {
        m_active = 1;
        m_bodyTextOffset = 0;
        m_stillCount = 0;
        m_runningPosition = 0;
        m_firstTimer = false;
        m_secondTimer = false;
        measure = true;
    }
    // This runs whether or not the page is measured; ticks still return nothing until the scroller
    // is active.
    if (m_scrollMode != kScrollNone) {
        m_firstTimer = true;
        m_handleKept = true;
    }
    return measure;
}

void TestHtmlViewScroller::Measured(int scrollHeight)
{
    m_pageExtent = scrollHeight;
    if (m_stepsPerPage != 0)
        m_step = m_pageExtent / m_stepsPerPage;
}

void TestHtmlViewScroller::KillKeptTimer()
{
    // Stops the first timer only while the handle is kept, and gives up the handle either way, so
    // a second call stops nothing.
    if (m_handleKept)
        m_firstTimer = false;
    m_handleKept = false;
}

ScrollStep TestHtmlViewScroller::TickFirstPhase(const PageReading& page)
{
    ScrollStep result;
    if (!m_active || !m_firstTimer)
        return result;
    if (m_scrollMode == kScrollVertical) {
        m_end.SetFirstTarget(1);
        m_bodyTextOffset = page.bodyTextOffset;
        // Counts consecutive ticks that read offset 0; any other reading sets the count back to
        // zero.
        m_stillCount = m_bodyTextOffset == 0 ? m_stillCount + 1 : 0;
        if (m_stillCount >= 2) {
            // The body does not report where it is: the second phase scrolls by its own count.
            m_firstTimer = false;
            m_secondTimer = true;
            return result;
        }
        const int target = m_end.Next(page.scrollTop, m_step);
        // Counted one step ahead, then set to the target whenever the page scrolls, so the second
        // phase starts from the last offset asked for.
        m_runningPosition += m_step;
        if (m_end.TargetsDiffer()) {
            m_runningPosition = target;
            result.scrollTo = std::make_pair(0, target);
        } else if (m_loop) {
            m_runningPosition = target;
            result.scrollTo = std::make_pair(0, 0);
        } else {
            KillKeptTimer();
        }
    } else if (m_scrollMode == kScrollHorizontal) {
        const int target = m_end.Next(page.scrollLeft, m_step);
        if (m_end.TargetsDiffer())
            result.scrollTo = std::make_pair(target, 0);
        else if (m_loop)
            result.scrollTo = std::make_pair(0, 0);
        else
            KillKeptTimer();
    } else {
        result.scrollTo = std::make_pair(0, 0);
        m_end.Reset();
    }
    return result;
}

ScrollStep TestHtmlViewScroller::TickSecondPhase(const PageReading& page)
{
    ScrollStep result;
    if (!m_active || !m_secondTimer)
        return result;
    if (m_scrollMode == kScrollVertical) {
        m_end.Next(page.scrollTop, m_step);
        m_runningPosition += m_step;
        // Wraps at the page's extent: with extent 1000 and step 250 the positions are 250, 500,
        // 750, then 0.
        if (m_runningPosition >= m_pageExtent)
            m_runningPosition = 0;
        if (m_end.TargetsDiffer() || m_loop)
            result.scrollTo = std::make_pair(0, m_runningPosition);
        else
            KillKeptTimer(); // the first phase's timer, already stopped: the second phase goes on
    } else if (m_scrollMode == kScrollHorizontal) {
        const int target = m_end.Next(page.scrollLeft, m_step);
        if (m_end.TargetsDiffer()) {
            result.scrollTo = std::make_pair(target, 0);
        } else if (m_loop) {
            result.scrollTo = std::make_pair(0, 0);
        } else if (m_handleKept) {
            m_secondTimer = false;
            m_handleKept = false;
        }
    } else {
        result.scrollTo = std::make_pair(0, 0);
        m_end.Reset();
    }
    return result;
}
