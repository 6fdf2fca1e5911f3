#include "ProcessTree.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace processtree {
namespace {

struct Stat {
    int64_t parent = 0;
    char state = 0;
    int64_t ticks = 0; // user and system
};

// /proc/<pid>/stat, read past the command (which may hold any character, ')' too).
bool ReadStat(int64_t pid, Stat* out)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return false;
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 4 > line.size())
        return false;
    out->state = line[close + 2];
    // Fields after the state: ppid (4), ..., utime (14), stime (15), counted from the pid as field 1.
    const char* p = line.c_str() + close + 3;
    char* end = nullptr;
    std::vector<int64_t> fields;
    for (int i = 4; i <= 15; ++i) {
        fields.push_back(std::strtoll(p, &end, 10));
        if (end == p)
            return false;
        p = end;
    }
    out->parent = fields[0];
    out->ticks = fields[10] + fields[11];
    return true;
}

std::map<int64_t, Stat> AllProcesses()
{
    std::map<int64_t, Stat> all;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        Stat s;
        const int64_t pid = std::stoll(name);
        if (ReadStat(pid, &s))
            all[pid] = s;
    }
    return all;
}

std::vector<int64_t> Below(int64_t pid, const std::map<int64_t, Stat>& all)
{
    std::vector<int64_t> found{pid};
    for (size_t i = 0; i < found.size(); ++i)
        for (const auto& [child, s] : all)
            if (s.parent == found[i] && std::find(found.begin(), found.end(), child) == found.end())
                found.push_back(child);
    found.erase(found.begin());
    return found;
}

std::string StateName(char state)
{
    switch (state) {
    case 'R': return "running";
    case 'S': return "sleeping";
    case 'D': return "in an uninterruptible wait";
    case 'T': return "stopped";
    case 't': return "stopped by a debugger";
    case 'Z': return "ended";
    default: return std::string("in state ") + state;
    }
}

} // namespace

const char* SyscallName(long number)
{
#if defined(__x86_64__)
    static const std::map<long, const char*> names = {
        {0, "read"},           {1, "write"},       {3, "close"},        {7, "poll"},        {23, "select"},
        {35, "nanosleep"},     {42, "connect"},    {43, "accept"},      {44, "sendto"},     {45, "recvfrom"},
        {46, "sendmsg"},       {47, "recvmsg"},    {61, "wait4"},       {202, "futex"},     {219, "restart_syscall"},
        {230, "clock_nanosleep"}, {232, "epoll_wait"}, {247, "waitid"}, {257, "openat"},    {270, "pselect6"},
        {271, "ppoll"},        {281, "epoll_pwait"}, {288, "accept4"},  {434, "pidfd_open"}, {441, "epoll_pwait2"},
    };
    if (const auto it = names.find(number); it != names.end())
        return it->second;
#else
    (void)number;
#endif
    return nullptr;
}

std::vector<int64_t> Descendants(int64_t pid) { return Below(pid, AllProcesses()); }

int64_t TreeBusy_ms(int64_t pid)
{
    const std::map<int64_t, Stat> all = AllProcesses();
    const auto root = all.find(pid);
    if (root == all.end())
        return -1;
    int64_t ticks = root->second.ticks;
    for (const int64_t p : Below(pid, all))
        ticks += all.at(p).ticks;
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    return perSecond > 0 ? ticks * 1000 / perSecond : ticks * 10;
}

std::string MainThreadWait(int64_t pid)
{
    Stat s;
    if (!ReadStat(pid, &s))
        return {};
    std::string text = StateName(s.state);
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
    std::ifstream wchan(task + "/wchan");
    std::string where;
    if (s.state != 'R' && std::getline(wchan, where) && !where.empty() && where != "0")
        text += ", in " + where;
    // The system call it waits in (readable by its own user where the system lets a debugger in).
    std::ifstream syscall(task + "/syscall");
    std::string call;
    if (std::getline(syscall, call) && !call.empty() && call != "running" && call[0] != '-') {
        const long number = std::strtol(call.c_str(), nullptr, 10);
        const char* name = SyscallName(number);
        text += ", system call " + (name ? std::string(name) : std::to_string(number));
    }
    return text;
}

int EndTree(int64_t pid, std::vector<int64_t>* ended)
{
    if (ended)
        ended->clear();
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGSTOP) != 0)
        return -1;
    // Stopped as found: a process being stopped cannot fork another, and one forked just before its parent
    // stopped is found in the next look.
    std::set<int64_t> stopped;
    for (;;) {
        bool more = false;
        for (const int64_t p : Descendants(pid))
            if (stopped.insert(p).second) {
                ::kill(static_cast<pid_t>(p), SIGSTOP);
                more = true;
            }
        if (!more)
            break;
    }
    for (const int64_t p : stopped)
        ::kill(static_cast<pid_t>(p), SIGKILL);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    if (ended) {
        ended->push_back(pid);
        ended->insert(ended->end(), stopped.begin(), stopped.end());
    }
    return static_cast<int>(stopped.size());
}

bool WaitEnded(const std::vector<int64_t>& pids, int timeout_ms)
{
    // A pidfd reads as ready once its process has ended, whether its parent has waited for it or not; one
    // that cannot be opened for want of the process has ended and been waited for.
    std::vector<pollfd> waiting;
    for (const int64_t pid : pids) {
#ifdef SYS_pidfd_open
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
        if (fd >= 0)
            waiting.push_back({fd, POLLIN, 0});
        else if (errno != ESRCH)
            return false;
#else
        (void)pid;
        return false;
#endif
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool all = true;
    while (!waiting.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        const int n = ::poll(waiting.data(), waiting.size(), static_cast<int>(std::max<int64_t>(left, 0)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            all = false;
            break;
        }
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (it->revents != 0) {
                ::close(it->fd);
                it = waiting.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const pollfd& p : waiting)
        ::close(p.fd);
    return all;
}

} // namespace processtree
