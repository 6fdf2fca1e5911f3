#include "RecordListener.h"

#include "MessageSender.h"

#include <QLoggingCategory>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcListener, "suite.net.listener", QtInfoMsg)

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kHeadSize = 8; // the magic and the code
constexpr size_t kMaxSendersTallied = 1024;

std::string PeerText(const sockaddr_in& a)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return text;
}

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

} // namespace

struct RecordListener::Connection {
    int fd = -1;
    std::string peer;
    Clock::time_point deadline;
    uint64_t order = 0;         // accept order: the oldest goes first when there are too many
    size_t need = kHeadSize;    // bytes of the part being read: the head, then the whole record
    std::optional<Route> route; // known once the head is read
    std::vector<uint8_t> bytes;
};

RecordListener::RecordListener(std::string what, std::string endpointClass)
    : m_what(std::move(what)), m_endpointClass(std::move(endpointClass))
{}

RecordListener::~RecordListener() { Stop(); }

void RecordListener::Accept(uint32_t code, size_t size, uint32_t userMessage)
{
    m_routes[code] = Route{size, userMessage};
}

std::string RecordListener::LastDropReason() const
{
    std::lock_guard lock(m_mutex);
    return m_lastDrop;
}

bool RecordListener::Start(const std::string& address, uint16_t port, std::string* error)
{
    Stop();
    const std::string place = address + ":" + std::to_string(port);
    auto fail = [&](const std::string& why) {
        qCWarning(lcListener, "cannot listen for %s on %s: %s - the program runs on without them", m_what.c_str(),
                  place.c_str(), why.c_str());
        if (error)
            *error = why;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return false;
    };
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1)
        return fail("\"" + address + "\" is not a dotted IPv4 address");
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0)
        return fail(std::string("socket: ") + std::strerror(errno));
    // A restarted program takes its port again at once, though connections of its last run linger.
    const int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        return fail(std::strerror(errno));
    // A deep queue of connections: while the reading waits for room, what comes waits in the kernel.
    if (::listen(m_fd, SOMAXCONN) != 0)
        return fail(std::strerror(errno));
    socklen_t len = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_address = address;
    m_port = ntohs(a.sin_port);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0)
        return fail(std::string("eventfd: ") + std::strerror(errno));
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
        m_tally = DropTally{};
    }
    m_handOver = std::thread([this] { HandOverLoop(); });
    m_reader = std::thread([this] { ReadLoop(); });
    qCInfo(lcListener, "listening for %s on %s", m_what.c_str(), ToText({m_address, m_port}).c_str());
    return true;
}

void RecordListener::Stop()
{
    if (m_fd < 0)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_waiting.clear();
        m_turns.clear();
        m_waitingCount = 0;
    }
    m_changed.notify_all();
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    m_reader.join();
    m_handOver.join();
    SummariseDrops(true);
    ::close(m_wake);
    ::close(m_fd);
    m_wake = -1;
    m_fd = -1;
}

void RecordListener::Drop(const std::string& peer, const std::string& kind, const std::string& reason)
{
    const std::string place = ToText({m_address, m_port});
    bool tell = false;
    {
        std::lock_guard lock(m_mutex);
        m_lastDrop = reason;
        ++m_dropped; // after the reason: whoever sees the count sees why
        if (!m_tally.told) {
            // The first drop of an interval is told at once; the rest are summed up at its end.
            m_tally.told = true;
            m_tally.since = Clock::now();
            tell = true;
        } else {
            ++m_tally.count;
            ++m_tally.byKind[kind];
            // Senders are counted by name up to a bound; a flood from more hosts does not grow the tally.
            if (m_tally.bySender.size() < kMaxSendersTallied || m_tally.bySender.count(peer))
                ++m_tally.bySender[peer];
            else
                ++m_tally.otherSenders;
        }
    }
    if (tell)
        qCWarning(lcListener, "%s on %s: record from %s dropped: %s", m_what.c_str(), place.c_str(), peer.c_str(),
                  reason.c_str());
}

void RecordListener::SummariseDrops(bool force)
{
    DropTally tally;
    {
        std::lock_guard lock(m_mutex);
        if (!m_tally.told || (!force && Clock::now() - m_tally.since < std::chrono::milliseconds(m_summaryInterval_ms)))
            return;
        tally = std::move(m_tally);
        m_tally = DropTally{};
    }
    if (tally.count == 0)
        return; // only the drop that was told on its own: the next one is told at once again
    std::string kinds;
    for (const auto& [kind, n] : tally.byKind)
        kinds += (kinds.empty() ? "" : ", ") + std::to_string(n) + " " + kind;
    // The senders that dropped most first; a few of them by name.
    std::vector<std::pair<uint64_t, std::string>> senders;
    for (const auto& [peer, n] : tally.bySender)
        senders.emplace_back(n, peer);
    std::sort(senders.begin(), senders.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    constexpr size_t kNamed = 8;
    std::string from;
    for (size_t i = 0; i < senders.size() && i < kNamed; ++i)
        from += (i ? ", " : "") + senders[i].second + " (" + std::to_string(senders[i].first) + ")";
    const size_t unnamed = senders.size() - std::min(senders.size(), kNamed);
    if (tally.otherSenders)
        from += " and at least " + std::to_string(unnamed + 1) + " more";
    else if (unnamed)
        from += " and " + std::to_string(unnamed) + " more";
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - tally.since).count();
    qCWarning(lcListener, "%s on %s: %llu more records dropped in %lld s (%s) from %s", m_what.c_str(),
              ToText({m_address, m_port}).c_str(), static_cast<unsigned long long>(tally.count),
              static_cast<long long>(seconds), kinds.c_str(), from.c_str());
}

void RecordListener::ReadLoop()
{
    std::map<int, Connection> connections;
    for (;;) {
        std::vector<pollfd> polled{{m_wake, POLLIN, 0}, {m_fd, POLLIN, 0}};
        Clock::time_point next = Clock::time_point::max();
        for (const auto& [fd, c] : connections) {
            polled.push_back({fd, POLLIN, 0});
            next = std::min(next, c.deadline);
        }
        {
            // The drops' summary is due at the end of its interval.
            std::lock_guard lock(m_mutex);
            if (m_tally.told)
                next = std::min(next, m_tally.since + std::chrono::milliseconds(m_summaryInterval_ms));
        }
        int timeout = -1;
        if (next != Clock::time_point::max()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(left + 1, 0, 60000));
        }
        const int ready = ::poll(polled.data(), polled.size(), timeout);
        if (ready < 0 && errno != EINTR)
            break;
        if (polled[0].revents)
            break;
        // What has come is read before any deadline is looked at.
        ReadReady(connections, polled, 2);
        const Clock::time_point now = Clock::now();
        for (auto it = connections.begin(); it != connections.end();) {
            if (now >= it->second.deadline) {
                Drop(it->second.peer, "read time-outs",
                     "no whole record within " + std::to_string(m_readTimeout_ms) + " ms (" +
                         std::to_string(it->second.bytes.size()) + " bytes came)");
                ::close(it->first);
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
        if (polled[1].revents)
            AcceptPending(connections);
        SummariseDrops(false);
    }
    for (auto& [fd, c] : connections)
        ::close(fd);
}

void RecordListener::ReadEveryReady(std::map<int, Connection>& connections)
{
    std::vector<pollfd> polled;
    for (const auto& [fd, c] : connections)
        polled.push_back({fd, POLLIN, 0});
    if (::poll(polled.data(), polled.size(), 0) <= 0)
        return;
    ReadReady(connections, polled, 0);
}

void RecordListener::ReadReady(std::map<int, Connection>& connections, const std::vector<pollfd>& polled, size_t first)
{
    // In the order the connections came, not by their descriptors: a reader that waits for room in the
    // hand-over takes a few records a round, and new connections reuse the lowest descriptors, so an
    // order by descriptor would leave a sender behind a flood for as long as the flood lasts.
    std::vector<std::pair<uint64_t, int>> ready;
    for (size_t i = first; i < polled.size(); ++i)
        if (polled[i].revents)
            if (const auto it = connections.find(polled[i].fd); it != connections.end())
                ready.emplace_back(it->second.order, it->first);
    std::sort(ready.begin(), ready.end());
    for (const auto& [order, fd] : ready) {
        const auto it = connections.find(fd);
        if (it != connections.end() && !ReadFrom(it->second)) {
            ::close(it->first);
            connections.erase(it);
        }
    }
}

void RecordListener::AcceptPending(std::map<int, Connection>& connections)
{
    for (;;) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return; // EAGAIN: all taken; anything else: the peer went already
        if (connections.size() >= kMaxConnections) {
            // What has come is taken first: a record that is there whole is never lost for room.
            ReadEveryReady(connections);
        }
        if (connections.size() >= kMaxConnections) {
            // Every one left is incomplete: the oldest goes.
            auto oldest = connections.begin();
            for (auto it = connections.begin(); it != connections.end(); ++it)
                if (it->second.order < oldest->second.order)
                    oldest = it;
            Drop(oldest->second.peer, "incomplete at too many connections",
                 "too many connections at once; the oldest incomplete one goes (" +
                     std::to_string(oldest->second.bytes.size()) + " bytes came)");
            ::close(oldest->first);
            connections.erase(oldest);
        }
        Connection c;
        c.fd = fd;
        c.peer = PeerText(peer);
        c.order = ++m_accepted;
        c.deadline = Clock::now() + std::chrono::milliseconds(m_readTimeout_ms);
        connections.emplace(fd, std::move(c));
    }
}

bool RecordListener::ReadFrom(Connection& c)
{
    for (;;) {
        const size_t have = c.bytes.size();
        c.bytes.resize(c.need);
        const ssize_t n = ::recv(c.fd, c.bytes.data() + have, c.need - have, 0);
        if (n < 0) {
            c.bytes.resize(have);
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            Drop(c.peer, "read errors", std::string("read: ") + std::strerror(errno));
            return false;
        }
        c.bytes.resize(have + static_cast<size_t>(n));
        if (n == 0) {
            if (c.bytes.empty() && !c.route) {
                // A peer that only looks whether the port answers has sent no record to drop.
                qCDebug(lcListener).noquote() << "connection from" << c.peer.c_str() << "ended without a record";
                return false;
            }
            Drop(c.peer, "cut short",
                 "the connection ended after " + std::to_string(have) + " of " + std::to_string(c.need) + " bytes");
            return false;
        }
        if (c.bytes.size() < c.need)
            continue;
        if (!c.route) {
            const CommandRecordView head(c.bytes.data(), c.bytes.size());
            if (head.Magic() != CommandRecordMagic) {
                Drop(c.peer, "malformed", "no record magic (" + Hex(head.Magic()) + ")");
                return false;
            }
            const auto route = m_routes.find(head.Code());
            if (route == m_routes.end()) {
                Drop(c.peer, "malformed", "code " + Hex(head.Code()) + " is not taken here");
                return false;
            }
            c.route = route->second;
            c.need = route->second.size;
            continue;
        }
        Finish(c);
        return false;
    }
}

void RecordListener::Finish(Connection& c)
{
    const CommandRecordView record(c.bytes.data(), c.bytes.size());
    const uint32_t code = record.Code();
    const std::string name = CommandName(code);
    // One record per connection: bytes beyond it mean the peer speaks something else.
    uint8_t more = 0;
    if (::recv(c.fd, &more, 1, MSG_PEEK | MSG_DONTWAIT) > 0) {
        Drop(c.peer, "malformed", name + " longer than its " + std::to_string(c.need) + " bytes");
        return;
    }
    if (m_rule) {
        const std::string refused = m_rule(c.peer, record);
        if (!refused.empty()) {
            Drop(c.peer, "refused", name + " refused: " + refused);
            return;
        }
    }
    // The reading never waits for the endpoint: a reader that waited would leave new connections to the
    // kernel's queue, which a flood fills, and another sender could not even connect. When the hand-over
    // is full, the newest record of the sender with the most waiting goes instead (this one when its
    // sender has as many as any), so a flood's surplus goes and another sender's record still gets in.
    std::string shedPeer; // whose record went, if one did
    uint32_t shedCode = 0;
    bool shedThis = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        if (m_waitingCount >= kMaxWaiting) {
            const auto own = m_waiting.find(c.peer);
            const size_t ownCount = own == m_waiting.end() ? 0 : own->second.size();
            const auto most = std::max_element(m_waiting.begin(), m_waiting.end(), [](const auto& x, const auto& y) {
                return x.second.size() < y.second.size();
            });
            if (most == m_waiting.end() || most->second.size() <= ownCount) {
                shedThis = true;
                shedPeer = c.peer;
                shedCode = code;
            } else {
                shedPeer = most->first;
                shedCode = most->second.back().code;
                most->second.pop_back();
                --m_waitingCount;
                if (most->second.empty()) {
                    m_turns.erase(std::find(m_turns.begin(), m_turns.end(), most->first));
                    m_waiting.erase(most);
                }
            }
        }
        if (!shedThis) {
            std::deque<Waiting>& queue = m_waiting[c.peer];
            if (queue.empty())
                m_turns.push_back(c.peer);
            queue.push_back(Waiting{c.peer, code, c.route->userMessage, std::move(c.bytes)});
            ++m_waitingCount;
            m_changed.notify_all();
        }
    }
    if (!shedPeer.empty()) {
        ++m_shed;
        Drop(shedPeer, "shed at a full hand-over",
             CommandName(shedCode) + ": " + std::to_string(kMaxWaiting) + " records wait for " + m_endpointClass +
                 "; the newest of the sender with the most goes");
    }
}

void RecordListener::HandOverLoop()
{
    for (;;) {
        Waiting w;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_turns.empty(); });
            if (m_stopping)
                return;
            // The sender whose turn it is gives its oldest record and, with more left, goes to the back.
            const std::string peer = std::move(m_turns.front());
            m_turns.pop_front();
            std::deque<Waiting>& queue = m_waiting[peer];
            w = std::move(queue.front());
            queue.pop_front();
            if (queue.empty())
                m_waiting.erase(peer);
            else
                m_turns.push_back(peer);
            --m_waitingCount;
        }
        ipc::SendOptions options;
        options.timeout_ms = kHandOverTimeout_ms;
        const ipc::SendResult r =
            ipc::SendUserMessage(m_endpointClass, w.userMessage, w.bytes.data(), w.bytes.size(), options);
        if (!r.Delivered()) {
            Drop(w.peer, "not taken", CommandName(w.code) + " not taken by " + m_endpointClass + ": " + r.error);
            continue;
        }
        qCDebug(lcListener).noquote() << CommandName(w.code).c_str() << "from" << w.peer.c_str() << "handed to"
                                      << m_endpointClass.c_str();
        ++m_handed;
    }
}

std::optional<ListenPlace> ParseListenPlace(const std::string& address, const std::string& port,
                                            const ListenPlace& defaults, std::string* error)
{
    ListenPlace place = defaults;
    if (!address.empty()) {
        in_addr a{};
        if (::inet_pton(AF_INET, address.c_str(), &a) != 1) {
            if (error)
                *error = "\"" + address + "\" is not a dotted IPv4 address";
            return std::nullopt;
        }
        place.address = address;
    }
    if (!port.empty()) {
        const std::optional<uint16_t> value = ParsePortText(port);
        if (!value) {
            if (error)
                *error = "\"" + port + "\" is not a port number (0-65535)";
            return std::nullopt;
        }
        place.port = *value;
    }
    return place;
}

std::optional<uint16_t> ParsePortText(const std::string& text)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long value = std::stoul(text);
    if (value > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::string ToText(const ListenPlace& place) { return place.address + ":" + std::to_string(place.port); }
