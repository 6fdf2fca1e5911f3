#pragma once
// A process's main thread as /proc shows it (/proc/<pid>/task/<pid>/stat). A web page's scripts run on
// its page process's main thread, so the time that thread has run tells a page that keeps it busy from
// one that only waits for a processor or the network.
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

} // namespace procstat
