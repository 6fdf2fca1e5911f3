/*
 * Implements whole-file replacement. Replacement creates a temporary file beside the target with
 * mkostemp, and Write appends to it. Commit syncs and closes that file, renames it over the
 * target, then syncs the folder. The destructor closes and unlinks any temporary file still named,
 * so an uncommitted or failed write leaves the target as it was. WriteFile and CopyFile drive a
 * Replacement, and CommitFile does the sync, rename and folder sync for a file that another writer
 * produced. Fail turns errno into text, which is why errno is saved and restored around cleanup
 * calls.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomicfile {

namespace {

std::string FolderOf(const std::string& path)
{
    // For example, "a/b" gives "a", "/x" gives "/" and "x" gives ".".
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool Fail(std::string* error, const std::string& what)
{
    // Must run while errno still holds the failing call's code; it always returns false, so
    // callers can return its result directly.
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

bool WriteAll(int fd, const char* data, size_t size)
{
    // write may take only part of the data, so the loop advances past what was written; an
    // interrupted call (EINTR) is retried.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

static void SyncFolderOf(const std::string& path)
{
    // Best effort: a folder that cannot be opened or synced is ignored.
    const int dfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

Replacement::Replacement(std::string path, unsigned mode, const char* suffix) : m_path(std::move(path))
{
    // mkostemp replaces the six trailing X's of m_temp in place, e.g. "/p/x.ini" with "." becomes
    // "/p/x.ini.XXXXXX" before the call.
    m_temp = m_path + suffix + "XXXXXX";
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        Fail(&m_error, "cannot create a temporary file beside " + m_path);
        // Cleared so the destructor does not unlink the unfilled template name.
        m_temp.clear();
        return;
    }
    ::fchmod(m_fd, mode);
}

Replacement::~Replacement()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
}

bool Replacement::Write(const void* data, size_t size)
{
    if (m_fd < 0)
        return false;
    if (WriteAll(m_fd, static_cast<const char*>(data), size))
        return true;
    return Fail(&m_error, "cannot write " + m_temp);
}

bool Replacement::Commit()
{
    if (m_fd < 0)
        return false;
    const bool synced = ::fsync(m_fd) == 0;
    // close may overwrite errno, so fsync's code is kept; if fsync failed, its error is reported,
    // otherwise close's.
    const int saved = errno;
    const bool closed = ::close(m_fd) == 0;
    // Marked closed before any return, so the destructor does not close it again and later calls
    // to Write or Commit return false.
    m_fd = -1;
    if (!synced || !closed) {
        errno = synced ? errno : saved;
        return Fail(&m_error, "cannot write " + m_temp);
    }
    if (::rename(m_temp.c_str(), m_path.c_str()) != 0)
        return Fail(&m_error, "cannot replace " + m_path);
    // After the rename the temporary name no longer exists; clearing it keeps the destructor from
    // unlinking that name.
    m_temp.clear();
    // Make the rename itself durable.
    SyncFolderOf(m_path);
    return true;
}

bool CommitFile(const std::string& temporaryPath, const std::string& path, std::string* error)
{
    const int fd = ::open(temporaryPath.c_str(), O_RDONLY | O_CLOEXEC);
    // A failed open counts as not synced, and errno then holds the open error.
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int saved = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced) {
        ::unlink(temporaryPath.c_str());
        errno = saved;
        return Fail(error, "cannot sync " + temporaryPath);
    }
    if (::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temporaryPath.c_str());
        errno = e;
        return Fail(error, "cannot replace " + path);
    }
    SyncFolderOf(path);
    return true;
}

bool WriteFile(const std::string& path, const std::string& contents, std::string* error, unsigned mode,
               const char* suffix)
{
    Replacement file(path, mode, suffix);
    if (!file.IsOpen() || !file.Write(contents.data(), contents.size()) || !file.Commit()) {
        if (error)
            *error = file.Error();
        return false;
    }
    return true;
}

bool IsTemporaryOf(const std::string& fileName, const std::string& targetName, const char* suffix)
{
    const std::string head = targetName + suffix;
    // The six characters are the ones mkostemp filled in, e.g. target "a.ini" matches
    // "a.ini.Ab12Cd" but not "a.ini.Ab1".
    return fileName.size() == head.size() + 6 && fileName.compare(0, head.size(), head) == 0;
}

bool ReadFile(const std::string& path, std::string& contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    contents = ss.str();
    return true;
}

bool CopyFile(const std::string& from, const std::string& to, std::string* error, const char* suffix)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (in >= 0)
            ::close(in);
        if (error)
            *error = "cannot read " + from;
        return false;
    }
    // The source's permission bits only (mode & 0777), without its file type bits.
    Replacement out(to, st.st_mode & 0777, suffix);
    std::string buffer(1 << 20, '\0');
    bool ok = out.IsOpen();
    while (ok) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The error text is built in the data buffer, which is no longer needed, and then
            // copied out.
            ok = Fail(&buffer, "cannot read " + from);
            if (error)
                *error = buffer;
            ::close(in);
            return false;
        }
        if (n == 0)
            break;
        // A failed Write ends the loop, and its message comes from the Replacement below.
        ok = out.Write(buffer.data(), static_cast<size_t>(n));
    }
    ::close(in);
    if (!ok || !out.Commit()) {
        if (error)
            *error = out.Error();
        return false;
    }
    return true;
}

} // namespace atomicfile
