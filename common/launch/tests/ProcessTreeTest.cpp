// A process held still is ended with every process below it, and its wait is told for the log.
#include "ProcessTree.h"
#include "ScreenChecks.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <fstream>
#include <signal.h>

namespace {

// Alive: there, and not ended waiting to be reaped.
bool Alive(int64_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' &&
           line[close + 2] != 'X';
}

TEST(ProcessTree, AHeldProcessEndsWithEveryProcessBelowIt)
{
    // A shell with a child shell that has a child of its own, and a second child: three below it.
    qint64 root = 0;
    ASSERT_TRUE(QProcess::startDetached("/bin/sh", {"-c", "sh -c 'sleep 300 & wait' & sleep 300 & wait"}, {}, &root));
    std::vector<int64_t> below;
    ASSERT_TRUE(screentest::waitUntil(
        [&] {
            below = processtree::Descendants(root);
            return below.size() == 3;
        },
        10000))
        << "found " << below.size() << " processes below the shell";
    EXPECT_GE(processtree::TreeBusy_ms(root), 0);

    ASSERT_EQ(::kill(static_cast<pid_t>(root), SIGSTOP), 0);
    ASSERT_TRUE(screentest::waitUntil([&] { return processtree::MainThreadWait(root).rfind("stopped", 0) == 0; },
                                      10000))
        << "the held shell's wait reads \"" << processtree::MainThreadWait(root) << "\"";

    // Waiting for processes that run ends at the bound, saying so.
    EXPECT_FALSE(processtree::WaitEnded({root}, 50));

    std::vector<int64_t> ended;
    EXPECT_EQ(processtree::EndTree(root, &ended), 3);
    std::vector<int64_t> all = below;
    all.insert(all.begin(), root);
    ASSERT_FALSE(ended.empty());
    EXPECT_EQ(ended.front(), root);
    std::sort(all.begin() + 1, all.end());
    std::sort(ended.begin() + 1, ended.end());
    EXPECT_EQ(ended, all);
    // The shell was started detached: nobody here waits for it, and it counts as ended all the same once it
    // runs no more.
    EXPECT_TRUE(processtree::WaitEnded(ended, 60000)) << "the ended processes did not end within a minute";
    for (const int64_t pid : all)
        EXPECT_FALSE(Alive(pid)) << "process " << pid << " still runs after its end was seen";

    // The shell was started detached: whoever adopted it (the test runner, a subreaper) reaps it in its own
    // time, and until then it is still there, ended.
    EXPECT_TRUE(screentest::waitUntil([&] { return processtree::MainThreadWait(root).empty(); }, 10000))
        << "the ended shell was never reaped: " << processtree::MainThreadWait(root);
    EXPECT_EQ(processtree::EndTree(root), -1);
    EXPECT_EQ(processtree::TreeBusy_ms(root), -1);
    EXPECT_EQ(processtree::MainThreadWait(root), "");
}

// A log line names the call a thread waits in, whichever blocking call it is; a number without a name
// here says so plainly rather than passing for one.
TEST(ProcessTree, TheCallsAThreadWaitsInAreNamed)
{
#if defined(__x86_64__)
    struct Case {
        long number;
        const char* text;
    };
    const Case cases[] = {
        {0, "system call read"},
        {1, "system call write"},
        {2, "system call open"},
        {3, "system call close"},
        {7, "system call poll"},
        {9, "system call mmap"},
        {11, "system call munmap"},
        {16, "system call ioctl"},
        {17, "system call pread64"},
        {18, "system call pwrite64"},
        {19, "system call readv"},
        {20, "system call writev"},
        {23, "system call select"},
        {34, "system call pause"},
        {35, "system call nanosleep"},
        {42, "system call connect"},
        {43, "system call accept"},
        {44, "system call sendto"},
        {45, "system call recvfrom"},
        {46, "system call sendmsg"},
        {47, "system call recvmsg"},
        {61, "system call wait4"},
        {65, "system call semop"},
        {70, "system call msgrcv"},
        {72, "system call fcntl"},
        {73, "system call flock"},
        {74, "system call fsync"},
        {75, "system call fdatasync"},
        {128, "system call rt_sigtimedwait"},
        {130, "system call rt_sigsuspend"},
        {162, "system call sync"},
        {202, "system call futex"},
        {208, "system call io_getevents"},
        {219, "system call restart_syscall"},
        {220, "system call semtimedop"},
        {230, "system call clock_nanosleep"},
        {232, "system call epoll_wait"},
        {247, "system call waitid"},
        {257, "system call openat"},
        {270, "system call pselect6"},
        {271, "system call ppoll"},
        {281, "system call epoll_pwait"},
        {288, "system call accept4"},
        {299, "system call recvmmsg"},
        {307, "system call sendmmsg"},
        {426, "system call io_uring_enter"},
        {441, "system call epoll_pwait2"},
        {999, "system call 999 (not named here)"},
        {-7, "system call -7 (not named here)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(processtree::SyscallText(c.number), c.text) << "system call number " << c.number;
#else
    GTEST_SKIP() << "the table names the calls of x86-64";
#endif
}

} // namespace
