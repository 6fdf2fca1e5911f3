/*
 * Sends window messages over Unix stream sockets in the runtime folder. SendMessage validates the
 * class name, message number and size, and hands the message directly to an endpoint that the
 * calling thread hosts. Otherwise it connects without blocking, writes the encoded frame and,
 * unless the message is posted, reads and checks the 16-byte reply. One deadline covers the
 * connect, the write and the reply, and the optional abandon descriptor is polled alongside the
 * socket at each wait. FindWindow and FindWindowOfAnyOwner probe endpoints with a single connect
 * attempt that sends nothing.
 */
#include "MessageSender.h"

#include "Frame.h"
#include "RuntimeFolder.h"
#include "WindowEndpoint.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace ipc {
namespace {

using Clock = std::chrono::steady_clock;

// Owns the descriptor so that every return after the connect closes it; copying is deleted so that
// only one object closes it.
class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

SendResult Fail(SendStatus status, std::string error)
{
    SendResult r;
    r.status = status;
    r.error = std::move(error);
    return r;
}

// Clamps to 0 once the deadline has passed, because a negative poll time-out would wait for ever.
int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Whether the sender's abandon descriptor is readable: the send is given up.
bool Abandoned(int abandonFd)
{
    if (abandonFd < 0)
        return false;
    pollfd p{abandonFd, POLLIN, 0};
    // A zero time-out only looks and never waits.
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

enum class Wait { Ready, TimedOut, Abandoned };

// Waits until the socket is ready for `events`, at the latest until `deadline`, or until `abandonFd`
// (when there is one) is readable.
Wait WaitFor(int fd, short events, Clock::time_point deadline, int abandonFd)
{
    for (;;) {
        // When there is no abandon descriptor, poll is told to watch one entry, so the second
        // entry is never read.
        pollfd p[2] = {{fd, events, 0}, {abandonFd, POLLIN, 0}};
        const int n = ::poll(p, abandonFd >= 0 ? 2 : 1, RemainingMs(deadline));
        if (n > 0)
            return p[0].revents != 0 ? Wait::Ready : Wait::Abandoned; // an answer there is taken
        if (n == 0)
            return Wait::TimedOut;
        // Any poll error other than an interruption is reported as a time-out.
        if (errno != EINTR)
            return Wait::TimedOut;
    }
}

SendResult GivenUp(const std::string& className)
{
    SendResult r;
    r.status = SendStatus::Abandoned;
    r.error = "the send to " + className + " was given up";
    return r;
}

// Connects to the endpoint of a class, until `deadline` at the latest: the socket (not blocking), or -1 with
// the status to report. An endpoint whose thread takes no connections (it hangs, or is stopped) has its
// queue of waiting connections full: a blocking connect would wait for it for ever, so the connect is
// tried again until the deadline. `queueFull` says whether that was why it failed.
int ConnectTo(const std::string& path, SendStatus* status, std::string* error, Clock::time_point deadline,
              bool* queueFull = nullptr, int abandonFd = -1)
{
    if (queueFull)
        *queueFull = false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *status = SendStatus::Failed;
        *error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies the terminator too; EndpointPath keeps paths to kEndpointPathMost, one less than the
    // size of sun_path.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
            return fd;
        const int e = errno;
        if (e == EINTR)
            continue;
        // With a deadline of now, as FindWindow passes, a full queue is not tried again and is
        // reported at once.
        if (e == EAGAIN && Clock::now() < deadline) {
            // The pause before the next try ends early when the send is given up.
            const auto pause = std::min<Clock::duration>(std::chrono::milliseconds(20), deadline - Clock::now());
            if (abandonFd >= 0) {
                pollfd p{abandonFd, POLLIN, 0};
                // Rounded up so that a pause under one millisecond does not become a zero-time
                // check.
                if (::poll(&p, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(pause).count())) > 0) {
                    ::close(fd);
                    *status = SendStatus::Abandoned;
                    *error = path + ": the connect was given up";
                    return -1;
                }
            } else {
                std::this_thread::sleep_for(pause);
            }
            continue;
        }
        ::close(fd);
        *status = (e == ENOENT || e == ECONNREFUSED || e == ENOTDIR) ? SendStatus::NoWindow : SendStatus::Failed;
        if (e == EAGAIN) {
            if (queueFull)
                *queueFull = true;
            *error = path + ": the window takes no connections (its queue is full)";
        } else {
            *error = path + ": " + std::strerror(e);
        }
        return -1;
    }
}

} // namespace

bool FindWindow(const std::string& className)
{
    const std::string path = EndpointPath(className);
    if (path.empty())
        return false;
    // A local endpoint counts as found without connecting to it.
    if (detail::LocalEndpointOnThisThread(path))
        return true;
    SendStatus status;
    std::string error;
    bool queueFull = false;
    // A window whose queue is full is there, whether it answers or not.
    const int fd = ConnectTo(path, &status, &error, Clock::now(), &queueFull);
    // Only a full queue counts as found when the connect fails.
    if (fd < 0)
        return queueFull;
    ::close(fd);
    return true;
}

bool FindWindowOfAnyOwner(const std::string& className)
{
    if (FindWindow(className))
        return true;
    // Checked before the name goes into a file-name prefix.
    if (!IsValidClassName(className))
        return false;
    const std::string folder = RuntimeFolder();
    if (folder.empty())
        return false;
    std::error_code ec;
    const std::string prefix = className + "@";
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The prefix ends in "@", so class "a" matches "a@1234" but not "ab@1234", following the
        // name@owner form that EndpointPath builds.
        if (name.compare(0, prefix.size(), prefix) != 0 || !entry.is_socket(ec))
            continue;
        SendStatus status;
        std::string error;
        bool queueFull = false;
        const int fd = ConnectTo(entry.path().string(), &status, &error, Clock::now(), &queueFull);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        if (queueFull)
            return true;
    }
    return false;
}

SendResult SendMessage(const std::string& className, const Message& message, const SendOptions& options)
{
    std::string error;
    const std::string path = EndpointPath(className, &error);
    if (path.empty())
        return Fail(SendStatus::Failed, error);
    // Checked here because the receiving FrameReader refuses these numbers and sizes anyway.
    if (!IsAcceptedMessage(message.message))
        return Fail(SendStatus::Failed, "message number " + std::to_string(message.message) + " cannot be sent");
    if (message.data.size() > kMaxPayload)
        return Fail(SendStatus::Failed, "record of " + std::to_string(message.data.size()) + " bytes is too large");

    // A local endpoint is called directly, with no time-out and no use of the abandon descriptor.
    if (WindowEndpoint* local = detail::LocalEndpointOnThisThread(path)) {
        SendResult r;
        r.status = SendStatus::Delivered;
        r.result = local->Deliver(message);
        if (options.delivery == Delivery::Post)
            r.result = 0;
        return r;
    }

    // Checked once before connecting, so a send already given up makes no connection.
    if (Abandoned(options.abandonFd))
        return GivenUp(className);
    SendStatus status = SendStatus::Failed;
    // One deadline for the connect, the write and the answer together; a receiver that is slow to
    // accept leaves less time to answer.
    const auto deadline = Clock::now() + std::chrono::milliseconds(options.timeout_ms);
    const int raw = ConnectTo(path, &status, &error, deadline, nullptr, options.abandonFd);
    if (raw < 0)
        return status == SendStatus::Abandoned ? GivenUp(className) : Fail(status, error);
    Socket socket(raw);

    const bool posted = options.delivery == Delivery::Post;
    const std::vector<uint8_t> frame = EncodeFrame(message, posted);
    size_t sent = 0;
    while (sent < frame.size()) {
        if (const Wait w = WaitFor(socket.fd(), POLLOUT, deadline, options.abandonFd); w != Wait::Ready)
            return w == Wait::Abandoned ? GivenUp(className)
                                        : Fail(SendStatus::Failed, "timed out writing to " + className);
        // MSG_NOSIGNAL turns a peer that has closed into an EPIPE error instead of a signal; short
        // writes continue from where they stopped.
        const ssize_t n = ::send(socket.fd(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return Fail(SendStatus::Failed, std::string("write: ") + std::strerror(errno));
    }
    // A posted send ends here with result 0, and the connection closes without reading anything.
    if (posted) {
        SendResult r;
        r.status = SendStatus::Delivered;
        return r;
    }

    uint8_t reply[kReplySize];
    size_t got = 0;
    while (got < kReplySize) {
        if (const Wait w = WaitFor(socket.fd(), POLLIN, deadline, options.abandonFd); w != Wait::Ready)
            return w == Wait::Abandoned ? GivenUp(className)
                                        : Fail(SendStatus::Failed, "no answer from " + className + " in time");
        const ssize_t n = ::recv(socket.fd(), reply + got, kReplySize - got, MSG_DONTWAIT);
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (n == 0)
            return Fail(SendStatus::Failed, className + " closed the connection without answering");
        else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return Fail(SendStatus::Failed, std::string("read: ") + std::strerror(errno));
    }
    // Rejects a reply whose magic or echoed message number does not match.
    const auto result = DecodeReply(reply, got, message.message);
    if (!result)
        return Fail(SendStatus::Failed, "malformed answer from " + className);
    SendResult r;
    r.status = SendStatus::Delivered;
    r.result = *result;
    return r;
}

SendResult SendCopyData(const std::string& className, uint32_t dataWord, const void* data, size_t size, uint64_t wParam,
                        const SendOptions& options)
{
    Message m;
    m.message = kWmCopyData;
    m.wParam = wParam;
    m.dataWord = dataWord;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // With size 0, data is never read, and the record stays empty.
    if (size > 0)
        m.data.assign(bytes, bytes + size);
    return SendMessage(className, m, options);
}

SendResult SendNull(const std::string& className, const SendOptions& options)
{
    Message m;
    // Sent with no payload, since the receiver refuses a null message that carries one.
    m.message = kWmNull;
    return SendMessage(className, m, options);
}

SendResult SendClose(const std::string& className, const SendOptions& options)
{
    Message m;
    // Sent with no payload, since the receiver refuses a close message that carries one.
    m.message = kWmClose;
    return SendMessage(className, m, options);
}

SendResult SendUserMessage(const std::string& className, uint32_t n, const void* data, size_t size,
                           const SendOptions& options)
{
    Message m;
    // UserMessage gives 0x400 + n, so an n above 0xBBFF goes past kWmLastAccepted and SendMessage
    // refuses it.
    m.message = UserMessage(n);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size > 0)
        m.data.assign(bytes, bytes + size);
    return SendMessage(className, m, options);
}

} // namespace ipc
