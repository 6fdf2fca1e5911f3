#pragma once
// The network source filter (see INetworkSourceControl.h). Connect opens the UDP port at once; a
// receiver thread then waits for the transport stream, learns its streams, creates the output pins
// ("Video": RGB32 at the stream's picture size; "Audio": 16-bit PCM, at most two channels) and
// reports NETSOURCE_FLOWING; silence for the time-out, or a broken stream, reports NETSOURCE_LOST
// once and ends the thread. Samples carry no time stamps: a live picture is shown as it arrives.
#include "INetworkSourceControl.h"
#include "Source.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVFrame;

class CNetworkVideoPin;
class CNetworkAudioPin;
class NetworkReceiver;

class CNetworkSource final : public media::CSource, public INetworkSourceControl {
public:
    CNetworkSource(com::IUnknown* outer, com::HRESULT* hr);
    ~CNetworkSource() override;

    com::HRESULT QueryInterface(com::REFIID riid, void** ppv) override
    {
        return NonDelegatingQueryInterface(riid, ppv);
    }
    com::ULONG AddRef() override { return NonDelegatingAddRef(); }
    com::ULONG Release() override { return NonDelegatingRelease(); }
    com::HRESULT NonDelegatingQueryInterface(com::REFIID riid, void** ppv) override;
    static com::CUnknown* CreateInstance(com::IUnknown* outer, com::HRESULT* hr);

    // INetworkSourceControl
    com::HRESULT Connect(uint32_t address, int32_t port) override;
    com::HRESULT Disconnect() override;
    com::HRESULT SetCallback(MediaSourceCallbackBase* callback) override;
    com::HRESULT SetTimeout(int32_t seconds) override;

    // The address text the filter reads from ("udp://a.b.c.d:port?..."), for logs and tests.
    std::string Url() const;
    static std::string AddressText(uint32_t address);

private:
    friend class NetworkReceiver;
    friend class CNetworkVideoPin;
    friend class CNetworkAudioPin;

    // Called by the receiver thread.
    void OnStreamKnown(int width, int height, int64_t frameDuration_100ns, int channels, int rate);
    void Report(int32_t event);

    mutable std::mutex m_controlLock; // Connect, Disconnect, callback
    MediaSourceCallbackBase* m_callback = nullptr;
    std::atomic<int32_t> m_timeout_s{5};
    std::string m_url;
    std::unique_ptr<NetworkReceiver> m_receiver;
    std::atomic<bool> m_lostReported{false};
    bool m_active = false; // connected and not yet told to disconnect

    // Pins, created once the stream is known and kept for the filter's life (the filter owns them).
    CNetworkVideoPin* m_video = nullptr;
    CNetworkAudioPin* m_audio = nullptr;
    std::shared_ptr<struct NetworkQueues> m_queues;
};
