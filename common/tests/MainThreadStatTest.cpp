#include "MainThreadStat.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Processor time of the calling thread, in ms.
qint64 OwnThreadTime_ms()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The main thread's time is read past a command that holds spaces and parentheses, and grows by what the
// thread runs (processor time, so a busy machine only makes the test slower).
TEST(MainThreadStat, ReadsTheTimeTheMainThreadRanWhateverItsCommandIsCalled)
{
    char name[16] = {};
    ::prctl(PR_GET_NAME, name);
    ::prctl(PR_SET_NAME, "a) b (c) 9 9");
    const procstat::MainThread before = procstat::ReadMainThread(::getpid());
    for (const qint64 start = OwnThreadTime_ms(); OwnThreadTime_ms() - start < 300;) {
    }
    const procstat::MainThread after = procstat::ReadMainThread(::getpid());
    ::prctl(PR_SET_NAME, name);

    ASSERT_TRUE(before.read);
    EXPECT_TRUE(before.Alive()) << before.state;
    EXPECT_EQ(before.state, 'R');
    EXPECT_GT(before.started, 0);
    EXPECT_EQ(after.started, before.started);
    // The kernel counts in clock ticks (10 ms here and there).
    EXPECT_GE(after.busy_ms - before.busy_ms, 250) << before.busy_ms << " then " << after.busy_ms;
    EXPECT_LE(after.busy_ms - before.busy_ms, 2000) << before.busy_ms << " then " << after.busy_ms;
}

TEST(MainThreadStat, AnEndedProcessIsNotAliveAndAReapedOneIsNotThere)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0); // ended, not reaped
    const procstat::MainThread ended = procstat::ReadMainThread(child);
    EXPECT_TRUE(ended.read);
    EXPECT_FALSE(ended.Alive()) << ended.state;
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(procstat::ReadMainThread(child).read);
    EXPECT_FALSE(procstat::ReadMainThread(0).read);
    EXPECT_FALSE(procstat::ReadMainThread(-1).read);
}

} // namespace
