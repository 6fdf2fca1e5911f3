/*
 * Auto-reset and manual-reset events sit on one process-wide mutex and condition variable. Set
 * wakes every waiter, and each waiter rescans its own list. WaitForAny picks the first set event
 * in list order and, for an auto-reset event, clears it while still holding the lock.
 */
#include "Sync.h"

#include <condition_variable>
#include <vector>

namespace media {

namespace {
// One lock and condition for every event keeps waits on several events simple.
std::mutex& eventMutex()
{
    static std::mutex m;
    return m;
}
std::condition_variable& eventCondition()
{
    static std::condition_variable c;
    return c;
}
} // namespace

CAMEvent::CAMEvent(bool manualReset, bool initiallySet) : m_manual(manualReset), m_set(initiallySet) {}

void CAMEvent::Set()
{
    {
        std::lock_guard lock(eventMutex());
        m_set = true;
    }
    // Notifies after the lock is released, so woken waiters need not block on it at once. It must
    // be notify_all: waiters on unrelated events share this condition, and each must recheck its
    // own list.
    eventCondition().notify_all();
}

void CAMEvent::Reset()
{
    std::lock_guard lock(eventMutex());
    m_set = false;
}

bool CAMEvent::IsSet() const
{
    std::lock_guard lock(eventMutex());
    return m_set;
}

bool CAMEvent::Wait(uint32_t timeoutMs) { return WaitForAny({this}, timeoutMs) == 0; }

uint32_t WaitForAny(std::initializer_list<CAMEvent*> events, uint32_t timeoutMs)
{
    std::unique_lock lock(eventMutex());
    auto ready = [&]() -> int {
        int i = 0;
        for (CAMEvent* e : events) {
            if (e->m_set)
                return i;
            ++i;
        }
        return -1;
    };
    int index = ready();
    // A time-out of zero only polls.
    if (index < 0 && timeoutMs != 0) {
        if (timeoutMs == WAIT_INFINITE) {
            eventCondition().wait(lock, [&] { return (index = ready()) >= 0; });
        } else {
            eventCondition().wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [&] { return (index = ready()) >= 0; });
        }
    }
    if (index < 0)
        return WAIT_TIMEOUT;
    CAMEvent* e = *(events.begin() + index);
    // Cleared under the same lock that found it set, so one Set releases one waiter. Example: with
    // both events set and both auto-reset, the result is 0 and the second event stays set.
    if (!e->m_manual)
        e->m_set = false;
    return uint32_t(index);
}

} // namespace media
