#include "WindowEndpoint.h"

#include "Frame.h"
#include "RuntimeFolder.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcIpc, "suite.ipc")

namespace ipc {
namespace {

// A peer that does not complete its frame in this time is dropped.
constexpr int kIdleLimit_ms = 10000;
// At most this many connections are open at once. A new one beyond it takes the place of the idle
// connection that has sent least (the oldest of those); only when every connection has a whole frame
// waiting to be handled is the new one refused.
constexpr size_t kMaxConnections = 32;

std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, WindowEndpoint*>& Registry()
{
    static std::map<std::string, WindowEndpoint*> r;
    return r;
}

bool SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

sockaddr_un AddressOf(const std::string& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

// True when a live endpoint listens at `path`. The connect does not wait: one whose thread takes no
// connections (it hangs, or is stopped) has its queue full, and a blocking connect would wait for ever,
// holding up the start of the program that asks; a full queue is as good an answer as a connection.
bool SomeoneListens(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const sockaddr_un addr = AddressOf(path);
    const bool live = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 || errno == EAGAIN;
    ::close(fd);
    return live;
}

// Taking an endpoint (the look at the socket file, the removal of a stale one, bind and listen) is one
// step for every process and thread of the user: it is done holding an exclusive lock on a file beside
// the socket, ".<name>.lock". Without it, a program starting while another is between bind and listen
// finds a socket nobody answers yet, takes it for stale and replaces it, and both believe they own the
// class. The lock is held until the endpoint listens (or has failed); as its last step the holder
// removes the file, then releases the lock, so the folder is left as it was found. A taker that gets
// the lock of a file no longer at the path (removed by the holder before) opens the path again. A file
// left by a program that died holding it holds no lock: the next taker uses it and removes it. The
// name cannot be an endpoint's: class names never start with a dot.
class TakingLock {
public:
    TakingLock() = default;
    TakingLock(const TakingLock&) = delete;
    TakingLock& operator=(const TakingLock&) = delete;
    ~TakingLock()
    {
        if (m_fd < 0)
            return;
        ::unlink(m_path.c_str()); // still this file: only the holder removes it
        ::close(m_fd);            // releases the lock
    }

    bool Take(const std::string& endpointPath, std::string* error)
    {
        const size_t slash = endpointPath.rfind('/');
        m_path = endpointPath.substr(0, slash + 1) + "." + endpointPath.substr(slash + 1) + ".lock";
        for (;;) {
            const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0)
                return SetError(error, "cannot lock " + m_path + ": " + std::strerror(errno));
            int locked;
            while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
            if (locked != 0) {
                const int e = errno;
                ::close(fd);
                return SetError(error, "cannot lock " + m_path + ": " + std::strerror(e));
            }
            struct stat held {}, named {};
            if (::fstat(fd, &held) == 0 && ::lstat(m_path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
                held.st_dev == named.st_dev) {
                m_fd = fd;
                return true;
            }
            ::close(fd); // the holder before removed it: lock the file now at the path
        }
    }

private:
    std::string m_path;
    int m_fd = -1;
};

// What is at an endpoint's path, the caller holding its TakingLock. A socket nobody listens on was left by a
// program that ended without closing its endpoint (killed, or ended from outside): it is removed.
enum class AtPath { Nothing, NotAnEndpoint, Live, StaleRemoved };

AtPath LookAtPath(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return AtPath::Nothing;
    if (!S_ISSOCK(st.st_mode))
        return AtPath::NotAnEndpoint;
    if (SomeoneListens(path))
        return AtPath::Live;
    ::unlink(path.c_str());
    return AtPath::StaleRemoved;
}

} // namespace

bool RemoveStaleEndpoint(const std::string& className, std::string* error)
{
    const std::string path = EndpointPath(className, error);
    if (path.empty())
        return false;
    TakingLock taking;
    if (!taking.Take(path, error))
        return false;
    return LookAtPath(path) == AtPath::StaleRemoved;
}

struct WindowEndpoint::Connection {
    int fd = -1;
    uint64_t order = 0; // when it was accepted
    FrameReader reader;
    QSocketNotifier* notifier = nullptr;
    QTimer* idle = nullptr;
};

namespace detail {
WindowEndpoint* LocalEndpointOnThisThread(const std::string& path)
{
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(path);
    if (it == Registry().end() || it->second->thread() != QThread::currentThread())
        return nullptr;
    return it->second;
}
} // namespace detail

WindowEndpoint::WindowEndpoint(std::string className, QObject* parent)
    : QObject(parent), m_className(std::move(className))
{}

WindowEndpoint::~WindowEndpoint() { Close(); }

bool WindowEndpoint::Open(std::string* error, EndpointProblem* problem)
{
    if (problem)
        *problem = EndpointProblem::None;
    if (IsOpen())
        return true;
    std::string path = EndpointPath(m_className, error, problem);
    if (path.empty())
        return false;
    if (problem)
        *problem = EndpointProblem::Other; // until it is open, or found taken

    TakingLock taking; // until this function returns
    if (!taking.Take(path, error))
        return false;
    switch (LookAtPath(path)) {
    case AtPath::NotAnEndpoint: return SetError(error, path + " exists and is not an endpoint");
    case AtPath::Live:
        if (problem)
            *problem = EndpointProblem::Taken;
        return SetError(error, "a window of class " + m_className + " already exists");
    case AtPath::Nothing:
    case AtPath::StaleRemoved: break;
    }
    struct stat st {};

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return SetError(error, std::string("socket: ") + std::strerror(errno));
    const sockaddr_un addr = AddressOf(path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        const int e = errno;
        ::close(fd);
        return SetError(error, "bind " + path + ": " + std::strerror(e));
    }
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0 || ::stat(path.c_str(), &st) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return SetError(error, "listen " + path + ": " + std::strerror(e));
    }
    m_fd = fd;
    m_path = path;
    m_inode = st.st_ino;
    m_device = st.st_dev;
    m_acceptNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, [this] { AcceptPending(); });
    {
        std::lock_guard lock(RegistryMutex());
        Registry()[m_path] = this;
    }
    if (problem)
        *problem = EndpointProblem::None;
    return true;
}

void WindowEndpoint::Close()
{
    if (m_fd < 0)
        return;
    {
        std::lock_guard lock(RegistryMutex());
        auto it = Registry().find(m_path);
        if (it != Registry().end() && it->second == this)
            Registry().erase(it);
    }
    while (!m_connections.empty())
        Finish(m_connections.begin()->first);
    delete m_acceptNotifier;
    m_acceptNotifier = nullptr;
    // Remove the socket file only when it is still the one this endpoint made.
    struct stat st {};
    if (::lstat(m_path.c_str(), &st) == 0 && st.st_ino == m_inode && st.st_dev == m_device)
        ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
}

int64_t WindowEndpoint::Deliver(const Message& message)
{
    // WM_NULL asks only that the thread come to it: answered here, in its turn, without the handler.
    if (message.message == kWmNull)
        return 0;
    ++m_handled;
    if (!m_handler)
        return 0;
    // A handler's failure must not unwind through the event loop or leave the endpoint deaf: it is
    // logged and the sender gets 0.
    try {
        return m_handler(message);
    } catch (const std::exception& e) {
        qCWarning(lcIpc) << m_className.c_str() << ": handler of message" << message.message << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcIpc) << m_className.c_str() << ": handler of message" << message.message << "failed";
    }
    return 0;
}

void WindowEndpoint::AcceptPending()
{
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return; // EAGAIN: nothing more waiting
        ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
            ++m_dropped;
            qCWarning(lcIpc) << m_className.c_str() << ": connection from another user refused";
            ::close(fd);
            continue;
        }
        if (m_connections.size() >= kMaxConnections && !DropMostIdle()) {
            ++m_dropped;
            qCWarning(lcIpc) << m_className.c_str() << ": too many connections, one refused";
            ::close(fd);
            continue;
        }
        auto conn = std::make_unique<Connection>();
        conn->fd = fd;
        conn->order = m_accepted++;
        conn->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(conn->notifier, &QSocketNotifier::activated, this, [this, fd] { ReadFrom(fd); });
        conn->idle = new QTimer(this);
        conn->idle->setSingleShot(true);
        connect(conn->idle, &QTimer::timeout, this,
                [this, fd] { Drop(fd, "peer did not complete its frame in time"); });
        conn->idle->start(kIdleLimit_ms);
        m_connections[fd] = std::move(conn);
    }
}

bool WindowEndpoint::DropMostIdle()
{
    const Connection* idlest = nullptr;
    for (const auto& [fd, c] : m_connections) {
        if (c->reader.GetState() != FrameReader::State::NeedMore)
            continue; // a whole frame, waiting for or in the handler
        if (!idlest || c->reader.BytesReceived() < idlest->reader.BytesReceived() ||
            (c->reader.BytesReceived() == idlest->reader.BytesReceived() && c->order < idlest->order))
            idlest = c.get();
    }
    if (!idlest)
        return false;
    Drop(idlest->fd, "idle connection given up for a new one");
    return true;
}

void WindowEndpoint::ReadFrom(int fd)
{
    auto it = m_connections.find(fd);
    if (it == m_connections.end())
        return;
    Connection& c = *it->second;
    uint8_t buffer[4096];
    while (c.reader.GetState() == FrameReader::State::NeedMore) {
        const size_t want = std::min(sizeof buffer, c.reader.BytesWanted());
        const ssize_t n = ::recv(fd, buffer, want, 0);
        if (n > 0) {
            c.reader.Feed(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return; // wait for more
        // End of stream (or an error) before the frame was complete.
        if (c.reader.BytesReceived() == 0) {
            Finish(fd); // a peer that only looked for the window
            return;
        }
        Drop(fd, "frame truncated after " + std::to_string(c.reader.BytesReceived()) + " bytes");
        return;
    }
    if (c.reader.GetState() == FrameReader::State::Malformed) {
        Drop(fd, c.reader.Error());
        return;
    }

    // A whole frame: stop listening on this connection, handle it, then answer.
    c.notifier->setEnabled(false);
    c.idle->stop();
    if (m_delivering) {
        // A handler that waits in a nested event loop (the player's pauses) is not entered again:
        // the frame is handled, in its order, once the running handler has answered.
        m_waiting.push_back(fd);
        return;
    }
    HandleFrame(fd);
    while (!m_waiting.empty()) {
        const int next = m_waiting.front();
        m_waiting.pop_front();
        if (m_connections.count(next))
            HandleFrame(next);
    }
}

void WindowEndpoint::HandleFrame(int fd)
{
    Connection& c = *m_connections.at(fd);
    const bool posted = c.reader.Posted();
    const Message message = c.reader.TakeMessage();
    QPointer<WindowEndpoint> self(this);
    m_delivering = true;
    const int64_t result = Deliver(message);
    if (!self)
        return;
    m_delivering = false;
    if (!posted && m_connections.count(fd)) {
        const auto reply = EncodeReply(message.message, result);
        if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size()))
            qCWarning(lcIpc) << m_className.c_str() << ": the sender left before the answer";
    }
    Finish(fd);
}

void WindowEndpoint::Drop(int fd, std::string reason)
{
    ++m_dropped;
    qCWarning(lcIpc) << m_className.c_str() << ": frame dropped:" << reason.c_str();
    Finish(fd);
    emit FrameDropped(QString::fromStdString(reason));
}

void WindowEndpoint::Finish(int fd)
{
    auto it = m_connections.find(fd);
    if (it == m_connections.end())
        return;
    std::unique_ptr<Connection> c = std::move(it->second);
    m_connections.erase(it);
    c->notifier->setEnabled(false);
    c->notifier->deleteLater();
    c->idle->stop();
    c->idle->deleteLater();
    ::close(c->fd);
}

} // namespace ipc
