#include "RuntimeFolder.h"

#include "AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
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

// The folder is the user's own directory and `forbidden` holds none of its mode bits: 077 for a folder
// nobody else may enter, 022 for one nobody else may change.
bool CheckOwnFolder(const std::string& path, mode_t forbidden, std::string* error)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return SetError(error, path + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return SetError(error, path + " is not a directory");
    if (st.st_uid != ::getuid())
        return SetError(error, path + " belongs to another user");
    if ((st.st_mode & forbidden) != 0)
        return SetError(error, path + ((forbidden & 044) ? " is open to other users" : " is writable by other users"));
    return true;
}

bool CheckPrivate(const std::string& path, std::string* error) { return CheckOwnFolder(path, 077, error); }

// The user's cache folder, or empty.
std::string CacheFolder()
{
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && x[0] == '/')
        return x;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.cache";
    return {};
}

// The fallback folder: the one the note names while it is still private, else a new one made with an
// unguessable name (mkdtemp gives mode 0700 and never takes a folder that exists), then noted.
std::string FallbackFolder(std::string* error)
{
    const std::string cache = CacheFolder();
    if (cache.empty()) {
        SetError(error, "no runtime folder: neither XDG_RUNTIME_DIR nor HOME is usable");
        return {};
    }
    const std::string note = cache + "/" + kRuntimeFolderNote;
    const std::string noteFolder = note.substr(0, note.rfind('/'));
    // The note names a private folder and is itself no secret: its folder (shared with the suite's other
    // cached files) only has to be closed to changes by others.
    if (!MakeFolders(noteFolder, error) || !CheckOwnFolder(noteFolder, 022, error))
        return {};
    const int lock = ::open((note + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        SetError(error, "cannot lock " + note + ".lock: " + std::strerror(errno));
        if (lock >= 0)
            ::close(lock);
        return {};
    }
    std::string folder;
    if (atomicfile::ReadFile(note, folder)) {
        while (!folder.empty() && (folder.back() == '\n' || folder.back() == '/'))
            folder.pop_back();
        if (folder.empty() || folder[0] != '/' || !CheckPrivate(folder, nullptr))
            folder.clear();
    }
    if (folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        std::string name = base + "/suite-runtime-" + std::to_string(::getuid()) + "-XXXXXX";
        if (::mkdtemp(name.data()) == nullptr) {
            SetError(error, "cannot create a runtime folder in " + base + ": " + std::strerror(errno));
        } else if (std::string why; !atomicfile::WriteFile(note, name + "\n", &why, 0600)) {
            SetError(error, "cannot note the runtime folder: " + why);
            ::rmdir(name.c_str());
        } else {
            folder = name;
        }
    }
    ::close(lock); // releases the lock
    return folder;
}

// Where the folder came from, for the advice of an error.
enum class FolderSource { Named, Session, Fallback };

std::string FolderOf(std::string* error, FolderSource* source)
{
    std::string folder;
    bool create = false;
    *source = FolderSource::Fallback;
    if (const char* v = std::getenv(kRuntimeFolderVariable); v && *v) {
        folder = v;
        create = true;
        *source = FolderSource::Named;
    } else if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x && x[0] == '/' && CheckPrivate(x, nullptr)) {
        folder = x;
        *source = FolderSource::Session;
    } else {
        // No usable session folder (none set, missing, or open to others): every program of the user
        // comes to the same private folder, one that no other user could have made first.
        folder = FallbackFolder(error);
        if (folder.empty())
            return {};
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

// What shortens the endpoint's path, by where its folder came from.
std::string ShorterFolderAdvice(FolderSource source)
{
    const std::string variable = kRuntimeFolderVariable;
    switch (source) {
    case FolderSource::Named: return "set " + variable + " to a shorter folder";
    case FolderSource::Session:
        return "set " + variable + " (it comes before XDG_RUNTIME_DIR) or XDG_RUNTIME_DIR to a shorter folder";
    case FolderSource::Fallback: break;
    }
    return "set " + variable + " or XDG_RUNTIME_DIR (a private folder of the user) to a shorter folder, or start " +
           "with a shorter TMPDIR after removing the note " + CacheFolder() + "/" + kRuntimeFolderNote +
           " that names this folder";
}

} // namespace

std::string RuntimeFolder(std::string* error)
{
    FolderSource source;
    return FolderOf(error, &source);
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

std::string EndpointOwnerTag(const std::string& folder)
{
    // The folder as the system names it (links resolved), so that a program started in it (whose
    // current directory is that name) and one told its name agree.
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(folder, ec);
    if (ec)
        path = folder;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    std::string text = (ec ? path : resolved).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    // FNV-1a, 64 bits: stable across runs and builds, which the programs of one folder rely on.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(hash));
    return tag;
}

void UseEndpointsOf(const std::string& folder)
{
    ::setenv(kEndpointOwnerVariable, EndpointOwnerTag(folder).c_str(), 1);
}

static_assert(kEndpointPathMost + 1 == sizeof(sockaddr_un::sun_path), "a socket path's room");

std::string EndpointPath(const std::string& className, std::string* error, EndpointProblem* problem)
{
    if (problem)
        *problem = EndpointProblem::Other;
    if (!IsValidClassName(className)) {
        SetError(error, "invalid window class name '" + className + "'");
        return {};
    }
    std::string name = className;
    if (const char* owner = std::getenv(kEndpointOwnerVariable); owner && *owner) {
        if (!IsValidClassName(owner)) {
            SetError(error, std::string("invalid ") + kEndpointOwnerVariable + " '" + owner + "'");
            return {};
        }
        name += std::string("@") + owner;
    }
    FolderSource source;
    const std::string folder = FolderOf(error, &source);
    if (folder.empty())
        return {};
    std::string path = folder + "/" + name;
    if (path.size() > kEndpointPathMost) {
        SetError(error, "endpoint path too long: " + path + " has " + std::to_string(path.size()) +
                            " characters, and a socket's path at most " + std::to_string(kEndpointPathMost) + "; " +
                            ShorterFolderAdvice(source));
        if (problem)
            *problem = EndpointProblem::PathTooLong;
        return {};
    }
    if (problem)
        *problem = EndpointProblem::None;
    return path;
}

} // namespace ipc
