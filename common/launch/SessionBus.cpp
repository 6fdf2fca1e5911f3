#include "SessionBus.h"

#include "Leftovers.h"

#include <QProcessEnvironment>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sessionbus {

namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// The address of the bus this process started for itself, so that its children are not handed it.
constexpr const char* kOwnBusVariable = "SUITE_OWN_SESSION_BUS";
constexpr const char* kDaemon = "/usr/bin/dbus-daemon";
// The folder a bus's socket is in: "<place>/session-bus-<pid of its program>-XXXXXX/bus".
constexpr const char* kFolderPrefix = "session-bus";
constexpr const char* kSocketName = "/bus";
constexpr int kStartWait_ms = 10000;
constexpr int kEndWait_ms = 5000;

bool HasText(const char* value) { return value && value[0] != '\0'; }

bool UserBusSocketExists()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!HasText(runtime))
        return false;
    struct stat st {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

// Whether the folder is this user's and no one else may enter it.
bool IsPrivateFolder(const char* path)
{
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// Where a bus's folder may go, best first: the user's runtime folder when it is sound, then the
// temporary folder.
std::vector<std::string> Places()
{
    std::vector<std::string> places;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (HasText(runtime) && runtime[0] == '/' && IsPrivateFolder(runtime))
        places.emplace_back(runtime);
    const char* temp = std::getenv("TMPDIR");
    if (HasText(temp) && temp[0] == '/')
        places.emplace_back(temp);
    places.emplace_back("/tmp");
    return places;
}

// Whether something listens on the socket: a bus that still runs.
bool Answers(const std::string& socketPath)
{
    sockaddr_un address{};
    if (socketPath.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return true; // cannot tell: keep it
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                         errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return answers;
}

// Removes the bus folders in `place` that killed programs left: this user's folders (never a link
// followed) named for a process that is gone, whose socket no bus listens on any more.
void SweepPlace(const std::string& place)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(place, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const int pid = leftovers::OwnerOf(name, kFolderPrefix);
        if (pid <= 0 || pid == ::getpid() || !leftovers::ProcessIsGone(pid))
            continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        if (Answers(it->path().string() + kSocketName))
            continue;
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
    }
}

// A path as a value in a bus address: bytes other than letters, digits and "-_/." escaped as %xx.
std::string AddressValue(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string value;
    for (const unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("-_/.", c)) {
            value += static_cast<char>(c);
        } else {
            value += '%';
            value += kHex[c >> 4];
            value += kHex[c & 0xf];
        }
    }
    return value;
}

} // namespace

std::string SocketPathIn(const std::string& place)
{
    return leftovers::OwnTemplate(place, kFolderPrefix) + kSocketName;
}

std::string MakeFolder(const std::vector<std::string>& places)
{
    for (const std::string& place : places) {
        // dbus-daemon refuses a longer path than its own limit (below the socket address's room): the
        // next place is tried, as when the folder cannot be made.
        if (SocketPathIn(place).size() > kSocketPathMost)
            continue;
        std::string pattern = leftovers::OwnTemplate(place, kFolderPrefix);
        if (::mkdtemp(pattern.data()))
            return pattern;
    }
    return {};
}

namespace {

void RemoveFolder(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// Asks the bus to end and waits for it; kills it when it does not end in time.
void EndDaemon(pid_t pid)
{
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndWait_ms);
    for (;;) {
        const pid_t ended = ::waitpid(pid, nullptr, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR))
            return;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The first line the daemon writes, its address; empty when it gives none in time.
std::string ReadAddress(int fd)
{
    std::string line;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kStartWait_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        if (c == '\n')
            return line;
        line += c;
    }
}

} // namespace

OwnBus::~OwnBus()
{
    EndDaemon(m_pid);
    // The bus removes its socket when asked to end, not when it is killed (nor when asked before it is
    // ready to hear it): the folder goes with whatever is left in it.
    if (!m_folder.empty())
        RemoveFolder(m_folder);
}

std::unique_ptr<OwnBus> StartIfNone()
{
    const std::vector<std::string> places = Places();
    for (const std::string& place : places)
        SweepPlace(place);

    // A bus named for this process is used, unless it is the one a suite program started for itself.
    const char* named = std::getenv(kAddressVariable);
    const char* inherited = std::getenv(kOwnBusVariable);
    if (HasText(named) && !(HasText(inherited) && std::strcmp(named, inherited) == 0))
        return nullptr;
    ::unsetenv(kOwnBusVariable);
    if (HasText(named))
        ::unsetenv(kAddressVariable);
    if (UserBusSocketExists() || !HasText(std::getenv("DISPLAY")) || ::access(kDaemon, X_OK) != 0)
        return nullptr;

    const std::string folder = MakeFolder(places);
    if (folder.empty())
        return nullptr;
    // Everything the child needs is made before it is forked: it may only exec.
    const std::string listen = "--address=unix:path=" + AddressValue(folder + kSocketName);
    // The bus, and the services it starts (the accessibility bus, the settings service), take the bus's
    // folder for their runtime folder: what they make there (the bus's service folder "dbus-1", their
    // sockets) goes with the bus.
    const std::string runtimeEntry = "XDG_RUNTIME_DIR=" + folder;
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "XDG_RUNTIME_DIR=", 16) != 0)
            environment.push_back(*entry);
    environment.push_back(const_cast<char*>(runtimeEntry.c_str()));
    environment.push_back(nullptr);
    const char* const arguments[] = {"dbus-daemon", "--session",     "--nofork",     "--nopidfile",
                                     "--nosyslog",  "--print-address", listen.c_str(), nullptr};
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        RemoveFolder(folder);
        return nullptr;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        RemoveFolder(folder);
        return nullptr;
    }
    if (pid == 0) {
        // The bus ends when the program that started it ends, however it ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        ::dup2(out[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0)
            ::dup2(null, STDIN_FILENO);
        ::execve(kDaemon, const_cast<char* const*>(arguments), environment.data());
        ::_exit(127);
    }
    ::close(out[1]);
    const std::string address = ReadAddress(out[0]);
    ::close(out[0]);
    if (address.empty()) {
        EndDaemon(pid);
        RemoveFolder(folder);
        return nullptr;
    }
    ::setenv(kAddressVariable, address.c_str(), 1);
    ::setenv(kOwnBusVariable, address.c_str(), 1);
    return std::make_unique<OwnBus>(pid, address, folder);
}

void SweepLeftovers()
{
    for (const std::string& place : Places())
        SweepPlace(place);
}

void LeaveOwnBus(QProcessEnvironment& environment)
{
    const QString own = environment.value(QString::fromLatin1(kOwnBusVariable));
    if (!own.isEmpty() && environment.value(QString::fromLatin1(kAddressVariable)) == own)
        environment.remove(QString::fromLatin1(kAddressVariable));
    environment.remove(QString::fromLatin1(kOwnBusVariable));
}

} // namespace sessionbus
