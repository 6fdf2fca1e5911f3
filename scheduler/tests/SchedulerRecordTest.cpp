// Every record the scheduler sends, byte for byte: the item records of each type code as a zone
// controller sends them after the reading rewrote their paths, the stop record and the relays.
#include "GoldenRecord.h"
#include "RecordingPlayer.h"
#include "RelayRecords.h"
#include "SchedulerDatabase.h"
#include "ZoneController.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Golden(const std::string& name)
{
    // Golden files are read from the source tree, not from the build folder.
    return LoadGoldenRecordFile(suitepaths::SourceDir() + "/scheduler/tests/golden/" + name);
}

// Sets the content type and the type code to the same text, which is how the writer stores them.
ContentItem Item(const std::string& type)
{
    ContentItem item;
    item.fields.strContentType = type;
    item.strTypeCode = type;
    item.strContentName = "item " + type;
    return item;
}

struct Case {
    const char* golden;
    ContentItem item;
};

// One item per type code, paired with the golden file holding its expected record. Type 3 is
// covered by ItemsWithoutACommandSendNothing instead.
std::vector<Case> Cases()
{
    std::vector<Case> cases;
    {
        ContentItem i = Item("0");
        i.fields.strFgPic = "D:\\media\\my photo.jpg";
        i.fields.bSelectBgPic = 1;
        i.fields.strBgPic = "C:\\bg\\back 1.png";
        i.fields.strBgColor = {1, 2, 3};
        i.fields.bAutoCycle = 1;
        i.fields.iDelay = 5;
        i.fields.iImageEffect = 3;
        i.fields.iImageEffect1 = 4;
        i.fields.iImageEffect2 = 5;
        i.fields.iImageEffect3 = 6;
        cases.push_back({"image.rec", i});
    }
    {
        ContentItem i = Item("1");
        auto& f = i.fields;
        f.iQueX = 5;
        f.iLang = 1;
        f.strBgColor = {0x10, 0x20, 0x30};
        f.strFgColor = {255, 255, 0};
        f.bAutoCycle = 1;
        f.iDelay = 2;
        f.strBgPic = "/pics/text bg.png";
        f.strFontName = "Liberation Sans";
        f.bFontBold = 1;
        f.bFontUnderLine = 1;
        f.strFontSize = "24pt";
        f.strText = "Welcome";
        f.iTextTopPos = 50;
        f.iTextDirection = 1;
        f.iTextBehavior = 2;
        f.iTextScrollPixel = 3;
        cases.push_back({"text.rec", i});
    }
    {
        ContentItem i = Item("2");
        i.fields.strVideoFile = "C:\\My Videos\\intro clip.avi";
        i.fields.bAutoCycle = 1;
        i.fields.bAspectRatio = 1;
        i.fields.bMute = 1;
        cases.push_back({"video.rec", i});
    }
    {
        ContentItem i = Item("99");
        i.fields.strWebSite = "/srv/decks/show.pptx";
        i.fields.bAspectRatio = 1;
        cases.push_back({"powerpoint.rec", i});
    }
    {
        ContentItem i = Item("4");
        auto& f = i.fields;
        f.strBgColor = {0x20, 0x40, 0x60};
        // The background picture is set, but the comment marks it as not chosen, so the golden
        // clock record does not depend on it.
        f.strBgPic = "/pics/unused.png"; // not chosen
        f.strFgColor = {1, 2, 3};
        f.strFontName = "DejaVu Sans";
        f.strFontSize = "36";
        // Clock items take no text, so this value must not reach the record.
        f.strText = "not sent";
        f.bDigClockWeek = 1;
        f.bDigClockTime = 1;
        f.iDigLeftPos = 10;
        f.iDigTopPos = 20;
        cases.push_back({"clock.rec", i});
    }
    {
        ContentItem i = Item("5");
        i.fields.strWebSite = "https://example.org/news";
        i.fields.bAutoCycle = 1;
        i.fields.iDelay = 30;
        i.fields.iScrollType = 2;
        cases.push_back({"web_page.rec", i});
    }
    {
        ContentItem i = Item("6");
        auto& f = i.fields;
        f.iVideoInput = 2;
        f.iVideoStand = 5;
        f.bAutoCycle = 1;
        f.bAspectRatio = 1;
        f.bMute = 1;
        f.strDeviceSource = "Test Pattern";
        f.strSelectChannel = "12";
        f.iTVCountryCode = 852;
        cases.push_back({"tv.rec", i});
    }
    {
        ContentItem i = Item("7");
        i.fields.strWebSite = "D:\\flash\\my movie.swf";
        i.fields.strBgColor = {0, 0, 255};
        i.fields.bAspectRatio = 1;
        cases.push_back({"flash.rec", i});
    }
    {
        ContentItem i = Item("8");
        auto& f = i.fields;
        f.strBgColor = {0x11, 0x22, 0x33};
        f.strFgColor = {0x44, 0x55, 0x66};
        f.iDelay = 15;
        f.strFontName = "Arial";
        f.strFontSize = "12";
        f.strVideoFile = "<b>Top news</b>";
        f.iImageEffect = 10;
        f.strWebSite = "https://example.org/rss";
        f.iScrollType = 1;
        cases.push_back({"rss_feed.rec", i});
    }
    {
        ContentItem i = Item("9");
        auto& f = i.fields;
        f.strFgColor = {255, 255, 255};
        f.bAutoCycle = 1;
        f.iDelay = 3;
        f.strCounterText = "News: ";
        f.strFontName = "Arial";
        f.strFontSize = "20";
        f.strTicketText = " (more)";
        f.bFontItalic = 1;
        f.iImageEffect = 5;
        f.iQueY = 1;
        f.strWebSite = "https://example.org/rss";
        // Per its comment, this text is not sent, so the golden record holds none of it.
        f.strText = "not sent";
        f.iTextScrollPixel = 4;
        cases.push_back({"rss_text.rec", i});
    }
    return cases;
}

// The player stamps each record with the fixture's clock. The zone is number 2, which is why the
// stop record's golden file is stop_zone_2.rec.
class SchedulerRecordTest : public ::testing::Test {
protected:
    FakeClock clock;
    RecordingPlayer player{clock};
    PlaybackContext context{clock, player, nullptr};
    ZoneController zone{2, context};
    ContentItemArray items;
};

} // namespace

TEST_F(SchedulerRecordTest, ItemRecordsMatchTheirGoldenBytes)
{
    // Paths are rewritten under this base before sending, so the golden records hold the rewritten
    // Data paths, not the ones set in Cases().
    const ScheduleHandover folder("/srv/S");
    zone.Start(&items, ZoneRect{10, 20, 330, 220}, 1, false);
    for (Case& c : Cases()) {
        SCOPED_TRACE(c.golden);
        SchedulerDatabase::RewriteItemPaths(c.item, folder);
        // Cleared per case so that sent[0] is this item's record alone.
        player.Clear();
        zone.SendItem(c.item);
        ASSERT_EQ(player.sent.size(), 1u);
        const std::vector<uint8_t> want = Golden(c.golden);
        // The record must be exactly the size its command code calls for.
        EXPECT_EQ(player.sent[0].bytes.size(), RecordSizeOf(player.sent[0].code));
        // FirstDifference returns an empty string when the bytes match, and otherwise describes
        // the first mismatch.
        EXPECT_EQ(FirstDifference(player.sent[0].bytes, want), "");
    }
    player.Clear();
    // Stopping the zone sends exactly one record, with the stop code for zone 2.
    zone.StopZone();
    ASSERT_EQ(player.sent.size(), 1u);
    EXPECT_EQ(player.sent[0].code, CMD_STOP_ZONE);
    EXPECT_EQ(FirstDifference(player.sent[0].bytes, Golden("stop_zone_2.rec")), "");
}

TEST_F(SchedulerRecordTest, ItemsWithoutACommandSendNothing)
{
    zone.Start(&items, ZoneRect{}, 0, false);
    // An empty type, a type without a command ("10"), the text "3 " with a trailing space and a
    // non-number all send nothing, so type codes must match exactly.
    for (const char* type : {"", "10", "3 ", "x"}) {
        zone.SendItem(Item(type));
        EXPECT_TRUE(player.sent.empty()) << "type \"" << type << "\"";
    }
    // Type 3 with a device path sends a play-video record.
    ContentItem dvd = Item("3");
    dvd.fields.strVideoFile = "/dev/dvd";
    zone.SendItem(dvd);
    ASSERT_EQ(player.sent.size(), 1u);
    EXPECT_EQ(player.sent[0].code, CMD_PLAY_VIDEO);
}

TEST(RelayRecordTest, RelayedRecordsMatchTheirGoldenBytes)
{
    CommandRecord text(CMD_SHOW_TEXT, LongCommandRecordSize);
    // The comments on these three lines name values the relay leaves out, so the golden relay
    // bytes do not carry them.
    text.SetZone({1, 2, 3, 4}, 1, 13); // the topmost flag is not relayed
    text.SetInt(field::QueX, 77);      // nor the left position
    text.SetInt(field::Lang, 1);       // nor the stay flag
    text.SetUInt(field::BgColor, 0x302010);
    text.SetUInt(field::FgColor, 0xffffff);
    text.SetInt(field::OverlayDuration, 30);
    text.SetInt(field::Delay, 2);
    text.SetText(field::BgPic, "/media/band.png");
    text.SetText(field::FontName, "Liberation Serif");
    text.SetInt(field::FontBold, 1);
    text.SetInt(field::FontSize, 18);
    text.SetInt(field::FontItalic, 1);
    text.SetText(field::Text, "Lunch is served");
    text.SetInt(field::TextTopPos, 80);
    text.SetInt(field::TextDirection, 2);
    text.SetInt(field::TextBehavior, 4);
    text.SetInt(field::TextScrollPixel, 3);
    text.SetInt(field::OverlayFlag, 1);
    // Check functions return true when they refuse a record. False here means this record is
    // accepted before it is relayed.
    ASSERT_FALSE(CheckRelayedShowText(text.View()));
    EXPECT_EQ(FirstDifference(BuildRelayedShowText(text.View()).Bytes(), Golden("relay_show_text.rec")), "");

    CommandRecord end(CMD_END_OVERLAY_TEXT, ShortCommandRecordSize);
    end.SetInt(field::PartitionId, 5);
    end.SetInt(field::Reserved16, 7);
    end.SetInt(field::QueueValue, 9);
    // The short end-overlay record must pass the short-record check before it is relayed.
    ASSERT_FALSE(CheckRelayedShortRecord(end.View()));
    EXPECT_EQ(FirstDifference(BuildRelayedEndOverlay(end.View()).Bytes(), Golden("relay_end_overlay.rec")), "");

    CommandRecord queue(CMD_QUEUE_CALL, ShortCommandRecordSize);
    queue.SetInt(field::PartitionId, 42);
    queue.SetInt(field::QueueValue, 9);
    EXPECT_EQ(FirstDifference(BuildRelayedQueueCall(queue.View()).Bytes(), Golden("relay_queue_call.rec")), "");
}

TEST(RelayRecordTest, RecordsWithoutTheirSizeMagicOrNulAreRefused)
{
    CommandRecord text(CMD_SHOW_TEXT, LongCommandRecordSize);
    // A freshly built long record passes the check.
    EXPECT_FALSE(CheckRelayedShowText(text.View()));
    // Too short: the long layout cut to a short record.
    EXPECT_TRUE(CheckRelayedShowText(CommandRecordView(text.Data(), ShortCommandRecordSize)));
    // Without the magic.
    CommandRecord noMagic = text;
    noMagic.SetUInt(field::Magic, 0);
    EXPECT_TRUE(CheckRelayedShowText(noMagic.View()));
    // A text array filled to its end without a NUL, in each of the three arrays.
    for (TextField f : {field::BgPic, field::FontName, field::Text}) {
        std::vector<uint8_t> bytes = text.Bytes();
        // Filling a text array to its full width leaves no NUL terminator. The offset streamed on
        // failure identifies which array failed.
        std::fill_n(bytes.begin() + static_cast<ptrdiff_t>(f.offset), f.width, uint8_t{'A'});
        EXPECT_TRUE(CheckRelayedShowText(CommandRecordView(bytes.data(), bytes.size()))) << f.offset;
    }

    CommandRecord uploaded = BuildScheduleUploaded("Lobby", DateTime::FromParts(2009, 3, 5));
    EXPECT_FALSE(CheckRelayedScheduleUploaded(uploaded.View()));
    std::vector<uint8_t> unterminated = uploaded.Bytes();
    // Filling this span with 'x' leaves it unterminated, and the check must refuse the record.
    std::fill_n(unterminated.begin() + 620, 260, uint8_t{'x'});
    EXPECT_TRUE(CheckRelayedScheduleUploaded(CommandRecordView(unterminated.data(), unterminated.size())));
    // A view of 879 bytes is too short for the short-record check, but a full long record passes
    // it.
    EXPECT_TRUE(CheckRelayedShortRecord(CommandRecordView(uploaded.Data(), 879)));
    EXPECT_FALSE(CheckRelayedShortRecord(CommandRecordView(text.Data(), text.Size()))) << "longer is enough";
}
