#pragma once
// The TCP client that carries one command record per connection: the manager reaches display units on
// port 7000 with it, and the scheduler sends its unit's unregistration to port 7500 of the manager's
// computer. Nothing is read back. The address is dotted IPv4 text and is never resolved as a host name.
// The connect and every write are bounded in time, and a peer that goes away never raises SIGPIPE.
#include "CommandRecord.h"

#include <cstdint>
#include <ctime>
#include <string>

inline constexpr uint16_t UnitCommandPort = 7000;
inline constexpr uint16_t ManagerCommandPort = 7500;

class UnitCommandClient {
public:
    static constexpr int kDefaultConnectTimeout_ms = 5000;
    static constexpr int kDefaultSendTimeout_ms = 10000;

    UnitCommandClient() = default;
    virtual ~UnitCommandClient();
    UnitCommandClient(const UnitCommandClient&) = delete;
    UnitCommandClient& operator=(const UnitCommandClient&) = delete;

    void SetTimeouts(int connect_ms, int send_ms)
    {
        m_connectTimeout_ms = connect_ms;
        m_sendTimeout_ms = send_ms;
    }

    // Closes the socket of an earlier connection first. False when the address is not dotted IPv4, the
    // socket cannot be made, or the peer does not accept within the connect time-out. A local address
    // (dotted IPv4; empty or 0.0.0.0 for the system's choice) is the one the connection leaves from, so
    // that the peer sees it: a display unit that listens on an address of its own speaks from it too.
    bool Connect(const std::string& address, uint16_t port, const std::string& localAddress = {});
    // Writes all the bytes; false on an error or when the peer takes nothing within the send time-out.
    bool SendAll(const void* data, size_t length);
    // Exactly 1500 resp. 880 bytes; a record of another size is refused. On success the byte count grows
    // by the record's size and the last-send time becomes now.
    bool SendLongRecord(const CommandRecord& record);
    bool SendShortRecord(const CommandRecord& record);
    void Close();

    bool IsConnected() const { return m_socket >= 0; }
    // The local IPv4 address of the connected socket as dotted text (the address the peer sees); empty
    // when not connected.
    std::string LocalAddress() const;
    int32_t BytesSent() const { return m_bytesSent; }
    std::time_t LastSend() const { return m_lastSend; }
    const std::string& LastError() const { return m_error; }

private:
    bool SendRecord(const CommandRecord& record, size_t size);
    bool Fail(const std::string& what);

    int m_socket = -1;
    int32_t m_bytesSent = 0;
    std::time_t m_lastSend = 0;
    int m_connectTimeout_ms = kDefaultConnectTimeout_ms;
    int m_sendTimeout_ms = kDefaultSendTimeout_ms;
    std::string m_error;
};
