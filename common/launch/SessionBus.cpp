#include "SessionBus.h"

#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sessionbus {

namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// The address of the bus this process started for itself, so that its children are not handed it.
constexpr const char* kOwnBusVariable = "SUITE_OWN_SESSION_BUS";
constexpr const char* kDaemon = "/usr/bin/dbus-daemon";
constexpr int kStartWait_ms = 10000;

bool HasText(const char* value) { return value && value[0] != '\0'; }

bool UserBusSocketExists()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!HasText(runtime))
        return false;
    struct stat st {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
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
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
}

std::unique_ptr<OwnBus> StartIfNone()
{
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

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return nullptr;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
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
        ::execl(kDaemon, "dbus-daemon", "--session", "--nofork", "--nopidfile", "--nosyslog", "--print-address",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    const std::string address = ReadAddress(out[0]);
    ::close(out[0]);
    if (address.empty()) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return nullptr;
    }
    ::setenv(kAddressVariable, address.c_str(), 1);
    ::setenv(kOwnBusVariable, address.c_str(), 1);
    return std::make_unique<OwnBus>(pid, address);
}

void LeaveOwnBus(QProcessEnvironment& environment)
{
    const QString own = environment.value(QString::fromLatin1(kOwnBusVariable));
    if (!own.isEmpty() && environment.value(QString::fromLatin1(kAddressVariable)) == own)
        environment.remove(QString::fromLatin1(kAddressVariable));
    environment.remove(QString::fromLatin1(kOwnBusVariable));
}

} // namespace sessionbus
