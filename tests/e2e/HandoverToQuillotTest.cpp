// A schedule handed over into a fresh scheduler folder and played by the real Quillot process against a
// test receiver standing in for the player: the records arrive in order, each when its window opens.
#include "LocalDateTime.h"
#include "CommandReceiver.h"
#include "FileText.h"
#include "LastScheduleIni.h"
#include "MessageSender.h"
#include "QuillotOffscreen.h"
#include "RuntimeFolder.h"
#include "CDatabaseHelper.h"
#include "ScheduleHandoverCommand.h"
#include "SchedulerFolder.h"
#include "SuitePaths.h"
#include "TempBaseFolder.h"
#include "WindowClasses.h"
#include "ScreenChecks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Arrival {
    uint32_t code;
    std::vector<uint8_t> bytes;
    int64_t at_ms; // since the epoch
    CommandRecordView View() const { return {bytes.data(), bytes.size()}; }
};

void ProcessEventsUntil(int64_t until_ms)
{
    while (QDateTime::currentMSecsSinceEpoch() < until_ms)
        screentest::waitForEvents(20);
}

} // namespace

TEST(EndToEndTest, HandedOverSchedulePlaysFromQuillotInOrderAndOnTime)
{
    QTemporaryDir ipcDir;
    ASSERT_TRUE(ipcDir.isValid());
    ::setenv(ipc::kRuntimeFolderVariable, ipcDir.path().toStdString().c_str(), 1);

    // The manager's side: media files and the schedule in its base folder.
    TempBaseFolder base;
    TempBaseFolder sched(false);
    // The scheduler's windows and its player's are its folder's: the stand-in player is one of them.
    ipc::UseEndpointsOf(sched.Str());
    const fs::path media = base.Path() / "media";
    fs::create_directories(media);
    std::ofstream(media / "logo 1.png") << "picture";
    std::ofstream(media / "intro clip.mp4") << "video";

    ScriptedPrompt prompt;
    FakeClock managerClock;

    // Whole seconds: the first slot opens a few seconds from now (time for a busy machine to start the
    // scheduler), the second one after a gap.
    const int64_t t0_ms = (QDateTime::currentMSecsSinceEpoch() / 1000 + 10) * 1000;
    auto T = [&](int s) { return LocalDateTime(t0_ms + 1000LL * s); };
    const std::string name = "E2E Show";
    {
        // The manager saves the schedule the way its schedule dialog does.
        ScheduleSlotMap slotMap;
        auto addSlot = [&](int from, int to) -> ScheduleTimeSlot& {
            auto slot = std::make_unique<ScheduleTimeSlot>();
            slot->SetRange(T(from), T(to));
            slot->strLayoutName = "Two zones";
            slot->iNoOfParition = 2;
            slot->SetZoneRect(1, {0, 0, 1280, 620});
            slot->SetZoneRect(2, {0, 620, 1280, 720});
            slot->bTopMost[1] = 1;
            ScheduleTimeSlot& ref = *slot;
            slotMap[slot->Key()] = std::move(slot);
            return ref;
        };
        auto addItem = [](ScheduleTimeSlot& slot, int zone, int from, int to, const char* type, const char* itemName,
                          auto&& set) {
            ScheduleEntry e;
            e.SetRange(slot.StartFromParts().AddSeconds(from), slot.StartFromParts().AddSeconds(to));
            e.iDuration = to - from;
            e.strContentType = type;
            e.strTypeCode = type;
            e.strContentName = itemName;
            e.iParitionID = zone;
            e.strKey = slot.Key();
            set(e);
            slot.zoneItems[static_cast<size_t>(zone - 1)].Add(e);
        };
        ScheduleTimeSlot& first = addSlot(0, 5);
        ScheduleTimeSlot& second = addSlot(7, 10);
        addItem(first, 1, 0, 2, "0", "Logo", [&](ScheduleEntry& e) { e.strFgPic = (media / "logo 1.png").string(); });
        addItem(first, 1, 3, 5, "2", "Intro",
                [&](ScheduleEntry& e) { e.strVideoFile = (media / "intro clip.mp4").string(); });
        addItem(first, 2, 0, 5, "1", "Greeting", [](ScheduleEntry& e) { e.strText = "Welcome"; });
        addItem(second, 1, 0, 3, "5", "News", [](ScheduleEntry& e) { e.strWebSite = "https://example.org/news"; });
        CDatabaseHelper helper(DataContext{base.Str(), &prompt, &managerClock});
        ASSERT_TRUE(helper.WriteScheduleHeaders(name, slotMap, false));
        helper.SaveScheduleListRow(name, "end-to-end", T(0).ToDateText(), T(10).ToDateText(), false);
    }

    // The scheduler's folder: the program, its configuration and a settings file that logs.
    const fs::path quillot = sched.Path() / "Quillot";
    fs::copy_file(fs::path(suitepaths::BinDir()) / "Quillot", quillot);
    SetUpSchedulerFolder(sched.Path());

    const ScheduleHandoverCommand::Report handover =
        ScheduleHandoverCommand(DataContext{base.Str(), &prompt, &managerClock}, sched.Str()).Run(name);
    ASSERT_EQ(handover.result, ScheduleHandoverCommand::Result::Done) << handover.message;
    ASSERT_TRUE(handover.failures.empty());

    // The player's stand-in.
    std::vector<Arrival> arrivals;
    CommandReceiver player(kPlayerWindowClass);
    player.SetCommandHandler([&](uint32_t code, const CommandRecordView& r) {
        const int64_t now_ms = QDateTime::currentMSecsSinceEpoch();
        arrivals.push_back({code, std::vector<uint8_t>(r.Data(), r.Data() + r.Size()), now_ms});
    });
    std::string error;
    ASSERT_TRUE(player.Open(&error)) << error;

    QProcess process;
    ASSERT_TRUE(StartQuillotOffscreen(process, quillot, ipcDir.path(), &error)) << error;

    ProcessEventsUntil(t0_ms + 11500);
    EXPECT_EQ(process.state(), QProcess::Running);
    // WM_CLOSE goes out from a thread of its own while this thread goes on answering as the player:
    // the scheduler may be sending the player a record just then, and it takes the close only once
    // that record is answered (as from a real player, which is another program).
    auto closing = std::async(std::launch::async, [] { return ipc::SendClose(kSchedulerWindowClass); });
    while (closing.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        screentest::waitForEvents(20);
    const ipc::SendResult closed = closing.get();
    EXPECT_TRUE(closed.Delivered()) << closed.error;
    const int64_t closed_ms = QDateTime::currentMSecsSinceEpoch();
    while (process.state() != QProcess::NotRunning && QDateTime::currentMSecsSinceEpoch() < closed_ms + 10000) {
        screentest::waitForEvents(20);
        process.waitForFinished(20);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        ADD_FAILURE() << "Quillot did not end after WM_CLOSE";
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    player.Close();
    ::unsetenv(ipc::kRuntimeFolderVariable);
    ::unsetenv(ipc::kEndpointOwnerVariable);

    // Every record the scheduler sent was well-formed.
    EXPECT_EQ(player.DroppedRecords(), 0u);
    std::vector<Arrival> items;
    for (const Arrival& a : arrivals) {
        ASSERT_EQ(a.bytes.size(), RecordSizeOf(a.code));
        if (a.code != CMD_STOP_ZONE)
            items.push_back(a);
    }

    // The items, in order, each once, with the paths the hand-over copied to.
    ASSERT_EQ(items.size(), 4u);
    const std::string data = sched.Str() + "/Data/";
    EXPECT_EQ(items[0].code, CMD_SHOW_IMAGE);
    EXPECT_EQ(items[0].View().PartitionId(), 1);
    EXPECT_EQ(items[0].View().Text(field::Picture), data + "logo_1.png");
    EXPECT_EQ(items[0].View().Zone(), (ZoneRect{0, 0, 1280, 620}));
    EXPECT_EQ(items[0].View().Int(field::TopMost), 0);
    EXPECT_EQ(items[1].code, CMD_SHOW_TEXT);
    EXPECT_EQ(items[1].View().PartitionId(), 2);
    EXPECT_EQ(items[1].View().Text(field::Text), "Welcome");
    EXPECT_EQ(items[1].View().Zone(), (ZoneRect{0, 620, 1280, 720}));
    EXPECT_NE(items[1].View().Int(field::TopMost), 0);
    EXPECT_EQ(items[2].code, CMD_PLAY_VIDEO);
    EXPECT_EQ(items[2].View().Text(field::VideoPath), data + "intro_clip.mp4");
    EXPECT_EQ(items[3].code, CMD_SHOW_WEB_PAGE);
    EXPECT_EQ(items[3].View().Text(field::WebSite), "https://example.org/news");
    EXPECT_TRUE(fs::exists(data + "logo_1.png"));
    EXPECT_TRUE(fs::exists(data + "intro_clip.mp4"));

    // Each item arrives once its window is open (a slot's zones start one second after the slot opens) and
    // while it is still open, however busy the machine.
    auto within = [&](const Arrival& a, double from_s, double to_s) {
        const double at_s = static_cast<double>(a.at_ms - t0_ms) / 1000.0;
        EXPECT_GE(at_s, from_s) << CommandName(a.code);
        EXPECT_LE(at_s, to_s) << CommandName(a.code);
    };
    within(items[0], 0.9, 2.0);
    within(items[1], 0.9, 5.0);
    within(items[2], 3.0, 5.0);
    within(items[3], 7.9, 10.0);

    // Zone 1 is stopped when the logo's window closes, before the video goes out.
    bool stoppedBetween = false;
    for (const Arrival& a : arrivals)
        if (a.code == CMD_STOP_ZONE && a.View().PartitionId() == 1 && a.at_ms > items[0].at_ms &&
            a.at_ms < items[2].at_ms)
            stoppedBetween = true;
    EXPECT_TRUE(stoppedBetween);
    // Before the first slot every zone was cleared.
    std::set<int> zonesCleared;
    for (const Arrival& a : arrivals)
        if (a.code == CMD_STOP_ZONE && a.at_ms < items[0].at_ms)
            zonesCleared.insert(a.View().PartitionId());
    EXPECT_EQ(zonesCleared.size(), 12u);

    // The play log holds one line per item; the close kept the schedule's name in the settings file.
    std::string log;
    for (const auto& e : fs::directory_iterator(sched.Path() / "log"))
        log += FileText(e.path());
    EXPECT_NE(log.find(",Image,Logo,Zone1\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",Text,Greeting,Zone2\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",Video,Intro,Zone1\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",Web Page,News,Zone1\r\n"), std::string::npos) << log;
    EXPECT_EQ(LastScheduleIni((sched.Path() / "Tomlire.avf").string()).ReadName(), name);
}
