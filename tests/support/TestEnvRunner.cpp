// suite-test-env: runs one test of the suite in folders and a session of its own, and leaves nothing
// behind it. CTest starts every test through it:
//
//   suite-test-env --homes <build>/test-home --timeout <s> [--name <test>] -- <command> <args>...
//
// For the test it makes
//   - <homes>/<test>/{home,config,cache,data,state}: HOME and the XDG folders (what a program writes
//     there stays for a look after a failed test; the test's next run starts them afresh; a passed test's
//     are removed);
//   - <tmp>/suite-test-XXXXXX/{tmp,runtime}: TMPDIR and XDG_RUNTIME_DIR, short enough for the sockets
//     made in them, removed when the test ends;
//   - a session bus of its own in the runtime folder, ended with the test;
// and it takes no display, bus or audio server of the person's session (DISPLAY, WAYLAND_DISPLAY,
// XAUTHORITY, DBUS_SESSION_BUS_ADDRESS, PULSE_SERVER go).
//
// It is the subreaper of everything the test starts: what is still running when the test's process has
// ended is named and ended. A test still running `--timeout` less a margin after its start is ended by it
// (before CTest's own time-out, which would end it without a word), saying so; the test's own watchdog
// (TestWatchdog.h) has said what it waited for before that.
//
// Before the test it sweeps what killed runs of this user left in the temporary folder: folders
// "suite-test-*" whose runner no longer runs, and the virtual screens' X sockets and locks that such a
// run's tests wrote down, when the server that held them no longer runs. Before and after the test it
// removes the web engine's shared-memory files of this user that no process holds (a page process killed
// between making one and unlinking it leaves it in /dev/shm).
//
// The test's name is --name, or else the test a GoogleTest program is told to run (--gtest_filter=), or
// "<program>.list" for its listing; without any, the command runs as it is.
#include "ProcessTable.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* kSelf = "suite-test-env";

void Say(const std::string& text) { std::fprintf(stderr, "%s: %s\n", kSelf, text.c_str()); }

[[noreturn]] void Die(const std::string& text)
{
    Say(text);
    std::exit(1);
}

long long NowMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// A process's start time (clock ticks since boot, field 22 of its stat), or empty when it does not run.
std::string StartTime(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return {};
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && (rest >> field); ++i)
        if (i == 3 && (field == "Z" || field == "X"))
            return {};
    return field;
}

// The test's process and, once it ended, its wait status.
pid_t g_test = 0;
bool g_testEnded = false;
int g_testStatus = 0;

// Reaps every ended child without waiting, keeping the test's status.
void ReapEnded()
{
    int status = 0;
    for (pid_t pid; (pid = ::waitpid(-1, &status, WNOHANG)) > 0;)
        if (pid == g_test) {
            g_testEnded = true;
            g_testStatus = status;
        }
}

// The running processes whose parent is this one (what the test left, adopted as the subreaper), but
// `except`.
std::vector<proctable::Process> Adopted(pid_t except)
{
    std::vector<proctable::Process> found = proctable::Adopted();
    std::erase_if(found, [&](const proctable::Process& p) { return p.pid == except; });
    return found;
}

// Ends what the test left behind: asked to end first, then killed (at once, `now`: the test ran out of
// time); each is named once.
void EndLeftovers(const std::string& test, pid_t bus, bool now = false)
{
    std::set<pid_t> named;
    const long long start = NowMs();
    bool killing = now;
    for (;;) {
        ReapEnded();
        const std::vector<proctable::Process> left = Adopted(bus);
        if (left.empty())
            return;
        for (const proctable::Process& p : left) {
            if (named.insert(p.pid).second)
                Say(test + " left " + p.command + " (pid " + std::to_string(p.pid) + ") running; ending it");
            ::kill(p.pid, killing ? SIGKILL : SIGTERM);
        }
        if (!killing && NowMs() - start > 3000)
            killing = true;
        if (NowMs() - start > 15000) {
            Say("some processes the test left did not end even when killed");
            return;
        }
        ::usleep(50 * 1000);
    }
}

// Sends `sig` to the test's process and every process below it (what it started, however deep: an
// install a test script runs ends with the test, not some seconds after it).
void SignalTree(pid_t root, int sig)
{
    for (pid_t pid : proctable::Tree(root))
        ::kill(pid, sig);
}

// Whether an X server still answers on the socket.
bool SocketAnswers(const fs::path& socket)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
    const bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return answers;
}

// The X socket and lock of display `n` that a virtual screen of a dead run held, once nothing holds them.
void SweepDisplay(int n)
{
    const fs::path lock = "/tmp/.X" + std::to_string(n) + "-lock";
    const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(n);
    struct stat st {};
    if (::lstat(lock.c_str(), &st) == 0) {
        if (st.st_uid != ::getuid())
            return;
        std::ifstream in(lock);
        long pid = 0;
        in >> pid;
        if (pid > 0 && !StartTime(pid_t(pid)).empty())
            return; // a server runs on it (a later one may have taken the number)
    }
    if (::lstat(socket.c_str(), &st) == 0 && st.st_uid == ::getuid() && S_ISSOCK(st.st_mode) &&
        !SocketAnswers(socket)) {
        std::error_code ec;
        fs::remove(socket, ec);
        fs::remove(lock, ec);
        Say("removed the X socket of display :" + std::to_string(n) + " left by a killed test");
    } else if (::lstat(socket.c_str(), &st) != 0 && ::lstat(lock.c_str(), &st) == 0 && st.st_uid == ::getuid()) {
        std::error_code ec;
        fs::remove(lock, ec);
    }
}

// What killed runs left in the temporary folder: run folders whose runner (pid and start time in their
// "runner" file) no longer runs, and the displays they wrote down.
void SweepKilledRuns(const fs::path& temp)
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(temp, ec)) {
        const std::string name = e.path().filename().string();
        struct stat st {};
        if (name.rfind("suite-test-", 0) != 0 || ::lstat(e.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::getuid())
            continue;
        std::ifstream in(e.path() / "runner");
        long pid = 0;
        std::string started, test;
        if (!(in >> pid >> started))
            continue; // being made right now, or not ours
        std::getline(in >> std::ws, test);
        if (StartTime(pid_t(pid)) == started)
            continue; // its runner still runs
        std::ifstream displays(e.path() / "displays");
        for (int n; displays >> n;)
            SweepDisplay(n);
        std::error_code rm;
        fs::remove_all(e.path(), rm);
        Say("removed " + e.path().string() + ", left by a killed run of " + (test.empty() ? "a test" : test));
    }
}

// The web engine's shared-memory files ("/dev/shm/.org.chromium.Chromium.*") of this user that no process
// holds open or mapped: the engine unlinks each one right after making it, so one still there is a page
// process's killed on its way.
void SweepEngineMemory()
{
    const fs::path shm = "/dev/shm";
    const std::string prefix = ".org.chromium.Chromium.";
    std::vector<fs::path> candidates;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(shm, ec)) {
        struct stat st {};
        if (e.path().filename().string().rfind(prefix, 0) == 0 && ::lstat(e.path().c_str(), &st) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == ::getuid())
            candidates.push_back(e.path());
    }
    if (candidates.empty())
        return;
    std::set<std::string> held;
    for (const proctable::Process& p : proctable::Processes()) {
        const fs::path proc = "/proc/" + std::to_string(p.pid);
        std::error_code fdError;
        for (const auto& fd : fs::directory_iterator(proc / "fd", fdError)) {
            std::error_code linkError;
            const fs::path target = fs::read_symlink(fd.path(), linkError);
            if (!linkError && target.string().rfind(shm.string() + "/" + prefix, 0) == 0)
                held.insert(target.string().substr(0, target.string().find(' ')));
        }
        std::ifstream maps(proc / "maps");
        for (std::string line; std::getline(maps, line);) {
            const size_t at = line.find(shm.string() + "/" + prefix);
            if (at != std::string::npos)
                held.insert(line.substr(at, line.find(' ', at) - at));
        }
    }
    for (const fs::path& file : candidates) {
        std::error_code rm;
        if (!held.count(file.string()))
            fs::remove(file, rm);
    }
}

// A folder name for the test: its name with anything but letters, digits, '.', '_' and '-' replaced.
std::string FolderName(const std::string& test)
{
    std::string out;
    for (char c : test)
        out += (std::isalnum((unsigned char)c) || c == '.' || c == '_' || c == '-') ? c : '_';
    return out.empty() ? "test" : out;
}

// Starts dbus-daemon on `socket`, ended when this process ends however it ends; its pid and address.
std::pair<pid_t, std::string> StartBus(const fs::path& socket)
{
    if (::access("/usr/bin/dbus-daemon", X_OK) != 0)
        return {0, {}};
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {0, {}};
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        ::dup2(out[1], STDOUT_FILENO);
        // What it says (as root: that it may not raise its file limit) is no part of the test's output.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        const std::string address = "--address=unix:path=" + socket.string();
        ::execl("/usr/bin/dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--nosyslog",
                address.c_str(), "--print-address=1", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    if (pid > 0) {
        for (;;) {
            pollfd p{out[0], POLLIN, 0};
            const int ready = ::poll(&p, 1, 60000);
            if (ready < 0 && errno == EINTR)
                continue;
            char c;
            if (ready <= 0 || ::read(out[0], &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
    }
    ::close(out[0]);
    if (pid > 0 && line.empty()) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return {0, {}};
    }
    return {pid, line};
}

void EndBus(pid_t bus)
{
    if (bus <= 0)
        return;
    ::kill(bus, SIGTERM);
    const long long start = NowMs();
    while (::waitpid(bus, nullptr, WNOHANG) == 0) {
        if (NowMs() - start > 5000) {
            ::kill(bus, SIGKILL);
            ::waitpid(bus, nullptr, 0);
            break;
        }
        ::usleep(10 * 1000);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string homes, test;
    long timeout_s = 0;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string a = argv[i];
        if (a == "--homes" && i + 1 < argc)
            homes = argv[++i];
        else if (a == "--timeout" && i + 1 < argc)
            timeout_s = std::atol(argv[++i]);
        else if (a == "--name" && i + 1 < argc)
            test = argv[++i];
        else
            Die("unknown argument " + a);
    }
    if (i + 1 >= argc || homes.empty())
        Die("usage: suite-test-env --homes <folder> [--timeout <s>] [--name <test>] -- <command> <args>...");
    char** command = argv + i + 1;
    for (char** a = command; *a && test.empty(); ++a) {
        if (std::strncmp(*a, "--gtest_filter=", 15) == 0)
            test = *a + 15;
        // CTest listing a program's tests: the program starts (its application object too) in folders of
        // its own all the same.
        else if (std::strcmp(*a, "--gtest_list_tests") == 0 && a != command)
            test = fs::path(a[-1]).filename().string() + ".list";
    }
    if (test.empty()) {
        ::execvp(command[0], command);
        Die(std::string("cannot run ") + command[0] + ": " + std::strerror(errno));
    }

    // What killed runs left, then this test's own folders.
    const char* tmpdir = std::getenv("TMPDIR");
    const fs::path temp = tmpdir && *tmpdir && fs::is_directory(tmpdir) ? fs::path(tmpdir) : fs::path("/tmp");
    SweepKilledRuns(temp);
    SweepEngineMemory();
    std::string runTemplate = (temp / "suite-test-XXXXXX").string();
    if (!::mkdtemp(runTemplate.data()))
        Die("cannot make a folder in " + temp.string() + ": " + std::strerror(errno));
    const fs::path run = runTemplate;
    {
        std::ofstream(run / "runner.new") << ::getpid() << ' ' << StartTime(::getpid()) << '\n' << test << '\n';
        fs::rename(run / "runner.new", run / "runner");
    }
    const fs::path own = fs::path(homes) / FolderName(test);
    std::error_code ec;
    fs::remove_all(own, ec);
    for (const fs::path& dir : {own / "home", own / "config", own / "cache", own / "data", own / "state",
                                run / "tmp", run / "runtime"}) {
        fs::create_directories(dir, ec);
        if (ec)
            Die("cannot make " + dir.string() + ": " + ec.message());
    }
    ::chmod((run / "runtime").c_str(), 0700);
    // Other users pass through to the temporary folder, as through /tmp: the programs a test runs as
    // another user (vsftpd's local users, xscreensaver as nobody) reach the folders it made theirs. The
    // runtime folder stays the test's alone.
    ::chmod(run.c_str(), 0711);

    ::setenv("HOME", (own / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (own / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (own / "cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (own / "data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (own / "state").c_str(), 1);
    ::setenv("TMPDIR", (run / "tmp").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (run / "runtime").c_str(), 1);
    // Where a virtual screen writes down the display it took, for the sweep after a killed run.
    ::setenv("SUITE_TEST_RUN_DIR", run.c_str(), 1);
    for (const char* session : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                                "SUITE_OWN_SESSION_BUS", "PULSE_SERVER", "SESSION_MANAGER"})
        ::unsetenv(session);

    // Everything the test starts and leaves comes to this process.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const auto [bus, address] = StartBus(run / "runtime" / "bus");
    if (bus > 0)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    else
        Say("no session bus for the test (dbus-daemon did not start)");

    // The test ends on its own before this runner's deadline; its watchdog speaks a little earlier still.
    // The margin leaves this runner time to end what the test started before CTest's own time-out, on a
    // machine where ending a program can take seconds.
    const long margin_s = timeout_s >= 60 ? std::max(10L, timeout_s / 15) : timeout_s / 6;
    const long deadline_s = timeout_s > 0 ? timeout_s - margin_s : 0;
    // The watchdog has the margin for what it says (the stacks of the programs the test started).
    if (deadline_s > 0) {
        ::setenv("SUITE_TEST_WATCHDOG_S", std::to_string(std::max(1L, deadline_s - margin_s)).c_str(), 1);
        ::setenv("SUITE_TEST_WATCHDOG_MARGIN_S", std::to_string(margin_s).c_str(), 1);
    }

    sigset_t handled;
    sigemptyset(&handled);
    for (int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&handled, s);
    sigset_t old;
    ::sigprocmask(SIG_BLOCK, &handled, &old);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0)
        Die(std::string("cannot start the test: ") + std::strerror(errno));
    g_test = child;
    if (child == 0) {
        ::sigprocmask(SIG_SETMASK, &old, nullptr);
        // The test ends when its runner is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        ::execvp(command[0], command);
        std::fprintf(stderr, "%s: cannot run %s: %s\n", kSelf, command[0], std::strerror(errno));
        ::_exit(127);
    }

    const long long start = NowMs();
    bool overdue = false;
    while (!g_testEnded) {
        timespec wait{1, 0};
        if (deadline_s > 0) {
            const long long left = deadline_s * 1000 - (NowMs() - start);
            if (left <= 0 && !overdue) {
                overdue = true;
                Say(test + " did not end within " + std::to_string(deadline_s) + " s (CTest would end it at " +
                    std::to_string(timeout_s) + " s without a word); ending it");
                SignalTree(child, SIGTERM);
            } else if (overdue && left <= -2000) {
                SignalTree(child, SIGKILL);
            }
            if (left > 0)
                wait = {time_t(std::min(left, 1000LL) / 1000), long(std::min(left, 1000LL) % 1000) * 1000000L};
        }
        siginfo_t info{};
        const int sig = ::sigtimedwait(&handled, &info, &wait);
        if (sig == SIGTERM || sig == SIGINT || sig == SIGHUP)
            ::kill(child, sig);
        ReapEnded(); // the test, and what it left that has ended since
    }
    const int status = g_testStatus;

    EndLeftovers(test, bus, overdue);
    EndBus(bus);
    EndLeftovers(test, 0, overdue); // what the bus started for the test
    fs::remove_all(run, ec);
    SweepEngineMemory();
    const bool passed = !overdue && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (passed)
        fs::remove_all(own, ec);
    else
        Say("the test's home and XDG folders stay in " + own.string());
    if (overdue)
        return 1;
    if (WIFSIGNALED(status)) {
        // Ends as the test did, so that CTest names the signal.
        std::signal(WTERMSIG(status), SIG_DFL);
        ::sigprocmask(SIG_SETMASK, &old, nullptr);
        ::prctl(PR_SET_DUMPABLE, 0);
        ::kill(::getpid(), WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
