#pragma once
// A flood of idle connections to a listener on 127.0.0.1: opened one after another on a thread of its own
// until the flood is stopped, each left open with nothing sent, the newest `keep` of them kept (the oldest
// closed). `from` is the local address they leave from (empty: the system's choice); `waitForEach` waits
// for each connection to be taken before the next (else the next one is started at once).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>

class IdleFlood {
public:
    IdleFlood(uint16_t port, std::string from, std::chrono::microseconds pace, bool waitForEach, size_t keep = 300)
        : m_thread([=, this] { Run(port, from, pace, waitForEach, keep); })
    {}
    ~IdleFlood() { Stop(); }
    IdleFlood(const IdleFlood&) = delete;
    IdleFlood& operator=(const IdleFlood&) = delete;

    // Ends the flood and closes what it keeps open.
    void Stop()
    {
        m_flooding = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Connections started so far.
    int Started() const { return m_started; }

private:
    void Run(uint16_t port, const std::string& from, std::chrono::microseconds pace, bool waitForEach, size_t keep)
    {
        std::deque<int> open;
        while (m_flooding) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (waitForEach ? 0 : SOCK_NONBLOCK), 0);
            if (!from.empty()) {
                sockaddr_in local{};
                local.sin_family = AF_INET;
                ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
                ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
            }
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
            ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            open.push_back(fd);
            ++m_started;
            if (open.size() > keep) {
                ::close(open.front());
                open.pop_front();
            }
            std::this_thread::sleep_for(pace);
        }
        for (int fd : open)
            ::close(fd);
    }

    std::atomic<bool> m_flooding{true};
    std::atomic<int> m_started{0};
    std::thread m_thread; // last: it starts once the rest is made
};
