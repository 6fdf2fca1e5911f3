/*
 * Watches one process at a time for its end through a pidfd, which a QSocketNotifier polls on the
 * event loop. Watch replaces any earlier watch. Stop closes the descriptor and clears the id.
 * Ended is always emitted from the loop, even for a process already gone.
 */
#include "ProcessEnd.h"

#include <QSocketNotifier>

#include <cerrno>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

int OpenPidfd(int64_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

ProcessEnd::ProcessEnd(QObject* parent) : QObject(parent) {}

ProcessEnd::~ProcessEnd() { Stop(); }

bool ProcessEnd::Watch(int64_t pid)
{
    Stop();
    if (pid <= 0)
        return false;
    const int fd = OpenPidfd(pid);
    if (fd < 0) {
        if (errno != ESRCH)
            return false;
        // Gone already (and reaped): it ended.
        m_pid = pid;
        // The call is queued so the caller can connect to Ended after Watch returns. The check
        // drops it when a Stop or another Watch came first.
        QMetaObject::invokeMethod(
            this,
            [this, pid] {
                if (m_pid == pid && m_fd < 0) {
                    m_pid = 0;
                    emit Ended(pid);
                }
            },
            Qt::QueuedConnection);
        return true;
    }
    m_fd = fd;
    m_pid = pid;
    // A pidfd reads as ready once its process has ended (a zombie that nobody reaped yet too).
    m_notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ProcessEnd::OnReadable);
    return true;
}

void ProcessEnd::Stop()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pid = 0;
}

void ProcessEnd::OnReadable()
{
    // The id is copied before Stop clears it. Stopping before the emit lets a slot of Ended watch
    // another process.
    const qint64 pid = m_pid;
    Stop();
    emit Ended(pid);
}
