#include "CommandReceiver.h"
#include "PlayerLauncher.h"
#include "Prompt.h"
#include "RuntimeFolder.h"
#include "SchedulePreview.h"
#include "WindowClasses.h"
#include "WindowEndpoint.h"
#include "ScopedEnv.h"
#include "ScreenChecks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <future>

namespace {

class FakeLauncher : public PlayerLauncher {
public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& workingFolder,
               std::string* error) override
    {
        started.push_back(program);
        args = arguments;
        folder = workingFolder;
        if (fail && error)
            *error = "no such program";
        return !fail;
    }
    bool fail = false;
    std::vector<std::string> started;
    std::vector<std::string> args;
    std::string folder;
};

struct Got {
    uint32_t code;
    int32_t zone;
    ZoneRect rect;
    int32_t topMost;
    std::string picture;
    size_t size;
};

class SchedulePreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ::setenv(ipc::kRuntimeFolderVariable, m_dir.path().toStdString().c_str(), 1);
        m_player.SetCommandHandler([this](uint32_t code, const CommandRecordView& r) {
            m_got.push_back({code, r.PartitionId(), r.Zone(), r.Int(field::TopMost), r.Text(field::Picture), r.Size()});
        });
        ASSERT_TRUE(m_player.Open());
    }
    void TearDown() override { ::unsetenv(ipc::kRuntimeFolderVariable); }

    // Runs the preview on another thread, as the manager's GUI thread of its own, while this thread
    // serves the test player.
    PreviewResult RunPreview(const ScheduleSlotMap& slotMap, const std::string& key)
    {
        PlayerSchedulePreview preview("/opt/base", m_prompt, m_launcher, [this](int ms) {
            m_waits.push_back(ms);
            // The player opens its window after this many pauses (on the test player's own thread).
            if (m_opensAfter > 0 && int(m_waits.size()) == m_opensAfter)
                QMetaObject::invokeMethod(
                    &m_opener, [this] { ASSERT_TRUE(m_player.Open()); }, Qt::BlockingQueuedConnection);
        });
        auto future = std::async(std::launch::async, [&] { return preview.Preview(slotMap, key); });
        screentest::waitUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                              20000);
        return future.get();
    }

    static ScheduleEntry Item(const std::string& type, const std::string& picture, int marked)
    {
        ScheduleEntry e;
        e.strContentType = type;
        e.strFgPic = picture;
        e.strVideoFile = "/media/clip.mp4";
        e.strWebSite = "https://example.org/feed.xml";
        e.bPreviewItem = marked;
        return e;
    }

    static std::string Key() { return "2026/03/01 08:00:002026/03/01 09:00:00"; }

    // A slot with a video in zone 1, two pictures in zone 2 (the second marked), an RSS feed in
    // zone 3, nothing in zone 4 and an item of an unknown type in zone 5.
    static ScheduleSlotMap Slots(int zoneCount)
    {
        auto slot = std::make_unique<ScheduleTimeSlot>();
        slot->SetRange(DateTime::FromParts(2026, 3, 1, 8, 0, 0), DateTime::FromParts(2026, 3, 1, 9, 0, 0));
        slot->iNoOfParition = zoneCount;
        for (int z = 1; z <= 12; ++z)
            slot->SetZoneRect(z, {z * 10, z * 20, z * 10 + 100, z * 20 + 50});
        slot->bTopMost[1] = 2;
        slot->zoneItems[0].Add(Item("2", "", 1));
        slot->zoneItems[1].Add(Item("0", "/media/first.jpg", 0));
        slot->zoneItems[1].Add(Item("0", "/media/second.jpg", 1));
        slot->zoneItems[2].Add(Item("8", "", 1));
        slot->zoneItems[4].Add(Item("", "", 1));
        slot->zoneItems[5].Add(Item("0", "/media/zone6.jpg", 1));
        ScheduleSlotMap map;
        map[slot->Key()] = std::move(slot);
        return map;
    }

    QTemporaryDir m_dir;
    CommandReceiver m_player{kPlayerWindowClass};
    ScriptedPrompt m_prompt;
    FakeLauncher m_launcher;
    std::vector<int> m_waits;
    std::vector<Got> m_got;
    int m_opensAfter = 0;
    QObject m_opener;
};

TEST_F(SchedulePreviewTest, SendsTheMarkedItemOfEveryZoneWithItsPauses)
{
    const ScheduleSlotMap slotMap = Slots(5);
    const PreviewResult r = RunPreview(slotMap, Key());
    EXPECT_EQ(r.outcome, PreviewOutcome::Sent);
    EXPECT_EQ(r.recordsSent, 3);
    EXPECT_EQ(m_launcher.started, (std::vector<std::string>{"/opt/base/Sorvik"}));
    EXPECT_EQ(m_launcher.args, (std::vector<std::string>{"MyChildProcess"}));
    EXPECT_EQ(m_launcher.folder, "/opt/base");
    // The player's window is there at once: no pause before the first record.
    EXPECT_EQ(m_waits, (std::vector<int>{800, 100}));
    EXPECT_TRUE(m_prompt.AskedList().empty());

    ASSERT_EQ(m_got.size(), 3u);
    EXPECT_EQ(m_got[0].code, CMD_PLAY_VIDEO);
    EXPECT_EQ(m_got[0].zone, 1);
    EXPECT_EQ(m_got[0].size, 1204u);
    EXPECT_EQ(m_got[1].code, CMD_SHOW_IMAGE);
    EXPECT_EQ(m_got[1].zone, 2);
    EXPECT_EQ(m_got[1].picture, "/media/second.jpg");
    EXPECT_EQ(m_got[1].rect, (ZoneRect{20, 40, 120, 90}));
    EXPECT_EQ(m_got[1].topMost, 2);
    EXPECT_EQ(m_got[2].code, CMD_SHOW_RSS_FEED);
    EXPECT_EQ(m_got[2].zone, 3);
}

TEST_F(SchedulePreviewTest, ZoneCountLimitsTheZonesSent)
{
    EXPECT_EQ(RunPreview(Slots(0), Key()).recordsSent, 0);
    EXPECT_TRUE(m_got.empty());
    EXPECT_EQ(m_launcher.started.size(), 1u);
    // A zone count beyond twelve reads no zone that does not exist.
    EXPECT_EQ(RunPreview(Slots(40), Key()).recordsSent, 4);
}

TEST_F(SchedulePreviewTest, RunningSchedulerRefusesThePreview)
{
    ipc::WindowEndpoint scheduler(kSchedulerWindowClass);
    ASSERT_TRUE(scheduler.Open());
    const PreviewResult r = RunPreview(Slots(3), Key());
    EXPECT_EQ(r.outcome, PreviewOutcome::SchedulerRunning);
    EXPECT_TRUE(m_launcher.started.empty());
    EXPECT_TRUE(m_got.empty());
    EXPECT_EQ(m_prompt.LastText(), "Quillot is running, please close it before preview");
}

TEST_F(SchedulePreviewTest, ASchedulerOfAnotherFolderRefusesThePreviewToo)
{
    // The manager's windows belong to its base folder, a scheduler's to its scheduler folder.
    ipc::WindowEndpoint scheduler(kSchedulerWindowClass);
    {
        ScopedEnv asScheduler(ipc::kEndpointOwnerVariable,
                              ipc::EndpointOwnerTag("/srv/signage/Quillot Single Version"));
        ASSERT_TRUE(scheduler.Open());
    }
    ScopedEnv asManager(ipc::kEndpointOwnerVariable, ipc::EndpointOwnerTag("/srv/signage/Brivane Single Version"));
    const PreviewResult r = RunPreview(Slots(3), Key());
    EXPECT_EQ(r.outcome, PreviewOutcome::SchedulerRunning);
    EXPECT_TRUE(m_launcher.started.empty());
    EXPECT_EQ(m_prompt.LastText(), "Quillot is running, please close it before preview");
}

TEST_F(SchedulePreviewTest, FailedPlayerStartIsReportedAndNothingIsSent)
{
    m_launcher.fail = true;
    const PreviewResult r = RunPreview(Slots(3), Key());
    EXPECT_EQ(r.outcome, PreviewOutcome::PlayerNotStarted);
    EXPECT_TRUE(m_got.empty());
    EXPECT_TRUE(m_waits.empty());
    ASSERT_EQ(m_prompt.AskedList().size(), 1u);
    EXPECT_NE(m_prompt.LastText().find("no such program"), std::string::npos);
}

TEST_F(SchedulePreviewTest, UnknownSlotStartsThePlayerAndSendsNothing)
{
    const PreviewResult r = RunPreview(Slots(3), "2026/03/01 10:00:002026/03/01 11:00:00");
    EXPECT_EQ(r.outcome, PreviewOutcome::NoSlot);
    EXPECT_EQ(m_launcher.started.size(), 1u);
    EXPECT_TRUE(m_waits.empty());
    EXPECT_TRUE(m_got.empty());
}

// A player slow to open its window (a busy machine) still gets the records; one that never opens it is
// reported after the limit, and nothing is sent.
TEST_F(SchedulePreviewTest, TheRecordsWaitForThePlayersWindow)
{
    m_player.Close();
    m_opensAfter = 35;
    const PreviewResult late = RunPreview(Slots(5), Key());
    EXPECT_EQ(late.outcome, PreviewOutcome::Sent);
    EXPECT_EQ(late.recordsSent, 3);
    EXPECT_EQ(m_got.size(), 3u);
    std::vector<int> pauses(35, PlayerSchedulePreview::kPlayerPoll_ms);
    pauses.insert(pauses.end(), {800, 100});
    EXPECT_EQ(m_waits, pauses);
    EXPECT_TRUE(m_prompt.AskedList().empty());

    m_player.Close();
    m_opensAfter = 0;
    m_waits.clear();
    m_got.clear();
    const PreviewResult never = RunPreview(Slots(5), Key());
    EXPECT_EQ(never.outcome, PreviewOutcome::PlayerNotStarted);
    EXPECT_EQ(never.recordsSent, 0);
    EXPECT_TRUE(m_got.empty());
    EXPECT_EQ(m_waits.size(),
              size_t(PlayerSchedulePreview::kPlayerStartLimit_ms / PlayerSchedulePreview::kPlayerPoll_ms));
    EXPECT_EQ(m_prompt.LastText(), "The player could not be started: its window did not open within 20 seconds.");
}

// In the manager the preview runs on the window's thread: while the player opens its window the event loop
// keeps turning (the manager draws itself; here the test player opens on a timer of that thread).
TEST_F(SchedulePreviewTest, WaitingForThePlayerKeepsTheWindowsEventLoopTurning)
{
    m_player.Close();
    PlayerSchedulePreview preview("/opt/base", m_prompt, m_launcher);
    QTimer::singleShot(300, &m_opener, [this] { ASSERT_TRUE(m_player.Open()); });
    QElapsedTimer took;
    took.start();
    // No slot of that key: nothing is sent (a record to a player on this same thread would wait for it).
    const PreviewResult result = preview.Preview(Slots(5), "no such slot");
    EXPECT_EQ(result.outcome, PreviewOutcome::NoSlot);
    EXPECT_LT(took.elapsed(), PlayerSchedulePreview::kPlayerStartLimit_ms / 2);
    EXPECT_TRUE(m_prompt.AskedList().empty());
}

} // namespace
