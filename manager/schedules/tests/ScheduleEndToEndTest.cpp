// A schedule built in memory is written, listed, read back and turned into the command records that a
// player receives over the local channel.
#include "ScheduleFixture.h"

#include "CommandReceiver.h"
#include "PlayerLauncher.h"
#include "RuntimeFolder.h"
#include "SchedulePreview.h"
#include "WindowClasses.h"
#include "ScreenChecks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <future>

namespace {

// Start reports success without starting anything, so the preview goes on to send its records to
// the CommandReceiver this test opens.
class NoLauncher : public PlayerLauncher {
public:
    bool Start(const std::string&, const std::vector<std::string>&, const std::string&, std::string*) override
    {
        return true; // the test's receiver stands in for the player
    }
};

struct ScheduleEndToEndTest : ScheduleFixture {
    // Every endpoint created during the test meets in one fresh runtime folder; TearDown unsets
    // the variable so no later test inherits a folder that QTemporaryDir removes with the fixture.
    void SetUp() override
    {
        ASSERT_TRUE(ipcDir.isValid());
        ::setenv(ipc::kRuntimeFolderVariable, ipcDir.path().toStdString().c_str(), 1);
    }
    void TearDown() override { ::unsetenv(ipc::kRuntimeFolderVariable); }
    QTemporaryDir ipcDir;
};

TEST_F(ScheduleEndToEndTest, WrittenListedLoadedAndPlayed)
{
    ScheduleSlotMap built;
    auto slot = Slot(T(8, 0, 0), T(9, 0, 0), "Lobby", 3);
    // Index 2 is zone 3; the check loop reads bTopMost at z - 1.
    slot->bTopMost[2] = 1;
    ScheduleEntry& text = AddItem(*slot, 1, "1", "Welcome", T(8, 0, 0), 30);
    // 300 characters, more than the 255 bytes the schedule file keeps, so the round trip must cut
    // the text; checked at the end.
    text.strText = std::string(300, 'w');
    text.strFontName = "Liberation Sans";
    text.strFontSize = "28";
    text.strFgColor = {255, 255, 0};
    // A second zone-1 item from 08:00:31, after the 30-second text; the expected records come from
    // GetAt(0) only, so this clock item is not among the three.
    AddItem(*slot, 1, "4", "Clock", T(8, 0, 31), 30);
    ScheduleEntry& image = AddItem(*slot, 2, "0", "Bob's picture", T(8, 0, 0), 60);
    image.strFgPic = "/media/bob.jpg";
    image.bSelectBgPic = 1;
    image.strBgPic = "/media/bg.png";
    ScheduleEntry& video = AddItem(*slot, 3, "2", "Clip", T(8, 0, 0), 600);
    video.strVideoFile = "/media/clip.mp4";
    video.bMute = 1;
    // The copy and the key are taken before the move, which leaves slot empty; the expected
    // records are built from this copy, not from the loaded slot.
    const ScheduleTimeSlot original = *slot;
    const std::string key = slot->Key();
    built[key] = std::move(slot);

    const std::string name = "Bob's lobby";
    // 0 means the name is free; with no row yet no prompt is asked.
    ASSERT_EQ(Helper().ScheduleNameExists(name), 0);
    ASSERT_TRUE(Helper().WriteScheduleHeaders(name, built, false));
    // The list row's dates are the slot's start and end in date text, the same dates the slot was
    // written with.
    Helper().SaveScheduleListRow(name, "Front desk", original.StartFromParts().ToDateText(),
                                 original.EndFromParts().ToDateText(), false);

    const auto list = Helper().LoadScheduleList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].strScheduleName, name);
    // A freshly saved row has status "S".
    EXPECT_EQ(list[0].strStatus, "S");

    ScheduleSlotMap loaded;
    Helper().LoadSchedule(list[0].strScheduleName, loaded);
    // Loading by name must give back the slot under the very key it was written with.
    ASSERT_EQ(loaded.count(key), 1u);

    // The receiver opens under kPlayerWindowClass, the class the preview sends to; it is opened
    // before the preview starts so the player's window is there from the first look.
    CommandReceiver player(kPlayerWindowClass);
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> got;
    // Each record's code and bytes are copied, in order of arrival, for comparison once the
    // preview has ended.
    player.SetCommandHandler([&](uint32_t code, const CommandRecordView& r) {
        got.emplace_back(code, std::vector<uint8_t>(r.Data(), r.Data() + r.Size()));
    });
    ASSERT_TRUE(player.Open());

    NoLauncher launcher;
    // The pause callback ignores its milliseconds; this test does not check the pauses.
    PlayerSchedulePreview preview(base.Str(), prompt, launcher, [](int) {});
    // The preview runs on another thread while this thread waits up to 20000 ms, as in the preview
    // tests, so the receiver here can take the records.
    auto future = std::async(std::launch::async, [&] { return preview.Preview(loaded, key); });
    screentest::waitUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000);
    const PreviewResult result = future.get();
    EXPECT_EQ(result.outcome, PreviewOutcome::Sent);
    EXPECT_EQ(player.DroppedRecords(), 0u);

    // What arrives is what the in-memory schedule gives, byte for byte (the first item of each zone),
    // once its text is held to the 255 bytes that the schedule file keeps.
    ASSERT_EQ(got.size(), 3u);
    // Zones are numbered 1 to 3 while the zone arrays are zero-based, hence z - 1.
    for (int z = 1; z <= 3; ++z) {
        ScheduleEntry first = original.zoneItems[static_cast<size_t>(z - 1)].GetAt(0);
        first.strText = first.strText.substr(0, 255);
        // The expected record is built for the same rect, top-most value and zone number the slot
        // holds.
        const ZoneTarget target{original.GetZoneRect(z), original.bTopMost[static_cast<size_t>(z - 1)], z};
        const auto want = BuildZoneItemRecord(ZoneItemFieldsOf(first), target, RecordSender::Preview);
        ASSERT_TRUE(want);
        EXPECT_EQ(got[static_cast<size_t>(z - 1)].first, want->Code()) << "zone " << z;
        EXPECT_EQ(got[static_cast<size_t>(z - 1)].second, want->Bytes()) << "zone " << z;
    }
    // The text went through the file (255 bytes) and the record (259): the record holds the stored text.
    const CommandRecordView textRecord(got[0].second.data(), got[0].second.size());
    // 300 'w's written, 255 read back: the cut happened in the file, and the record carries the
    // cut text as it is.
    EXPECT_EQ(textRecord.Text(field::Text), std::string(255, 'w'));
    // got[1] is zone 2's image; its BgPic field carries the background picture set on the entry.
    EXPECT_EQ(CommandRecordView(got[1].second.data(), got[1].second.size()).Text(field::BgPic), "/media/bg.png");
}

} // namespace
