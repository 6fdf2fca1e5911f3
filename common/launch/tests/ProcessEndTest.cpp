// A watched process's end is told, whether it was killed later or had ended before the watch began.
#include "ProcessEnd.h"
#include "TestWatchdog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>

#include <signal.h>

namespace {

// Starts a shell detached, so it is no child of this process, and watches it with ProcessEnd. Each
// case checks that Ended fires once with that pid, whether the shell is killed after the watch
// begins or has exited on its own, and that Watched then reads 0. Watching pid 0 is refused.
int argc = 1;
// QCoreApplication requires argc and argv to stay valid while it lives, so they sit at namespace
// scope.
char name[] = "launch_tests";
char* argv[] = {name, nullptr};

qint64 StartDetached(const QStringList& arguments)
{
    qint64 pid = 0;
    EXPECT_TRUE(QProcess::startDetached("/bin/sh", arguments, {}, &pid));
    return pid;
}

TEST(ProcessEnd, TellsWhenAProcessThatIsNoChildEnds)
{
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);

    struct Case {
        const char* what;
        QStringList arguments;
        bool kill;
    } cases[] = {
        {"killed", {"-c", "sleep 60"}, true},
        {"ends at once", {"-c", "exit 3"}, false},
    };
    for (const Case& c : cases) {
        const qint64 pid = StartDetached(c.arguments);
        ASSERT_GT(pid, 0) << c.what;
        ProcessEnd watch;
        QSignalSpy ended(&watch, &ProcessEnd::Ended);
        ASSERT_TRUE(watch.Watch(pid)) << c.what;
        if (c.kill)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        // A shell that exits at once may be reported before wait starts, so wait times out; a
        // count of one already recorded passes too.
        ASSERT_TRUE(ended.wait(suitetest::WaitBound_ms(10000)) || ended.count() == 1) << c.what;
        EXPECT_EQ(ended.count(), 1) << c.what;
        EXPECT_EQ(ended.first().first().toLongLong(), pid) << c.what;
        EXPECT_EQ(watch.Watched(), 0) << c.what;
    }
    ProcessEnd none;
    EXPECT_FALSE(none.Watch(0));
}

} // namespace
