// The media window's side of the network source contract, against a stand-in source registered under
// the source's class identifier: the calls it makes, the address value, and the reconnect timer.
#include "Activation.h"
#include "CMediaPreviewWnd.h"
#include "INetworkSourceControl.h"
#include "Source.h"
#include "ZoneTestSupport.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

using namespace zonetest;

namespace {

struct SourceLog {
    std::vector<std::string> calls;
    com::HRESULT connectResult = com::S_OK;
    MediaSourceCallbackBase* callback = nullptr;
};
// The fake is built through the class registry, not by the test, so it cannot take the log in its
// constructor; each SetUp points this at the fixture's log before any source is made.
SourceLog* g_log = nullptr;

// Stands in for the network source: every control call is appended to the shared log in order, and
// Connect returns whatever result the test put in the log.
class FakeNetworkSource final : public media::CSource, public INetworkSourceControl {
public:
    FakeNetworkSource(com::IUnknown* outer, com::HRESULT* hr)
        : CSource("fake network source", outer, CLSID_NetworkSource, hr)
    {}
    com::HRESULT QueryInterface(com::REFIID riid, void** ppv) override
    {
        return NonDelegatingQueryInterface(riid, ppv);
    }
    com::ULONG AddRef() override { return NonDelegatingAddRef(); }
    com::ULONG Release() override { return NonDelegatingRelease(); }
    com::HRESULT NonDelegatingQueryInterface(com::REFIID riid, void** ppv) override
    {
        // Only the control interface is answered here; every other interface id goes on to
        // CSource's own lookup.
        if (ppv && riid == INetworkSourceControl::iid)
            return com::GetInterface(static_cast<INetworkSourceControl*>(this), ppv);
        return CSource::NonDelegatingQueryInterface(riid, ppv);
    }
    static com::CUnknown* Create(com::IUnknown* outer, com::HRESULT* hr)
    {
        // With nothrow, a failed allocation gives null instead of throwing.
        return new (std::nothrow) FakeNetworkSource(outer, hr);
    }

    com::HRESULT Connect(uint32_t address, int32_t port) override
    {
        g_log->calls.push_back("connect " + std::to_string(address) + " " + std::to_string(port));
        return g_log->connectResult;
    }
    com::HRESULT Disconnect() override
    {
        g_log->calls.push_back("disconnect");
        return com::S_OK;
    }
    com::HRESULT SetCallback(MediaSourceCallbackBase* callback) override
    {
        // A null callback clears the stored pointer but is not logged, so detaching never shows up
        // in the expected call lists.
        if (callback)
            g_log->calls.push_back("callback");
        g_log->callback = callback;
        return com::S_OK;
    }
    com::HRESULT SetTimeout(int32_t seconds) override
    {
        g_log->calls.push_back("timeout " + std::to_string(seconds));
        return com::S_OK;
    }
};

class MediaWindowNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log = &log;
        window.resize(160, 120);
        // Registering under the real class id makes the window build the fake when it opens a
        // network source.
        com::RegisterBuiltinClass(CLSID_NetworkSource, &FakeNetworkSource::Create);
    }
    void TearDown() override
    {
        // Puts the real source back so later tests do not get the fake.
        RegisterNetworkSource(); // the real one again
    }
    SourceLog log;
    sorvik::CMediaPreviewWnd window;
};

} // namespace

TEST_F(MediaWindowNetwork, ConnectsWithTheAddressValueAndPort)
{
    EXPECT_EQ(window.OpenNetworkSource("10.1.2.3", 5004), com::S_OK);
    const uint32_t value = 10u << 24 | 1u << 16 | 2u << 8 | 3u;
    // The order is checked too: the timeout comes before connect, and the callback is set only
    // after connect.
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"timeout 5", "connect " + std::to_string(value) + " 5004", "callback"}));
    EXPECT_NE(log.callback, nullptr);
}

TEST_F(MediaWindowNetwork, EmptyTextAndNamesConnectNothing)
{
    EXPECT_EQ(window.OpenNetworkSource("", 1234), com::S_OK);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_FALSE(window.HasGraph());

    window.reconnectEnabled = 1;
    window.reconnectInterval_s = 5;
    // A host name that is not a dotted address sets the timeout but never connects, and it does
    // not arm the reconnect timer even with reconnect on.
    EXPECT_EQ(window.OpenNetworkSource("streams.example", 1234), com::S_OK);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"timeout 5"}));
    turn(50);
    EXPECT_FALSE(window.ReconnectPending());
}

// The reconnect state machine, as a table of (reconnect on, events in order) → timer armed.
TEST_F(MediaWindowNetwork, ReconnectTimerFollowsTheEvents)
{
    struct Case {
        int reconnect;
        std::vector<int32_t> events;
        bool pending;
    };
    // A loss arms the timer only when reconnect is on, a later flowing event disarms it, and an
    // unknown event such as 7 changes nothing.
    const Case cases[] = {
        {1, {NETSOURCE_LOST}, true},     {1, {NETSOURCE_LOST, NETSOURCE_FLOWING}, false}, {0, {NETSOURCE_LOST}, false},
        {1, {NETSOURCE_FLOWING}, false}, {1, {NETSOURCE_FLOWING, NETSOURCE_LOST}, true},  {1, {7}, false},
    };
    for (const Case& c : cases) {
        // Each case gets a new window, so no timer state carries over from the case before.
        sorvik::CMediaPreviewWnd w;
        w.reconnectEnabled = c.reconnect;
        w.reconnectInterval_s = 5;
        for (int32_t e : c.events)
            w.OnMediaSourceEvent(e);
        EXPECT_EQ(w.ReconnectPending(), c.pending) << c.reconnect << " " << c.events.size();
        if (c.pending) {
            // The interval is set in seconds but the timer is in milliseconds: 5 s gives 5000.
            EXPECT_EQ(w.ReconnectTimerInterval_ms(), 5000);
        }
    }
}

// A refused connection posts the loss itself, so the timer starts; when it fires the window tries again.
TEST_F(MediaWindowNetwork, RefusedConnectionIsRetriedByTheTimer)
{
    log.connectResult = com::E_FAIL;
    window.reconnectEnabled = 1;
    window.reconnectInterval_s = 1;
    EXPECT_EQ(window.OpenNetworkSource("127.0.0.1", 0), com::E_FAIL);
    // The loss is posted rather than handled at once, so the timer is polled for up to 2000 ms
    // instead of checked straight away.
    ASSERT_TRUE(waitUntil([&] { return window.ReconnectPending(); }, 2000));
    log.connectResult = com::S_OK;
    log.calls.clear();
    // The handler is called directly, so the test does not wait the full one-second interval.
    window.OnReconnectTimer();
    EXPECT_FALSE(window.ReconnectPending());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"disconnect", "timeout 5", "connect 2130706433 0", "callback"}));
}
