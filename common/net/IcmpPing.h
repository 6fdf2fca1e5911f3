#pragma once
// The ICMP echo that tells whether a display unit answers at the address stored for it. One request
// (type 8, code 0, the Internet checksum, the identifier, sequence 0, a 4-byte tick count and the data
// bytes of 0x45) goes out; replies are read until one answers this request or the time-out ends.
//
// Two socket forms exist on Linux. The datagram ICMP socket (allowed to the groups in
// net.ipv4.ping_group_range) hands over the ICMP message alone and the kernel puts the socket's own
// identifier into the request; the raw socket (root) hands over the whole IP datagram and sends the
// request as built. The unprivileged form is tried first. Where this user may open neither (a hardened
// host closes net.ipv4.ping_group_range), no ping can leave the computer at all; the failure says so,
// naming both refusals and the setting, so that a caller can tell it from a unit that does not answer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/time.h>
#include <utility>

struct IcmpPingReply {
    uint32_t source = 0;      // IPv4 address of the reply, network byte order
    uint32_t echoTime_ms = 0; // from the send to the reply, whole milliseconds
    // The source as dotted text.
    std::string SourceText() const;
};

enum class IcmpSocketForm { Datagram, Raw };

// Opens an ICMP socket of the type given (SOCK_DGRAM or SOCK_RAW); -1 with errno set when the system
// refuses. ::socket unless a test stands in for a system that refuses.
using IcmpSocketOpener = std::function<int(int type)>;

// Why a ping failed.
struct IcmpPingFailure {
    std::string why;
    // No ICMP socket could be opened, so no request left this computer: the host is not to blame.
    bool cannotSend = false;
};

class IcmpPing {
public:
    static constexpr int kTimeout_ms = 5000;
    static constexpr uint8_t kDataSize = 32;
    static constexpr size_t kHeaderSize = 12; // 8 header bytes and the tick count
    static constexpr uint8_t kFill = 0x45;

    // Pings a dotted IPv4 address or a host name. On true the reply is filled; on false `why` (when
    // given) says what failed. A data size below 8 fails at once.
    static bool Ping(const std::string& host, IcmpPingReply& reply, int timeout_ms = kTimeout_ms,
                     uint8_t dataSize = kDataSize, std::string* why = nullptr);
    // The same, saying whether the ping could be sent at all; `open` opens the socket (::socket when
    // empty).
    static bool Ping(const std::string& host, IcmpPingReply& reply, IcmpPingFailure& failure,
                     const IcmpSocketOpener& open, int timeout_ms = kTimeout_ms, uint8_t dataSize = kDataSize);

    // RFC 1071: 16-bit words summed (a final odd byte as a low byte), carries folded twice, complemented.
    static uint16_t Checksum(const uint8_t* bytes, size_t length);
    // Fills `length` bytes: type 8, code 0, the identifier and the tick count in this machine's byte
    // order, sequence 0, 0x45 to the end, then the checksum at offset 2.
    static void BuildEcho(uint8_t* buffer, size_t length, uint16_t identifier, uint32_t tick);
    // Whether a datagram read from the socket answers our request. Raw form: an IP header of
    // (first byte & 0x0F) × 4 bytes, then at least 8 ICMP bytes of type 0 whose identifier is ours.
    // Datagram form: the ICMP message alone, type 0, the socket's identifier and sequence 0.
    static bool CheckReply(const uint8_t* datagram, size_t length, IcmpSocketForm form, uint16_t identifier);
    // select() on the one socket for at most `ms`; false on a select error.
    static bool WaitReadable(int socket, int ms, bool& readable);
    static timeval SelectTimeout(int ms);
    // The identifier of the raw form: the low 16 bits of the process id.
    static uint16_t ProcessIdentifier();
};

// The same-address rule: a unit is reachable when the ping succeeded and the dotted text of the reply's
// source is not empty and equals the stored address text exactly. A host name never matches.
bool ReachableAtStoredAddress(bool pinged, const IcmpPingReply& reply, const std::string& storedAddress);

// What the ping of a unit's stored address found.
struct UnitPingResult {
    enum class Outcome { Reachable, NotReachable, CannotPing };
    Outcome outcome = Outcome::NotReachable;
    std::string why; // CannotPing: why no ping could be sent from here

    UnitPingResult() = default;
    // Stand-ins that only say whether the unit answered.
    UnitPingResult(bool reachable) : outcome(reachable ? Outcome::Reachable : Outcome::NotReachable) {}
    static UnitPingResult CannotPing(std::string why)
    {
        UnitPingResult r;
        r.outcome = Outcome::CannotPing;
        r.why = std::move(why);
        return r;
    }
    bool Reachable() const { return outcome == Outcome::Reachable; }
};

// Pings the stored address (5000 ms, 32 data bytes) and applies the same-address rule; `open` opens the
// socket (::socket when empty).
UnitPingResult PingUnitWith(const std::string& storedAddress, const IcmpSocketOpener& open);
inline UnitPingResult PingUnit(const std::string& storedAddress) { return PingUnitWith(storedAddress, {}); }
using UnitPinger = std::function<UnitPingResult(const std::string& storedAddress)>;
