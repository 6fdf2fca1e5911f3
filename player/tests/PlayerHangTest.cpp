// The real Sorvik held up on purpose, on a virtual screen: a player that does not come up is reported with
// what each of its threads is doing (tests/support/HangReport.h), a stopped one too and left as it was,
// and a player whose close hangs in the web engine ends within its bound all the same
// (player/CloseWatchdog.h), taking its page processes, its endpoint and its temporary folder with it.
#include "CloseWatchdog.h"
#include "HangReport.h"
#include "MessageSender.h"
#include "PlayerCommandSender.h"
#include "ProcessTable.h"
#include "RuntimeFolder.h"
#include "SorvikOnScreen.h"
#include "VirtualScreen.h"
#include "WindowClasses.h"
#include "ZoneItemRecord.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

using screentest::VirtualScreen;

namespace {

class PlayerHang : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        std::string error;
        ASSERT_TRUE(screen.Start(&error)) << error;
        ipcDir = work.filePath("ipc");
        tempDir = work.filePath("tmp");
        ASSERT_TRUE(QDir().mkpath(tempDir));
        screentest::UseMeetingFolder(ipcDir);
        player.setProcessEnvironment(screentest::SorvikEnvironment(screen.Display(), ipcDir, tempDir));
        player.setProcessChannelMode(QProcess::MergedChannels);
    }
    void TearDown() override
    {
        for (const pid_t pid : stopped)
            ::kill(pid, SIGCONT);
        if (player.state() != QProcess::NotRunning) {
            const pid_t root = pid_t(player.processId());
            for (const pid_t pid : proctable::Tree(root))
                ::kill(pid, SIGKILL);
            player.waitForFinished(suitetest::WaitBound_ms(5000));
        }
        screen.Stop();
    }

    // Stops `pid` until the test ends.
    void Stop(pid_t pid)
    {
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        stopped.push_back(pid);
    }
    char State(pid_t pid)
    {
        for (const auto& p : proctable::Processes())
            if (p.pid == pid)
                return p.state;
        return 0;
    }
    // The web engine's zygotes below the player (the processes that fork its page processes).
    std::vector<pid_t> Zygotes(pid_t root)
    {
        std::vector<pid_t> found;
        for (const pid_t pid : proctable::Tree(root))
            if (pid != root && proctable::CommandLine(pid).find("--type=zygote") != std::string::npos)
                found.push_back(pid);
        return found;
    }
    std::string Log() { return (said += player.readAll()).toStdString(); }

    QTemporaryDir work;
    VirtualScreen screen{800, 600};
    QString ipcDir, tempDir;
    QProcess player;
    QByteArray said;
    std::vector<pid_t> stopped;
};

// An X server that never answers holds the player in its first round trip, before its window: the test
// gives up, and its message says where each thread of the player waits, from the kernel's side (the
// player's own thread in poll on its X connection, with no timeout) and from gdb's (its frames, down to
// the player's main()).
TEST_F(PlayerHang, APlayerWhoseWindowNeverComesIsReportedWithWhatEachOfItsThreadsIsDoing)
{
    Stop(screen.ServerPid());
    std::string error;
    ASSERT_FALSE(screentest::StartSorvik(player, &error, {"MyChildProcess"}, 1000))
        << "a player on a stopped X server showed its window";
    const std::string pid = std::to_string(player.processId());
    EXPECT_NE(error.find("no window of the player (VantrelClass) came"), std::string::npos) << error;
    EXPECT_NE(error.find("==== What the player (pid " + pid + ")"), std::string::npos) << error;
    EXPECT_NE(error.find("thread " + pid + " \"Sorvik\": S (sleeping)"), std::string::npos) << error;
    EXPECT_NE(error.find("system call poll on 1 descriptor(s), no timeout"), std::string::npos) << error;
    EXPECT_NE(error.find("Thread 1 (Thread "), std::string::npos) << "no stack from gdb:\n" << error;
    EXPECT_NE(error.find("xcb"), std::string::npos) << "no frame of the X connection:\n" << error;
    EXPECT_NE(error.find("player/main.cpp:"), std::string::npos) << "no frame of the player's main():\n" << error;
    EXPECT_NE(error.find("==== end of the report on the player (pid " + pid + ")"), std::string::npos) << error;
    // The report took nothing from the player: it still waits where it waited.
    EXPECT_EQ(State(pid_t(player.processId())), 'S') << Log();
}

// A player stopped after its window came is reported (its state, its threads' frames) and left stopped;
// let go, it closes as usual: within its bound, without the watchdog's line.
TEST_F(PlayerHang, AStoppedPlayerIsReportedAndLeftAsItWas)
{
    std::string error;
    ASSERT_TRUE(screentest::StartSorvik(player, &error)) << error << Log();
    const pid_t pid = pid_t(player.processId());
    Stop(pid);
    ASSERT_TRUE(screentest::waitUntil([&] { return State(pid) == 'T'; }, 2000)) << "state " << State(pid);
    const std::string report = hangreport::Of(pid, "the stopped player");
    EXPECT_NE(report.find("--- process " + std::to_string(pid) + " \"Sorvik\""), std::string::npos) << report;
    EXPECT_NE(report.find("T (stopped)"), std::string::npos) << report;
    // gdb's stack of its main thread (where it stopped: in the web engine's own code, which has no symbols,
    // the frames below it may not be read).
    const std::string mainThread = "(LWP " + std::to_string(pid) + ") \"Sorvik\"):\n    #0 ";
    EXPECT_NE(report.find(mainThread), std::string::npos) << "no stack of the main thread from gdb:\n" << report;
    // The web engine's processes below it are in the report too.
    for (const pid_t zygote : Zygotes(pid))
        EXPECT_NE(report.find("--- process " + std::to_string(zygote) + " "), std::string::npos)
            << "zygote " << zygote << " left out:\n"
            << report;
    EXPECT_EQ(State(pid), 'T') << "the report let the stopped player run on";

    ::kill(pid, SIGCONT);
    stopped.clear();
    ASSERT_TRUE(ipc::SendClose(kPlayerWindowClass).Delivered());
    ASSERT_TRUE(player.waitForFinished(suitetest::WaitBound_ms(closewatch::kBound_ms)))
        << "the player did not end after its close" << hangreport::Of(pid, "the player") << Log();
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit) << Log();
    EXPECT_EQ(player.exitCode(), 0) << Log();
    EXPECT_EQ(Log().find("did not end within"), std::string::npos) << Log();
}

// The web engine's zygote stopped (as the kernel held one for minutes while it reaped page processes)
// holds the player's close in the engine's question to it. The player ends within its bound all the same:
// one line says it did not end in time, its page processes are killed, its endpoint and temporary folder
// are gone, and whoever waits for it sees a normal close's status.
TEST_F(PlayerHang, APlayerWhoseCloseHangsInTheWebEngineEndsWithinItsBound)
{
    std::string error;
    ASSERT_TRUE(screentest::StartSorvik(player, &error)) << error << Log();
    const pid_t pid = pid_t(player.processId());
    // A clock drawn in its zone: the player's page processes are up and serving pages, so its close has
    // pages to end in them.
    ZoneItemFields clock;
    clock.strContentType = "4";
    clock.strBgColor = {0, 200, 0};
    clock.strFgColor = {255, 255, 255};
    clock.strFontName = "Arial";
    clock.strFontSize = "20";
    clock.bDigClockTime = 1;
    const auto record = BuildZoneItemRecord(clock, {{0, 0, 400, 300}, 0, 1}, RecordSender::Scheduler);
    ASSERT_TRUE(record);
    ASSERT_EQ(SendPlayerCommand(*record).status, ipc::SendStatus::Delivered);
    ASSERT_TRUE(
        screen.ExpectColours(QDir(work.path()).filePath("clock.png"), {{"clock", 390, 290, qRgb(0, 200, 0)}}, 30000))
        << "the clock never came" << Log();
    ASSERT_GE(proctable::RenderersBelow(pid), 1) << "no page process below the player" << Log();
    const std::vector<pid_t> zygotes = Zygotes(pid);
    ASSERT_FALSE(zygotes.empty()) << "no zygote below the player";
    std::vector<pid_t> below = proctable::Tree(pid);
    below.erase(below.begin());
    for (const pid_t zygote : zygotes)
        ASSERT_NO_FATAL_FAILURE(Stop(zygote));

    const std::string socket = ipc::EndpointPath(kPlayerWindowClass);
    struct stat st {};
    ASSERT_EQ(::lstat(socket.c_str(), &st), 0) << "no endpoint at " << socket;
    ASSERT_EQ(QDir(tempDir).entryList({"sorvik-*"}, QDir::Dirs).size(), 1) << "no temporary folder of the player";

    QElapsedTimer closing;
    closing.start();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(player.waitForFinished(suitetest::WaitBound_ms(closewatch::kBound_ms + 5000)))
        << "the player did not end after its close" << screentest::HangReport(player) << Log();
    const std::string log = Log();
    std::printf("the player ended %.1f s after SIGTERM\n", closing.elapsed() / 1000.0);
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit) << log;
    EXPECT_EQ(player.exitCode(), 0) << log;
    const std::string line = "the player did not end within " +
                             std::to_string(closewatch::kBound_ms / 1000) +
                             " s of its close: it ends now, its page processes killed (its main thread: ";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "said more than once:\n" << log;

    // Its processes are gone (or only wait to be reaped), the stopped zygotes too.
    const auto ended = [](pid_t p) {
        for (const auto& q : proctable::Processes())
            if (q.pid == p)
                return q.state == 'Z' || q.state == 'X';
        return true;
    };
    for (const pid_t p : below)
        EXPECT_TRUE(screentest::waitUntil([&] { return ended(p); }, 5000))
            << "process " << p << " of the player still runs: " << proctable::CommandLine(p);
    EXPECT_NE(::lstat(socket.c_str(), &st), 0) << socket << " was left behind";
    EXPECT_EQ(QDir(tempDir).entryList({"sorvik-*"}, QDir::Dirs), QStringList{}) << "temporary folder left behind";
    EXPECT_FALSE(ipc::FindWindow(kPlayerWindowClass));
}

} // namespace
