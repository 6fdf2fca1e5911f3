/*
 * Keeps the current slide's index into a list it does not own, timed against a millisecond tick
 * source. Current moves forward once a slide's advance time has passed, and Previous and Next move
 * it by hand.
 */
#include "SlideClock.h"

#include <algorithm>
#include <chrono>

uint32_t SlideClock::MonotonicMilliseconds()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// An empty tick source falls back to the steady clock, truncated to 32 bits.
SlideClock::SlideClock(TickSource ticks) : m_ticks(ticks ? std::move(ticks) : TickSource(&MonotonicMilliseconds)) {}

void SlideClock::Reset(const SlideList* list)
{
    m_list = list;
    m_current = 0;
    m_startTick = m_ticks();
}

void SlideClock::Start()
{
    m_current = 0;
    m_startTick = m_ticks();
}

int32_t SlideClock::Current()
{
    if (!m_list || m_list->Count() == 0)
        return -1;
    if (m_current < 0 || size_t(m_current) >= m_list->Count())
        m_current = 0;
    int32_t advance = m_list->SlideAt(size_t(m_current))->advanceTime;
    uint32_t now = m_ticks();
    // Unsigned subtraction stays right across the 32-bit tick wrap. An advanceTime of -1 becomes
    // 4,294,967,295 ms here, so that slide stays. At most one slide passes per call.
    if (advance != 0 && now - m_startTick >= uint32_t(advance)) {
        ++m_current;
        m_startTick = now;
    }
    if (size_t(m_current) >= m_list->Count())
        m_current = 0;
    return m_current;
}

void SlideClock::Previous()
{
    if (m_list && m_list->GetKiosk())
        return;
    m_current = m_current - 1 < 0 ? 0 : m_current - 1;
    m_startTick = m_ticks();
}

void SlideClock::Next()
{
    if (m_list && m_list->GetKiosk())
        return;
    // With no list, last is 0, so Next lands on slide 0.
    int32_t last = m_list ? int32_t(m_list->Count()) - 1 : 0;
    m_current = m_current + 1 > last ? std::max(last, 0) : m_current + 1;
    m_startTick = m_ticks();
}
