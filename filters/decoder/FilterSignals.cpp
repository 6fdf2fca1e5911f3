/*
 * Keeps the filter's manual-reset events as bits of one word under one mutex. Each set or reset
 * wakes every waiter on the shared condition, and each waiter rechecks only the bits it asked
 * about. A signal stays set until reset, so a thread that starts waiting later still sees it.
 */
#include "FilterSignals.h"

#include <chrono>

namespace decoder {

void FilterSignals::set(Signal s)
{
    {
        std::lock_guard lock(m_mutex);
        m_state |= bit(s);
    }
    // Notifying after the lock is released spares woken threads from blocking on it again;
    // notify_all is needed because waiters watch different signals.
    m_changed.notify_all();
}

void FilterSignals::reset(Signal s)
{
    {
        std::lock_guard lock(m_mutex);
        m_state &= ~bit(s);
    }
    m_changed.notify_all();
}

bool FilterSignals::waitCleared(Signal s, int timeout_ms)
{
    std::unique_lock lock(m_mutex);
    auto clear = [&] { return (m_state & bit(s)) == 0; };
    // A negative time-out waits without limit, so the answer is always true.
    if (timeout_ms < 0) {
        m_changed.wait(lock, clear);
        return true;
    }
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), clear);
}

bool FilterSignals::isSet(Signal s) const
{
    std::lock_guard lock(m_mutex);
    return (m_state & bit(s)) != 0;
}

int FilterSignals::waitAny(std::initializer_list<Signal> signals, int timeout_ms)
{
    auto firstSet = [&]() {
        int i = 0;
        for (Signal s : signals) {
            if (m_state & bit(s))
                return i;
            ++i;
        }
        return Timeout;
    };
    std::unique_lock lock(m_mutex);
    int found = firstSet();
    // A zero time-out is a poll: the current answer is returned without waiting.
    if (found != Timeout || timeout_ms == 0)
        return found;
    if (timeout_ms < 0) {
        // The predicate stores its answer in found, so the index returned is the one seen on
        // waking; if wait_for times out, found is still Timeout.
        m_changed.wait(lock, [&] { return (found = firstSet()) != Timeout; });
        return found;
    }
    m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return (found = firstSet()) != Timeout; });
    return found;
}

} // namespace decoder
