/*
 * Sends one ICMP echo request to an IPv4 host and waits for the matching echo reply, timing it.
 * Ping resolves the host, opens a datagram ICMP socket or falls back to a raw one, builds the
 * request with BuildEcho and sends it. It then loops over WaitReadable and recvfrom until
 * CheckReply accepts a datagram or the deadline passes. The socket form that OpenSocket picks
 * decides both the identifier used and how replies are parsed. PingUnitWith counts a unit
 * reachable only when the reply came from the stored address itself, and reports apart when no
 * socket could be opened at all.
 */
#include "IcmpPing.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr uint8_t kEchoRequest = 8;
constexpr uint8_t kEchoReply = 0;

// Milliseconds of the monotonic clock, wrapped to 32 bits. It only fills the request's bytes 8 to
// 11; the echo time is measured with steady_clock instead.
uint32_t TickCount()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000);
}

// Returns false so that callers can end with return Fail(...); the text is stored only when a
// place for it was given.
bool Fail(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool Resolve(const std::string& host, in_addr& address, std::string* why)
{
    // A dotted address is used as it stands. Only other names go through getaddrinfo, and that is
    // limited to IPv4, so ai_addr is a sockaddr_in.
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found)
        return Fail(why, "cannot resolve \"" + host + "\": " + ::gai_strerror(rc));
    // Only the first address found is used.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

bool Refused(int error) { return error == EACCES || error == EPERM; }

// A datagram ICMP socket where the system allows it, else a raw one. When neither opens, no ping can
// leave this computer: the failure names both refusals and, where they are refusals of this user's
// rights, what would allow them.
int OpenSocket(const IcmpSocketOpener& open, IcmpSocketForm& form, IcmpPingFailure& failure)
{
    // A given opener replaces socket(), so either form can be made to fail; the errno it leaves is
    // what the failure text reports.
    const auto opened = [&open](int type) {
        return open ? open(type) : ::socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP);
    };
    int fd = opened(SOCK_DGRAM);
    if (fd >= 0) {
        form = IcmpSocketForm::Datagram;
        return fd;
    }
    // Saved now because the raw attempt overwrites errno.
    const int datagramError = errno;
    fd = opened(SOCK_RAW);
    if (fd >= 0) {
        form = IcmpSocketForm::Raw;
        return fd;
    }
    const int rawError = errno;
    std::string why = std::string("datagram ICMP socket: ") + std::strerror(datagramError);
    if (Refused(datagramError))
        why += " (this user's group is outside net.ipv4.ping_group_range)";
    why += std::string("; raw ICMP socket: ") + std::strerror(rawError);
    if (Refused(rawError))
        why += " (root or CAP_NET_RAW only)";
    failure.why = why;
    // Marks the failure as this computer's rather than the unit's; PingUnitWith reports it
    // differently.
    failure.cannotSend = true;
    return -1;
}

struct SocketCloser {
    int fd;
    ~SocketCloser() { ::close(fd); }
};

} // namespace

std::string IcmpPingReply::SourceText() const
{
    in_addr a{};
    a.s_addr = source;
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &a, text, sizeof text) ? std::string(text) : std::string();
}

// One's-complement sum of 16-bit words, with carries folded back twice. For example, 0x2FFFE folds
// to 0x10000, then 0x10001, whose low 16 bits 0x0001 give the checksum 0xFFFE.
uint16_t IcmpPing::Checksum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < length; i += 2) {
        uint16_t word;
        std::memcpy(&word, bytes + i, 2);
        sum += word;
    }
    if (i < length)
        sum += bytes[i]; // the odd byte as a low byte
    sum = (sum & 0xFFFF) + (sum >> 16);
    sum += sum >> 16;
    return static_cast<uint16_t>(~sum);
}

void IcmpPing::BuildEcho(uint8_t* buffer, size_t length, uint16_t identifier, uint32_t tick)
{
    // Zeroing first keeps the checksum field at bytes 2 and 3 zero while Checksum runs over the
    // whole message. Bytes 8 to 11 take the tick, so length must be at least 12.
    std::memset(buffer, 0, length);
    buffer[0] = kEchoRequest;
    buffer[1] = 0;
    std::memcpy(buffer + 4, &identifier, 2);
    // sequence 0 at 6
    std::memcpy(buffer + 8, &tick, 4);
    if (length > kHeaderSize)
        std::memset(buffer + kHeaderSize, kFill, length - kHeaderSize);
    const uint16_t sum = Checksum(buffer, length);
    std::memcpy(buffer + 2, &sum, 2);
}

bool IcmpPing::CheckReply(const uint8_t* datagram, size_t length, IcmpSocketForm form, uint16_t identifier)
{
    if (length == 0)
        return false;
    // A raw socket hands over the IP header too, whose length is the low nibble of its first byte
    // in 32-bit words: 0x45 gives 20 bytes. A datagram socket delivers the ICMP message alone.
    const size_t headerLength = form == IcmpSocketForm::Raw ? size_t(datagram[0] & 0x0F) * 4 : 0;
    if (length < headerLength + 8)
        return false;
    const uint8_t* icmp = datagram + headerLength;
    if (icmp[0] != kEchoReply)
        return false;
    uint16_t id;
    std::memcpy(&id, icmp + 4, 2);
    if (id != identifier)
        return false;
    // Sequence 0 is what BuildEcho sent; on a raw socket, the identifier match is taken as enough.
    if (form == IcmpSocketForm::Datagram)
        return icmp[6] == 0 && icmp[7] == 0;
    return true;
}

// 2500 ms becomes 2 s and 500000 µs.
timeval IcmpPing::SelectTimeout(int ms)
{
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

bool IcmpPing::WaitReadable(int socket, int ms, bool& readable)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval tv = SelectTimeout(ms);
    int n;
    do {
        // On EINTR, the call is retried with tv as select left it.
        n = ::select(socket + 1, &set, nullptr, nullptr, &tv);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return false;
    readable = n != 0;
    return true;
}

// Used as the identifier only on raw sockets; a datagram socket replaces it with its bound port.
uint16_t IcmpPing::ProcessIdentifier() { return static_cast<uint16_t>(::getpid() & 0xFFFF); }

bool IcmpPing::Ping(const std::string& host, IcmpPingReply& reply, int timeout_ms, uint8_t dataSize, std::string* why)
{
    IcmpPingFailure failure;
    const bool answered = Ping(host, reply, failure, {}, timeout_ms, dataSize);
    if (!answered && why)
        *why = failure.why;
    return answered;
}

bool IcmpPing::Ping(const std::string& host, IcmpPingReply& reply, IcmpPingFailure& failure,
                    const IcmpSocketOpener& open, int timeout_ms, uint8_t dataSize)
{
    std::string* why = &failure.why;
    // Anything smaller would leave no room for the tick that BuildEcho writes at bytes 8 to 11.
    if (dataSize < 8)
        return Fail(why, "data size below 8");
    in_addr target{};
    if (!Resolve(host, target, why))
        return false;
    IcmpSocketForm form = IcmpSocketForm::Datagram;
    const int fd = OpenSocket(open, form, failure);
    if (fd < 0)
        return false;
    SocketCloser closer{fd};

    uint16_t identifier = ProcessIdentifier();
    if (form == IcmpSocketForm::Datagram) {
        // The kernel puts the socket's own identifier (its bound "port") into every request.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            return Fail(why, Errno("bind"));
        socklen_t len = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0)
            return Fail(why, Errno("getsockname"));
        // Kept in network order, exactly as the kernel puts it into the request, so CheckReply's
        // raw comparison matches.
        identifier = local.sin_port;
    }

    std::vector<uint8_t> request(size_t(dataSize) + kHeaderSize);
    BuildEcho(request.data(), request.size(), identifier, TickCount());

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target;
    // Taken before sendto, so the echo time includes the send.
    const auto start = std::chrono::steady_clock::now();
    if (::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
        return Fail(why, Errno("sendto"));

    // Other processes' ICMP, and on loopback our own request, arrive on the raw socket as well: read
    // until our reply comes or the time is up.
    const auto deadline = start + std::chrono::milliseconds(timeout_ms);
    std::vector<uint8_t> buffer(1024);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        bool readable = false;
        // Checked on every round, so foreign packets cannot stretch the wait. The remaining time
        // is truncated to whole milliseconds: with 0.6 ms left, the wait already ends here.
        if (left.count() <= 0)
            return Fail(why, "no echo reply within " + std::to_string(timeout_ms) + " ms");
        if (!WaitReadable(fd, static_cast<int>(left.count()), readable))
            return Fail(why, Errno("select"));
        if (!readable)
            continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(why, Errno("recvfrom"));
        }
        if (!CheckReply(buffer.data(), static_cast<size_t>(n), form, identifier))
            continue;
        // The time runs from before the send until this matching reply, measured in milliseconds.
        const auto took = std::chrono::steady_clock::now() - start;
        reply.source = from.sin_addr.s_addr;
        reply.echoTime_ms = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
        return true;
    }
}

// A reply from another address, or a stored host name that never equals a dotted source, counts as
// not reachable.
bool ReachableAtStoredAddress(bool pinged, const IcmpPingReply& reply, const std::string& storedAddress)
{
    if (!pinged)
        return false;
    const std::string source = reply.SourceText();
    return !source.empty() && source == storedAddress;
}

UnitPingResult PingUnitWith(const std::string& storedAddress, const IcmpSocketOpener& open)
{
    IcmpPingReply reply;
    IcmpPingFailure failure;
    const bool pinged = IcmpPing::Ping(storedAddress, reply, failure, open);
    // Checked before the answer itself, so a computer that cannot send any ping is never reported
    // as an unreachable unit.
    if (failure.cannotSend)
        return UnitPingResult::CannotPing("no ping can be sent from this computer: " + failure.why);
    return ReachableAtStoredAddress(pinged, reply, storedAddress);
}
