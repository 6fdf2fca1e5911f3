// What every test of the suite runs in: folders and a session bus of its own and nothing of the person's
// session, nothing it started left running or lying in the temporary folder, what killed runs left swept,
// and a failure that says what the test waited for instead of a silent end by CTest.
#include "ModalDialogs.h"
#include "ProcessTable.h"
#include "ScreenChecks.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Ran {
    int status = -1; // exit code; -1 when it did not end normally
    std::string output;
};

// The runner as CTest starts a test, with the test's name, time-out and command, in `environment`.
Ran RunInEnv(const QString& homes, const QString& name, int timeout_s, const QStringList& command,
             QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
{
    QProcess runner;
    runner.setProcessEnvironment(environment);
    runner.setProcessChannelMode(QProcess::MergedChannels);
    runner.start(SUITE_TEST_ENV_PROGRAM, QStringList{"--homes", homes, "--timeout", QString::number(timeout_s),
                                                     "--name", name, "--"} +
                                             command);
    Ran ran;
    if (!runner.waitForStarted(60000) || !screentest::waitUntil([&] { return runner.state() == QProcess::NotRunning; },
                                                                suitetest::Patience_ms())) {
        runner.kill();
        runner.waitForFinished(10000);
        ran.output = "the runner did not end: " + runner.readAll().toStdString();
        return ran;
    }
    ran.output = runner.readAll().toStdString();
    if (runner.exitStatus() == QProcess::NormalExit)
        ran.status = runner.exitCode();
    return ran;
}

// This test program itself, running one of its fixtures (disabled tests that only run when asked) with
// the watchdog at `watchdog_s`.
Ran RunFixture(const char* fixture, int watchdog_s,
               QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
{
    QProcess self;
    environment.insert("SUITE_TEST_WATCHDOG_S", QString::number(watchdog_s));
    self.setProcessEnvironment(environment);
    self.setProcessChannelMode(QProcess::MergedChannels);
    self.start(QCoreApplication::applicationFilePath(),
               {QString("--gtest_filter=HarnessFixtures.DISABLED_%1").arg(fixture), "--gtest_also_run_disabled_tests"});
    Ran ran;
    if (!self.waitForStarted(60000) ||
        !screentest::waitUntil([&] { return self.state() == QProcess::NotRunning; }, suitetest::Patience_ms())) {
        self.kill();
        self.waitForFinished(10000);
        ran.output = "the fixture did not end: " + self.readAll().toStdString();
        return ran;
    }
    ran.output = self.readAll().toStdString();
    if (self.exitStatus() == QProcess::NormalExit)
        ran.status = self.exitCode();
    return ran;
}

// The value of `NAME=value` in the output, "" when it is not there.
std::string Value(const std::string& output, const std::string& name)
{
    const size_t at = output.find("\n" + name + "=");
    if (at == std::string::npos)
        return {};
    const size_t from = at + name.size() + 2;
    return output.substr(from, output.find('\n', from) - from);
}

bool Runs(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0 && QFile::exists(QString("/proc/%1").arg(pid)); }

bool Runs(const std::string& pid) { return !pid.empty() && Runs(pid_t(std::stol(pid))); }

// The wait the stuck fixture never leaves, and its line.
void WaitForever()
{
    screentest::waitUntil([] { return false; }, 3600 * 1000);
}
constexpr int kStuckLine = __LINE__ - 2;

class TestEnv : public ::testing::Test {
protected:
    QTemporaryDir homes;
};

} // namespace

// A test gets a home, XDG folders and a temporary folder of its own, a working session bus of its own
// and no display of the person's session; what it leaves running is ended and named, and the folders go
// when it passed.
TEST_F(TestEnv, ATestGetsFoldersAndABusOfItsOwnAndLeavesNothingRunning)
{
    QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
    session.insert("DISPLAY", ":99");
    session.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    const char* script = R"sh(echo
for v in HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_RUNTIME_DIR TMPDIR DISPLAY; do
  echo "$v=${!v-unset}"
done
echo "BUS=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId >/dev/null 2>&1 && echo answers)"
touch "$HOME/written" "$TMPDIR/written"
setsid sleep 300 < /dev/null > /dev/null 2>&1 &
echo "LEFT=$!"
)sh";
    const Ran ran = RunInEnv(homes.path(), "Harness.Own", 120, {"bash", "-c", script}, session);
    ASSERT_EQ(ran.status, 0) << ran.output;
    const std::string own = homes.filePath("Harness.Own").toStdString();
    EXPECT_EQ(Value(ran.output, "HOME"), own + "/home") << ran.output;
    EXPECT_EQ(Value(ran.output, "XDG_CONFIG_HOME"), own + "/config") << ran.output;
    EXPECT_EQ(Value(ran.output, "XDG_CACHE_HOME"), own + "/cache") << ran.output;
    EXPECT_EQ(Value(ran.output, "XDG_DATA_HOME"), own + "/data") << ran.output;
    const std::string temp = Value(ran.output, "TMPDIR");
    EXPECT_NE(temp.find("/suite-test-"), std::string::npos) << ran.output;
    EXPECT_EQ(Value(ran.output, "XDG_RUNTIME_DIR"), temp.substr(0, temp.rfind('/')) + "/runtime") << ran.output;
    EXPECT_EQ(Value(ran.output, "DISPLAY"), "unset") << ran.output;
    EXPECT_EQ(Value(ran.output, "BUS"), "answers") << ran.output;

    const std::string left = Value(ran.output, "LEFT");
    EXPECT_NE(ran.output.find("(pid " + left + ") running; ending it"), std::string::npos) << ran.output;
    EXPECT_FALSE(Runs(left)) << "the process the test left runs on: " << left;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(temp))) << temp;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(own))) << "a passed test's folders stayed";
}

// A failed test's status reaches CTest, and its home stays for a look.
TEST_F(TestEnv, AFailedTestKeepsItsHomeAndEndsWithItsStatus)
{
    const Ran ran = RunInEnv(homes.path(), "Harness.Failed", 120, {"bash", "-c", "echo seen > \"$HOME/note\"; exit 3"});
    EXPECT_EQ(ran.status, 3) << ran.output;
    EXPECT_TRUE(QFile::exists(homes.filePath("Harness.Failed/home/note"))) << ran.output;
    EXPECT_NE(ran.output.find("stay in " + homes.filePath("Harness.Failed").toStdString()), std::string::npos)
        << ran.output;
}

// A test that would run into CTest's time-out is ended before it, saying so (CTest would end it without a
// word), and ends as a failure.
TEST_F(TestEnv, AHangingTestIsEndedWithAMessageBeforeCTestWould)
{
    const Ran ran = RunInEnv(homes.path(), "Harness.Hangs", 12, {"sleep", "300"});
    EXPECT_EQ(ran.status, 1) << ran.output;
    EXPECT_NE(ran.output.find("Harness.Hangs did not end within 10 s (CTest would end it at 12 s"), std::string::npos)
        << ran.output;
}

// A late test is ended with everything it started, before CTest's time-out: a program that takes its time
// to end (here one that ignores the request altogether, as an install at a high load as good as does) does
// not carry the end past it.
TEST_F(TestEnv, ALateTestEndsWithWhatItStartedBeforeCTestWould)
{
    QElapsedTimer took;
    took.start();
    const Ran ran = RunInEnv(homes.path(), "Harness.LateTree", 60, {"bash", "-c", "trap '' TERM; sleep 300 & wait"});
    const qint64 took_ms = took.elapsed();
    EXPECT_EQ(ran.status, 1) << ran.output;
    EXPECT_NE(ran.output.find("Harness.LateTree did not end within 50 s"), std::string::npos) << ran.output;
    EXPECT_LT(took_ms, 60000) << "CTest would have ended it first: " << ran.output;
}

// Before a test, what a killed run left in the temporary folder is swept: a run folder whose runner is
// gone, never one whose runner still runs.
TEST_F(TestEnv, WhatAKilledRunLeftIsSweptAndNothingElse)
{
    QTemporaryDir temp;
    // A process that has ended: its pid names no runner (its start time would not match either).
    QProcess ended;
    ended.start("true");
    ASSERT_TRUE(ended.waitForFinished(suitetest::WaitBound_ms(60000)))
        << "ended did not end: " << ended.errorString().toStdString();
    const QString dead = temp.filePath("suite-test-dead01"), live = temp.filePath("suite-test-live01");
    ASSERT_TRUE(QDir().mkpath(dead + "/tmp/suite-base-x") && QDir().mkpath(live + "/tmp"));
    std::ofstream(dead.toStdString() + "/runner") << ended.processId() << " 1\nKilled.Test\n";
    std::string started;
    {
        std::ifstream in("/proc/self/stat");
        std::string stat;
        std::getline(in, stat);
        std::istringstream rest(stat.substr(stat.rfind(')') + 2));
        for (int i = 3; i <= 22; ++i)
            rest >> started;
    }
    std::ofstream(live.toStdString() + "/runner") << ::getpid() << ' ' << started << "\nLive.Test\n";

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", temp.path());
    const Ran ran = RunInEnv(homes.path(), "Harness.Sweeps", 120, {"true"}, environment);
    EXPECT_EQ(ran.status, 0) << ran.output;
    EXPECT_FALSE(QFile::exists(dead)) << ran.output;
    EXPECT_NE(ran.output.find("left by a killed run of Killed.Test"), std::string::npos) << ran.output;
    EXPECT_TRUE(QFile::exists(live)) << ran.output;
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"suite-test-live01"})
        << "the test's own run folder stayed";
}

// A test stuck in a wait is failed by its watchdog before CTest's time-out, naming the test and the line
// it waits at.
// The web engine's shared-memory files a killed page process left in /dev/shm go with the test; one a
// live process holds stays.
TEST_F(TestEnv, EngineMemoryLeftInDevShmIsSweptAndHeldMemoryStays)
{
    const QString stem = QString("/dev/shm/.org.chromium.Chromium.suite%1").arg(::getpid());
    const QString held = stem + "held", left = stem + "left";
    QFile holder(held);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << "cannot make " << held.toStdString();
    const Ran ran = RunInEnv(homes.path(), "Harness.EngineMemory", 120, QStringList{"touch", left});
    EXPECT_EQ(ran.status, 0) << ran.output;
    EXPECT_FALSE(QFile::exists(left)) << "the file no process holds stayed: " << ran.output;
    EXPECT_TRUE(QFile::exists(held)) << "the file this test holds open went: " << ran.output;
    holder.close();
    QFile::remove(held);
    QFile::remove(left);
}

// A wait's bound is the slack times what a quiet machine needs, but never past the time the test has left
// (so that the wait fails with its own message first) nor shorter than a quiet machine's.
TEST(Waits, ABoundIsTheSlackTimesAQuietMachinesWithinTheTestsTime)
{
    const int slack = suitetest::WaitSlack();
    EXPECT_GE(slack, 10) << "not enough for two users' suites beside a processor hog";
    EXPECT_EQ(suitetest::WaitBound_ms(0), 0);
    const int bound = suitetest::WaitBound_ms(1000);
    const int patience = suitetest::Patience_ms();
    EXPECT_TRUE(bound == 1000 * slack || (bound > 1000 && bound >= patience - 1000 && bound <= patience + 1000))
        << bound << " ms; slack " << slack << ", patience " << patience << " ms";
    EXPECT_GE(suitetest::WaitBound_ms(1 << 30), 1 << 30) << "shorter than a quiet machine's";
}

TEST(Watchdog, AStuckTestFailsNamingWhereItWaits)
{
    const Ran ran = RunFixture("StuckInAWait", 3);
    EXPECT_EQ(ran.status, 1) << ran.output;
    EXPECT_NE(ran.output.find("[ WATCHDOG ] HarnessFixtures.DISABLED_StuckInAWait is still running"), std::string::npos)
        << ran.output;
    EXPECT_NE(ran.output.find("TestHarnessTest.cpp:" + std::to_string(kStuckLine) + ": the test has been waiting"),
              std::string::npos)
        << ran.output;
    EXPECT_NE(ran.output.find("The main thread's stack:"), std::string::npos) << ran.output;
}

// A stuck test that started one of the suite's programs: the watchdog adds what each thread of that
// program is doing, as /proc and gdb see it, so a program that never came up or never ended is named
// where it waits. The program here is a stand-in for the player that sleeps (a copy of sleep named Sorvik).
TEST(Watchdog, AStuckTestShowsWhatEachThreadOfTheProgramsItStartedIsDoing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString standIn = folder.filePath("Sorvik");
    ASSERT_TRUE(QFile::copy("/bin/sleep", standIn));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SUITE_HARNESS_STAND_IN", standIn);
    // Time enough for gdb on a busy machine: the runner's margin, which the watchdog's report takes.
    environment.insert("SUITE_TEST_WATCHDOG_MARGIN_S", "60");
    const Ran ran = RunFixture("StuckBesideAProgram", 3, environment);
    EXPECT_EQ(ran.status, 1) << ran.output;
    const std::string pid = Value(ran.output, "STAND_IN");
    ASSERT_FALSE(pid.empty()) << ran.output;
    EXPECT_NE(ran.output.find("The main thread's stack:"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("The programs the test started:"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("==== What Sorvik (pid " + pid + ")"), std::string::npos) << ran.output;
    // The /proc view of its one thread, with its kernel wait, and gdb's stack of it.
    EXPECT_NE(ran.output.find("thread " + pid + " \"Sorvik\": S (sleeping)"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("nanosleep"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("Thread 1 (Thread "), std::string::npos) << "no stack from gdb:\n" << ran.output;
    EXPECT_NE(ran.output.find("#0 "), std::string::npos) << "no frame from gdb:\n" << ran.output;
    EXPECT_NE(ran.output.find("==== end of the report on Sorvik (pid " + pid + ")"), std::string::npos)
        << ran.output;
    EXPECT_NE(ran.output.find("[  FAILED  ] HarnessFixtures.DISABLED_StuckBesideAProgram (ended by the watchdog)"),
              std::string::npos)
        << ran.output;
}

// A dialog that never comes on the screen fails the test that waits to answer it, saying what it saw,
// and is closed: the test ends by itself, before its watchdog.
TEST(ModalHelper, ADialogNeverOnTheScreenFailsTheTestAndIsClosed)
{
    const Ran ran = RunFixture("UnseenDialog", 12);
    EXPECT_EQ(ran.status, 1) << ran.output;
    EXPECT_NE(ran.output.find("the dialog this test answers was not there within"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("QDialog \"Unseen\" came up but was never"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("closed by the helper"), std::string::npos) << ran.output;
    EXPECT_EQ(ran.output.find("WATCHDOG"), std::string::npos) << ran.output;
}

// The web engine's page processes as the reader of the process table counts them, on a tree built as the
// engine builds its own: beside a page process whose command line says "--type=renderer" and a service
// process, a zygote forks a second one (as the sandbox does), which forks page processes that keep the
// zygote's command line and run threads. The zygotes, single-threaded, and the service do not count.
TEST(ProcessTable, CountsThePageProcessesOfTheWebEngine)
{
    // (The script, on the command line of every process, names no type itself.)
    static const char* const kEngine = R"(
import os, subprocess, sys, threading, time
role = sys.argv[1]
def run(threaded):
    if threaded:
        threading.Thread(target=time.sleep, args=(600,), daemon=True).start()
    print('ready', flush=True)
    time.sleep(600)
if role == 'browser':
    os.setpgrp()
    script = open('/proc/self/cmdline', 'rb').read().split(b'\0')[2]
    for child, type in (('zygote', 'zygote'), ('page', 'renderer'), ('service', 'utility')):
        subprocess.Popen([sys.executable, '-c', script, child, '--type=' + type])
    time.sleep(600)
elif role == 'zygote':
    if os.fork() == 0:
        for _ in range(2):
            if os.fork() == 0:
                run(True)
    time.sleep(600)
else:
    run(True)
)";
    QProcess browser;
    browser.start("/usr/bin/python3", {"-c", kEngine, "browser"});
    ASSERT_TRUE(browser.waitForStarted(suitetest::WaitBound_ms(5000))) << browser.errorString().toStdString();
    const pid_t root = pid_t(browser.processId());
    QByteArray said;
    const bool ready = screentest::waitUntil([&] {
        said += browser.readAllStandardOutput();
        return said.count("ready") == 4;
    }, 30000);
    const int counted = proctable::RenderersBelow(root);
    const size_t processes = proctable::Tree(root).size();
    ::kill(-root, SIGKILL);
    browser.waitForFinished(5000);
    ASSERT_TRUE(ready) << "the engine's processes said: " << said.toStdString()
                       << browser.readAllStandardError().toStdString();
    EXPECT_EQ(processes, 7u) << "the browser, two zygotes, three page processes and a service";
    EXPECT_EQ(counted, 3) << "page processes counted in a tree of " << processes;
}

// The fixtures the tests above run in a program of their own.
TEST(HarnessFixtures, DISABLED_StuckInAWait)
{
    WaitForever();
}

TEST(HarnessFixtures, DISABLED_StuckBesideAProgram)
{
    // The stand-in ends with this program however it ends.
    QProcess program;
    program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    program.start(qEnvironmentVariable("SUITE_HARNESS_STAND_IN"), {"600"});
    ASSERT_TRUE(program.waitForStarted(suitetest::WaitBound_ms(5000))) << program.errorString().toStdString();
    std::printf("\nSTAND_IN=%lld\n", program.processId());
    std::fflush(stdout);
    WaitForever();
}

TEST(HarnessFixtures, DISABLED_UnseenDialog)
{
    QDialog dialog;
    dialog.setWindowTitle("Unseen");
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    modal::OnNext([](QWidget*) { ADD_FAILURE() << "a dialog never on the screen was answered"; });
    if (dialog.exec() == QDialog::Rejected)
        std::fprintf(stderr, "closed by the helper\n");
}
