#pragma once
// The network source filter and its control interface: the player's video window connects it to an
// IPv4 address and port, hands it a callback, and hears from it through two event codes. The filter
// reads an MPEG transport stream sent over UDP to that address and port (a multicast group is joined;
// a unicast address is received on this machine's port) and pushes RGB32 video and PCM audio.
#include "Unknown.h"

#include <cstdint>

inline constexpr com::CLSID CLSID_NetworkSource = com::guid("20E68910-E357-471B-9CB5-73FFF71C626E");

// The port a record's 0 stands for: the usual port of MPEG-TS over UDP.
inline constexpr int32_t kDefaultStreamPort = 1234;

// Events the filter reports through the callback.
enum NetworkSourceEvent : int32_t {
    NETSOURCE_FLOWING = 3, // the stream is known and its pictures are coming
    NETSOURCE_LOST = 4,    // no stream within the time-out, or the stream stopped or broke
};

// The callback the host registers. Notify may be called on any thread of the filter; the host's
// implementation only posts a message.
class MediaSourceCallbackBase {
public:
    virtual ~MediaSourceCallbackBase() = default;
    virtual void Notify(int32_t event) = 0;
};

class INetworkSourceControl : public com::IUnknown {
public:
    static constexpr com::IID iid = com::guid("3954792A-C551-49BF-9BA9-552AE56567FF");
    // Starts receiving from the address (host order: a.b.c.d is a << 24 | b << 16 | c << 8 | d) and
    // port (0: kDefaultStreamPort). Fails when the port cannot be opened; the stream itself is awaited
    // on the filter's own thread, which reports NETSOURCE_FLOWING or NETSOURCE_LOST.
    virtual com::HRESULT Connect(uint32_t address, int32_t port) = 0;
    // Stops receiving; no event follows.
    virtual com::HRESULT Disconnect() = 0;
    // The callback for the events (not owned; the host keeps it alive until Disconnect).
    virtual com::HRESULT SetCallback(MediaSourceCallbackBase* callback) = 0;
    // Seconds without data after which the stream counts as lost (also the wait for the first data).
    virtual com::HRESULT SetTimeout(int32_t seconds) = 0;

protected:
    ~INetworkSourceControl() = default;
};

inline constexpr com::IID IID_INetworkSourceControl = INetworkSourceControl::iid;

// Makes the filter creatable by its class identifier in this process.
void RegisterNetworkSource();
