#pragma once
// The scheduler's watch over the player it started (or took over): a player that hangs is healed as one
// that ends. A display has nobody at it, and a player whose thread hangs (or that is held still) keeps its
// last picture for ever while every record to it waits out its time-out.
//
// The watch asks the player's window every kAsk_ms, on a thread of its own (the link's sender thread may
// be waiting in a send to that very player), a message that asks nothing (WM_NULL): the player's thread
// answers it in its turn, after the record it handles. A player is judged hung when
// - its window is there but has answered nothing for kAnswerWait_ms (the player's pauses after a record
//   last a second at most; a busy display slows an answer by seconds, never by a minute), or
// - it has shown no window kWindowWait_ms after its start (or since its window went) while it and the
//   processes below it hardly run (less than kIdleBusy_ms of processor time over the last kIdleSpan_ms),
//   or for kWindowWaitMost_ms whatever it runs (a start on a busy display works all the while; one that
//   waits for ever does not).
// A hung player is ended with every process below it, with one line saying why and how its main thread
// waits; the scheduler then starts it again as after a crash (PlayerRestarts), and every zone sends the item
// it is in.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// What one look at the player found.
struct PlayerLook {
    bool window = false;   // its window is there (whether it answers or not)
    bool answered = false; // it answered the look's question
    int64_t busy_ms = -1;  // processor time it and the processes below it have run so far (-1: gone)
};

// The rule, on a clock of the caller's: no thread, no process.
class PlayerHealth {
public:
    static constexpr int64_t kAnswerWait_ms = 60000;
    static constexpr int64_t kWindowWait_ms = 60000;
    static constexpr int64_t kWindowWaitMost_ms = 180000;
    static constexpr int64_t kIdleSpan_ms = 20000;
    static constexpr int64_t kIdleBusy_ms = 500;

    enum class Verdict { Well, NoWindow, NoAnswer };

    // A player started (or taken over) at `now`.
    void Started(int64_t now);
    void Looked(int64_t now, const PlayerLook& look);
    Verdict Judge(int64_t now) const;
    // How long the player has been without its window, or without an answer, at `now`.
    int64_t WindowlessFor(int64_t now) const { return m_windowless ? now - m_windowlessSince : 0; }
    int64_t UnansweredFor(int64_t now) const { return m_windowless ? 0 : now - m_answeredAt; }
    bool Windowless() const { return m_windowless; }
    // Whether the window has answered since it came. A player opens its window's endpoint just before its
    // window shows and answers from its first turn of events on: one whose endpoint never answered (held
    // still, or hung, in between) has shown no window, though the endpoint is there.
    bool AnsweredSinceWindow() const { return m_answeredSinceWindow; }
    // How long the player has been without a window that answered, at `now`: since its start (or since its
    // window went).
    int64_t ShownNoWindowFor(int64_t now) const { return now - m_windowlessSince; }
    // The processor time the player's processes ran over the last kIdleSpan_ms (-1: not looked at that long).
    int64_t RecentBusy_ms(int64_t now) const;

private:
    bool m_windowless = true;
    int64_t m_windowlessSince = 0;
    bool m_answeredSinceWindow = false;
    int64_t m_answeredAt = 0; // the last answer, or when the window came
    std::deque<std::pair<int64_t, int64_t>> m_busy; // (time, processor time so far)
};

class PlayerWatch {
public:
    static constexpr int kAsk_ms = 5000;

    // How the watch looks at a player and ends it; the default asks its window and reads /proc.
    struct Probe {
        virtual ~Probe() = default;
        virtual PlayerLook Look(int64_t pid, int timeout_ms) = 0;
        // How its main thread waits, for the line (may be empty).
        virtual std::string Wait(int64_t pid) = 0;
        // Ends it and every process below it; how many went below it (-1: none there).
        virtual int End(int64_t pid) = 0;
        // A look under way, and every later one, ends at once (the scheduler closes).
        virtual void Abandon() {}
    };
    using Milliseconds = std::function<int64_t()>; // a steady clock

    // Starts the watch's thread; `probe` and `now` replace the real ones (tests). A watch made with
    // `threaded` false looks only when Step is called.
    explicit PlayerWatch(std::unique_ptr<Probe> probe = {}, Milliseconds now = {}, bool threaded = true);
    ~PlayerWatch();
    PlayerWatch(const PlayerWatch&) = delete;
    PlayerWatch& operator=(const PlayerWatch&) = delete;

    // Watches `pid`, a player started (or taken over) now, instead of what was watched before.
    void Watch(int64_t pid);
    // Watches nothing (the player ended, or the scheduler ends without a close).
    void Stop();
    // The scheduler closes: watches nothing, a look under way ends at once, and a player being ended at this
    // moment is not said to start again.
    void Close();
    int64_t Watched() const;
    // One look and judgement; true when the player was ended.
    bool Step();
    // Players ended as hung so far.
    int Healed() const;

private:
    void Run();

    std::unique_ptr<Probe> m_probe;
    Milliseconds m_now;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    int64_t m_pid = 0;
    PlayerHealth m_health;
    int m_healed = 0;
    int64_t m_longestGap_ms = 0;
    bool m_quit = false;
    std::atomic<bool> m_closing{false};
    std::thread m_thread;
};
