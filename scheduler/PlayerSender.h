#pragma once
// The scheduler's records to its player leave the scheduler's thread: each is handed to a sender thread of
// the link's own, which sends them in the order they came, one at a time, each waiting for the player's answer
// as before (the player gets the same records in the same order and at its own pace). The scheduler's thread
// (its ticks, its tray menu, its window's messages, its close) never waits behind a player that does not
// answer: one held still or hung keeps a send waiting up to its time-out, 30 s, for every record.
//
// While such a player answers nothing the ticks go on making records (a dozen stops a tick while no slot
// runs), so what waits is bounded twice:
// - a record whose turn comes after it has waited longer than the send's time-out is dropped unsent: it is
//   stale (before, the scheduler would not even have made it), one debug line counting those dropped together;
// - at most kMaxWaiting wait; past that the oldest goes, with one warning line for the burst (the burst ends
//   once every record that waited has had its turn) and a line counting what went once it ends.
// A zone's stop is not queued while that zone's last record waiting is the same stop (it would stop a stopped
// zone): the idle ticks' stops never pile up behind a slow player, nor hold up a slot's first items.
// A send that fails is logged as before, but once per run of failures: the run's first failure is the warning,
// and a line counts the others when the player answers again.
//
// The close (Close, or the descriptor given to the constructor readable) drops what waits and gives up the
// send under way at once; the thread is joined when the sender goes, without waiting for any time-out.
#include "CommandRecord.h"
#include "MessageSender.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class PlayerSender {
public:
    using Clock = std::chrono::steady_clock;
    // Sends one record and waits for the answer; gives the send up once `abandonFd` is readable.
    using SendFunction = std::function<ipc::SendResult(uint32_t code, const CommandRecord& record, int abandonFd)>;
    using Now = std::function<Clock::time_point()>;

    // A dozen zones' stops for a couple of seconds of ticks, or a few hundred records of the manager's.
    static constexpr size_t kMaxWaiting = 256;

    struct Limits {
        // What a record may wait for its turn: the send's own time-out.
        Clock::duration stale = std::chrono::milliseconds(ipc::SendOptions{}.timeout_ms);
        size_t maxWaiting = kMaxWaiting;
    };

    // What became of the records handed over so far.
    struct Counts {
        size_t sent = 0;     // their send was made, whatever its result
        size_t stale = 0;    // dropped unsent: they waited longer than Limits::stale
        size_t overCap = 0;  // dropped unsent: more than Limits::maxWaiting waited
        size_t dropped = 0;  // dropped unsent by DropWaiting or the close
        size_t repeated = 0; // not queued: a zone's stop whose last record waiting was that same stop
    };

    // Starts the sender thread. `abandonOn`, when not -1, is a descriptor that, once readable, gives up the
    // send under way and every later one (a termination signal's, so that the close does not even wait for
    // the scheduler's thread to come to it); it is only looked at. `now` replaces the steady clock (tests).
    explicit PlayerSender(SendFunction send, int abandonOn = -1);
    PlayerSender(SendFunction send, int abandonOn, Limits limits, Now now);
    // Closes, and joins the thread.
    ~PlayerSender();
    PlayerSender(const PlayerSender&) = delete;
    PlayerSender& operator=(const PlayerSender&) = delete;

    // Queues a copy of the record and returns at once. After the close the record is dropped.
    void Post(uint32_t code, const CommandRecord& record);
    // The records waiting are dropped (a player started anew: they were meant for the one that ended; the
    // fresh ones follow). A send under way goes on.
    void DropWaiting();
    // The scheduler closes: what waits is dropped, the send under way is given up at once, and every record
    // posted later is dropped. Does not wait for the thread.
    void Close();

    Counts Totals() const;
    // Waits until nothing waits and no send is under way, `bound` at most; true when so.
    bool WaitIdle(std::chrono::milliseconds bound) const;

private:
    struct Waiting {
        uint32_t code;
        CommandRecord record;
        Clock::time_point since;
    };

    void Run();
    // The lines of a send's result; the thread's own.
    void Report(uint32_t code, const CommandRecord& record, const ipc::SendResult& result);
    void EndFailureRun();
    // Under the lock: whether the record is a zone's stop and that zone's last record waiting is the same stop.
    bool IsRepeatedStop(uint32_t code, const CommandRecord& record) const;
    // Under the lock: when a burst over the cap has ended (nothing waits), how many it dropped; else 0.
    size_t TakeEndedBurst();

    SendFunction m_send;
    Limits m_limits;
    Now m_now;
    int m_closeFd = -1;   // the sender's own: readable once closed
    int m_bothFd = -1;    // an epoll of m_closeFd and the constructor's descriptor: readable once either is
    int m_abandonFd = -1; // what a send watches: one of the above

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    mutable std::condition_variable m_idle;
    std::deque<Waiting> m_waiting;
    bool m_underWay = false;
    bool m_closed = false;
    bool m_overCapBurst = false;
    size_t m_overCapInBurst = 0;
    Counts m_counts;

    // The sender thread's own.
    size_t m_failuresInRun = 0;

    std::thread m_thread;
};
