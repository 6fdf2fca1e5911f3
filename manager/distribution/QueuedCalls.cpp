#include "QueuedCalls.h"

#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {
class Drain;
}

struct QueuedCalls::Line {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
    // The receiver's child that takes the calls out; null once it went with the receiver.
    Drain* drain = nullptr;
    // Readable while calls wait (an eventfd, the drain's); -1 where none could be made.
    int wake = -1;
};

namespace {

// Lives on the receiver's thread as its child and takes the calls out of the line one at a time, under
// its mutex. It is woken through an eventfd that stays readable while calls wait: the thread that hands
// a call over touches nothing of Qt's (a call posted to the receiver would go into its thread's list of
// posted events, which Qt guards by a lock the thread checker does not see), and the checker sees the
// write and the read of the eventfd as the hand-over they are. A nested event loop of a call takes the
// next one, as it would take Qt's queued calls.
class Drain : public QObject {
    Q_OBJECT
public:
    Drain(QObject* receiver, std::shared_ptr<QueuedCalls::Line> line) : QObject(receiver), m_line(std::move(line))
    {
        const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (fd < 0) {
            qWarning("queued calls: no eventfd (%s); they are woken through Qt's posted events", std::strerror(errno));
            return;
        }
        m_line->wake = fd;
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &Drain::RunOne);
    }

    ~Drain() override
    {
        delete m_notifier;
        std::deque<std::function<void()>> dropped;
        std::lock_guard lock(m_line->mutex);
        m_line->drain = nullptr;
        if (m_line->wake >= 0)
            ::close(m_line->wake);
        m_line->wake = -1;
        dropped.swap(m_line->calls); // destroyed after the lock is let go
    }

    // Runs the call that waited longest.
    Q_INVOKABLE void RunOne()
    {
        // The call may delete the receiver, and this with it: nothing of this is touched after it.
        const std::shared_ptr<QueuedCalls::Line> line = m_line;
        std::function<void()> call;
        {
            std::lock_guard lock(line->mutex);
            if (!line->calls.empty()) {
                call = std::move(line->calls.front());
                line->calls.pop_front();
            }
            if (line->calls.empty() && line->wake >= 0) {
                uint64_t count;
                [[maybe_unused]] const ssize_t n = ::read(line->wake, &count, sizeof count); // quiet again
            }
        }
        if (call)
            call();
    }

private:
    const std::shared_ptr<QueuedCalls::Line> m_line;
    QSocketNotifier* m_notifier = nullptr;
};

// Set once the call that holds it ran or was dropped (destroyed either way).
struct Ran {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
};

struct MarkRan {
    std::shared_ptr<Ran> ran;
    ~MarkRan()
    {
        std::lock_guard lock(ran->mutex);
        ran->done = true;
        ran->changed.notify_all();
    }
};

} // namespace

QueuedCalls::QueuedCalls(QObject* receiver) : m_line(std::make_shared<Line>())
{
    m_line->drain = new Drain(receiver, m_line);
}

void QueuedCalls::Queue(std::function<void()> call) const
{
    std::function<void()> dropped;
    if (!m_line) {
        dropped = std::move(call);
        return;
    }
    std::lock_guard lock(m_line->mutex);
    if (!m_line->drain) {
        dropped = std::move(call); // destroyed after the lock is let go
        return;
    }
    m_line->calls.push_back(std::move(call));
    // Under the mutex: the receiver cannot go meanwhile (its Drain takes the mutex first).
    if (m_line->wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_line->wake, &one, sizeof one);
    } else {
        QMetaObject::invokeMethod(m_line->drain, "RunOne", Qt::QueuedConnection);
    }
}

void QueuedCalls::Call(const std::function<void()>& call) const
{
    QThread* receiverThread = nullptr;
    if (m_line) {
        std::lock_guard lock(m_line->mutex);
        if (m_line->drain)
            receiverThread = m_line->drain->thread();
    }
    if (!receiverThread)
        return;
    if (receiverThread == QThread::currentThread()) {
        call();
        return;
    }
    auto ran = std::make_shared<Ran>();
    {
        // The mark is set when the last copy of the queued call is destroyed: after it ran, or dropped.
        const std::shared_ptr<MarkRan> mark(new MarkRan{ran});
        Queue([&call, mark] { call(); });
    }
    std::unique_lock lock(ran->mutex);
    ran->changed.wait(lock, [&] { return ran->done; });
}

bool QueuedCalls::Open() const
{
    if (!m_line)
        return false;
    std::lock_guard lock(m_line->mutex);
    return m_line->drain != nullptr;
}

#include "QueuedCalls.moc"
