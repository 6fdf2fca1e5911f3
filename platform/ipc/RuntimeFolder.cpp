#include "RuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ipc {
namespace {

bool SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

bool MakeFolders(const std::string& path, std::string* error)
{
    // Creates each missing level with mode 0700.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            const std::string part = path.substr(0, pos);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return SetError(error, "cannot create " + part + ": " + std::strerror(errno));
        }
    }
    return true;
}

bool CheckPrivate(const std::string& path, std::string* error)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return SetError(error, path + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return SetError(error, path + " is not a directory");
    if (st.st_uid != ::getuid())
        return SetError(error, path + " belongs to another user");
    if ((st.st_mode & 077) != 0)
        return SetError(error, path + " is open to other users");
    return true;
}

} // namespace

std::string RuntimeFolder(std::string* error)
{
    std::string folder;
    bool create = false;
    const std::string fallback = "/tmp/suite-runtime-" + std::to_string(::getuid());
    if (const char* v = std::getenv(kRuntimeFolderVariable); v && *v) {
        folder = v;
        create = true;
    } else if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x && x[0] == '/' && CheckPrivate(x, nullptr)) {
        folder = x;
    } else {
        // No usable session folder (none set, missing, or open to others): every program of the user
        // comes to the same private folder.
        folder = fallback;
        create = true;
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder[0] != '/') {
        SetError(error, "runtime folder '" + folder + "' is not an absolute path");
        return {};
    }
    if (create && !MakeFolders(folder, error))
        return {};
    if (!CheckPrivate(folder, error))
        return {};
    return folder;
}

bool IsValidClassName(const std::string& className)
{
    if (className.empty() || className.size() > 64 || className[0] == '.')
        return false;
    for (char c : className) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

std::string EndpointPath(const std::string& className, std::string* error)
{
    if (!IsValidClassName(className)) {
        SetError(error, "invalid window class name '" + className + "'");
        return {};
    }
    const std::string folder = RuntimeFolder(error);
    if (folder.empty())
        return {};
    std::string path = folder + "/" + className;
    if (path.size() >= sizeof(sockaddr_un::sun_path)) {
        SetError(error, "endpoint path too long: " + path);
        return {};
    }
    return path;
}

} // namespace ipc
