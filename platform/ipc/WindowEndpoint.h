#pragma once
// The receiving side of a window class: a Unix-domain socket named after the class in the runtime
// folder (mode 0600). Each message is handled on the thread that owns the endpoint (the GUI thread),
// from its event loop; the sender's call returns only after the handler has returned, with the
// handler's result. Malformed, oversized or truncated frames are dropped and logged. Peers that connect
// and send nothing cannot keep real senders out: when the connections run out, the idlest one goes.
#include "Message.h"
#include "RuntimeFolder.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;

namespace ipc {

class WindowEndpoint : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<int64_t(const Message&)>;

    explicit WindowEndpoint(std::string className, QObject* parent = nullptr);
    ~WindowEndpoint() override;

    void SetHandler(Handler handler) { m_handler = std::move(handler); }

    // Creates the endpoint. Fails when another live window of the class exists, when the folder is
    // not private, the name is invalid or the path too long; a stale socket left by a dead program is
    // replaced. `problem` says which kind of failure it was (EndpointProblem::Taken: another window).
    bool Open(std::string* error = nullptr, EndpointProblem* problem = nullptr);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    const std::string& ClassName() const { return m_className; }
    const std::string& Path() const { return m_path; }
    uint64_t DroppedFrames() const { return m_dropped; }
    uint64_t HandledMessages() const { return m_handled; }

    // Hands a message to the handler on the calling thread, as a sender on this thread does.
    int64_t Deliver(const Message& message);

signals:
    void FrameDropped(const QString& reason);

private:
    struct Connection;

    void AcceptPending();
    // Drops the connection that has sent least of an unfinished frame; false when there is none.
    bool DropMostIdle();
    void ReadFrom(int fd);
    void HandleFrame(int fd);
    void Finish(int fd);
    void Drop(int fd, std::string reason); // by value: the reason may live in the connection

    std::string m_className;
    std::string m_path;
    Handler m_handler;
    int m_fd = -1;
    unsigned long m_inode = 0;
    unsigned long m_device = 0;
    QSocketNotifier* m_acceptNotifier = nullptr;
    std::map<int, std::unique_ptr<Connection>> m_connections;
    uint64_t m_dropped = 0;
    uint64_t m_handled = 0;
    uint64_t m_accepted = 0;
    bool m_delivering = false;
    std::deque<int> m_waiting; // connections whose frame waits for the running handler
};

// Removes the socket of a window class that nobody listens on any more (left by a program that ended
// without closing its endpoint), as the class's next Open does, under the same lock. True when one was
// removed; false when there was none, it is live or no endpoint, or (with the reason in `error`) the path
// cannot be had.
bool RemoveStaleEndpoint(const std::string& className, std::string* error = nullptr);

namespace detail {
// The open endpoint of this process at `path` when it is owned by the calling thread, else null.
WindowEndpoint* LocalEndpointOnThisThread(const std::string& path);
} // namespace detail

} // namespace ipc
