#include "TestWatchdog.h"

#include "HangReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <execinfo.h>
#include <unistd.h>

namespace suitetest {

namespace {

const long long g_start = SteadyMs();

std::mutex g_testMutex;
std::string g_test;
long long g_testStart = 0;

std::atomic<bool> g_stackWritten{false};

// Writes the stack of the thread it runs on (the main thread, signalled by the watchdog).
void WriteStack(int)
{
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    static const char title[] = "The main thread's stack:\n";
    (void)!::write(STDERR_FILENO, title, sizeof title - 1);
    ::backtrace_symbols_fd(frames, n, STDERR_FILENO);
    g_stackWritten = true;
}

class TestNames : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        std::lock_guard lock(g_testMutex);
        g_test = std::string(info.test_suite_name()) + "." + info.name();
        g_testStart = SteadyMs();
    }
};

void Watch(long long deadline, long long seconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0LL, deadline - SteadyMs())));
    std::string test;
    long long ran = 0;
    {
        std::lock_guard lock(g_testMutex);
        test = g_test.empty() ? "the test program" : g_test;
        ran = g_testStart ? (SteadyMs() - g_testStart) / 1000 : 0;
    }
    const std::string wait = CurrentWait();
    std::fflush(stdout);
    std::fprintf(stderr,
                 "\n[ WATCHDOG ] %s is still running %lld s after its program started (the test itself for %lld s), "
                 "close to its time-out.\nFailure\n%s\n",
                 test.c_str(), seconds, ran,
                 wait.empty() ? "The main thread is in no noted wait (see its stack)." : wait.c_str());
    std::fflush(stderr);
    // The main thread writes its own stack; one that cannot is not waited for long.
    std::signal(SIGPROF, WriteStack);
    ::pthread_kill(watch::mainThread, SIGPROF);
    for (int i = 0; i < 300 && !g_stackWritten; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // What the programs the test started are doing: a program that never came up or never ended is what
    // most tests wait for when they run out of time. Within the time left before the runner ends them all.
    const char* margin = std::getenv("SUITE_TEST_WATCHDOG_MARGIN_S");
    const long long margin_s = margin ? std::atoll(margin) : 0;
    const int report_ms = int(std::clamp<long long>(margin_s * 1000 - 4000, 3000, 60000));
    // On a thread of its own: a read of /proc, or a debugger, can wait on a process stuck in the kernel beyond
    // any bound of the report's own, and the test must still end here, saying so, before the runner ends it
    // without a word.
    struct Report {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto report = std::make_shared<Report>();
    // Each part is written as it is read, so a part that never comes loses none before it.
    std::thread([report, report_ms] {
        bool first = true;
        hangreport::OfStartedPrograms(report_ms, [&](const std::string& part) {
            std::lock_guard lock(report->mutex);
            if (report->finished) // given up on: the test is ending
                return;
            std::fprintf(stderr, "%s%s", first ? "The programs the test started:" : "", part.c_str());
            std::fflush(stderr);
            first = false;
        });
        std::lock_guard lock(report->mutex);
        report->finished = true;
        report->done.notify_all();
    }).detach();
    {
        std::unique_lock lock(report->mutex);
        if (!report->done.wait_for(lock, std::chrono::milliseconds(report_ms + 3000), [&] { return report->finished; })) {
            report->finished = true;
            std::fprintf(stderr, "\nThe report of the programs the test started did not finish within %d s (a read of "
                                 "/proc or a debugger waits on a process stuck in the kernel).\n",
                         (report_ms + 3000) / 1000);
        }
    }
    std::fprintf(stderr, "[  FAILED  ] %s (ended by the watchdog)\n", test.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

void StartWatchdog()
{
    watch::mainThread = pthread_self();
    watch::mainKnown = true;
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestNames);
    const char* value = std::getenv("SUITE_TEST_WATCHDOG_S");
    const long long seconds = value ? std::atoll(value) : 0;
    if (seconds <= 0)
        return;
    watch::deadline = g_start + seconds * 1000;
    std::thread(Watch, watch::deadline.load(), seconds).detach();
}

} // namespace suitetest
