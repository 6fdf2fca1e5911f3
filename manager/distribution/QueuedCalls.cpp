#include "QueuedCalls.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace {
class Drain;
}

struct QueuedCalls::Line {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
    // The receiver's child that takes the calls out; null once it went with the receiver.
    Drain* drain = nullptr;
};

namespace {

// Lives on the receiver's thread as its child. Each call handed over is followed by one queued call
// of RunOne, by name: Qt's event then carries nothing of ours, and the call itself is taken out of
// the line under its mutex.
class Drain : public QObject {
    Q_OBJECT
public:
    Drain(QObject* receiver, std::shared_ptr<QueuedCalls::Line> line) : QObject(receiver), m_line(std::move(line)) {}

    ~Drain() override
    {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(m_line->mutex);
            m_line->drain = nullptr;
            dropped.swap(m_line->calls);
        }
    }

    Q_INVOKABLE void RunOne()
    {
        // The call may delete the receiver, and this with it: nothing of this is touched after it.
        const std::shared_ptr<QueuedCalls::Line> line = m_line;
        std::function<void()> call;
        {
            std::lock_guard lock(line->mutex);
            if (line->calls.empty())
                return;
            call = std::move(line->calls.front());
            line->calls.pop_front();
        }
        call();
    }

private:
    const std::shared_ptr<QueuedCalls::Line> m_line;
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
    QMetaObject::invokeMethod(m_line->drain, "RunOne", Qt::QueuedConnection);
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
