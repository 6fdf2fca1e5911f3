/*
 * Reads the process table from /proc and acts on the tree below one process. AllProcesses takes
 * one snapshot of each readable process's parent, state and processor ticks. Below walks that
 * snapshot from a root, and Descendants, TreeBusy_ms and EndTree build on it. MainThreadWait reads
 * one process's stat, wait-channel and system-call files and names the call through the x86-64
 * table. EndTree stops the tree while it grows its list, then kills it, and WaitEnded polls pidfds
 * until the given processes are gone or the time runs out.
 */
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

// Holds the fields of /proc/<pid>/stat this file uses: the parent id, the one-letter state, and
// user plus system time in clock ticks.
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
    // The last ')' ends the command, so a name such as "a) b" cannot shift the fields. At least
    // the space, the state and one more character must follow it.
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 4 > line.size())
        return false;
    out->state = line[close + 2];
    // Fields after the state: ppid (4), ..., utime (14), stime (15), counted from the pid as field 1.
    const char* p = line.c_str() + close + 3;
    char* end = nullptr;
    std::vector<int64_t> fields;
    // Twelve numbers, fields 4 to 15, are read in turn. strtoll skips the spaces between them, and
    // any field that is not a number fails the whole read. fields[0] is the parent; fields[10] and
    // fields[11] are the two times.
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
    // A process that ends between the listing and the read is left out. The map is keyed by id, so
    // it iterates in ascending order.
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
    // The walk is breadth-first over the snapshot: each entry found is scanned for its children,
    // and the find keeps any id from being added twice. Example: root 10 with children 11 and 12,
    // and 13 under 11, gives [10, 11, 12, 13]; dropping the root leaves [11, 12, 13].
    std::vector<int64_t> found{pid};
    for (size_t i = 0; i < found.size(); ++i)
        for (const auto& [child, s] : all)
            if (s.parent == found[i] && std::find(found.begin(), found.end(), child) == found.end())
                found.push_back(child);
    found.erase(found.begin());
    return found;
}

// Names the state letter for a log line. Any other letter X reads "in state X".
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

// The map is built once, on first use. On other architectures no call is named and the result is
// always null.
const char* SyscallName(long number)
{
#if defined(__x86_64__)
    // The calls a thread waits in (for input, a child, a lock, a time, the disk), and those it is often
    // found in besides; the numbers are the kernel's own, from its headers.
    static const std::map<long, const char*> names = {
        {__NR_read, "read"},
        {__NR_write, "write"},
        {__NR_open, "open"},
        {__NR_close, "close"},
        {__NR_stat, "stat"},
        {__NR_fstat, "fstat"},
        {__NR_lstat, "lstat"},
        {__NR_poll, "poll"},
        {__NR_lseek, "lseek"},
        {__NR_mmap, "mmap"},
        {__NR_mprotect, "mprotect"},
        {__NR_munmap, "munmap"},
        {__NR_brk, "brk"},
        {__NR_rt_sigaction, "rt_sigaction"},
        {__NR_rt_sigprocmask, "rt_sigprocmask"},
        {__NR_ioctl, "ioctl"},
        {__NR_pread64, "pread64"},
        {__NR_pwrite64, "pwrite64"},
        {__NR_readv, "readv"},
        {__NR_writev, "writev"},
        {__NR_access, "access"},
        {__NR_pipe, "pipe"},
        {__NR_select, "select"},
        {__NR_sched_yield, "sched_yield"},
        {__NR_mremap, "mremap"},
        {__NR_msync, "msync"},
        {__NR_madvise, "madvise"},
        {__NR_shmat, "shmat"},
        {__NR_dup, "dup"},
        {__NR_dup2, "dup2"},
        {__NR_pause, "pause"},
        {__NR_nanosleep, "nanosleep"},
        {__NR_getitimer, "getitimer"},
        {__NR_alarm, "alarm"},
        {__NR_sendfile, "sendfile"},
        {__NR_socket, "socket"},
        {__NR_connect, "connect"},
        {__NR_accept, "accept"},
        {__NR_sendto, "sendto"},
        {__NR_recvfrom, "recvfrom"},
        {__NR_sendmsg, "sendmsg"},
        {__NR_recvmsg, "recvmsg"},
        {__NR_shutdown, "shutdown"},
        {__NR_bind, "bind"},
        {__NR_listen, "listen"},
        {__NR_socketpair, "socketpair"},
        {__NR_clone, "clone"},
        {__NR_fork, "fork"},
        {__NR_vfork, "vfork"},
        {__NR_execve, "execve"},
        {__NR_exit, "exit"},
        {__NR_wait4, "wait4"},
        {__NR_kill, "kill"},
        {__NR_semop, "semop"},
        {__NR_msgsnd, "msgsnd"},
        {__NR_msgrcv, "msgrcv"},
        {__NR_fcntl, "fcntl"},
        {__NR_flock, "flock"},
        {__NR_fsync, "fsync"},
        {__NR_fdatasync, "fdatasync"},
        {__NR_truncate, "truncate"},
        {__NR_ftruncate, "ftruncate"},
        {__NR_getdents, "getdents"},
        {__NR_rename, "rename"},
        {__NR_mkdir, "mkdir"},
        {__NR_rmdir, "rmdir"},
        {__NR_unlink, "unlink"},
        {__NR_readlink, "readlink"},
        {__NR_ptrace, "ptrace"},
        {__NR_rt_sigpending, "rt_sigpending"},
        {__NR_rt_sigtimedwait, "rt_sigtimedwait"},
        {__NR_rt_sigsuspend, "rt_sigsuspend"},
        {__NR_sigaltstack, "sigaltstack"},
        {__NR_sync, "sync"},
        {__NR_mount, "mount"},
        {__NR_umount2, "umount2"},
        {__NR_gettid, "gettid"},
        {__NR_tkill, "tkill"},
        {__NR_futex, "futex"},
        {__NR_io_setup, "io_setup"},
        {__NR_io_destroy, "io_destroy"},
        {__NR_io_getevents, "io_getevents"},
        {__NR_io_submit, "io_submit"},
        {__NR_getdents64, "getdents64"},
        {__NR_restart_syscall, "restart_syscall"},
        {__NR_semtimedop, "semtimedop"},
        {__NR_timer_settime, "timer_settime"},
        {__NR_clock_gettime, "clock_gettime"},
        {__NR_clock_nanosleep, "clock_nanosleep"},
        {__NR_exit_group, "exit_group"},
        {__NR_epoll_wait, "epoll_wait"},
        {__NR_epoll_ctl, "epoll_ctl"},
        {__NR_tgkill, "tgkill"},
        {__NR_mq_timedsend, "mq_timedsend"},
        {__NR_mq_timedreceive, "mq_timedreceive"},
        {__NR_waitid, "waitid"},
        {__NR_inotify_add_watch, "inotify_add_watch"},
        {__NR_openat, "openat"},
        {__NR_mkdirat, "mkdirat"},
        {__NR_newfstatat, "newfstatat"},
        {__NR_unlinkat, "unlinkat"},
        {__NR_renameat, "renameat"},
        {__NR_readlinkat, "readlinkat"},
        {__NR_faccessat, "faccessat"},
        {__NR_pselect6, "pselect6"},
        {__NR_ppoll, "ppoll"},
        {__NR_splice, "splice"},
        {__NR_tee, "tee"},
        {__NR_sync_file_range, "sync_file_range"},
        {__NR_vmsplice, "vmsplice"},
        {__NR_epoll_pwait, "epoll_pwait"},
        {__NR_timerfd_create, "timerfd_create"},
        {__NR_eventfd, "eventfd"},
        {__NR_fallocate, "fallocate"},
        {__NR_timerfd_settime, "timerfd_settime"},
        {__NR_accept4, "accept4"},
        {__NR_signalfd4, "signalfd4"},
        {__NR_eventfd2, "eventfd2"},
        {__NR_epoll_create1, "epoll_create1"},
        {__NR_dup3, "dup3"},
        {__NR_pipe2, "pipe2"},
        {__NR_inotify_init1, "inotify_init1"},
        {__NR_preadv, "preadv"},
        {__NR_pwritev, "pwritev"},
        {__NR_perf_event_open, "perf_event_open"},
        {__NR_recvmmsg, "recvmmsg"},
        {__NR_prlimit64, "prlimit64"},
        {__NR_syncfs, "syncfs"},
        {__NR_sendmmsg, "sendmmsg"},
        {__NR_getrandom, "getrandom"},
        {__NR_memfd_create, "memfd_create"},
        {__NR_membarrier, "membarrier"},
        {__NR_copy_file_range, "copy_file_range"},
        {__NR_preadv2, "preadv2"},
        {__NR_pwritev2, "pwritev2"},
        {__NR_statx, "statx"},
        {__NR_io_pgetevents, "io_pgetevents"},
        {__NR_rseq, "rseq"},
        {__NR_io_uring_setup, "io_uring_setup"},
        {__NR_io_uring_enter, "io_uring_enter"},
        {__NR_pidfd_open, "pidfd_open"},
        {__NR_clone3, "clone3"},
        {__NR_close_range, "close_range"},
        {__NR_openat2, "openat2"},
        {__NR_pidfd_getfd, "pidfd_getfd"},
        {__NR_faccessat2, "faccessat2"},
        {__NR_epoll_pwait2, "epoll_pwait2"},
        {__NR_futex_waitv, "futex_waitv"},
    };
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

// Each call reads /proc afresh, so a loop that calls it sees processes started since its last
// call.
std::vector<int64_t> Descendants(int64_t pid) { return Below(pid, AllProcesses()); }

int64_t TreeBusy_ms(int64_t pid)
{
    const std::map<int64_t, Stat> all = AllProcesses();
    const auto root = all.find(pid);
    // The root must be in the snapshot. A descendant that could not be read is not in it and adds
    // nothing.
    if (root == all.end())
        return -1;
    int64_t ticks = root->second.ticks;
    for (const int64_t p : Below(pid, all))
        ticks += all.at(p).ticks;
    // Ticks become milliseconds at the system's tick rate: 250 ticks at 100 per second give 2500
    // ms. When the rate cannot be read, 100 per second is assumed.
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    return perSecond > 0 ? ticks * 1000 / perSecond : ticks * 10;
}

std::string MainThreadWait(int64_t pid)
{
    Stat s;
    if (!ReadStat(pid, &s))
        return {};
    std::string text = StateName(s.state);
    // The main thread's task folder has the same id as the process.
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
    std::ifstream wchan(task + "/wchan");
    std::string where;
    // A running thread gets no "in" part, and neither does an empty or "0" wchan.
    if (s.state != 'R' && std::getline(wchan, where) && !where.empty() && where != "0")
        text += ", in " + where;
    // The system call it waits in (readable by its own user where the system lets a debugger in).
    std::ifstream syscall(task + "/syscall");
    std::string call;
    // The file's first field is the call number, and strtol stops at the space before the
    // arguments. "running" or a leading '-' gives no number, so no call is added.
    if (std::getline(syscall, call) && !call.empty() && call != "running" && call[0] != '-') {
        const long number = std::strtol(call.c_str(), nullptr, 10);
        text += ", " + SyscallText(number);
    }
    return text;
}

int EndTree(int64_t pid, std::vector<int64_t>* ended)
{
    if (ended)
        ended->clear();
    // The root is stopped first. If that fails, for a missing process or one this user may not
    // signal, nothing is done.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGSTOP) != 0)
        return -1;
    // Stopped as found: a process being stopped cannot fork another, and one forked just before its parent
    // stopped is found in the next look.
    std::set<int64_t> stopped;
    // The set both marks which processes are stopped and ends the loop: a pass that adds no new id
    // leaves more false.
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
    // Children are killed before the root, each only once. A stopped process still dies on
    // SIGKILL.
    for (const int64_t p : stopped)
        ::kill(static_cast<pid_t>(p), SIGKILL);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    if (ended) {
        ended->push_back(pid);
        // The set is ordered, so the list is the root followed by the others in ascending id
        // order.
        ended->insert(ended->end(), stopped.begin(), stopped.end());
    }
    // The count leaves out the root, so a lone process gives 0.
    return static_cast<int>(stopped.size());
}

bool WaitEnded(const std::vector<int64_t>& pids, int timeout_ms)
{
    // A pidfd reads as ready once its process has ended, whether its parent has waited for it or not; one
    // that cannot be opened for want of the process has ended and been waited for.
    std::vector<pollfd> waiting;
    for (const int64_t pid : pids) {
#ifdef SYS_pidfd_open
        // Any failure other than ESRCH ends the wait at once with false. Without pidfd_open in the
        // headers, the wait always fails.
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
    // One deadline covers every poll, so interrupts or early endings do not extend the wait. A
    // negative timeout polls without waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool all = true;
    while (!waiting.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        const int n = ::poll(waiting.data(), waiting.size(), static_cast<int>(std::max<int64_t>(left, 0)));
        if (n < 0 && errno == EINTR)
            continue;
        // A timeout (0), or a poll error that is not an interrupt, leaves some process unaccounted
        // for, so the result is false.
        if (n <= 0) {
            all = false;
            break;
        }
        // Each descriptor that reported anything is closed and removed, so the next poll waits
        // only for the rest.
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (it->revents != 0) {
                ::close(it->fd);
                it = waiting.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Descriptors still open after a timeout are closed before returning.
    for (const pollfd& p : waiting)
        ::close(p.fd);
    return all;
}

} // namespace processtree
