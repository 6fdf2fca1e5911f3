#include "CloseWatchdog.h"

#include "ProcessTree.h"

#include <QMessageLogger>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace closewatch {

namespace {

using Clock = std::chrono::steady_clock;

// Made once and never freed: the thread may still wait on it while the process runs its exit handlers.
struct State {
    std::mutex mutex;
    std::condition_variable wake;
    bool enabled = false;
    bool started = false;
    Clock::time_point deadline = Clock::time_point::max();
    int bound_ms = 0;
    std::string socketPath;
    dev_t socketDevice = 0;
    ino_t socketInode = 0;
    std::string tempFolder;
    std::string busFolder;
};

State& TheState()
{
    static State* state = new State;
    return *state;
}

[[noreturn]] void EndNow(State& s)
{
    const std::string line = HangLine(s.bound_ms, processtree::MainThreadWait(::getpid()));
    // Every process below this one is read before any is killed: a page process whose zygote is killed first
    // goes to another parent.
    for (const int64_t pid : processtree::Descendants(::getpid()))
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    // What the close would have removed. The player's own thread is stuck, so nothing else touches them.
    struct stat st {};
    if (!s.socketPath.empty() && ::lstat(s.socketPath.c_str(), &st) == 0 && st.st_dev == s.socketDevice &&
        st.st_ino == s.socketInode)
        ::unlink(s.socketPath.c_str());
    std::error_code ec;
    if (!s.tempFolder.empty())
        std::filesystem::remove_all(s.tempFolder, ec);
    if (!s.busFolder.empty())
        std::filesystem::remove_all(s.busFolder, ec);
    // Through the message handler by the category's name: no category object, which the process's exit
    // may have taken apart already.
    QMessageLogger(nullptr, 0, nullptr, "sorvik.close").warning("%s", line.c_str());
    std::fflush(stderr);
    ::_exit(0); // what a normal close returns
}

void Watch()
{
    State& s = TheState();
    std::unique_lock lock(s.mutex);
    while (Clock::now() < s.deadline)
        s.wake.wait_until(lock, s.deadline);
    EndNow(s);
}

} // namespace

void RemoveOnHang(const std::string& socketPath, const std::string& tempFolder)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.socketPath = socketPath;
    struct stat st {};
    if (!socketPath.empty() && ::lstat(socketPath.c_str(), &st) == 0) {
        s.socketDevice = st.st_dev;
        s.socketInode = st.st_ino;
    } else {
        s.socketPath.clear();
    }
    s.tempFolder = tempFolder;
}

void RemoveBusOnHang(const std::string& busFolder)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.busFolder = busFolder;
}

void Enable()
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.enabled = true;
}

void Start(int bound_ms)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    if (!s.enabled)
        return;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(bound_ms);
    if (deadline < s.deadline) {
        s.deadline = deadline;
        s.bound_ms = bound_ms;
    }
    if (!s.started) {
        s.started = true;
        std::thread(Watch).detach();
    } else {
        s.wake.notify_all();
    }
}

std::string HangLine(int bound_ms, const std::string& mainThread)
{
    return "the player did not end within " + std::to_string(bound_ms / 1000) +
           " s of its close: it ends now, its page processes killed (its main thread: " + mainThread + ")";
}

} // namespace closewatch
