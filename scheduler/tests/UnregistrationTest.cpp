// The unregistration against a listener on the loopback address standing in for the manager's port.
#include "LoopbackListener.h"
#include "ShortRecords.h"
#include "TempBaseFolder.h"
#include "UnitUnregistration.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Fixture in which each test gets a fresh temporary folder, with the handover's settings file and
// player program written by the constructor, and a scripted prompt whose queued answers play the
// user.
class UnregistrationTest : public ::testing::Test {
protected:
    UnregistrationTest()
    {
        // The settings file gets a small section so that FilesKept can later tell whether
        // unregistration removed it.
        std::ofstream(handover.SettingsFile()) << "[LAST SCHEDULE]\nName=x\n";
        std::ofstream(handover.PlayerProgram()) << "player";
    }
    // True only while both files exist; the declined and failed paths must leave both in place.
    bool FilesKept() const { return fs::exists(handover.SettingsFile()) && fs::exists(handover.PlayerProgram()); }

    // folder is declared before handover so it is built first and handover can take its path.
    TempBaseFolder folder{false};
    ScheduleHandover handover{folder.Str()};
    ScriptedPrompt prompt;
};

TEST_F(UnregistrationTest, YesSendsOneRecordWithTheNameAndTheConnectionsAddressThenRemovesTheFiles)
{
    LoopbackListener manager;
    prompt.Queue(PromptAnswer::Yes);
    EXPECT_EQ(RunUnregistration(prompt, handover, {"127.0.0.1", "Lobby screen", manager.Port(), ""}),
              UnregisterOutcome::Sent);
    // WaitForConnections(1) gives the bytes received on each accepted connection, and exactly one
    // connection is expected here.
    const auto got = manager.WaitForConnections(1);
    ASSERT_EQ(got.size(), 1u);
    // The address is the one the manager sees on the connection, not one looked up by the host name.
    EXPECT_EQ(got[0], BuildUnitUnregister("Lobby screen", "127.0.0.1").Bytes());
    EXPECT_FALSE(fs::exists(handover.SettingsFile()));
    EXPECT_FALSE(fs::exists(handover.PlayerProgram()));
    // Exactly one question is asked: the yes/no unregister question.
    ASSERT_EQ(prompt.AskedList().size(), 1u);
    EXPECT_EQ(prompt.AskedList()[0].text, kUnregisterQuestion);
    EXPECT_EQ(prompt.AskedList()[0].buttons, PromptButtons::YesNo);
}

TEST_F(UnregistrationTest, NoOrAnUnreachableManagerChangesNothing)
{
    LoopbackListener manager;
    prompt.Queue(PromptAnswer::No);
    EXPECT_EQ(RunUnregistration(prompt, handover, {"127.0.0.1", "Lobby screen", manager.Port(), ""}),
              UnregisterOutcome::Declined);
    EXPECT_TRUE(FilesKept());

    // The port of a listener that is destroyed when the block ends, so nothing listens on it in
    // the loop below.
    uint16_t closedPort;
    {
        LoopbackListener gone;
        closedPort = gone.Port();
    }
    // Three addresses (loopback, empty and a host name) must each end in ConnectFailed, show the
    // failure message and keep both files.
    for (const std::string address : {"127.0.0.1", "", "manager.local"}) {
        // Clearing drops the previous pass's questions and answers, so LastText reads this pass's
        // message.
        prompt.Clear();
        prompt.Queue(PromptAnswer::Yes);
        EXPECT_EQ(RunUnregistration(prompt, handover, {address, "Lobby screen", closedPort, ""}),
                  UnregisterOutcome::ConnectFailed)
            << address;
        EXPECT_EQ(prompt.LastText(), "Connect to Brivane failure!");
        EXPECT_TRUE(FilesKept());
    }
    // The live manager saw no connection, so the No answer sent nothing.
    EXPECT_TRUE(manager.WaitForConnections(0).empty());
}

TEST_F(UnregistrationTest, OnlyAPlayerFileOrLinkThatDoesNotRunIsRemoved)
{
    // No endpoint of another test's player answers here.
    const fs::path ipc = folder.Path() / "ipc";
    fs::create_directories(ipc);
    // Only the owner may use the folder, and SUITE_IPC_DIR points the players' endpoints at it.
    fs::permissions(ipc, fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("SUITE_IPC_DIR", ipc.c_str(), 1);

    const fs::path player = handover.PlayerProgram();
    const fs::path elsewhere = folder.Path() / "elsewhere";
    fs::create_directories(elsewhere / "tree");
    std::ofstream(elsewhere / "real player") << "player";
    struct Case {
        const char* what;
        std::function<void()> make;
        bool removed;
    } cases[] = {
        {"a regular file", [&] { std::ofstream(player) << "player"; }, true},
        {"a link to a file", [&] { fs::create_symlink(elsewhere / "real player", player); }, true},
        {"a link to a folder", [&] { fs::create_symlink(elsewhere / "tree", player); }, true},
        {"a dangling link", [&] { fs::create_symlink(elsewhere / "none", player); }, true},
        {"a folder",
         [&] {
             fs::create_directories(player);
             std::ofstream(player / "data") << "kept";
         },
         false},
        {"an empty folder", [&] { fs::create_directories(player); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Each case starts from nothing at the player path; the error_code overload does not throw
        // when the path is missing.
        fs::remove_all(player, ec);
        c.make();
        EXPECT_EQ(RemovePlayerProgram(player), c.removed);
        // symlink_status does not follow links, so a dangling link still counts as present;
        // not_found means the path itself is gone.
        EXPECT_EQ(fs::symlink_status(player).type() == fs::file_type::not_found, c.removed);
    }
    // What the links pointed at is untouched.
    EXPECT_TRUE(fs::is_regular_file(elsewhere / "real player"));
    EXPECT_TRUE(fs::is_directory(elsewhere / "tree"));

    // A player that runs from the file stays where it is until it has ended.
    std::error_code ec;
    fs::remove_all(player, ec);
    // A copy of sleep at the player path, run below under the name Sorvik for 30 seconds, stands
    // for a running player.
    fs::copy_file("/bin/sleep", player);
    fs::permissions(player, fs::perms::owner_all);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child execs the copy; if exec fails, _exit(127) keeps the child from running on into the
    // test.
    if (pid == 0) {
        ::execl(player.c_str(), "Sorvik", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The child runs the file once its executable reads as that file.
    for (int i = 0; i < 200 && fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) != fs::canonical(player);
         ++i)
        ::usleep(10000);
    // After up to 200 polls of 10 ms each (2 s) for /proc/<pid>/exe to match the file, removal is
    // refused while the process runs it.
    EXPECT_FALSE(RemovePlayerProgram(player));
    EXPECT_TRUE(fs::exists(player));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // Once SIGKILL and waitpid have ended and reaped the child, the same file is removed.
    EXPECT_TRUE(RemovePlayerProgram(player));
    EXPECT_FALSE(fs::exists(player));
}
