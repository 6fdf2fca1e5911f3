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
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool Fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

bool WriteAll(int fd, const char* data, size_t size)
{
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

bool WriteFile(const std::string& path, const std::string& contents, std::string* error, unsigned mode)
{
    std::string tmp = path + kTemporarySuffix + "XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return Fail(error, "cannot create a temporary file beside " + path);
    ::fchmod(fd, mode);
    const bool ok = WriteAll(fd, contents.data(), contents.size()) && ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(tmp.c_str());
        errno = saved;
        return Fail(error, "cannot write " + tmp);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        return Fail(error, "cannot replace " + path);
    }
    // Make the rename itself durable.
    const int dfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool IsTemporaryOf(const std::string& fileName, const std::string& targetName, const char* suffix)
{
    const std::string head = targetName + suffix;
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

bool CopyFile(const std::string& from, const std::string& to, std::string* error)
{
    std::string data;
    if (!ReadFile(from, data)) {
        if (error)
            *error = "cannot read " + from;
        return false;
    }
    struct stat st {};
    const unsigned mode = ::stat(from.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0644;
    return WriteFile(to, data, error, mode);
}

} // namespace atomicfile
