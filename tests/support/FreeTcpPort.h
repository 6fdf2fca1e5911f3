#pragma once
// Free TCP ports for servers that a test starts on loopback addresses and that need their port named
// (a display unit's servers share one port on their own addresses).
#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// A TCP socket bound to `address` and `port` (0: one the system hands out), or -1 when it cannot be.
inline int BoundTcpSocket(const char* address, uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &at.sin_addr);
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0)
        return s;
    if (s >= 0)
        ::close(s);
    return -1;
}

// Whether a TCP port is free on every one of the addresses.
inline bool TcpPortFree(uint16_t port, const std::vector<const char*>& addresses)
{
    for (const char* a : addresses) {
        const int s = BoundTcpSocket(a, port);
        if (s < 0)
            return false;
        ::close(s);
    }
    return true;
}

// A port the system hands out on the first address that is also free on the others.
inline uint16_t FreeTcpPort(const std::vector<const char*>& addresses)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int s = BoundTcpSocket(addresses[0], 0);
        sockaddr_in at{};
        socklen_t size = sizeof at;
        uint16_t port = 0;
        if (s >= 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) == 0)
            port = ntohs(at.sin_port);
        if (s >= 0)
            ::close(s);
        if (port && TcpPortFree(port, addresses))
            return port;
    }
    return 0;
}

// A port taken on an address and never listened on, for as long as it lives: a connection to it is refused,
// as by a unit whose server is down, and no other test's server can take it meanwhile.
class RefusingTcpPort {
public:
    RefusingTcpPort(const char* address, uint16_t port) : m_fd(BoundTcpSocket(address, port)) {}
    ~RefusingTcpPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RefusingTcpPort(const RefusingTcpPort&) = delete;
    RefusingTcpPort& operator=(const RefusingTcpPort&) = delete;
    bool Taken() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
