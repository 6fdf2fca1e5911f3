#pragma once
// The test's watchdog and what the test waits for. A test program's main() starts the watchdog
// (StartWatchdog, TestWatchdog.cpp, linked with the mains); when the test is still running shortly before
// CTest would end it without a word (SUITE_TEST_WATCHDOG_S seconds after the start, set by
// suite-test-env), it fails the test saying which test ran, where it waited and since when, with the main
// thread's stack, and ends the program.
//
// Waits note where they wait (WaitNote, taken by screentest::waitUntil and its kin), so that the
// watchdog and a wait that gives up can say what the test waited for. Header only: programs that share
// the waits without the watchdog (benchmarks) link nothing for it.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <string>

namespace suitetest {

// Milliseconds on a steady clock.
inline long long SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace watch {
inline std::atomic<const char*> file{nullptr};
inline std::atomic<unsigned> line{0};
inline std::atomic<const char*> function{nullptr};
inline std::atomic<long long> since{0};
inline std::atomic<long long> limit{0};
inline std::atomic<long long> deadline{0}; // steady ms when the watchdog fires; 0: no watchdog
inline std::atomic<bool> mainKnown{false};
inline pthread_t mainThread{};
inline bool OnMainThread() { return mainKnown && pthread_equal(pthread_self(), mainThread); }
} // namespace watch

// Milliseconds left until the watchdog ends the test (less a few seconds for the failure's own report),
// or `fallback_ms` when the program runs without a watchdog. A wait that holds a test up until it gives
// up waits this long: as long as the test may run, not a guess of how slow a machine can be.
inline int Patience_ms(int fallback_ms = 120000)
{
    const long long deadline = watch::deadline;
    if (!deadline)
        return fallback_ms;
    return int(std::max(1000LL, deadline - SteadyMs() - 5000));
}

// How many times slower than on a quiet machine the suite's waits allow the awaited thing to be: two
// users running the suite at once beside a program that keeps every processor busy. A wait ends on its
// event, so the slack costs nothing while things go well. SUITE_WAIT_SLACK overrides it.
inline int WaitSlack()
{
    static const int slack = [] {
        const char* value = std::getenv("SUITE_WAIT_SLACK");
        const int n = value ? std::atoi(value) : 0;
        return n > 0 ? n : 20;
    }();
    return slack;
}

// The bound of a wait for something that comes within `quiet_ms` on a quiet machine: that many times the
// slack, but not past the time the test has left (so that it fails with its own message before the
// watchdog), and never less than `quiet_ms`. Every wait of the suite's tests takes its bound from here
// (screentest::waitUntil and the screen probes do it themselves).
inline int WaitBound_ms(int quiet_ms)
{
    const long long slackened = (long long)std::max(quiet_ms, 0) * WaitSlack();
    return int(std::max<long long>(quiet_ms, std::min<long long>(slackened, Patience_ms())));
}

// The place a wait of the main thread is in, for as long as the note lives. The outermost one counts: a
// helper that waits through other waits (a colour probe, a dialog) names its caller's line.
class WaitNote {
public:
    WaitNote(const std::source_location& where, long long limit_ms)
        : m_file(watch::file), m_line(watch::line), m_function(watch::function), m_since(watch::since),
          m_limit(watch::limit), m_noted(watch::OnMainThread() && !watch::file)
    {
        if (m_noted)
            Set(where.file_name(), where.line(), where.function_name(), SteadyMs(), limit_ms);
    }
    ~WaitNote()
    {
        if (m_noted)
            Set(m_file, m_line, m_function, m_since, m_limit);
    }
    WaitNote(const WaitNote&) = delete;
    WaitNote& operator=(const WaitNote&) = delete;

private:
    static void Set(const char* file, unsigned line, const char* function, long long since, long long limit)
    {
        watch::file = nullptr; // no whole note while it changes
        watch::line = line;
        watch::function = function;
        watch::since = since;
        watch::limit = limit;
        watch::file = file;
    }

    const char* m_file;
    unsigned m_line;
    const char* m_function;
    long long m_since;
    long long m_limit;
    bool m_noted;
};

// What the main thread waits for right now, as a line of text ("" when no wait is noted).
inline std::string CurrentWait()
{
    const char* file = watch::file;
    if (!file)
        return {};
    char text[1024];
    std::snprintf(text, sizeof text, "%s:%u: the test has been waiting for %lld s (its own limit: %lld s) in %s",
                  file, unsigned(watch::line), (SteadyMs() - watch::since) / 1000, watch::limit / 1000,
                  watch::function.load());
    return text;
}

// Starts the watchdog when SUITE_TEST_WATCHDOG_S is set; notes the main thread. Call after
// InitGoogleTest.
void StartWatchdog();

} // namespace suitetest
