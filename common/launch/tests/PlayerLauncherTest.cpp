// Which file the launcher starts: the program where the caller looks for it, else the one installed.
#include "PlayerLauncher.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

void Program(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\nexit 0\n";
    fs::permissions(path, fs::perms::owner_all);
}

TEST(PlayerLauncher, StartsTheProgramWhereAskedElseTheInstalledOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path top = dir.path().toStdString();
    const fs::path installed = top / "prefix" / "bin";
    Program(installed / "Sorvik");
    Program(installed / "Quillot");
    Program(top / "base" / "Quillot");
    fs::create_directories(top / "empty");
    fs::create_directories(top / "base" / "Sorvik.d");

    const ProcessPlayerLauncher launcher(installed.string());
    const struct {
        fs::path asked;
        fs::path started;
    } cases[] = {
        {top / "empty" / "Sorvik", installed / "Sorvik"},       // not in the data folder: the installed one
        {top / "base" / "Quillot", top / "base" / "Quillot"},   // there: that one
        {top / "base" / "Sorvik.d", top / "base" / "Sorvik.d"}, // a folder is no program, and none installed
        {top / "empty" / "Nothing", top / "empty" / "Nothing"}, // nowhere: the asked path, for the error
    };
    for (const auto& c : cases)
        EXPECT_EQ(launcher.Resolve(c.asked.string()), c.started.string()) << c.asked;
}

TEST(PlayerLauncher, MissingProgramIsAnErrorNotASilentSuccess)
{
    QTemporaryDir dir;
    ProcessPlayerLauncher launcher(dir.path().toStdString());
    std::string error;
    EXPECT_FALSE(launcher.Start("/nonexistent/Sorvik", {"MyChildProcess"}, "/", &error));
    EXPECT_NE(error.find("does not exist"), std::string::npos);
}

TEST(PlayerLauncher, StartsAnInstalledProgramInTheGivenWorkingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path top = dir.path().toStdString();
    const fs::path installed = top / "bin";
    fs::create_directories(installed);
    fs::create_directories(top / "work");
    // The program writes its working folder and its argument into a file there.
    std::ofstream(installed / "Sorvik")
        << "#!/bin/sh\n{ pwd; echo \"$1\"; } > started.part && mv started.part started.txt\n";
    fs::permissions(installed / "Sorvik", fs::perms::owner_all);
    ProcessPlayerLauncher launcher(installed.string());
    std::string error;
    ASSERT_TRUE(launcher.Start((top / "work" / "Sorvik").string(), {"MyChildProcess"}, (top / "work").string(), &error))
        << error;
    const fs::path out = top / "work" / "started.txt";
    for (int i = 0; i < 500 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string folder, argument;
    std::getline(in, folder);
    std::getline(in, argument);
    EXPECT_EQ(fs::canonical(folder), fs::canonical(top / "work"));
    EXPECT_EQ(argument, "MyChildProcess");
}

// A program left running in a folder (a player whose scheduler was killed) is found there by its process,
// and not in another folder.
TEST(PlayerLauncher, FindsTheProgramThatRunsInAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path top = dir.path().toStdString();
    fs::create_directories(top / "bin");
    fs::create_directories(top / "work");
    fs::copy_file("/bin/sleep", top / "bin" / "Sorvik");
    ProcessPlayerLauncher launcher((top / "bin").string());
    const std::string program = (top / "work" / "Sorvik").string();
    EXPECT_EQ(launcher.FindRunning(program, (top / "work").string()), 0);
    std::string error;
    ASSERT_TRUE(launcher.Start(program, {"60"}, (top / "work").string(), &error)) << error;
    const int64_t pid = launcher.LastStarted();
    ASSERT_GT(pid, 0);
    int64_t found = 0;
    for (int i = 0; i < 500 && (found = launcher.FindRunning(program, (top / "work").string())) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(found, pid);
    EXPECT_EQ(launcher.FindRunning(program, top.string()), 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

} // namespace
