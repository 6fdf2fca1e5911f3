#include "Leftovers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A process id that no process has any more: a child that has ended and been waited for.
int DeadPid()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

} // namespace

TEST(Leftovers, TheOwnerIsReadOnlyFromNamesOfTheOwnForm)
{
    struct Case {
        const char* name;
        int pid;
    } cases[] = {
        {"Quillot-123-abcDEF", 123},
        {".schedule-draft-77-x1y2z3-journal", 0},
        {"Quillot-4-", 4},
        {"Quillot-abcDEF", 0},
        {"Quillot--abc", 0},
        {"Quillot-12", 0},
        {"Quillotx-12-abc", 0},
        {"sorvik-12-abc", 0},
        {"Quillot-99999999999-a", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leftovers::OwnerOf(c.name, "Quillot"), c.pid) << c.name;
    EXPECT_EQ(leftovers::OwnerOf(".schedule-draft-77-x1y2z3-journal", ".schedule-draft"), 77);
    EXPECT_EQ(leftovers::OwnTemplate("/tmp", "Quillot"), "/tmp/Quillot-" + std::to_string(::getpid()) + "-XXXXXX");
}

// What processes that are gone left goes; a running process's, other forms of names and what a link
// points to stay.
TEST(Leftovers, SweepRemovesOnlyWhatDeadProcessesLeft)
{
    char pattern[] = "/tmp/leftovers-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder(pattern), outside = folder.string() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "not a leftover";

    const std::string dead = std::to_string(DeadPid());
    const pid_t runningChild = ::fork();
    if (runningChild == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string running = std::to_string(runningChild);
    for (const std::string& file :
         {"Quillot-" + dead + "-file01", "Quillot-" + running + "-file02", std::string("Quillot-old123"),
          "Other-" + dead + "-file03", "Quillot-" + std::to_string(::getpid()) + "-mine00"})
        std::ofstream(folder / file) << "x";
    fs::create_directories(folder / ("Quillot-" + dead + "-dir001") / "inner");
    std::ofstream(folder / ("Quillot-" + dead + "-dir001") / "inner" / "page.htm") << "x";
    fs::create_directories(folder / ("Quillot-" + running + "-dir002"));
    fs::create_directory_symlink(outside, folder / ("Quillot-" + dead + "-link03"));

    EXPECT_EQ(leftovers::Sweep(folder.string(), "Quillot"), 3);
    EXPECT_EQ(Names(folder),
              (std::set<std::string>{"Quillot-" + running + "-file02", std::string("Quillot-old123"),
                                     "Other-" + dead + "-file03", "Quillot-" + std::to_string(::getpid()) + "-mine00",
                                     "Quillot-" + running + "-dir002"}));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));

    ::kill(runningChild, SIGKILL);
    ::waitpid(runningChild, nullptr, 0);
    fs::remove_all(folder);
    fs::remove_all(outside);
}

// Replacements of a settings file whose names carry no process: what a dead writer left goes (empty or
// not); one that a process has open, one written just now, other names and links stay.
TEST(Leftovers, UnusedReplacementsGoAndThoseBeingWrittenStay)
{
    char templ[] = "/tmp/leftovers-unused-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    const fs::path folder = templ;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    struct Case {
        const char* name;
        bool old;
        bool open;
        bool stays;
    } cases[] = {
        {"Tomlire.avf.a1B2c3", true, false, false}, // left by a scheduler that died in the middle of a write
        {"Tomlire.avf.z9y8x7", true, true, true},   // a writer holds it open
        {"Tomlire.avf.q1w2e3", false, false, true}, // written just now: the writer renames it at once
        {"Tomlire.avf", true, false, true},         {"Tomlire.avf.abc", true, false, true},
        {"Other.avf.a1B2c3", true, false, true},
    };
    std::vector<int> held;
    for (const Case& c : cases) {
        const fs::path p = folder / c.name;
        std::ofstream(p) << (c.name == std::string("Tomlire.avf.a1B2c3") ? "" : "x");
        if (c.old)
            fs::last_write_time(p, old);
        if (c.open)
            held.push_back(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
    }
    fs::create_symlink(folder / "Tomlire.avf", folder / "Tomlire.avf.l1n2k3");
    const auto matches = [](const std::string& name) {
        return name.rfind("Tomlire.avf.", 0) == 0 && name.size() == std::string("Tomlire.avf.").size() + 6;
    };
    EXPECT_EQ(leftovers::SweepUnused(folder.string(), matches, 600), 1);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(folder / c.name), c.stays) << c.name;
    EXPECT_TRUE(fs::is_symlink(folder / "Tomlire.avf.l1n2k3"));
    for (int fd : held)
        ::close(fd);
    EXPECT_EQ(leftovers::SweepUnused(folder.string(), matches, 600), 1) << "no longer open: it goes too";
    fs::remove_all(folder);
}
