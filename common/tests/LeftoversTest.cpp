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
#include <pthread.h>
#include <sys/syscall.h>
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

// The state letter of a process in /proc (0: none there).
char StateOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return 0;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// Waits (a minute at most) until `ready` holds.
template <typename Ready>
bool WaitFor(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        ::usleep(5000);
    }
    return true;
}

void* Sleeper(void*)
{
    for (;;)
        ::pause();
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

// A process is gone once it runs no more: also before its parent has waited for it (whoever that is, the
// system's reaper or a test), never while a thread of it still runs.
TEST(Leftovers, AProcessIsGoneOnceItRunsNoMore)
{
    std::vector<pid_t> children;
    const auto start = [&](void (*child)()) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            child();
            ::_exit(0);
        }
        children.push_back(pid);
        return pid;
    };
    const pid_t running = start([] { ::pause(); });
    // Its main thread has ended, another runs on: the process runs, though /proc shows its first thread ended.
    const pid_t threadLeft = start([] {
        pthread_t thread;
        // The main thread alone ends (no unwinding through the test's frames, which the child shares).
        if (::pthread_create(&thread, nullptr, Sleeper, nullptr) == 0)
            ::syscall(SYS_exit, 0);
    });
    const pid_t unwaited = start([] {});
    const pid_t waited = DeadPid();
    // The two children's ends, seen without waiting for them: the first thread of one, the other whole.
    ASSERT_TRUE(WaitFor([&] { return StateOf(threadLeft) == 'Z'; }))
        << "the child's main thread did not end (state " << StateOf(threadLeft) << ")";
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(unwaited), &info, WEXITED | WNOWAIT), 0);

    struct Case {
        const char* what;
        int pid;
        bool gone;
    } cases[] = {
        {"no process id", 0, false},
        {"this process", ::getpid(), false},
        {"a running child", running, false},
        {"a child whose main thread ended while another runs", threadLeft, false},
        {"a child that ended, not yet waited for", unwaited, true},
        {"a child that ended and was waited for", waited, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leftovers::ProcessIsGone(c.pid), c.gone) << c.what << " (process " << c.pid << ")";

    for (const pid_t pid : children) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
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
