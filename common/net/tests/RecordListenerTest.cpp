// The listener of the command records: what it hands to a program's endpoint, what it drops, and that a
// slow peer never holds up the next one.
#include "CommandReceiver.h"
#include "IdleFlood.h"
#include "LongRecords.h"
#include "RecordListener.h"
#include "RuntimeFolder.h"
#include "ScopedEnv.h"
#include "ScreenChecks.h"
#include "ShortRecords.h"
#include "UnitCommandClient.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr const char* kClass = "ListenerTestClass";
constexpr uint32_t kShortMessage = 0x10; // WM_USER + n
constexpr uint32_t kLongMessage = 0x11;

struct Handed {
    uint32_t message;
    std::vector<uint8_t> bytes;
};

// A raw peer: connects from `from` and writes what it is given; the connection stays until it goes.
class RawPeer {
public:
    RawPeer(uint16_t port, const char* from = "127.0.0.1")
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawPeer() { ::close(m_fd); }
    bool Connected() const { return m_connected; }
    void Write(const std::vector<uint8_t>& bytes) { ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

private:
    int m_fd = -1;
    bool m_connected = false;
};

std::vector<uint8_t> Bytes(const CommandRecord& r) { return r.Bytes(); }

class RecordListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_receiver.AcceptUserMessage(kShortMessage, ShortCommandRecordSize);
        m_receiver.AcceptUserMessage(kLongMessage, LongCommandRecordSize);
        m_receiver.SetUserMessageHandler([this](uint32_t message, const CommandRecordView& record) -> int64_t {
            m_handed.push_back({message - 0x400, std::vector<uint8_t>(record.Data(), record.Data() + record.Size())});
            return 0;
        });
        std::string error;
        ASSERT_TRUE(m_receiver.Open(&error)) << error;
    }
    void TearDown() override { m_receiver.Close(); }

    // A listener for the stop and ad-hoc records on a free loopback port.
    std::unique_ptr<RecordListener> Listen(int readTimeout_ms = RecordListener::kDefaultReadTimeout_ms,
                                           RecordListener::SenderRule rule = {})
    {
        auto listener = std::make_unique<RecordListener>("test records", kClass);
        listener->Accept(CMD_STOP_ZONE, ShortCommandRecordSize, kShortMessage);
        listener->Accept(CMD_SHOW_TEXT, LongCommandRecordSize, kLongMessage);
        listener->SetReadTimeout(readTimeout_ms);
        listener->SetSenderRule(std::move(rule));
        std::string error;
        EXPECT_TRUE(listener->Start("127.0.0.1", 0, &error)) << error;
        EXPECT_NE(listener->Port(), 0);
        return listener;
    }

    QTemporaryDir m_dir;
    ScopedEnv m_ipc{ipc::kRuntimeFolderVariable, m_dir.path().toStdString()};
    CommandReceiver m_receiver{kClass};
    std::vector<Handed> m_handed;
};

AdHocTextFields Message()
{
    AdHocTextFields f;
    f.zone = 13;
    f.text = "Doors close at six";
    f.duration_s = 30;
    return f;
}

} // namespace

TEST_F(RecordListenerTest, WholeRecordsReachTheEndpointAsTheirUserMessagesWhileTheSenderStaysConnected)
{
    const auto listener = Listen();
    // The timed upload keeps its client connected until the next unit: the record goes on at once.
    UnitCommandClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener->Port())) << client.LastError();
    ASSERT_TRUE(client.SendShortRecord(BuildStopZone(3)));
    ASSERT_TRUE(screentest::waitUntil([&] { return m_handed.size() == 1; }));
    ASSERT_TRUE(client.Connect("127.0.0.1", listener->Port())) << client.LastError();
    ASSERT_TRUE(client.SendLongRecord(BuildAdHocShowText(Message())));
    ASSERT_TRUE(screentest::waitUntil([&] { return m_handed.size() == 2; }));

    EXPECT_EQ(m_handed[0].message, kShortMessage);
    EXPECT_EQ(m_handed[0].bytes, Bytes(BuildStopZone(3)));
    EXPECT_EQ(m_handed[1].message, kLongMessage);
    EXPECT_EQ(m_handed[1].bytes, Bytes(BuildAdHocShowText(Message())));
    EXPECT_TRUE(screentest::waitUntil([&] { return listener->Handed() == 2; }));
    EXPECT_EQ(listener->Dropped(), 0u);
}

TEST_F(RecordListenerTest, MalformedRecordsAreDroppedAndTheNextGoodOneStillArrives)
{
    const auto listener = Listen();
    std::vector<uint8_t> wrongMagic = Bytes(BuildStopZone(1));
    wrongMagic[0] = 0;
    std::vector<uint8_t> longer = Bytes(BuildStopZone(1));
    longer.resize(ShortCommandRecordSize + 20, 0x41);
    std::vector<uint8_t> cut = Bytes(BuildAdHocShowText(Message()));
    cut.resize(ShortCommandRecordSize); // a long record that ends at the short size
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason; // part of the logged reason
    } cases[] = {
        {"wrong magic", wrongMagic, "no record magic"},
        {"code not taken", Bytes(BuildUnitUnregister("Hall", "127.0.0.1")), "not taken here"},
        {"longer than its size", longer, "longer than"},
        {"ends early", cut, "ended after 880 of 1500"},
        {"head cut", {0xCE, 0xFA, 0xBE}, "ended after 3 of 8"},
    };
    uint64_t dropped = 0;
    for (const Case& c : cases) {
        {
            RawPeer peer(listener->Port());
            ASSERT_TRUE(peer.Connected()) << c.what;
            peer.Write(c.bytes);
        } // the peer ends its connection
        ++dropped;
        ASSERT_TRUE(screentest::waitUntil([&] { return listener->Dropped() == dropped; })) << c.what;
        EXPECT_NE(listener->LastDropReason().find(c.reason), std::string::npos)
            << c.what << ": " << listener->LastDropReason();
    }
    RawPeer good(listener->Port());
    good.Write(Bytes(BuildStopZone(7)));
    ASSERT_TRUE(screentest::waitUntil([&] { return m_handed.size() == 1; }));
    EXPECT_EQ(m_handed[0].bytes, Bytes(BuildStopZone(7)));
    EXPECT_EQ(listener->Dropped(), dropped);
}

TEST_F(RecordListenerTest, ASilentPeerDoesNotHoldUpTheNextConnection)
{
    // Far longer than the test waits: the good record cannot be waiting for the silent peer's end.
    const auto listener = Listen(600000);
    RawPeer silent(listener->Port());
    silent.Write({0xCE, 0xFA, 0xBE, 0xBA, 0x15, 0x00, 0x01, 0x00}); // a head, then nothing
    RawPeer good(listener->Port());
    good.Write(Bytes(BuildStopZone(2)));
    ASSERT_TRUE(screentest::waitUntil([&] { return m_handed.size() == 1; }));
    EXPECT_EQ(m_handed[0].bytes, Bytes(BuildStopZone(2)));
    EXPECT_EQ(listener->Dropped(), 0u);
}

TEST_F(RecordListenerTest, ASilentPeerIsDroppedAfterTheReadTimeOut)
{
    const auto listener = Listen(200);
    RawPeer silent(listener->Port());
    silent.Write({0xCE, 0xFA, 0xBE, 0xBA}); // half a head, then nothing; the connection stays
    ASSERT_TRUE(screentest::waitUntil([&] { return listener->Dropped() == 1; }));
    EXPECT_NE(listener->LastDropReason().find("no whole record within 200 ms (4 bytes came)"), std::string::npos)
        << listener->LastDropReason();
    EXPECT_TRUE(m_handed.empty());
}

TEST_F(RecordListenerTest, TheSenderRuleDecidesWhoMaySend)
{
    const auto listener = Listen(RecordListener::kDefaultReadTimeout_ms,
                                 [](const std::string& peer, const CommandRecordView&) -> std::string {
                                     return peer == "127.0.0.2" ? "" : peer + " is not the manager";
                                 });
    UnitCommandClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener->Port()));
    ASSERT_TRUE(client.SendShortRecord(BuildStopZone(4)));
    ASSERT_TRUE(screentest::waitUntil([&] { return listener->Dropped() == 1; }));
    EXPECT_NE(listener->LastDropReason().find("refused: 127.0.0.1 is not the manager"), std::string::npos)
        << listener->LastDropReason();

    // The same record from the allowed address, the client's connection leaving from it.
    ASSERT_TRUE(client.Connect("127.0.0.1", listener->Port(), "127.0.0.2")) << client.LastError();
    EXPECT_EQ(client.LocalAddress(), "127.0.0.2");
    ASSERT_TRUE(client.SendShortRecord(BuildStopZone(5)));
    ASSERT_TRUE(screentest::waitUntil([&] { return m_handed.size() == 1; }));
    EXPECT_EQ(m_handed[0].bytes, Bytes(BuildStopZone(5)));
}

TEST_F(RecordListenerTest, ATakenPortOrABadAddressIsReportedAndNothingListens)
{
    const auto first = Listen();
    RecordListener second("test records", kClass);
    std::string error;
    EXPECT_FALSE(second.Start("127.0.0.1", first->Port(), &error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_FALSE(second.IsListening());
    EXPECT_FALSE(second.Start("localhost", 0, &error));
    EXPECT_NE(error.find("not a dotted IPv4 address"), std::string::npos) << error;
    // The first goes on.
    RawPeer peer(first->Port());
    peer.Write(Bytes(BuildStopZone(6)));
    EXPECT_TRUE(screentest::waitUntil([&] { return m_handed.size() == 1; }));
}

TEST(ListenPlaceTest, SettingsGiveAnAddressAndAPortOrSayWhyNot)
{
    const ListenPlace defaults{"0.0.0.0", 7000};
    struct Case {
        const char* address;
        const char* port;
        const char* place; // empty: refused
    } cases[] = {
        {"", "", "0.0.0.0:7000"}, {"127.0.0.2", "", "127.0.0.2:7000"},
        {"", "0", "0.0.0.0:0"},   {"10.0.0.1", "65535", "10.0.0.1:65535"},
        {"lobby", "", ""},        {"", "65536", ""},
        {"", "70a", ""},          {"", "-1", ""},
        {"1.2.3", "", ""},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto place = ParseListenPlace(c.address, c.port, defaults, &error);
        if (*c.place) {
            ASSERT_TRUE(place) << c.address << " " << c.port << ": " << error;
            EXPECT_EQ(ToText(*place), c.place);
        } else {
            EXPECT_FALSE(place) << c.address << " " << c.port;
            EXPECT_FALSE(error.empty());
        }
    }
}

namespace {

// The listener's log lines, as they come from its threads.
class ListenerLog {
public:
    ListenerLog() { s_current = this, m_previous = qInstallMessageHandler(&ListenerLog::Handle); }
    ~ListenerLog()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtWarningMsg && context.category && std::string(context.category) == "suite.net.listener") {
            std::lock_guard lock(s_current->m_mutex);
            s_current->m_lines.push_back(text.toStdString());
        }
    }
    static inline ListenerLog* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace

// One host keeps hundreds of idle connections open, far more than the listener reads at once, while
// another sends its records: every record arrives, only incomplete connections go, and the log sums the
// drops up (with their count, why and who) instead of a line for each.
TEST_F(RecordListenerTest, AFloodOfIdleConnectionsLosesNoRecordAndIsSummedUpInTheLog)
{
    ListenerLog log;
    auto listener = std::make_unique<RecordListener>("test records", kClass);
    listener->Accept(CMD_STOP_ZONE, ShortCommandRecordSize, kShortMessage);
    listener->SetDropSummaryInterval(300);
    ASSERT_TRUE(listener->Start("127.0.0.1", 0));
    const uint16_t port = listener->Port();

    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        std::deque<std::unique_ptr<RawPeer>> open;
        while (flooding) {
            open.push_back(std::make_unique<RawPeer>(port, "127.0.0.3"));
            if (open.size() > 400)
                open.pop_front();
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the flood's pace
        }
    });
    const bool crowded = screentest::waitUntil([&] { return listener->Dropped() > 100; });
    constexpr int kRecords = 40;
    for (int i = 0; i < kRecords && crowded; ++i) {
        UnitCommandClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port, "127.0.0.2")) << client.LastError();
        ASSERT_TRUE(client.SendShortRecord(BuildStopZone(i % 14)));
        screentest::waitForEvents(20); // the records come among the flood's connections
    }
    const bool allHanded = screentest::waitUntil([&] { return m_handed.size() == kRecords; });
    flooding = false;
    flood.join();
    ASSERT_TRUE(crowded) << "the flood never filled the listener";
    EXPECT_TRUE(allHanded) << m_handed.size() << " of " << kRecords << " records arrived";
    for (size_t i = 0; i < m_handed.size(); ++i)
        EXPECT_EQ(m_handed[i].bytes, Bytes(BuildStopZone(int(i) % 14))) << i;

    // The log: the first drop on its own, then summaries that count them and name the flooding host.
    ASSERT_TRUE(screentest::waitUntil([&] {
        const auto lines = log.Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("more records dropped") != std::string::npos; });
    }));
    const uint64_t dropped = listener->Dropped();
    listener->Stop();
    const auto lines = log.Lines();
    size_t dropLines = 0;
    for (const std::string& l : lines)
        if (l.find("dropped") != std::string::npos) {
            ++dropLines;
            EXPECT_EQ(l.find("127.0.0.2"), std::string::npos) << "a record of the real sender was dropped: " << l;
        }
    EXPECT_LT(dropLines * 20, dropped) << dropLines << " lines for " << dropped << " drops";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("incomplete at too many connections") != std::string::npos &&
               l.find("from 127.0.0.3") != std::string::npos;
    })) << ::testing::PrintToString(lines);
}

// A host that sends many records at once holds up another host's record by one record at most: the
// senders take turns at the endpoint, and nothing is dropped while they wait.
TEST_F(RecordListenerTest, SendersTakeTurnsAtTheEndpoint)
{
    m_receiver.SetUserMessageHandler([this](uint32_t message, const CommandRecordView& record) -> int64_t {
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // an endpoint with work to do
        m_handed.push_back({message - 0x400, std::vector<uint8_t>(record.Data(), record.Data() + record.Size())});
        return 0;
    });
    const auto listener = Listen();
    constexpr int kFlood = 300;
    for (int i = 0; i < kFlood; ++i) {
        UnitCommandClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", listener->Port(), "127.0.0.3")) << client.LastError();
        ASSERT_TRUE(client.SendShortRecord(BuildStopZone(1)));
    }
    UnitCommandClient other;
    ASSERT_TRUE(other.Connect("127.0.0.1", listener->Port(), "127.0.0.2")) << other.LastError();
    ASSERT_TRUE(other.SendShortRecord(BuildStopZone(7)));
    ASSERT_TRUE(screentest::waitUntil([&] { return m_handed.size() == kFlood + 1; }, 30000)) << m_handed.size();
    const auto at = std::find_if(m_handed.begin(), m_handed.end(),
                                 [](const Handed& h) { return h.bytes == Bytes(BuildStopZone(7)); });
    ASSERT_NE(at, m_handed.end());
    // It went in at the next turn after it came: long before the flood's last record.
    EXPECT_LT(at - m_handed.begin(), kFlood / 2) << "handed as record " << (at - m_handed.begin());
    EXPECT_EQ(listener->Dropped(), 0u) << listener->LastDropReason();
}

// While the endpoint takes nothing, the listener still takes connections: one host's records filling the
// hand-over and a flood of idle connections past the kernel's queue of connections shut no other sender
// out. The surplus of the host with the most waiting goes, its newest first; the other sender's record
// is handed at its turn once the endpoint takes again.
TEST_F(RecordListenerTest, AFullHandOverShutsNoOtherSenderOut)
{
    const auto listener = Listen();
    // The flooding host stops zones 0-6, the other sender zone 9.
    const uint16_t port = listener->Port();
    // The endpoint runs on this thread: it takes nothing while the test lets no events run, so these waits
    // let none run (bounded well within the hand-over's time bound, after which the record being handed
    // would go).
    const auto waitWithoutEvents = [](const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(suitetest::WaitBound_ms(1000));
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    constexpr size_t kOver = 40;
    constexpr size_t kMany = RecordListener::kMaxWaiting + kOver;
    for (size_t i = 0; i < kMany; ++i) {
        UnitCommandClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port, "127.0.0.3")) << i << ": " << client.LastError();
        ASSERT_TRUE(client.SendShortRecord(BuildStopZone(int(i % 7)))) << i << ": " << client.LastError();
    }
    // The listener reads them all: the first is being handed, the hand-over fills, the rest is shed.
    ASSERT_TRUE(waitWithoutEvents([&] { return listener->Shed() >= kOver - 1; }))
        << listener->Shed() << " of the flooding host's " << kOver - 1 << " surplus records shed";
    // Idle connections, started without waiting for them, many more than the kernel queues for the port.
    IdleFlood idle(port, "127.0.0.4", std::chrono::microseconds(100), false);
    // The flood gets past what the kernel keeps for a listener that takes nothing (SOMAXCONN, 4096 here).
    const bool pastTheQueue = waitWithoutEvents([&] { return idle.Started() > 6000; });
    UnitCommandClient other;
    const bool connected = other.Connect("127.0.0.1", port, "127.0.0.2");
    const std::string connectError = other.LastError();
    const bool sent = connected && other.SendShortRecord(BuildStopZone(9));
    // Its record is read and goes in: the flooding host's newest waiting one goes for it.
    const bool read = sent && waitWithoutEvents([&] { return listener->Shed() >= kOver; });
    idle.Stop();
    ASSERT_TRUE(pastTheQueue) << idle.Started() << " idle connections started";
    ASSERT_TRUE(connected) << "another sender could not connect beside the flood: " << connectError;
    ASSERT_TRUE(sent) << other.LastError();
    ASSERT_TRUE(read) << "the other sender's record was not read: " << listener->Shed() << " shed";
    // The endpoint takes again: every record that waited is handed, the other sender's among the first.
    const bool handed = screentest::waitUntil([&] {
        return std::any_of(m_handed.begin(), m_handed.end(),
                           [](const Handed& h) { return h.bytes == Bytes(BuildStopZone(9)); }) &&
               m_handed.size() + listener->Shed() >= kMany + 1;
    });
    ASSERT_TRUE(handed) << m_handed.size() << " handed, " << listener->Shed() << " shed of " << kMany + 1;
    const auto at = std::find_if(m_handed.begin(), m_handed.end(),
                                 [](const Handed& h) { return h.bytes == Bytes(BuildStopZone(9)); });
    EXPECT_LT(at - m_handed.begin(), 4) << "handed as record " << (at - m_handed.begin());
    // What went was the flooding host's surplus, its newest: the records handed from it are its first, in order.
    EXPECT_EQ(listener->Shed(), kOver);
    size_t next = 0;
    for (const Handed& h : m_handed)
        if (h.bytes != Bytes(BuildStopZone(9))) {
            EXPECT_EQ(h.bytes, Bytes(BuildStopZone(int(next % 7)))) << "record " << next;
            ++next;
        }
    EXPECT_EQ(next + listener->Shed(), kMany);
}
