/*
 * Checks the command records byte by byte and field by field. Each zone item case is built with
 * BuildZoneItemRecord and compared with its golden file through FirstDifference. Further tests pin
 * down how the type code picks the command and the record size, and the only bytes that differ
 * between Preview and Scheduler records. Others cover the background picture rule, how texts are
 * cut to their fields, and that CommandRecordView and the setters stay inside a field and the
 * record.
 */
#include "CommandRecord.h"
#include "GoldenRecord.h"
#include "ShortRecords.h"
#include "ZoneItemRecord.h"

#include <gtest/gtest.h>

namespace {

// The parameters fill the zone rectangle in the order l, t, r, b, then topMost and partitionId.
ZoneTarget Zone(int l, int t, int r, int b, int topMost, int zone) { return {{l, t, r, b}, topMost, zone}; }

struct GoldenCase {
    const char* file;
    ZoneItemFields item;
    ZoneTarget zone;
    RecordSender sender;
};

// Each case sets the fields its command carries plus some it must not, so the golden bytes also
// prove what is left out, such as values marked "not sent" or a background picture that is not
// chosen.
std::vector<GoldenCase> ZoneItemCases()
{
    std::vector<GoldenCase> cases;
    {
        ZoneItemFields i;
        i.strContentType = "0";
        i.strFgPic = "/media/pic.jpg";
        i.strBgPic = "/media/bg.jpg"; // not chosen: bSelectBgPic is 0
        i.strBgColor = {0x11, 0x22, 0x33};
        i.bAutoCycle = 1;
        i.iDelay = 10;
        i.iImageEffect = 3;
        i.iImageEffect1 = 4;
        i.iImageEffect2 = 5;
        i.iImageEffect3 = 6;
        i.strText = "not sent";
        cases.push_back({"show_image.rec", i, Zone(10, 20, 330, 260, 1, 2), RecordSender::Preview});
    }
    {
        ZoneItemFields i;
        i.strContentType = "1";
        i.iQueX = 5;
        i.iLang = 1;
        i.strFgColor = {255, 255, 255};
        i.bAutoCycle = 1;
        i.iDelay = 2;
        i.strFontName = "Arial";
        i.bFontBold = 1;
        i.bFontItalic = 1;
        i.strFontSize = "24";
        // Three hundred characters are more than the text record's text field holds, so the golden
        // bytes also fix where the text is cut.
        i.strText = std::string(300, 'x');
        i.iTextTopPos = 50;
        i.iTextDirection = 1;
        i.iTextBehavior = 2;
        i.iTextScrollPixel = 3;
        cases.push_back({"show_text_300.rec", i, Zone(0, 0, 1920, 130, 0, 3), RecordSender::Scheduler});
    }
    {
        ZoneItemFields i;
        i.strContentType = "2";
        i.strVideoFile = "/media/clip.mp4";
        // For type "2" the video path is strVideoFile, and this strWebSite value must not reach
        // the record; type "99" is the code that sends strWebSite.
        i.strWebSite = "/media/not-this.pptx";
        i.bAspectRatio = 1;
        i.bMute = 1;
        cases.push_back({"play_video.rec", i, Zone(0, 0, 640, 480, 0, 1), RecordSender::Preview});
    }
    {
        ZoneItemFields i;
        i.strContentType = "4";
        // With bSelectBgPic set, the clock record carries the picture and a zero colour in place
        // of {1, 2, 3}, and as a Preview record it also carries the text "Clock".
        i.bSelectBgPic = 1;
        i.strBgPic = "/media/clockbg.png";
        i.strBgColor = {1, 2, 3};
        i.strFgColor = {0x10, 0x20, 0x30};
        i.strFontName = "DejaVu Sans";
        i.strFontSize = "36";
        i.strText = "Clock";
        i.bDigClockWeek = 1;
        i.bDigClockTime = 1;
        i.iDigLeftPos = 10;
        i.iDigTopPos = 20;
        cases.push_back({"show_clock_preview.rec", i, Zone(100, 100, 500, 200, 1, 4), RecordSender::Preview});
    }
    {
        ZoneItemFields i;
        i.strContentType = "5";
        i.bAutoCycle = 1;
        i.iDelay = 30;
        i.strWebSite = "https://example.org/";
        i.iScrollType = 2;
        cases.push_back({"show_web_page.rec", i, Zone(0, 0, 800, 600, 0, 5), RecordSender::Preview});
    }
    {
        ZoneItemFields i;
        i.strContentType = "6";
        i.iVideoInput = 2;
        i.iVideoStand = 5;
        i.bAutoCycle = 1;
        i.bMute = 1;
        i.strDeviceSource = "Test Pattern";
        i.strSelectChannel = "12";
        i.iTVCountryCode = 852;
        cases.push_back({"show_tv.rec", i, Zone(0, 0, 320, 240, 0, 6), RecordSender::Scheduler});
    }
    {
        ZoneItemFields i;
        i.strContentType = "7";
        i.strBgColor = {0xAA, 0xBB, 0xCC};
        i.bAspectRatio = 1;
        i.strWebSite = "/media/movie.swf";
        cases.push_back({"play_flash.rec", i, Zone(0, 0, 100, 100, 1, 7), RecordSender::Preview});
    }
    {
        ZoneItemFields i;
        i.strContentType = "8";
        i.strBgColor = {0, 0, 255};
        i.strFgColor = {255, 0, 0};
        // bAutoCycle 0 and iDelay 5 do not reach this Preview record, which carries 1 and 60
        // instead.
        i.bAutoCycle = 0;
        i.iDelay = 5;
        i.strFontName = "Liberation Sans";
        i.strFontSize = "14px";
        i.strVideoFile = "<b>News</b>";
        i.iImageEffect = 10;
        i.strWebSite = "https://example.org/feed.xml";
        i.iScrollType = 1;
        cases.push_back({"show_rss_feed_preview.rec", i, Zone(0, 0, 200, 100, 0, 8), RecordSender::Preview});
    }
    {
        ZoneItemFields i;
        i.strContentType = "9";
        i.iQueX = 4;
        i.strFgColor = {1, 1, 1};
        i.bAutoCycle = 1;
        i.iDelay = 3;
        i.strBgPic = "/media/band.png";
        i.strFontName = "Arial";
        i.bFontUnderLine = 1;
        i.strFontSize = "20";
        i.strCounterText = "[";
        i.strTicketText = "]";
        i.iImageEffect = 25;
        i.iQueY = 1;
        i.strWebSite = "https://example.org/rss";
        i.strText = "not sent";
        i.iTextTopPos = 80;
        i.iTextBehavior = 4;
        i.iTextScrollPixel = 2;
        cases.push_back({"show_rss_text.rec", i, Zone(0, 0, 1024, 100, 0, 9), RecordSender::Scheduler});
    }
    return cases;
}

TEST(CommandRecordTest, ZoneItemRecordsMatchTheirGoldenBytes)
{
    for (const GoldenCase& c : ZoneItemCases()) {
        SCOPED_TRACE(c.file);
        const auto record = BuildZoneItemRecord(c.item, c.zone, c.sender);
        ASSERT_TRUE(record.has_value());
        // FirstDifference returns "" only for equal bytes, so a failure message names the size
        // mismatch or the first differing offset.
        EXPECT_EQ(FirstDifference(record->Bytes(), LoadGoldenRecord(c.file)), "");
    }
}

TEST(CommandRecordTest, ShortRecordsMatchTheirGoldenBytes)
{
    EXPECT_EQ(FirstDifference(BuildStopZone(3).Bytes(), LoadGoldenRecord("stop_zone_3.rec")), "");
    EXPECT_EQ(FirstDifference(BuildScheduleUploaded("Lobby", DateTime::FromParts(2026, 3, 4, 5, 6, 7)).Bytes(),
                              LoadGoldenRecord("schedule_uploaded.rec")),
              "");
    EXPECT_EQ(
        FirstDifference(BuildUnitUnregister("Unit 1", "192.168.1.20").Bytes(), LoadGoldenRecord("unit_unregister.rec")),
        "");
    EXPECT_EQ(
        FirstDifference(BuildUnitRegister("Unit 1", "192.168.1.20").Bytes(), LoadGoldenRecord("unit_register.rec")),
        "");
    const CommandRecord overlay = BuildEndOverlayText(13);
    EXPECT_EQ(overlay.Size(), 880u);
    EXPECT_EQ(overlay.View().PartitionId(), 13);
    // Only answer codes build a unit answer: CMD_UNIT_ADDED sets RecordFlag to 1, and
    // CMD_STOP_ZONE throws invalid_argument.
    EXPECT_EQ(BuildUnitAnswer(CMD_UNIT_ADDED).View().Int(field::RecordFlag), 1);
    EXPECT_THROW(BuildUnitAnswer(CMD_STOP_ZONE), std::invalid_argument);
}

TEST(CommandRecordTest, EachTypeCodeSelectsItsCommandAndSize)
{
    // Sizes follow the command, not the code: "2", "3" and "99" share the 1204-byte video record,
    // "5" and "8" share 1820 bytes, and "1" and "9" share 1500.
    struct Case {
        const char* type;
        uint32_t code;
        size_t size;
    } cases[] = {
        {"0", CMD_SHOW_IMAGE, 1220},    {"1", CMD_SHOW_TEXT, 1500},   {"2", CMD_PLAY_VIDEO, 1204},
        {"3", CMD_PLAY_VIDEO, 1204},    {"4", CMD_SHOW_CLOCK, 1520},  {"5", CMD_SHOW_WEB_PAGE, 1820},
        {"6", CMD_SHOW_TV, 2088},       {"7", CMD_PLAY_FLASH, 2348},  {"8", CMD_SHOW_RSS_FEED, 1820},
        {"9", CMD_SHOW_RSS_TEXT, 1500}, {"99", CMD_PLAY_VIDEO, 1204},
    };
    for (const Case& c : cases) {
        ZoneItemFields item;
        item.strContentType = c.type;
        const auto r = BuildZoneItemRecord(item, Zone(1, 2, 3, 4, 0, 12), RecordSender::Preview);
        ASSERT_TRUE(r) << c.type;
        EXPECT_EQ(r->Code(), c.code) << c.type;
        EXPECT_EQ(r->Size(), c.size) << c.type;
        EXPECT_EQ(r->View().Magic(), CommandRecordMagic);
        EXPECT_EQ(r->View().PartitionId(), 12);
    }
    // Codes match as exact texts, so padded codes, "10", "98", letters and the empty code give no
    // record, unlike ContentTypeCode::EditorOf, which reads a number.
    for (const char* none : {"", "10", " 0", "0 ", "98", "a"}) {
        ZoneItemFields item;
        item.strContentType = none;
        // An empty ZoneTarget is enough here because no record is built.
        EXPECT_FALSE(BuildZoneItemRecord(item, {}, RecordSender::Preview)) << '"' << none << '"';
    }
}

TEST(CommandRecordTest, PreviewAndSchedulerDifferOnlyInFeedRepeatAndClockText)
{
    // Every code is built both ways from the same fields, with bAutoCycle 0, iDelay 7 and a text,
    // so any field the sender changes shows up as differing bytes.
    for (const char* type : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "99"}) {
        ZoneItemFields item;
        item.strContentType = type;
        item.strText = "Clock text";
        item.bAutoCycle = 0;
        item.iDelay = 7;
        item.strWebSite = "https://example.org/";
        const auto p = BuildZoneItemRecord(item, Zone(0, 0, 10, 10, 0, 1), RecordSender::Preview);
        const auto s = BuildZoneItemRecord(item, Zone(0, 0, 10, 10, 0, 1), RecordSender::Scheduler);
        std::vector<size_t> differing;
        for (size_t k = 0; k < p->Size(); ++k)
            if (p->Bytes()[k] != s->Bytes()[k])
                differing.push_back(k);
        const std::string t = type;
        // Type "8" differs in repeat and delay, where Preview forces 1 and 60 while Scheduler
        // keeps 0 and 7; type "4" differs in the text, which only Preview carries. The other types
        // must have no differing byte.
        if (t == "8") {
            EXPECT_EQ(p->View().Int(field::AutoCycle), 1);
            EXPECT_EQ(p->View().Int(field::Delay), 60);
            EXPECT_EQ(s->View().Int(field::AutoCycle), 0);
            EXPECT_EQ(s->View().Int(field::Delay), 7);
        } else if (t == "4") {
            EXPECT_EQ(p->View().Text(field::Text), "Clock text");
            EXPECT_EQ(s->View().Text(field::Text), "");
        } else {
            EXPECT_TRUE(differing.empty()) << type;
        }
    }
}

TEST(CommandRecordTest, BackgroundPictureReplacesTheColourForImagesAndClocks)
{
    // Only types "0" and "4" are checked for this rule.
    for (const char* type : {"0", "4"}) {
        ZoneItemFields item;
        item.strContentType = type;
        item.strBgPic = "/media/bg.png";
        item.strBgColor = {9, 9, 9};
        item.bSelectBgPic = 1;
        auto r = BuildZoneItemRecord(item, {}, RecordSender::Scheduler);
        EXPECT_EQ(r->View().Text(field::BgPic), "/media/bg.png");
        // The chosen picture replaces the colour, which reads as 0; without the choice BgPic is
        // empty and {9, 9, 9} packs to 0x090909, one byte per channel.
        EXPECT_EQ(r->View().Int(field::BgColor), 0);
        item.bSelectBgPic = 0;
        r = BuildZoneItemRecord(item, {}, RecordSender::Scheduler);
        EXPECT_EQ(r->View().Text(field::BgPic), "");
        EXPECT_EQ(r->View().UInt(field::BgColor), 0x090909u);
    }
}

TEST(CommandRecordTest, PowerPointSendsThePresentationPathAsAVideo)
{
    ZoneItemFields item;
    // Type "99" builds a video record whose path is strWebSite, not strVideoFile; its FontSize
    // field stays 0.
    item.strContentType = "99";
    item.strWebSite = "/media/deck.pptx";
    item.strVideoFile = "/media/other.mp4";
    const auto r = BuildZoneItemRecord(item, {}, RecordSender::Preview);
    EXPECT_EQ(r->Code(), CMD_PLAY_VIDEO);
    EXPECT_EQ(r->View().Text(field::VideoPath), "/media/deck.pptx");
    EXPECT_EQ(r->View().Int(field::FontSize), 0);
}

TEST(CommandRecordTest, TextsAreCutToTheirFieldAtACharacterBoundary)
{
    ZoneItemFields item;
    item.strContentType = "1";
    // The font name field starts at 880 and holds 32 bytes, so a 40-byte name must shrink to 31
    // bytes followed by a zero at 880 + 31.
    item.strFontName = std::string(40, 'F');
    item.strText = "";
    for (int k = 0; k < 200; ++k)
        item.strText += "\xC3\xA9"; // 400 bytes of two-byte characters
    const auto r = BuildZoneItemRecord(item, {}, RecordSender::Preview);
    const auto& b = r->Bytes();
    EXPECT_EQ(r->View().Text(field::FontName), std::string(31, 'F'));
    EXPECT_EQ(b[880 + 31], 0);
    // 259 bytes would split a character: 258 are kept, and the field's last two bytes are zero.
    const std::string text = r->View().Text(field::Text);
    // Each character is two bytes, so a cut at 259 would leave half of the 130th character; the
    // builder keeps 129 whole characters, 258 bytes, in the text field at 1220.
    EXPECT_EQ(text.size(), 258u);
    EXPECT_EQ(text.substr(0, 2), "\xC3\xA9");
    EXPECT_EQ(b[1220 + 258], 0);
    EXPECT_EQ(b[1220 + 259], 0);
}

TEST(CommandRecordTest, ViewNeverReadsPastAFieldOrTheRecord)
{
    // The 1230 bytes reach ten bytes into the text field at 1220, and no byte is zero, so only a
    // field's end or the record's end can stop a read.
    std::vector<uint8_t> bytes(1230, 'z'); // no NUL anywhere
    const CommandRecordView view(bytes.data(), bytes.size());
    // The 32-byte font name field is read whole when no zero ends it.
    EXPECT_EQ(view.Text(field::FontName), std::string(32, 'z'));
    EXPECT_EQ(view.Text(field::Text), std::string(10, 'z')); // cut by the record's end
    // WebSite and TextTopPos reach past the record, so they read as an empty text and 0; Has is
    // true only for a field that fits entirely.
    EXPECT_EQ(view.Text(field::WebSite), "");
    EXPECT_EQ(view.Int(field::TextTopPos), 0);
    EXPECT_FALSE(view.Has(field::Text));
    EXPECT_TRUE(view.Has(field::FontName));

    CommandRecord stop = BuildStopZone(1);
    // The stop record is too short for FontBold and Text, so the setters throw out_of_range, and
    // the final comparison shows the failed calls wrote nothing.
    EXPECT_THROW(stop.SetInt(field::FontBold, 1), std::out_of_range);
    EXPECT_THROW(stop.SetText(field::Text, "x"), std::out_of_range);
    EXPECT_EQ(FirstDifference(stop.Bytes(), BuildStopZone(1).Bytes()), "");
}

} // namespace
