#include "ProcessTree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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
    // The calls a thread waits in (for input, a child, a lock, a time, the disk), and those it is often
    // found in besides; the numbers are the kernel's own, from its headers.
#define SUITE_CALL(name) {__NR_##name, #name}
    static const std::map<long, const char*> names = {
        SUITE_CALL(read), SUITE_CALL(write), SUITE_CALL(open), SUITE_CALL(close), SUITE_CALL(stat),
        SUITE_CALL(fstat), SUITE_CALL(lstat), SUITE_CALL(poll), SUITE_CALL(lseek), SUITE_CALL(mmap),
        SUITE_CALL(mprotect), SUITE_CALL(munmap), SUITE_CALL(brk), SUITE_CALL(rt_sigaction),
        SUITE_CALL(rt_sigprocmask), SUITE_CALL(ioctl), SUITE_CALL(pread64), SUITE_CALL(pwrite64), SUITE_CALL(readv),
        SUITE_CALL(writev), SUITE_CALL(access), SUITE_CALL(pipe), SUITE_CALL(select), SUITE_CALL(sched_yield),
        SUITE_CALL(mremap), SUITE_CALL(msync), SUITE_CALL(madvise), SUITE_CALL(shmat), SUITE_CALL(dup),
        SUITE_CALL(dup2), SUITE_CALL(pause), SUITE_CALL(nanosleep), SUITE_CALL(getitimer), SUITE_CALL(alarm),
        SUITE_CALL(sendfile), SUITE_CALL(socket), SUITE_CALL(connect), SUITE_CALL(accept), SUITE_CALL(sendto),
        SUITE_CALL(recvfrom), SUITE_CALL(sendmsg), SUITE_CALL(recvmsg), SUITE_CALL(shutdown), SUITE_CALL(bind),
        SUITE_CALL(listen), SUITE_CALL(socketpair), SUITE_CALL(clone), SUITE_CALL(fork), SUITE_CALL(vfork),
        SUITE_CALL(execve), SUITE_CALL(exit), SUITE_CALL(wait4), SUITE_CALL(kill), SUITE_CALL(semop),
        SUITE_CALL(msgsnd), SUITE_CALL(msgrcv), SUITE_CALL(fcntl), SUITE_CALL(flock), SUITE_CALL(fsync),
        SUITE_CALL(fdatasync), SUITE_CALL(truncate), SUITE_CALL(ftruncate), SUITE_CALL(getdents),
        SUITE_CALL(rename), SUITE_CALL(mkdir), SUITE_CALL(rmdir), SUITE_CALL(unlink), SUITE_CALL(readlink),
        SUITE_CALL(ptrace), SUITE_CALL(rt_sigpending), SUITE_CALL(rt_sigtimedwait), SUITE_CALL(rt_sigsuspend),
        SUITE_CALL(sigaltstack), SUITE_CALL(sync), SUITE_CALL(mount), SUITE_CALL(umount2), SUITE_CALL(gettid),
        SUITE_CALL(tkill), SUITE_CALL(futex), SUITE_CALL(io_setup), SUITE_CALL(io_destroy),
        SUITE_CALL(io_getevents), SUITE_CALL(io_submit), SUITE_CALL(getdents64), SUITE_CALL(restart_syscall),
        SUITE_CALL(semtimedop), SUITE_CALL(timer_settime), SUITE_CALL(clock_gettime), SUITE_CALL(clock_nanosleep),
        SUITE_CALL(exit_group), SUITE_CALL(epoll_wait), SUITE_CALL(epoll_ctl), SUITE_CALL(tgkill),
        SUITE_CALL(mq_timedsend), SUITE_CALL(mq_timedreceive), SUITE_CALL(waitid), SUITE_CALL(inotify_add_watch),
        SUITE_CALL(openat), SUITE_CALL(mkdirat), SUITE_CALL(newfstatat), SUITE_CALL(unlinkat), SUITE_CALL(renameat),
        SUITE_CALL(readlinkat), SUITE_CALL(faccessat), SUITE_CALL(pselect6), SUITE_CALL(ppoll),
        SUITE_CALL(splice), SUITE_CALL(tee), SUITE_CALL(sync_file_range), SUITE_CALL(vmsplice),
        SUITE_CALL(epoll_pwait), SUITE_CALL(timerfd_create), SUITE_CALL(eventfd), SUITE_CALL(fallocate),
        SUITE_CALL(timerfd_settime), SUITE_CALL(accept4), SUITE_CALL(signalfd4), SUITE_CALL(eventfd2),
        SUITE_CALL(epoll_create1), SUITE_CALL(dup3), SUITE_CALL(pipe2), SUITE_CALL(inotify_init1),
        SUITE_CALL(preadv), SUITE_CALL(pwritev), SUITE_CALL(perf_event_open), SUITE_CALL(recvmmsg),
        SUITE_CALL(prlimit64), SUITE_CALL(syncfs), SUITE_CALL(sendmmsg), SUITE_CALL(getrandom),
        SUITE_CALL(memfd_create), SUITE_CALL(membarrier), SUITE_CALL(copy_file_range), SUITE_CALL(preadv2),
        SUITE_CALL(pwritev2), SUITE_CALL(statx), SUITE_CALL(io_pgetevents), SUITE_CALL(rseq),
        SUITE_CALL(io_uring_setup), SUITE_CALL(io_uring_enter), SUITE_CALL(pidfd_open), SUITE_CALL(clone3),
        SUITE_CALL(close_range), SUITE_CALL(openat2), SUITE_CALL(pidfd_getfd), SUITE_CALL(faccessat2),
        SUITE_CALL(epoll_pwait2), SUITE_CALL(futex_waitv),
    };
#undef SUITE_CALL
    if (const auto it = names.find(number); it != names.end())
        return it->second;
#else
    (void)number;
#endif
    return nullptr;
}

std::string SyscallText(long number)
{
    if (const char* name = SyscallName(number))
        return std::string("system call ") + name;
    return "system call " + std::to_string(number) + " (not named here)";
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
        text += ", " + SyscallText(number);
    }
    return text;
}

int EndTree(int64_t pid)
{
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
    return static_cast<int>(stopped.size());
}

} // namespace processtree
