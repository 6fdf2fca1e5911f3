#include "HangReport.h"

#include "ProcessTree.h"

#include "ProcessTable.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace hangreport {

namespace {

// gdb's share of the report: a player with many page processes has thousands of frames.
constexpr size_t kGdbOutputMost = 256 * 1024;
// gdb reading the web engine's libraries takes a few hundred megabytes each: a few at a time.
constexpr size_t kGdbAtOnce = 4;
// The most one process's reading of /proc is waited for.
constexpr long long kProcReadMost_ms = 5000;

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What a reading of /proc on this thread is at, for a reading that does not come back: a process's system
// call and kernel stack are read only once it is off the processor, which one that runs in the kernel
// without end never is (the web engine's zygote reaping a page process was seen so for minutes); its
// command line waits for its memory lock.
struct Progress {
    std::mutex mutex;
    std::string reading;
};
thread_local Progress* t_progress = nullptr;

void Note(const std::string& path)
{
    if (t_progress) {
        std::lock_guard lock(t_progress->mutex);
        t_progress->reading = path;
    }
}

std::string ReadFile(const std::string& path)
{
    Note(path);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The processor time a process or thread has run, from its stat line: "0.20 s user, 0.21 s system".
std::string Times(const std::string& statPath)
{
    const std::string stat = ReadFile(statPath);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long user = 0, system = 0;
    // Fields from the state on: state(3) ... utime(14) stime(15).
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14)
            user = std::atoll(field.c_str());
        if (n == 15)
            system = std::atoll(field.c_str());
    }
    const double tick = double(::sysconf(_SC_CLK_TCK) > 0 ? ::sysconf(_SC_CLK_TCK) : 100);
    char text[96];
    std::snprintf(text, sizeof text, "%.2f s user, %.2f s system", double(user) / tick, double(system) / tick);
    return text;
}

std::string StatusField(const std::string& statusPath, const char* field)
{
    Note(statusPath);
    std::ifstream in(statusPath);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) {
            const size_t value = line.find_first_not_of(" \t", std::strlen(field));
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    return {};
}

// "/proc/<pid>/task/<tid>/syscall" in words: the call and its arguments, poll's in full.
std::string SyscallText(const std::string& raw)
{
    const std::string text = Trimmed(raw);
    if (text.empty())
        return "system call unreadable";
    if (text == "running")
        return "running";
    std::istringstream in(text);
    long number = 0;
    in >> number;
    if (number < 0)
        return "not in a system call";
    std::vector<std::string> args;
    for (std::string a; in >> a;)
        args.push_back(a);
    // The last two words are the stack and instruction pointers.
    if (args.size() >= 2)
        args.resize(args.size() - 2);
    std::string out = processtree::SyscallText(number);
    if (number == 7 && args.size() >= 3) { // poll(fds, nfds, timeout)
        const long long nfds = std::strtoll(args[1].c_str(), nullptr, 16);
        const long long timeout = (long long)(int)std::strtoll(args[2].c_str(), nullptr, 16);
        out += " on " + std::to_string(nfds) + " descriptor(s), " +
               (timeout < 0 ? std::string("no timeout") : "timeout " + std::to_string(timeout) + " ms");
        return out;
    }
    // A named call reads as a call, "writev(0x3, ...)"; the plain number already ends in words.
    out += processtree::SyscallName(number) ? "(" : ", arguments (";
    for (size_t i = 0; i < args.size() && i < 4; ++i)
        out += (i ? ", " : "") + args[i];
    return out + ")";
}

std::string KernelStack(const std::string& taskPath)
{
    Note(taskPath + "/stack");
    std::ifstream in(taskPath + "/stack");
    if (!in)
        return {};
    std::string stack;
    for (std::string line; std::getline(in, line);) {
        // "[<0>] do_sys_poll+0x..." -> "do_sys_poll+0x..."
        const size_t at = line.find("] ");
        stack += (at == std::string::npos ? line : line.substr(at + 2)) + "\n";
    }
    return stack;
}

std::vector<pid_t> Threads(pid_t pid)
{
    std::vector<pid_t> threads;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        const std::string name = e.path().filename().string();
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
            threads.push_back(pid_t(std::stol(name)));
    }
    std::sort(threads.begin(), threads.end());
    return threads;
}

std::string ProcessHeading(const proctable::Process& p)
{
    const std::string base = "/proc/" + std::to_string(p.pid);
    Note(base + "/cmdline");
    std::string command = proctable::CommandLine(p.pid);
    std::replace(command.begin(), command.end(), '\0', ' ');
    if (command.size() > 400)
        command = command.substr(0, 400) + "...";
    return "--- process " + std::to_string(p.pid) + " \"" + p.command + "\" (parent " + std::to_string(p.parent) +
           ", " + StatusField(base + "/status", "State:") + ", " + Times(base + "/stat") + "): " + Trimmed(command) +
           "\n";
}

// What /proc says of every thread of `pid`; a kernel stack like the one before it is not repeated.
std::string ProcThreads(pid_t pid)
{
    std::string out;
    std::string lastStack;
    pid_t lastTid = 0;
    for (const pid_t tid : Threads(pid)) {
        const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid);
        std::string line = ThreadFromProc(pid, tid, "    ");
        const std::string stack = KernelStack(task);
        if (!stack.empty() && stack == lastStack) {
            // Only the first line: the same stack as the thread before.
            line = line.substr(0, line.find('\n') + 1);
            line += "      (the same kernel stack as thread " + std::to_string(lastTid) + ")\n";
        }
        if (!stack.empty())
            lastStack = stack, lastTid = tid;
        out += line;
    }
    return out;
}

struct GdbRun {
    pid_t target = 0;
    pid_t gdb = -1;
    int fd = -1;
    bool targetWasStopped = false;
    bool finished = false;
    bool killed = false;
    std::string output;
};

bool GdbInstalled()
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/gdb").c_str(), X_OK) == 0)
            return true;
    return false;
}

void StartGdb(GdbRun& run)
{
    const std::string pid = std::to_string(run.target);
    const std::vector<std::string> argv = {"gdb",
                                           "-nx",
                                           "-batch",
                                           "-iex",
                                           "set debuginfod enabled off",
                                           "-iex",
                                           "set auto-load no",
                                           "-p",
                                           pid,
                                           "-ex",
                                           "thread apply all bt"};
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        run.output = "(no pipe for gdb: " + std::string(std::strerror(errno)) + ")\n";
        run.finished = true;
        return;
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // Only what is safe in the child of a process with threads, then gdb.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(126);
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::dup2(null, 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (child < 0) {
        ::close(out[0]);
        run.output = "(gdb could not be started: " + std::string(std::strerror(errno)) + ")\n";
        run.finished = true;
        return;
    }
    run.gdb = child;
    run.fd = out[0];
    ::fcntl(run.fd, F_SETFL, O_NONBLOCK);
}

void EndGdb(GdbRun& run, bool kill)
{
    if (run.gdb > 0) {
        if (kill) {
            ::kill(-run.gdb, SIGKILL);
            ::kill(run.gdb, SIGKILL);
            run.killed = true;
        }
        int status = 0;
        pid_t ended = 0;
        // A gdb killed while it waits in the kernel on its target (its memory lock) ends only once that
        // wait does: it is waited for a second at most, and left to be reaped by whoever outlives it.
        for (int i = 0; i < (kill ? 100 : 1); ++i) {
            while ((ended = ::waitpid(run.gdb, &status, kill ? WNOHANG : 0)) < 0 && errno == EINTR) {
            }
            if (ended != 0)
                break;
            ::usleep(10000);
        }
        if (ended == 0)
            run.output += "\n(gdb did not end a second after it was killed: it waits in the kernel)\n";
        if (!kill && ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 127 && run.output.empty())
            run.output = "(gdb could not be run)\n";
        run.gdb = -1;
    }
    if (run.fd >= 0)
        ::close(run.fd);
    run.fd = -1;
    run.finished = true;
    // A gdb killed while it attached may leave its stop pending: the process runs on as before (one that
    // was stopped already stays so).
    if (run.killed && !run.targetWasStopped)
        ::kill(run.target, SIGCONT);
}

// gdb on each of `targets`, a few at a time, all of them within `limit_ms`.
std::map<pid_t, std::string> GdbStacks(const std::vector<proctable::Process>& targets, int limit_ms)
{
    std::map<pid_t, std::string> stacks;
    if (!GdbInstalled()) {
        for (const auto& p : targets)
            stacks[p.pid] = "(gdb is not installed: no stacks of the program's own)\n";
        return stacks;
    }
    std::vector<GdbRun> runs;
    for (const auto& p : targets) {
        GdbRun run;
        run.target = p.pid;
        run.targetWasStopped = p.state == 'T' || p.state == 't';
        runs.push_back(std::move(run));
    }
    const long long deadline = NowMs() + std::max(1000, limit_ms);
    size_t next = 0;
    for (;;) {
        size_t running = 0;
        for (const auto& r : runs)
            running += r.gdb > 0;
        while (running < kGdbAtOnce && next < runs.size() && NowMs() < deadline) {
            StartGdb(runs[next++]);
            running += runs[next - 1].gdb > 0;
        }
        std::vector<pollfd> fds;
        std::vector<GdbRun*> owners;
        for (auto& r : runs)
            if (r.fd >= 0) {
                fds.push_back({r.fd, POLLIN, 0});
                owners.push_back(&r);
            }
        if (fds.empty() && next >= runs.size())
            break;
        const long long left = deadline - NowMs();
        if (left <= 0)
            break;
        if (fds.empty())
            continue;
        const int ready = ::poll(fds.data(), fds.size(), int(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            GdbRun& r = *owners[i];
            char buffer[16384];
            for (;;) {
                const ssize_t n = ::read(r.fd, buffer, sizeof buffer);
                if (n > 0) {
                    if (r.output.size() < kGdbOutputMost)
                        r.output.append(buffer, size_t(n));
                    continue;
                }
                if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    EndGdb(r, false);
                break;
            }
        }
    }
    for (auto& r : runs) {
        if (r.gdb > 0) {
            EndGdb(r, true);
            r.output += "\n(gdb did not finish within " + std::to_string(limit_ms / 1000) + " s and was killed)\n";
        } else if (!r.finished) {
            r.output = "(no time was left for gdb)\n";
        }
        if (r.output.size() >= kGdbOutputMost)
            r.output += "\n(gdb's output cut at " + std::to_string(kGdbOutputMost / 1024) + " KB)\n";
        stacks[r.target] = r.output;
    }
    return stacks;
}

// gdb's output without its chatter (libraries read, threads found): the threads and their frames, and
// what says why there are none.
std::string GdbFrames(const std::string& output)
{
    std::istringstream in(output);
    std::string kept;
    bool anyThread = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("[New LWP", 0) == 0 || line.rfind("[Thread debugging", 0) == 0 ||
            line.rfind("Using host libthread_db", 0) == 0 || line.rfind("warning: Unable to find libthread_db", 0) == 0)
            continue;
        if (line.rfind("Thread ", 0) == 0)
            anyThread = true;
        kept += "    " + line + "\n";
    }
    if (!anyThread)
        kept += "    (gdb read no thread of it: see what it said above)\n";
    return kept;
}

} // namespace

std::string ThreadFromProc(pid_t pid, pid_t tid, const std::string& indent)
{
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid);
    const std::string name = Trimmed(ReadFile(task + "/comm"));
    const std::string state = StatusField(task + "/status", "State:");
    if (state.empty())
        return indent + "thread " + std::to_string(tid) + ": gone\n";
    std::string wchan = Trimmed(ReadFile(task + "/wchan"));
    if (wchan.empty() || wchan == "0")
        wchan = "no kernel wait";
    std::string line = indent + "thread " + std::to_string(tid) + " \"" + name + "\": " + state + ", in " + wchan +
                       ", " + SyscallText(ReadFile(task + "/syscall")) + ", " + Times(task + "/stat") + "\n";
    const std::string stack = KernelStack(task);
    if (stack.empty()) {
        line += indent + "  (its kernel stack cannot be read here)\n";
    } else {
        std::istringstream frames(stack);
        for (std::string frame; std::getline(frames, frame);)
            line += indent + "  " + frame + "\n";
    }
    return line;
}

namespace {

// What /proc says of process `p` and its threads, read on a thread of its own within `limit_ms`: a read
// that does not come back is named, and the report goes on without it.
std::string ProcPart(const proctable::Process& p, int limit_ms)
{
    struct Reading {
        Progress progress;
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::string text;
    };
    auto reading = std::make_shared<Reading>();
    std::thread([reading, p] {
        t_progress = &reading->progress;
        std::string text = ProcessHeading(p) + "  threads (state, kernel wait, system call, processor time, kernel stack):\n" +
                           ProcThreads(p.pid);
        t_progress = nullptr;
        std::lock_guard lock(reading->mutex);
        reading->text = std::move(text);
        reading->finished = true;
        reading->done.notify_all();
    }).detach();
    std::unique_lock lock(reading->mutex);
    if (reading->done.wait_for(lock, std::chrono::milliseconds(limit_ms), [&] { return reading->finished; }))
        return reading->text;
    std::lock_guard at(reading->progress.mutex);
    return "--- process " + std::to_string(p.pid) + " \"" + p.command + "\" (parent " + std::to_string(p.parent) +
           ", state " + std::string(1, p.state) + "): the reading of " + reading->progress.reading +
           " did not come back within " + std::to_string(limit_ms / 1000) +
           " s (the process runs in the kernel without end, or holds a lock the reading waits for)\n";
}

} // namespace

std::string Of(pid_t pid, const std::string& what, int limit_ms, const Sink& part)
{
    std::string report;
    const auto give = [&](const std::string& text) {
        report += text;
        if (part)
            part(text);
    };
    const std::vector<proctable::Process> all = proctable::Processes();
    if (std::none_of(all.begin(), all.end(), [pid](const proctable::Process& p) { return p.pid == pid; })) {
        give("\n==== " + what + " (pid " + std::to_string(pid) + ") is gone: nothing to report ====\n");
        return report;
    }
    std::vector<proctable::Process> tree = proctable::TreeOf(all, pid);
    // Reaped-to-be processes have no threads to look at.
    tree.erase(std::remove_if(tree.begin() + 1, tree.end(),
                              [](const proctable::Process& p) { return p.state == 'Z' || p.state == 'X'; }),
               tree.end());
    give("\n==== What " + what + " (pid " + std::to_string(pid) + ") and the " + std::to_string(tree.size() - 1) +
         " process(es) below it are doing: each thread as /proc shows it, then gdb's stacks ====\n");
    // The kernel's view first: it is read at once, before gdb stops the threads to read them. A process's
    // reading gets a few seconds; all of them a third of the report's time.
    const long long start = NowMs(), procDeadline = start + std::max(3000, limit_ms / 3);
    for (const auto& p : tree)
        give(ProcPart(p, int(std::clamp<long long>(procDeadline - NowMs(), 1000, kProcReadMost_ms))));
    const int gdbLimit = int(std::max<long long>(1000, limit_ms - (NowMs() - start)));
    const std::map<pid_t, std::string> gdb = GdbStacks(tree, gdbLimit);
    for (const auto& p : tree) {
        const auto it = gdb.find(p.pid);
        give("--- process " + std::to_string(p.pid) + " \"" + p.command + "\": its stacks as gdb reads them:\n" +
             GdbFrames(it == gdb.end() ? std::string() : it->second));
    }
    give("==== end of the report on " + what + " (pid " + std::to_string(pid) + ") ====\n");
    return report;
}

std::vector<pid_t> StartedPrograms()
{
    const std::vector<proctable::Process> all = proctable::Processes();
    const auto isSuiteProgram = [](pid_t pid) {
        std::error_code ec;
        std::string exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
        if (const size_t deleted = exe.find(" (deleted)"); deleted != std::string::npos)
            exe.resize(deleted);
        const std::string name = std::filesystem::path(exe).filename().string();
        return name == "Sorvik" || name == "Quillot" || name == "Brivane";
    };
    std::vector<pid_t> programs;
    // Below this process, from the top down: a program below one already found is in that one's report.
    std::vector<pid_t> level{::getpid()};
    while (!level.empty()) {
        std::vector<pid_t> below;
        for (const auto& p : all)
            if (std::find(level.begin(), level.end(), p.parent) != level.end() && p.state != 'Z' && p.state != 'X') {
                if (isSuiteProgram(p.pid))
                    programs.push_back(p.pid);
                else
                    below.push_back(p.pid);
            }
        level = below;
    }
    return programs;
}

std::string OfStartedPrograms(int limit_ms, const Sink& part)
{
    const std::vector<pid_t> programs = StartedPrograms();
    if (programs.empty())
        return {};
    const long long deadline = NowMs() + limit_ms;
    std::string report;
    for (size_t i = 0; i < programs.size(); ++i) {
        const std::string name = Trimmed(ReadFile("/proc/" + std::to_string(programs[i]) + "/comm"));
        const long long share = (deadline - NowMs()) / (long long)(programs.size() - i);
        report += Of(programs[i], name.empty() ? "a program the test started" : name,
                     int(std::max<long long>(1000, share)), part);
    }
    return report;
}

} // namespace hangreport
