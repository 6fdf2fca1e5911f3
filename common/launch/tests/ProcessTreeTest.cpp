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

    EXPECT_EQ(processtree::EndTree(root), -1);
    EXPECT_EQ(processtree::TreeBusy_ms(root), -1);
    EXPECT_EQ(processtree::MainThreadWait(root), "");
}

} // namespace
