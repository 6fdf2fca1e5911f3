#pragma once
// When the scheduler starts its player again after the player ended without being asked to (killed,
// crashed): a few seconds after the end, and at most a few starts in any minute, the first start
// included. A player that keeps ending is started again once the oldest start of the minute lies a
// minute back.
#include <cstdint>
#include <deque>
#include <functional>

class PlayerRestarts {
public:
    static constexpr int64_t kDelay_ms = 2000;
    static constexpr int kMaxStartsPerMinute = 5;
    static constexpr int64_t kMinute_ms = 60000;
    using Milliseconds = std::function<int64_t()>; // a steady clock

    explicit PlayerRestarts(Milliseconds now = {}, int64_t delay_ms = kDelay_ms,
                            int maxStartsPerMinute = kMaxStartsPerMinute);

    // A start of the player, now.
    void Started();
    // After the player ended: how long to wait before the next start.
    int64_t DelayAfterEnd() const;
    // When the restart timer fires: how long the start must still wait, by this clock (0: start now). A
    // timer may fire a little early; the start is decided here, never by the timer alone, so that no
    // minute ever holds more starts than allowed.
    int64_t WaitBeforeStart() const;
    // Starts within the last minute.
    int StartsThisMinute() const;
    int MaxStartsPerMinute() const { return m_max; }

private:
    void Forget() const;

    Milliseconds m_now;
    int64_t m_delay_ms;
    int m_max;
    mutable std::deque<int64_t> m_starts;
};
