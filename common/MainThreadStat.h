#pragma once
// A process's main thread as /proc shows it (/proc/<pid>/task/<pid>/stat). A web page's scripts run on
// its page process's main thread, so the time that thread has run tells a page that keeps it busy from
// one that only waits for a processor or the network.
#include <QElapsedTimer>
#include <QtGlobal>

namespace procstat {

struct MainThread {
    bool read = false;     // false: no such process (or a line that cannot be read)
    char state = 0;        // 'R', 'S', ...; 'Z' and 'X': ended, not reaped yet
    qint64 started = 0;    // clock ticks after boot: with the pid, names one process over its life
    qint64 busy_ms = 0;    // processor time run so far, user and system

    bool Alive() const { return read && state != 'Z' && state != 'X'; }
};

MainThread ReadMainThread(qint64 pid);

// The questions a watch asks a page process's main thread, one every `interval_ms` whether or not the last
// one was answered (one asked as the page's document is replaced may never be): how long the oldest one
// still without an answer has waited, and the processor time that thread has run meanwhile. A page busy
// without answering runs; one only starved of the processor on a busy machine hardly does.
class Unanswered {
public:
    explicit Unanswered(int interval_ms) : m_interval_ms(interval_ms) {}
    // The next question is due.
    bool Due() const { return !m_lastAsked.isValid() || m_lastAsked.elapsed() >= m_interval_ms; }
    // A question is asked of process `pid` now.
    void Asked(qint64 pid)
    {
        m_lastAsked.start();
        if (!m_waiting.isValid()) {
            m_waiting.start();
            m_busyAtStart_ms = ReadMainThread(pid).busy_ms;
        }
    }
    // Any answer: the process's main thread was free.
    void Answered() { m_waiting.invalidate(); }
    // Another process (or page): nothing waits, and the next question is due at once.
    void Reset()
    {
        m_waiting.invalidate();
        m_lastAsked.invalidate();
    }
    // How long the oldest unanswered question has waited (0: none waits).
    qint64 Waited_ms() const { return m_waiting.isValid() ? m_waiting.elapsed() : 0; }
    // The processor time process `pid`'s main thread has run while it waited (0: none waits).
    qint64 Busy_ms(qint64 pid) const
    {
        return m_waiting.isValid() && pid > 0 ? ReadMainThread(pid).busy_ms - m_busyAtStart_ms : 0;
    }

private:
    int m_interval_ms;
    QElapsedTimer m_waiting;
    qint64 m_busyAtStart_ms = 0;
    QElapsedTimer m_lastAsked;
};

} // namespace procstat
