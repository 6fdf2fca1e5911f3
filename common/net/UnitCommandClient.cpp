/*
 * Opens a TCP connection to a dotted IPv4 address, optionally leaving from a given local address,
 * and writes whole records over it. Connect makes the socket non-blocking so that poll can bound
 * the connect, then turns blocking back on with SO_SNDTIMEO bounding each write; SendAll and
 * SendRecord depend on that state. Each failure records its text through Fail, and Connect's
 * failures also close the socket they made.
 */
#include "UnitCommandClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

UnitCommandClient::~UnitCommandClient() { Close(); }

// Resetting to -1 makes a second call do nothing, so Connect and the destructor can both call it.
void UnitCommandClient::Close()
{
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

bool UnitCommandClient::Fail(const std::string& what)
{
    m_error = what;
    return false;
}

bool UnitCommandClient::Connect(const std::string& address, uint16_t port, const std::string& localAddress)
{
    // A failed Connect then leaves no earlier socket open and reports only its own error.
    Close();
    m_error.clear();
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &destination.sin_addr) != 1)
        return Fail("not a dotted IPv4 address: \"" + address + "\"");

    sockaddr_in local{};
    local.sin_family = AF_INET;
    const bool bindLocal = !localAddress.empty() && localAddress != "0.0.0.0";
    if (bindLocal && ::inet_pton(AF_INET, localAddress.c_str(), &local.sin_addr) != 1)
        return Fail("not a dotted IPv4 address: \"" + localAddress + "\"");

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Fail(std::string("socket: ") + std::strerror(errno));
    // Stored before bind so that Close on the failure paths below releases it.
    m_socket = fd;
    if (bindLocal && ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        const std::string why = std::strerror(errno);
        Close();
        return Fail("connect to " + address + " from " + localAddress + ": " + why);
    }

    // A non-blocking connect normally returns EINPROGRESS; poll then waits for writability up to
    // the connect time-out, and 0 means it ran out.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&destination), sizeof destination) != 0) {
        if (errno != EINPROGRESS) {
            const std::string why = std::strerror(errno);
            Close();
            return Fail("connect to " + address + ": " + why);
        }
        pollfd p{fd, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&p, 1, m_connectTimeout_ms);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) {
            Close();
            return Fail("connect to " + address + ": no answer within " + std::to_string(m_connectTimeout_ms) + " ms");
        }
        // A failed connect also makes the socket writable; SO_ERROR tells the two apart, e.g.
        // ECONNREFUSED.
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError != 0) {
            Close();
            return Fail("connect to " + address + ": " + std::strerror(soError));
        }
    }
    // Writes block again, bounded by the send time-out.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // 2500 ms becomes 2 s and 500000 µs.
    timeval tv{m_sendTimeout_ms / 1000, (m_sendTimeout_ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return true;
}

bool UnitCommandClient::SendAll(const void* data, size_t length)
{
    if (m_socket < 0)
        return Fail("not connected");
    const auto* p = static_cast<const uint8_t*>(data);
    while (length > 0) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE; a short
        // write advances p and sends the rest.
        const ssize_t n = ::send(m_socket, p, length, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(std::string("send: ") + std::strerror(errno));
        }
        p += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool UnitCommandClient::SendRecord(const CommandRecord& record, size_t size)
{
    // Checked before anything is written, so a wrong-sized record sends no bytes at all.
    if (record.Size() != size)
        return Fail("a record of " + std::to_string(record.Size()) + " bytes where " + std::to_string(size) +
                    " are sent");
    if (!SendAll(record.Data(), size))
        return false;
    // Counters change only after every byte was written.
    m_bytesSent += static_cast<int32_t>(size);
    m_lastSend = std::time(nullptr);
    return true;
}

bool UnitCommandClient::SendLongRecord(const CommandRecord& record)
{
    return SendRecord(record, LongCommandRecordSize);
}

bool UnitCommandClient::SendShortRecord(const CommandRecord& record)
{
    return SendRecord(record, ShortCommandRecordSize);
}

std::string UnitCommandClient::LocalAddress() const
{
    if (m_socket < 0)
        return {};
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &len) != 0 || local.sin_family != AF_INET)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text))
        return {};
    return text;
}
