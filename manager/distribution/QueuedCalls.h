#pragma once
// Calls handed from one thread to the thread a QObject lives on, in the order they were handed over,
// for as long as that object lives.
//
// A queued call of Qt's own (QMetaObject::invokeMethod with a functor) carries the functor's captures
// in an object that one thread writes and the other reads, and goes through the receiving thread's list
// of posted events; Qt orders both by its own locks, which the thread checker cannot see in Qt as the
// system ships it, so it reports every such hand-over as a race. Here the calls wait in a queue guarded
// by a std::mutex and the receiver is woken through an eventfd: the handing thread touches nothing of
// Qt's, and the checker sees the hand-over. What a call's maker wrote before handing it over is seen by
// the call, for the checker too.
//
// The handle is cheap to copy and safe to keep on any thread. Calls handed over after the receiver
// went, or still waiting when it goes, are dropped (destroyed without running, on the receiver's thread
// or the handing one).
#include <functional>
#include <memory>

class QObject;

class QueuedCalls {
public:
    // Goes nowhere: every call is dropped.
    QueuedCalls() = default;
    // Made on the thread `receiver` lives on, where the calls run.
    explicit QueuedCalls(QObject* receiver);

    // From any thread: `call` runs on the receiver's thread after the calls handed over before it,
    // from the receiver's event loop, one at a time (a nested event loop of a call takes the next ones,
    // as it would take Qt's queued calls).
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
