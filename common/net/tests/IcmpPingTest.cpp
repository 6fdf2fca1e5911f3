/*
 * Tests the ICMP echo helper from raw bytes up to a real loopback ping. It covers checksum values,
 * the layout of the echo request, how the select timeout is split, and which replies are accepted
 * from raw and datagram sockets. It also checks that a unit counts as reachable only when the
 * answer comes from its exact stored address. Helpers build messages and IPv4-framed datagrams by
 * hand, so CheckReply is fed each case without a socket. An injected socket opener stands for a
 * computer that refuses both socket forms.
 */
#include "ClosedPing.h"
#include "IcmpPing.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>
#include <vector>

namespace {

// The two bytes of a stored 16-bit value as they lie in memory.
std::vector<uint8_t> Stored(uint16_t v)
{
    std::vector<uint8_t> b(2);
    std::memcpy(b.data(), &v, 2);
    return b;
}

std::vector<uint8_t> EchoMessage(uint8_t type, uint16_t identifier, uint16_t sequenceBigEndian = 0)
{
    std::vector<uint8_t> m(8 + 4 + 32, 0x45);
    m[0] = type;
    m[1] = 0;
    // The identifier is copied as it lies in memory, the way the request test reads it back, while
    // the sequence is written big-endian byte by byte; 7 gives 0x00, 0x07.
    std::memcpy(m.data() + 4, &identifier, 2);
    m[6] = static_cast<uint8_t>(sequenceBigEndian >> 8);
    m[7] = static_cast<uint8_t>(sequenceBigEndian);
    return m;
}

// The header length is the low nibble of the first byte times four: 0x45 gives 20 zero bytes, and
// 0x46 gives 24, the extra four standing in for options.
std::vector<uint8_t> WithIpHeader(const std::vector<uint8_t>& icmp, uint8_t versionAndLength = 0x45)
{
    const size_t headerLength = size_t(versionAndLength & 0x0F) * 4;
    std::vector<uint8_t> d(headerLength, 0);
    d[0] = versionAndLength;
    d.insert(d.end(), icmp.begin(), icmp.end());
    return d;
}

// Tries the datagram form, then the raw one, and closes the first that opens; false means this
// user may open neither.
bool CanOpenIcmpSocket()
{
    for (int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

} // namespace

// The results are compared as stored bytes. Empty input sums to 0, which complements to 0xffff.
// Four 0xff bytes sum to 0x1fffe, which folds to 0xffff and complements to 0.
TEST(IcmpPingTest, ChecksumVectors)
{
    struct Case {
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> stored; // the checksum as it lies in the message
    };
    const std::vector<Case> cases = {
        {{0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7}, {0x22, 0x0d}}, // RFC 1071's example
        {{0x01}, Stored(static_cast<uint16_t>(~uint16_t{0x0001}))},       // an odd byte counts as a low byte
        {{}, {0xff, 0xff}},
        {{0xff, 0xff, 0xff, 0xff}, {0x00, 0x00}}, // carries folded
    };
    for (const Case& c : cases)
        EXPECT_EQ(Stored(IcmpPing::Checksum(c.bytes.data(), c.bytes.size())), c.stored);
}

TEST(IcmpPingTest, RequestLayoutOf32DataBytes)
{
    // kHeaderSize must be 12 for 32 data bytes to make 44: the 8-byte ICMP header plus the 4-byte
    // tick at offsets 8 to 11.
    std::vector<uint8_t> request(IcmpPing::kHeaderSize + 32);
    EXPECT_EQ(request.size(), 44u);
    IcmpPing::BuildEcho(request.data(), request.size(), 0x1234, 0xA1B2C3D4);
    EXPECT_EQ(request[0], 8);
    EXPECT_EQ(request[1], 0);
    uint16_t id;
    std::memcpy(&id, request.data() + 4, 2);
    EXPECT_EQ(id, 0x1234);
    EXPECT_EQ(request[6], 0);
    EXPECT_EQ(request[7], 0);
    uint32_t tick;
    std::memcpy(&tick, request.data() + 8, 4);
    EXPECT_EQ(tick, 0xA1B2C3D4u);
    for (size_t i = 12; i < request.size(); ++i)
        EXPECT_EQ(request[i], 0x45) << i;
    // The stored checksum makes the whole message sum to zero.
    EXPECT_EQ(IcmpPing::Checksum(request.data(), request.size()), 0);
}

TEST(IcmpPingTest, SelectTimeoutSplitsSecondsAndMicroseconds)
{
    // 1500 ms is 1 whole second, and the remaining 500 ms becomes 500000 microseconds.
    const timeval tv = IcmpPing::SelectTimeout(1500);
    EXPECT_EQ(tv.tv_sec, 1);
    EXPECT_EQ(tv.tv_usec, 500000);
}

TEST(IcmpPingTest, ReplyChecksInBothSocketForms)
{
    const uint16_t ours = 0x4321;
    // 20 header bytes plus 44 message bytes make 64; cutting to 27 leaves it one byte short of the
    // 20 + 8 that the raw form needs.
    std::vector<uint8_t> shortReply = WithIpHeader(EchoMessage(0, ours));
    shortReply.resize(27);
    struct Case {
        const char* what;
        std::vector<uint8_t> datagram;
        IcmpSocketForm form;
        bool passes;
    };
    // Raw cases skip the IP header and accept sequence 7. Datagram cases begin at the ICMP header
    // and refuse sequence 1. A datagram that keeps its IP header fails because its first byte,
    // 0x45, is read as the type.
    const std::vector<Case> cases = {
        {"raw: our echo reply", WithIpHeader(EchoMessage(0, ours)), IcmpSocketForm::Raw, true},
        {"raw: header with options", WithIpHeader(EchoMessage(0, ours), 0x46), IcmpSocketForm::Raw, true},
        {"raw: sequence is not examined", WithIpHeader(EchoMessage(0, ours, 7)), IcmpSocketForm::Raw, true},
        {"raw: our own request seen on loopback", WithIpHeader(EchoMessage(8, ours)), IcmpSocketForm::Raw, false},
        {"raw: destination unreachable", WithIpHeader(EchoMessage(3, ours)), IcmpSocketForm::Raw, false},
        {"raw: another process's reply", WithIpHeader(EchoMessage(0, 0x1111)), IcmpSocketForm::Raw, false},
        {"raw: shorter than header + 8", shortReply, IcmpSocketForm::Raw, false},
        {"datagram: our echo reply", EchoMessage(0, ours), IcmpSocketForm::Datagram, true},
        {"datagram: another sequence", EchoMessage(0, ours, 1), IcmpSocketForm::Datagram, false},
        {"datagram: another identifier", EchoMessage(0, 0x1111), IcmpSocketForm::Datagram, false},
        {"datagram: not an echo reply", EchoMessage(3, ours), IcmpSocketForm::Datagram, false},
        {"datagram: an IP header is not expected", WithIpHeader(EchoMessage(0, ours)), IcmpSocketForm::Datagram, false},
        {"datagram: 7 bytes", std::vector<uint8_t>(7, 0), IcmpSocketForm::Datagram, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IcmpPing::CheckReply(c.datagram.data(), c.datagram.size(), c.form, ours), c.passes) << c.what;
}

TEST(IcmpPingTest, SameAddressRule)
{
    IcmpPingReply reply;
    ::inet_pton(AF_INET, "127.0.0.2", &reply.source);
    // Only a successful ping whose reply source, as dotted text, equals the stored text counts; a
    // host name or empty text never matches.
    EXPECT_TRUE(ReachableAtStoredAddress(true, reply, "127.0.0.2"));
    EXPECT_FALSE(ReachableAtStoredAddress(false, reply, "127.0.0.2"));
    EXPECT_FALSE(ReachableAtStoredAddress(true, reply, "127.0.0.3")); // a router answered for it
    EXPECT_FALSE(ReachableAtStoredAddress(true, reply, "localhost"));
    EXPECT_FALSE(ReachableAtStoredAddress(true, reply, ""));
}

TEST(IcmpPingTest, DataSizeBelowEightFailsWithoutTheNetwork)
{
    IcmpPingReply reply;
    std::string why;
    // Data size 7 is refused with a reason naming the data size, before anything is sent.
    EXPECT_FALSE(IcmpPing::Ping("127.0.0.1", reply, 100, 7, &why));
    EXPECT_NE(why.find("data size"), std::string::npos);
}

TEST(IcmpPingTest, PingsLoopback)
{
    if (!CanOpenIcmpSocket())
        GTEST_SKIP() << "this system allows neither a datagram ICMP socket nor a raw one to this user";
    IcmpPingReply reply;
    std::string why;
    ASSERT_TRUE(IcmpPing::Ping("127.0.0.1", reply, IcmpPing::kTimeout_ms, IcmpPing::kDataSize, &why)) << why;
    EXPECT_EQ(reply.SourceText(), "127.0.0.1");
    EXPECT_TRUE(PingUnit("127.0.0.1").Reachable());
    // A unit stored under a host name never counts as reachable, even when the host answers.
    EXPECT_EQ(PingUnit("localhost").outcome, UnitPingResult::Outcome::NotReachable);
}

// A host whose net.ipv4.ping_group_range leaves this user out and that keeps raw sockets to root: no
// ping leaves the computer, and the result says so, naming both refusals and the setting, instead of
// taking the unit for one that does not answer.
TEST(IcmpPingTest, AComputerThatAllowsNoPingIsToldFromAUnitThatDoesNotAnswer)
{
    std::vector<int> asked;
    // Records each socket type asked for, so the test can check that datagram is tried before raw
    // and nothing else is tried.
    const IcmpSocketOpener closed = [&asked](int type) {
        asked.push_back(type);
        return ClosedPingGroupRange()(type);
    };
    IcmpPingReply reply;
    IcmpPingFailure failure;
    EXPECT_FALSE(IcmpPing::Ping("127.0.0.1", reply, failure, closed));
    EXPECT_TRUE(failure.cannotSend);
    EXPECT_EQ(asked, (std::vector<int>{SOCK_DGRAM, SOCK_RAW}));
    EXPECT_NE(failure.why.find("net.ipv4.ping_group_range"), std::string::npos) << failure.why;
    EXPECT_NE(failure.why.find(std::strerror(EACCES)), std::string::npos) << failure.why;
    EXPECT_NE(failure.why.find(std::strerror(EPERM)), std::string::npos) << failure.why;

    // CannotPing rather than NotReachable tells a computer that cannot send apart from a unit that
    // does not answer.
    const UnitPingResult unit = PingUnitWith("127.0.0.1", closed);
    EXPECT_EQ(unit.outcome, UnitPingResult::Outcome::CannotPing);
    EXPECT_NE(unit.why.find("no ping can be sent from this computer"), std::string::npos) << unit.why;
    EXPECT_NE(unit.why.find("net.ipv4.ping_group_range"), std::string::npos) << unit.why;

    // Where only the datagram form is closed, root's raw socket still pings.
    if (!CanOpenIcmpSocket())
        return;
    // Only the datagram form is refused, so the ping has to fall back to a real raw socket.
    const IcmpSocketOpener datagramClosed = [](int type) {
        if (type == SOCK_DGRAM) {
            errno = EACCES;
            return -1;
        }
        return ::socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP);
    };
    const int raw = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (raw < 0)
        return; // not root: the raw form is closed here for real
    ::close(raw);
    EXPECT_TRUE(PingUnitWith("127.0.0.1", datagramClosed).Reachable());
}
