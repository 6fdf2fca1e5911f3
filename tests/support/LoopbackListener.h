#pragma once
// A TCP listener on a loopback address (127.0.0.1 unless told) and a free port that accepts connections on a thread of its own and keeps
// what each connection carried until the peer closed it, and when it came: the stand-in for the listeners
// outside the suite (port 7000 of a display unit, port 7500 of the manager's computer).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "TestWatchdog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class LoopbackListener {
public:
    enum class Mode { Read, CloseAtOnce };

    explicit LoopbackListener(Mode mode = Mode::Read, size_t readPiece = 4096, const char* address = "127.0.0.1",
                              uint16_t port = 0)
        : m_mode(mode), m_piece(readPiece)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &a.sin_addr);
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::listen(m_fd, 8);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackListener()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        // A client still connected would keep the serving thread in recv() for ever.
        const int open = m_conn.exchange(-1);
        if (open >= 0)
            ::shutdown(open, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }

    uint16_t Port() const { return m_port; }
    // False when the address and port could not be taken.
    bool Bound() const { return m_bound; }
    size_t Count()
    {
        std::lock_guard lock(m_mutex);
        return m_done.size();
    }

    // When each ended connection was accepted, in their order.
    std::vector<std::chrono::steady_clock::time_point> Arrivals()
    {
        std::lock_guard lock(m_mutex);
        return m_arrivals;
    }

    // Waits until `count` connections have ended (at most the bound of a wait for what comes within
    // `limit` on a quiet machine, suitetest::WaitBound_ms); returns what each carried.
    std::vector<std::vector<uint8_t>> WaitForConnections(size_t count,
                                                         std::chrono::seconds limit = std::chrono::seconds(10))
    {
        const std::chrono::milliseconds bound(suitetest::WaitBound_ms(int(limit.count() * 1000)));
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, bound, [&] { return m_done.size() >= count; });
        return m_done;
    }

private:
    void Serve()
    {
        while (!m_stop) {
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                return;
            const auto arrived = std::chrono::steady_clock::now();
            m_conn = c;
            if (m_stop)
                ::shutdown(c, SHUT_RDWR);
            std::vector<uint8_t> got;
            if (m_mode == Mode::Read) {
                std::vector<uint8_t> buffer(m_piece);
                ssize_t n;
                while ((n = ::recv(c, buffer.data(), buffer.size(), 0)) > 0)
                    got.insert(got.end(), buffer.begin(), buffer.begin() + n);
            }
            int expected = c;
            m_conn.compare_exchange_strong(expected, -1);
            ::close(c);
            std::lock_guard lock(m_mutex);
            m_done.push_back(std::move(got));
            m_arrivals.push_back(arrived);
            m_changed.notify_all();
        }
    }

    Mode m_mode;
    size_t m_piece;
    int m_fd = -1;
    uint16_t m_port = 0;
    bool m_bound = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_conn{-1}; // the connection being served
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::vector<uint8_t>> m_done;
    std::vector<std::chrono::steady_clock::time_point> m_arrivals;
};
