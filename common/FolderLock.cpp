#include "FolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// The lock file, made when it is missing; opened for reading only where it cannot be written (a
// read-only medium, another user's file): a lock needs no more. -1 with errno set when neither works.
int OpenLockFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0644);
    if (fd >= 0) {
        // Whatever the umask: another user who may start a program here must be able to open it.
        ::fchmod(fd, 0644);
        return fd;
    }
    const int made = errno;
    if (made != EEXIST && made != EROFS && made != EACCES && made != EPERM)
        return -1;
    fd = ::open(path.c_str(), O_RDWR | kOpenFlags);
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | kOpenFlags);
    if (fd < 0 && errno == ENOENT)
        errno = made; // not there, and it could not be made: why it could not
    return fd;
}

FolderLock::Result Unavailable(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return FolderLock::Result::Unavailable;
}

} // namespace

FolderLock::Result FolderLock::Take(const std::string& folder, const std::string& name, std::string* error)
{
    if (IsHeld())
        return Result::Held;
    const std::string path = (folder.empty() || folder.back() == '/' ? folder : folder + "/") + name;
    const int fd = OpenLockFile(path);
    if (fd < 0)
        return Unavailable(error, path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Unavailable(error, path + " is not a regular file");
    }
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc == 0) {
        m_fd = fd;
        return Result::Held;
    }
    const int why = errno;
    ::close(fd);
    if (why == EWOULDBLOCK)
        return Result::Taken;
    return Unavailable(error, path + ": " + std::strerror(why));
}

void FolderLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets the lock go
    m_fd = -1;
}
