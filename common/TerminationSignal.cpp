#include "TerminationSignal.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace termination {

namespace {

int g_pipe[2] = {-1, -1};
// Readable for good once a signal came; made before the handler is installed.
int g_signalled = -1;

void OnSignal(int number)
{
    // Only async-signal-safe calls here. The next signal of the kind takes its default course.
    const int saved = errno;
    std::signal(number, SIG_DFL);
    if (g_signalled >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t w = ::write(g_signalled, &one, sizeof one);
    }
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void OpenSignalled()
{
    if (g_signalled < 0)
        g_signalled = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

bool OpenPipe()
{
    if (g_pipe[0] >= 0)
        return true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    return true;
}

QPointer<QSocketNotifier> g_notifier;

} // namespace

void Watch(QObject* owner, std::function<void()> onSignal)
{
    if (!OpenPipe())
        return;
    OpenSignalled();
    delete g_notifier.data();
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, owner);
    g_notifier = notifier;
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal = std::move(onSignal)] {
        char buffer[16];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        if (onSignal)
            onSignal();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Without its owner nothing would close the program: the signals take their default course again.
    QObject::connect(notifier, &QObject::destroyed, [notifier] {
        if (g_notifier.isNull() || g_notifier.data() == notifier) {
            std::signal(SIGTERM, SIG_DFL);
            std::signal(SIGINT, SIG_DFL);
        }
    });
}

int SignalledFd()
{
    OpenSignalled();
    return g_signalled;
}

} // namespace termination
