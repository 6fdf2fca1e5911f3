#pragma once
// The ICMP echo that tells whether a display unit answers at the address stored for it. One request
// (type 8, code 0, the Internet checksum, the identifier, sequence 0, a 4-byte tick count and the data
// bytes of 0x45) goes out; replies are read until one answers this request or the time-out ends.
//
// Two socket forms exist on Linux. The datagram ICMP socket (allowed to the groups in
// net.ipv4.ping_group_range) hands over the ICMP message alone and the kernel puts the socket's own
// identifier into the request; the raw socket (root) hands over the whole IP datagram and sends the
// request as built. The unprivileged form is tried first.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/time.h>

struct IcmpPingReply {
    uint32_t source = 0;      // IPv4 address of the reply, network byte order
    uint32_t echoTime_ms = 0; // from the send to the reply, whole milliseconds
    // The source as dotted text.
    std::string SourceText() const;
};

enum class IcmpSocketForm { Datagram, Raw };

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

// Pings the stored address (5000 ms, 32 data bytes) and applies the same-address rule.
bool PingUnit(const std::string& storedAddress);
using UnitPinger = std::function<bool(const std::string& storedAddress)>;
