/*
 * A generation counter and a stop flag under one mutex let a reading thread park until another
 * thread advances it or stops it.
 */
#include "ReadingHandOver.h"

namespace decoder {

uint64_t ReadingHandOver::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

void ReadingHandOver::advance()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
    }
    m_moved.notify_all();
}

void ReadingHandOver::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_moved.notify_all();
}

bool ReadingHandOver::stopping() const
{
    std::lock_guard lock(m_mutex);
    return m_stop;
}

void ReadingHandOver::restart()
{
    std::lock_guard lock(m_mutex);
    // No notify is needed here: while stop was set, waitForMove returned at once, so no thread is
    // left parked.
    m_stop = false;
}

bool ReadingHandOver::waitForMove(uint64_t seen)
{
    std::unique_lock lock(m_mutex);
    m_parked = true;
    // Returns as soon as the generation differs from the one the caller saw, so an advance made
    // before the wait is not missed; every wake-up, spurious or not, adds to m_wakes.
    while (!m_stop && m_generation == seen) {
        m_moved.wait(lock);
        ++m_wakes;
    }
    m_parked = false;
    return !m_stop;
}

bool ReadingHandOver::parked() const
{
    std::lock_guard lock(m_mutex);
    return m_parked;
}

uint64_t ReadingHandOver::wakes() const
{
    std::lock_guard lock(m_mutex);
    return m_wakes;
}

} // namespace decoder
