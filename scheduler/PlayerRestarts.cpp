#include "PlayerRestarts.h"

#include <algorithm>
#include <chrono>

// m_max is at least 1, so the index used once the minute is full is never past the front.
PlayerRestarts::PlayerRestarts(Milliseconds now, int64_t delay_ms, int maxStartsPerMinute)
    : m_now(now ? std::move(now)
                : [] {
                      return std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                          .count();
                  }),
      m_delay_ms(delay_ms), m_max(std::max(1, maxStartsPerMinute))
{}

// Starts are pushed in clock order, so the oldest is always at the front; one a full minute old or
// more is dropped.
void PlayerRestarts::Forget() const
{
    const int64_t now = m_now();
    while (!m_starts.empty() && now - m_starts.front() >= kMinute_ms)
        m_starts.pop_front();
}

void PlayerRestarts::Started()
{
    Forget();
    m_starts.push_back(m_now());
}

int PlayerRestarts::StartsThisMinute() const
{
    Forget();
    return static_cast<int>(m_starts.size());
}

int64_t PlayerRestarts::DelayAfterEnd() const
{
    Forget();
    if (static_cast<int>(m_starts.size()) < m_max)
        return m_delay_ms;
    // The minute is full: the next start once the oldest of its starts is a minute old.
    const int64_t start = m_starts[m_starts.size() - static_cast<size_t>(m_max)];
    return std::max(m_delay_ms, start + kMinute_ms - m_now());
}

int64_t PlayerRestarts::WaitBeforeStart() const
{
    Forget();
    if (static_cast<int>(m_starts.size()) < m_max)
        return 0;
    const int64_t start = m_starts[m_starts.size() - static_cast<size_t>(m_max)];
    // Forget has dropped that start unless it is under a minute old, so the wait is positive; the
    // floor of 1 keeps a full minute from ever answering 0.
    return std::max<int64_t>(1, start + kMinute_ms - m_now());
}
