/*
 * Names temporary files and folders after the process that makes them, and later removes those
 * left by ended processes or files nobody has open. OwnTemplate writes the owner's pid into a
 * name, OwnerOf reads it back, and ProcessIsGone decides whether that owner has ended; Sweep
 * combines these three. SweepUnused instead picks files by a caller's test and their age, then
 * checks every process's open descriptors through IsOpenByAProcess. Both sweeps touch only the
 * current user's entries and return how many they removed.
 */
#include "Leftovers.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace leftovers {

std::string OwnTemplate(const std::string& folder, const std::string& prefix)
{
    // For prefix "cache" in process 4321, this gives "folder/cache-4321-XXXXXX", the form OwnerOf
    // reads back.
    return folder + "/" + prefix + "-" + std::to_string(::getpid()) + "-XXXXXX";
}

int OwnerOf(const std::string& name, const std::string& prefix)
{
    // A name must be the prefix, a dash, digits and another dash: "cache-4321-ab" gives 4321,
    // while "cache-4321", "cache--x" and "cachex-1-y" give 0, meaning no owner.
    if (name.size() <= prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0 || name[prefix.size()] != '-')
        return 0;
    long pid = 0;
    size_t at = prefix.size() + 1;
    for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at) {
        pid = pid * 10 + (name[at] - '0');
        if (pid > 0x7fffffff)
            return 0;
    }
    if (at == prefix.size() + 1 || at >= name.size() || name[at] != '-')
        return 0;
    return static_cast<int>(pid);
}

bool ProcessIsGone(int pid)
{
    // kill treats zero and negative pids as process groups, so these never count as gone. Signal 0
    // then only checks for the process, and ESRCH means there is none.
    if (pid <= 0)
        return false;
    // A process of another user answers EPERM: it runs.
    if (::kill(pid, 0) != 0)
        return errno == ESRCH;
#ifdef SYS_pidfd_open
    // One that has ended but whose parent has not yet waited for it (a program ended from outside, whose
    // parent is the system's reaper or a test) runs no more and holds no file: its pidfd reads as ready once
    // all its threads have ended.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd p{fd, POLLIN, 0};
    const bool ended = ::poll(&p, 1, 0) > 0;
    ::close(fd);
    return ended;
#else
    // Without pidfd_open, a process that has ended but not been waited for counts as running, and
    // its leftovers stay.
    return false;
#endif
}

int Sweep(const std::string& folder, const std::string& prefix)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    // An error opening or advancing the folder ends the sweep with the count so far, so a missing
    // folder gives 0.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const int pid = OwnerOf(name, prefix);
        if (pid <= 0 || pid == ::getpid() || !ProcessIsGone(pid))
            continue;
        struct stat st {};
        // lstat judges a symbolic link by itself rather than its target, and entries owned by
        // other users are left alone.
        if (::lstat(it->path().c_str(), &st) != 0 || st.st_uid != ::getuid())
            continue;
        std::error_code removeError;
        if (S_ISDIR(st.st_mode))
            fs::remove_all(it->path(), removeError);
        else
            fs::remove(it->path(), removeError);
        if (!removeError)
            ++removed;
    }
    return removed;
}

bool IsOpenByAProcess(const std::string& path)
{
    namespace fs = std::filesystem;
    struct stat wanted {};
    if (::stat(path.c_str(), &wanted) != 0)
        return false;
    std::error_code ec;
    // stat follows each /proc/<pid>/fd link to the open file, so matching device and inode finds
    // the path. Processes whose fd folders cannot be read are passed over.
    for (fs::directory_iterator proc("/proc", ec), end; !ec && proc != end; proc.increment(ec)) {
        const std::string pid = proc->path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code fdError;
        for (fs::directory_iterator fd(proc->path() / "fd", fdError), fdEnd; !fdError && fd != fdEnd;
             fd.increment(fdError)) {
            struct stat st {};
            if (::stat(fd->path().c_str(), &st) == 0 && st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino)
                return true;
        }
    }
    return false;
}

int SweepUnused(const std::string& folder, const std::function<bool(const std::string&)>& matches, int quiet_s)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    const std::time_t now = std::time(nullptr);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!matches(it->path().filename().string()))
            continue;
        struct stat st {};
        // Only this user's regular files that have been unchanged for at least quiet_s seconds
        // qualify: with quiet_s of 60, a file written 30 seconds ago stays.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
            now - st.st_mtime < quiet_s || IsOpenByAProcess(it->path().string()))
            continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError))
            ++removed;
    }
    return removed;
}

} // namespace leftovers
