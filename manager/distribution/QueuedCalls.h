#pragma once
// Calls handed from one thread to the thread a QObject lives on, in the order they were handed over,
// for as long as that object lives.
//
// A queued call of Qt's own (QMetaObject::invokeMethod with a functor) carries the functor's captures
// in an object that one thread writes and the other reads, ordered only by Qt's posted-event lock;
// Qt as the system ships it is not built for the thread checker, which cannot see that lock and
// reports every such hand-over as a race. Here the calls wait in a queue guarded by a std::mutex, and
// the receiver is only woken by a queued call that carries nothing of ours; it takes each call out
// under that mutex on its own thread. What a call's maker wrote before handing it over is seen by the
// call, for the checker too.
//
// The handle is cheap to copy and safe to keep on any thread. Calls handed over after the receiver
// went, or still waiting when it goes, are dropped (destroyed without running).
#include <functional>
#include <memory>

class QObject;

class QueuedCalls {
public:
    // Goes nowhere: every call is dropped.
    QueuedCalls() = default;
    // Made on the thread `receiver` lives on; the calls run there (and follow it if it moves).
    explicit QueuedCalls(QObject* receiver);

    // From any thread: `call` runs on the receiver's thread after the calls handed over before it,
    // from the receiver's event loop (a nested one too), one call per event as Qt's queued calls do.
    void Queue(std::function<void()> call) const;
    // Runs `call` on the receiver's thread and returns once it ran, or once it was dropped because
    // the receiver went. On the receiver's own thread it runs at once.
    void Call(const std::function<void()>& call) const;
    // Whether the receiver is still there.
    bool Open() const;

    struct Line;

private:
    std::shared_ptr<Line> m_line;
};
