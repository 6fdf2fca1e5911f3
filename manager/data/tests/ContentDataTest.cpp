// The content library's rows: save and load of every content type, cut widths, the overwrite question,
// type names and lists, TV channels and the delete with its cascade into sequences.
#include "CDatabaseHelper.h"
#include "TempBaseFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

namespace {

// The exact text of the question the helper asks when a save meets a row of the same name. Tests
// compare the prompt's recorded text with it.
const char* const kOverwrite = "Record already exist, do you want to overwrite the existing record?";

// Lowercases byte by byte so column names from a recordset compare with the expected sets whatever
// their case. Each byte passes through unsigned char first, since std::tolower on a negative char
// value is undefined.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Google Test builds a new fixture for each test, so every test starts from a fresh temporary base
// folder. Members are built in declaration order, and h takes the folder path, the prompt and the
// clock, so h has to stay last.
struct ContentData : ::testing::Test {
    TempBaseFolder base;
    // Answers Ok unless a test queues another answer. Tests queue Yes or No before each save that
    // is meant to meet an existing row.
    ScriptedPrompt prompt{PromptAnswer::Ok};
    // A fixed clock makes dtModified predictable. Advance moves it by the given seconds, so
    // Advance(600) puts the next save ten minutes after the first.
    FakeClock clock{DateTime::FromParts(2026, 3, 1, 10, 0, 0)};
    CDatabaseHelper h{DataContext{base.Str(), &prompt, &clock}};

    // Opens a new connection on every call, so each check reads what the helper has already
    // written to the file, not anything the helper keeps in memory.
    ado::Connection Open(const char* file = "content.dcm") { return ado::Connection(base.Database(file).string()); }

    // Counts the rows with that name. Later tests find a row stored as "BOARD" by asking for
    // "Board", so this match does not depend on case.
    long Count(const std::string& name)
    {
        ado::Connection c = Open();
        return ado::Recordset(c, "content", {{"strContentName", name}}).RecordCount();
    }
    // Reads one column of the matching row for exact value checks. A NULL column comes back as a
    // null ado::Value.
    ado::Value Column(const std::string& name, const std::string& column)
    {
        ado::Connection c = Open();
        ado::Recordset rs(c, "content", {{"strContentName", name}});
        return rs.Get(column);
    }
    // The columns of a row that hold a value, in lower case.
    std::set<std::string> Written(const std::string& name)
    {
        ado::Connection c = Open();
        ado::Recordset rs(c, "content", {{"strContentName", name}});
        std::set<std::string> columns;
        // Only columns that hold a value are collected, so a set equal to the expected one proves
        // the save left every other column NULL.
        for (const auto& column : rs.Columns())
            if (!rs.IsNull(column))
                columns.insert(Lower(column));
        return columns;
    }
    // Runs raw SQL on one of the base's files without going through the helper. Tests use it to
    // plant rows, triggers or values the helper itself never writes. file picks the database, for
    // example sequence.dcm for seqdtl.
    void Execute(const std::string& sql, const std::vector<ado::Value>& params = {}, const char* file = "content.dcm")
    {
        ado::Connection c = Open(file);
        c.Execute(sql, params);
    }
};

// ---- One round trip per content type ----

// Saves `saved` as a new row, checks which columns it wrote, loads it into a record with the editor's
// defaults and compares every field. `readBack` turns the saved record into what the load gives back
// (fields that are written but not read keep the editor's defaults).
struct RoundTripCase {
    // label names the case in SCOPED_TRACE output. name is the row looked up after the save.
    std::string label;
    std::string name;
    // The code the stored row must carry. It is kept apart from the record because the code a
    // record holds can differ from what the save stores.
    std::string typeCode;
    std::vector<std::string> columns; // besides the six that every save writes
    // Runs the save and, for most types, the load. It takes the fixture's helper as an argument,
    // so the cases can be built before any helper exists.
    std::function<void(CDatabaseHelper&)> saveAndLoad;
};

// Builds a case body from a record and the helper's save and load member pointers, so one template
// serves every record type that has both. The lambda captures by value, so the record and the
// pointers outlive RoundTripCases' locals.
template <class R>
std::function<void(CDatabaseHelper&)> RoundTrip(R saved, bool (CDatabaseHelper::*save)(const R&),
                                                bool (CDatabaseHelper::*load)(const std::string&, R&),
                                                std::function<void(R&)> readBack = {})
{
    return [=](CDatabaseHelper& h) {
        // A failing ASSERT here returns only from this lambda, so the test's loop still goes on to
        // the next type.
        ASSERT_TRUE((h.*save)(saved));
        R loaded;
        // Loads by the saved name into a default record. Any field the load skips keeps its
        // default and so shows up in the comparison.
        ASSERT_TRUE((h.*load)(saved.name, loaded));
        R expected = saved;
        expected.typeCode = R{}.typeCode; // loads never set the type code
        if (readBack)
            readBack(expected);
        // Compares whole records with operator==, so records need no printer. A failure reports
        // only that the records differ, under the case label from SCOPED_TRACE.
        EXPECT_TRUE(loaded == expected);
    };
}

// For types without a load method. Only the save runs here; the test then checks the written
// columns and the common values.
template <class R>
std::function<void(CDatabaseHelper&)> SaveOnly(R saved, bool (CDatabaseHelper::*save)(const R&))
{
    return [=](CDatabaseHelper& h) { ASSERT_TRUE((h.*save)(saved)); };
}

// Every case uses a different name, so no save meets an existing row and no overwrite question is
// expected.
std::vector<RoundTripCase> RoundTripCases()
{
    std::vector<RoundTripCase> cases;

    ImageContent image;
    image.name = "Spring Sale";
    image.desc = "Front window picture";
    image.effect = 7;
    image.effectParam1 = 1;
    image.effectParam2 = 2;
    image.effectParam3 = 3;
    image.delay = 4;
    image.fgPic = "/media/spring sale.jpg";
    image.bgPic = "/media/back.png";
    image.selectBgColor = true;
    image.selectBgPic = false;
    image.bgColor = {5, 10, 200};
    image.duration_s = 45;
    image.repeat = true;
    // The column list names every column, besides the six common ones, that this save must fill
    // and no other.
    cases.push_back({"picture",
                     image.name,
                     "0",
                     {"iImageEffect", "iImageEffect1", "iImageEffect2", "iImageEffect3", "strFgPic", "strBgPic",
                      "bSelectBgColor", "bSelectBgPic", "strBgColor", "iDelay", "bAutoCycle"},
                     RoundTrip(image, &CDatabaseHelper::SaveImageContent, &CDatabaseHelper::LoadImageContent)});

    ClockContent clockItem;
    clockItem.name = "Lobby Clock 2";
    clockItem.desc = "Clock over a picture";
    clockItem.fontName = "DejaVu Sans";
    clockItem.fontSize = "12";
    clockItem.selectBgColor = false;
    clockItem.selectBgPic = true;
    clockItem.bgPic = "/media/clock.png";
    clockItem.bgColor = {1, 2, 3};
    clockItem.fgColor = {250, 128, 0};
    clockItem.showDate = false;
    clockItem.showTime = true;
    clockItem.showWeekday = false;
    clockItem.leftPercent = 25;
    // A negative percentage is saved and loaded back unchanged, as the round trip shows.
    clockItem.topPercent = -5;
    clockItem.duration_s = 3600;
    cases.push_back({"clock",
                     clockItem.name,
                     "4",
                     {"strBgColor", "strFgColor", "strBgPic", "strFontName", "strFontSize", "bSelectBgColor",
                      "bSelectBgPic", "iDigLeftPos", "iDigTopPos", "bDigClockYMD", "bDigClockTime", "bDigClockWeek"},
                     RoundTrip(clockItem, &CDatabaseHelper::SaveClockContent, &CDatabaseHelper::LoadClockContent)});

    VideoContent video;
    video.name = "Product Film";
    video.desc = "Two minutes";
    video.videoFile = "/media/film.mp4";
    video.mute = true;
    video.duration_s = 125;
    video.keepAspectRatio = true;
    video.repeat = false;
    cases.push_back({"video",
                     video.name,
                     "2",
                     {"strVideoFile", "bAutoCycle", "bMute", "bAspectRatio"},
                     RoundTrip(video, &CDatabaseHelper::SaveVideoContent, &CDatabaseHelper::LoadVideoContent)});

    // Copies the video record and changes only its code, name and file, so the same video save and
    // load are shown to serve code "3" as well as "2".
    VideoContent dvd = video;
    dvd.name = "Concert DVD";
    dvd.typeCode = "3";
    dvd.videoFile = "/dev/dvd";
    cases.push_back({"DVD",
                     dvd.name,
                     "3",
                     {"strVideoFile", "bAutoCycle", "bMute", "bAspectRatio"},
                     RoundTrip(dvd, &CDatabaseHelper::SaveVideoContent, &CDatabaseHelper::LoadVideoContent)});

    TextContent text;
    text.name = "Opening Hours";
    text.desc = "Shown all day";
    text.text = "Open 9 to 17, Saturday 9 to 13 \xe2\x80\x94 welcome";
    text.fontName = "Liberation Serif";
    text.fontSize = "28";
    text.bold = true;
    text.italic = true;
    text.underline = true;
    text.selectBgColor = false;
    text.selectBgPic = true;
    text.fadeEdge = -1;
    text.direction = 3;
    text.left_px = 12;
    text.top_px = 34;
    text.scrollSpeed = 6;
    text.bgPic = "/media/hours.png";
    text.fgPic = "/media/never-read.png";
    text.bgColor = {10, 20, 30};
    text.fgColor = {40, 50, 60};
    text.delay = 70;
    text.duration_s = 40000; // the one 32-bit integer of the load
    text.repeat = false;
    text.behaviour = 1;
    // strFgPic is written but never read back, so readBack clears fgPic in the expected record.
    cases.push_back({"text",
                     text.name,
                     "1",
                     {"iLang",         "strText",        "strBgColor",  "strFgColor",     "strFgPic",
                      "strBgPic",      "strFontName",    "strFontSize", "bSelectBgColor", "bSelectBgPic",
                      "bAutoCycle",    "bFontBold",      "bFontItalic", "bFontUnderLine", "iDelay",
                      "iTextBehavior", "iTextDirection", "iTextTopPos", "iQueX",          "iTextScrollPixel"},
                     RoundTrip(text, &CDatabaseHelper::SaveTextContent, &CDatabaseHelper::LoadTextContent,
                               std::function<void(TextContent&)>([](TextContent& e) { e.fgPic.clear(); }))});

    RssTextContent rss;
    // The apostrophes in the name and in the feed address check that quotes are stored as plain
    // characters.
    rss.name = "O'Neil's news";
    rss.desc = "Headlines";
    rss.feedAddress = "https://news.example.org/rss?x='1'";
    rss.titlePrefix = "<<";
    rss.titleSuffix = ">> ";
    rss.itemCount = 8;
    rss.showMode = 2; // description only
    rss.fontName = "DejaVu Serif";
    rss.fontSize = "30";
    rss.bold = true;
    rss.italic = true;
    rss.underline = true;
    rss.selectBgColor = false;
    rss.selectBgPic = true;
    rss.fadeEdge = 4;
    rss.direction = 1;
    rss.left_px = 3;
    rss.top_px = 4;
    rss.scrollSpeed = 9;
    rss.bgPic = "/media/news.png";
    rss.fgPic = "/media/unused.png";
    rss.bgColor = {0, 128, 255};
    rss.fgColor = {255, 255, 0};
    rss.delay = 250;
    rss.duration_s = 900;
    rss.repeat = false;
    rss.behaviour = 1;
    // Affixes, item count and show mode land in columns that other types use for other data, such
    // as strCounterText, strTicketText and iQueY.
    cases.push_back(
        {"RSS text",
         rss.name,
         "9",
         {"iLang",          "strWebSite",    "strBgColor",     "strFgColor",    "strFgPic",     "strBgPic",
          "strFontName",    "strFontSize",   "strCounterText", "strTicketText", "iImageEffect", "iQueY",
          "bSelectBgColor", "bSelectBgPic",  "bAutoCycle",     "bFontBold",     "bFontItalic",  "bFontUnderLine",
          "iDelay",         "iTextBehavior", "iTextDirection", "iTextTopPos",   "iQueX",        "iTextScrollPixel"},
         RoundTrip(rss, &CDatabaseHelper::SaveRssTextContent, &CDatabaseHelper::LoadRssTextContent,
                   std::function<void(RssTextContent&)>([](RssTextContent& e) { e.fgPic.clear(); }))});

    WebPageContent web;
    web.name = "Intranet";
    web.desc = "Staff page";
    web.address = "http://intranet.local/news.html";
    web.scrollType = 2; // scroll right
    web.duration_s = 75;
    web.delay = 40;
    web.repeat = false;
    cases.push_back({"web page",
                     web.name,
                     "5",
                     {"strWebSite", "bAutoCycle", "iDelay", "iScrollType"},
                     RoundTrip(web, &CDatabaseHelper::SaveWebPageContent, &CDatabaseHelper::LoadWebPageContent)});

    FlashContent flash;
    flash.name = "Banner Movie";
    flash.desc = "Animated banner";
    flash.file = "/media/banner.swf";
    flash.duration_s = 20;
    flash.bgColor = {255, 0, 0};
    flash.keepAspectRatio = false;
    cases.push_back({"Flash",
                     flash.name,
                     "7",
                     {"strWebSite", "strBgColor", "bAspectRatio"},
                     RoundTrip(flash, &CDatabaseHelper::SaveFlashContent, &CDatabaseHelper::LoadFlashContent)});

    PowerPointContent ppt;
    ppt.name = "Quarterly Slides";
    ppt.desc = "Q1 results";
    ppt.file = "/media/q1.pptx";
    ppt.duration_s = 600;
    // The code-99 save writes only strWebSite beyond the common columns.
    cases.push_back({"PowerPoint",
                     ppt.name,
                     "99",
                     {"strWebSite"},
                     RoundTrip(ppt, &CDatabaseHelper::SavePowerPointContent, &CDatabaseHelper::LoadPowerPointContent)});

    RssFeederContent feed;
    feed.name = "World Feed";
    feed.desc = "Feed page";
    feed.address = "https://feeds.example.com/world.xml";
    feed.scrollType = 0;
    feed.duration_s = 120;
    feed.channelHeader = "<h1>World</h1>";
    feed.textColor = {7, 8, 9};
    feed.headerColor = {200, 100, 50};
    feed.itemCount = 12;
    feed.refresh_s = 30;
    feed.fontName = "Liberation Sans";
    feed.fontSize = "14";
    // The feed shares columns with other types. The later NULL-column test shows its load reads
    // channelHeader from strVideoFile.
    cases.push_back({"RSS feed",
                     feed.name,
                     "8",
                     {"strWebSite", "iScrollType", "strBgColor", "strFgColor", "iImageEffect", "iDelay", "strVideoFile",
                      "strFontName", "strFontSize"},
                     RoundTrip(feed, &CDatabaseHelper::SaveRssFeederContent, &CDatabaseHelper::LoadRssFeederContent)});

    TvCaptureContent tv;
    tv.name = "News Channel";
    tv.desc = "Live news";
    tv.deviceSource = "USB2.0 Analog TV";
    tv.mute = true;
    tv.selectedChannel = "12";
    tv.duration_s = 1800;
    tv.countryCode = 44;
    tv.keepAspectRatio = true;
    tv.videoInput = 2;
    tv.videoStandard = 15;
    tv.channels = {{"5", "Local"}, {"12", "News"}};
    // Channels are not among these columns; the round trip drops them from the expected record
    // because the load leaves them to LoadChannelList.
    cases.push_back({"TV capture",
                     tv.name,
                     "6",
                     {"iVideoStand", "iVideoInput", "iTVCountryCode", "bMute", "strDeviceSource", "strSelectChannel",
                      "bAspectRatio"},
                     RoundTrip(tv, &CDatabaseHelper::SaveTvCaptureContent, &CDatabaseHelper::LoadTvCaptureContent,
                               std::function<void(TvCaptureContent&)>([](TvCaptureContent& e) {
                                   e.countryCode = TvCaptureContent{}.countryCode; // taken from the configuration
                                   e.channels.clear();                             // LoadChannelList reads them
                               }))});

    QueueContent queue;
    queue.name = "Counter Display";
    // Queue content is saved with code "9", the same as RSS text. The next test shows its row is
    // named and opened as RSS text.
    cases.push_back({"queue",
                     queue.name,
                     "9",
                     {"strPreColor", "strCurrColor", "strTicketText", "strCounterText", "strFontName", "strFontSize",
                      "bFontBold", "bFontItalic", "bFontUnderLine", "iQueX", "iQueY", "iLineSpace", "iNoLine",
                      "bShowIcon", "strBgColor", "bSelectBgColor", "strBgPic"},
                     [queue](CDatabaseHelper& h) {
                         // The queue type has no load here, so the case only saves. desc and bgPic
                         // are set on a copy so that their columns are among those expected as
                         // written.
                         QueueContent q = queue;
                         q.desc = "Tickets";
                         q.bgPic = "/media/queue.png";
                         ASSERT_TRUE(h.SaveQueueContent(q));
                     }});

    OnlineInfoContent online;
    online.name = "Encoder";
    online.desc = "Hall encoder";
    online.encoderAddress = "192.168.0.5";
    // Online Information uses code "8", shared with the RSS feed, and writes only strVideoFile
    // besides the common columns.
    cases.push_back({"Online Information",
                     online.name,
                     "8",
                     {"strVideoFile"},
                     SaveOnly(online, &CDatabaseHelper::SaveOnlineInfoContent)});
    return cases;
}

} // namespace

TEST_F(ContentData, EveryTypeRoundTripsAndWritesOnlyItsColumns)
{
    // All cases share one fixture and one helper, so each case's row stays in place while the
    // later cases run.
    for (const RoundTripCase& c : RoundTripCases()) {
        SCOPED_TRACE(c.label);
        c.saveAndLoad(h);
        // No case meets an existing name, so the prompt must never be asked.
        EXPECT_TRUE(prompt.AskedList().empty());
        EXPECT_EQ(Count(c.name), 1);

        // The six columns every save writes, lowercased to match Written.
        std::set<std::string> expected = {"strcontentname", "strdesc",   "strtypecode",
                                          "strtypename",    "iduration", "dtmodified"};
        for (const auto& column : c.columns)
            expected.insert(Lower(column));
        EXPECT_EQ(Written(c.name), expected);
        EXPECT_EQ(Column(c.name, "strTypeCode").ToText(), c.typeCode);
        // The stored type name must equal the lookup for the same code, so the save takes it from
        // contenttype.
        EXPECT_EQ(Column(c.name, "strTypeName").ToText(), h.GetContentTypeName(c.typeCode));
        EXPECT_EQ(Column(c.name, "dtModified").ToText(), clock.Now().ToDbText());
        // Moves the clock a minute per case, so a save that reused an earlier timestamp would fail
        // the dtModified check on the next case.
        clock.Advance(60);
    }
}

TEST_F(ContentData, QueueAndOnlineInformationWriteTheirColumns)
{
    QueueContent q;
    q.name = "Ticket Board";
    q.desc = "Hall A";
    q.ticketText = "Ticket % # Please go to ";
    q.counterText = "Counter #";
    q.previousColor = {128, 0, 0};
    q.currentColor = {255, 255, 0};
    q.bgPic = "/media/hall.png";
    q.bgColor = {0, 0, 64};
    q.fontName = "Arial";
    q.fontSize = "48";
    q.bold = true;
    q.italic = false;
    q.underline = true;
    q.lineCount = 6;
    q.x_px = 40;
    q.y_px = 50;
    q.lineSpace_px = 8;
    q.showIcon = true;
    q.duration_s = 50400;
    q.selectBgColor = true;
    ASSERT_TRUE(h.SaveQueueContent(q));

    // Colours are stored as nine digits, three per channel with leading zeros: previousColor {128,
    // 0, 0} becomes "128000000" and bgColor {0, 0, 64} becomes "000000064". Booleans are stored as
    // 1 and 0.
    const std::pair<const char*, ado::Value> queueColumns[] = {
        {"strPreColor", "128000000"},
        {"strCurrColor", "255255000"},
        {"strContentName", "Ticket Board"},
        {"strTypeCode", "9"},
        {"strTypeName", "RSS Text"},
        {"strDesc", "Hall A"},
        {"iDuration", 50400},
        {"dtModified", "2026-03-01 10:00:00"},
        {"strTicketText", "Ticket % # Please go to "},
        {"strCounterText", "Counter #"},
        {"strFontName", "Arial"},
        {"strFontSize", "48"},
        {"bFontBold", 1},
        {"bFontItalic", 0},
        {"bFontUnderLine", 1},
        {"iQueX", 40},
        {"iQueY", 50},
        {"iLineSpace", 8},
        {"iNoLine", 6},
        {"bShowIcon", 1},
        {"strBgColor", "000000064"},
        {"strBgPic", "/media/hall.png"},
        {"bSelectBgColor", 1},
    };
    for (const auto& [column, value] : queueColumns)
        EXPECT_EQ(Column("Ticket Board", column), value) << column;
    // Written counts only non-NULL columns, so equal sizes mean no column outside this list got a
    // value.
    EXPECT_EQ(Written("Ticket Board").size(), std::size(queueColumns));

    // The row lists and opens as RSS text, by its code.
    auto rows = h.LoadContentList();
    auto row = std::find_if(rows.begin(), rows.end(), [](const ContentListRow& r) { return r.name == "Ticket Board"; });
    ASSERT_NE(row, rows.end());
    // The list gives a code-"9" row image index 9, whichever editor saved it.
    EXPECT_EQ(row->imageIndex, 9);
    EXPECT_EQ(row->typeName, "RSS Text");
    EXPECT_EQ(ContentTypeCode::EditorOf(row->typeCode), ContentEditor::RssText);

    // The Online Information save keeps the type name to 15 characters and the address as given.
    Execute("UPDATE contenttype SET strTypeName = ? WHERE strTypeCode = '8'", {"Online Information Feed"});
    // Fields in order are name, desc, type code, encoder address and duration.
    OnlineInfoContent o{"Encoder", "", "8", "10.0.0.254", 9999};
    ASSERT_TRUE(h.SaveOnlineInfoContent(o));
    const std::pair<const char*, ado::Value> onlineColumns[] = {
        {"strVideoFile", "10.0.0.254"},        {"strContentName", "Encoder"}, {"strTypeCode", "8"},
        {"strTypeName", "Online Informat"},    {"strDesc", ado::Value()},     {"iDuration", 9999},
        {"dtModified", "2026-03-01 10:00:00"},
    };
    for (const auto& [column, value] : onlineColumns)
        EXPECT_EQ(Column("Encoder", column), value) << column;
    // The empty description is stored as NULL, so strdesc is missing from the written set.
    EXPECT_EQ(Written("Encoder"), (std::set<std::string>{"strvideofile", "strcontentname", "strtypecode", "strtypename",
                                                         "iduration", "dtmodified"}));
}

// Widths count characters, as the editors' edits do; a character of several bytes is never split.
TEST_F(ContentData, TextsAreCutToTheirWidthsInCharacters)
{
    const std::string e2 = "\xc3\xa9";                           // é, two bytes
    const std::string e3 = "\xe2\x82\xac";                       // €, three bytes
    const std::string name = std::string(49, 'n') + e2 + "tail"; // the 50th character is é
    // The name column holds 50 characters, the 49 n and the whole é, and drops "tail".
    const std::string storedName = std::string(49, 'n') + e2;

    ClockContent clockItem;
    clockItem.name = name;
    clockItem.desc = std::string(79, 'd') + e3 + "x";          // 81 characters
    clockItem.bgPic = "/" + std::string(253, 'p') + e2 + "xy"; // 257 characters
    // The description width is 80 characters and the picture path width is 255. 79 d plus € make
    // 80, and "/" plus 253 p plus é make 255, so both end on a whole multi-byte character.
    ASSERT_TRUE(h.SaveClockContent(clockItem));
    EXPECT_EQ(Column(storedName, "strContentName").ToText(), storedName);
    EXPECT_EQ(Column(storedName, "strDesc").ToText(), std::string(79, 'd') + e3);
    EXPECT_EQ(Column(storedName, "strBgPic").ToText(), "/" + std::string(253, 'p') + e2);

    // The long name finds its own row again: one question, one row.
    prompt.Queue(PromptAnswer::Yes);
    // Saving again with the uncut name finds the stored, cut row. It asks once and updates that
    // row instead of adding a second one.
    ASSERT_TRUE(h.SaveClockContent(clockItem));
    EXPECT_EQ(prompt.LastText(), kOverwrite);
    EXPECT_EQ(Count(storedName), 1);
    ClockContent loaded;
    // Loads by the uncut name. The loaded record keeps the name as asked, while its picture path
    // is the stored, cut one.
    ASSERT_TRUE(h.LoadClockContent(name, loaded));
    EXPECT_EQ(loaded.name, name);
    EXPECT_EQ(loaded.bgPic, "/" + std::string(253, 'p') + e2);

    RssTextContent rss;
    rss.name = "Affixes";
    rss.titlePrefix = std::string(8, '[') + e2 + e2; // 10 characters
    rss.titleSuffix = "0123456789ab";
    rss.feedAddress = std::string(300, 'a');
    rss.bgPic = std::string(300, 'b'); // picture paths are written uncut
    ASSERT_TRUE(h.SaveRssTextContent(rss));
    // Prefix and suffix are both cut to 9 characters: the 8 brackets and one é, and the first nine
    // digits.
    EXPECT_EQ(Column("Affixes", "strCounterText").ToText(), std::string(8, '[') + e2);
    EXPECT_EQ(Column("Affixes", "strTicketText").ToText(), "012345678");
    // The feed address is cut to 255 characters, while this type's picture path is not cut at all.
    EXPECT_EQ(Column("Affixes", "strWebSite").ToText(), std::string(255, 'a'));
    EXPECT_EQ(Column("Affixes", "strBgPic").ToText(), std::string(300, 'b'));

    TextContent text;
    text.name = "Long Text";
    text.text = std::string(254, 't') + e3 + "z";
    ASSERT_TRUE(h.SaveTextContent(text));
    // The text column holds 255 characters: 254 t plus the whole €.
    EXPECT_EQ(Column("Long Text", "strText").ToText(), std::string(254, 't') + e3);

    TvCaptureContent tv;
    tv.name = "Cut Channels";
    tv.selectedChannel = "12345678901";
    tv.channels = {{"3", std::string(199, 'c') + e2 + "c"}, {"", ""}};
    ASSERT_TRUE(h.SaveTvCaptureContent(tv));
    // The selected channel is cut to 10 characters.
    EXPECT_EQ(Column("Cut Channels", "strSelectChannel").ToText(), "1234567890");
    // Channel names are cut to 200 characters, 199 c plus é. A channel with an empty number loads
    // back with number "0".
    const std::vector<ChannelEntry> channels = {{"3", std::string(199, 'c') + e2}, {"0", ""}};
    EXPECT_EQ(h.LoadChannelList("Cut Channels"), channels);
}

TEST_F(ContentData, OverwriteAnswersDecideTheSave)
{
    TextContent text;
    text.name = "Board";
    text.text = "Old message";
    text.desc = "text item";
    ASSERT_TRUE(h.SaveTextContent(text));

    ImageContent image;
    image.name = "BOARD"; // names compare without regard to case
    image.fgPic = "/media/board.png";
    image.effect = 3;

    clock.Advance(600);
    prompt.Queue(PromptAnswer::No);
    // No turns the save down. It returns false, and the row keeps its text type, its NULL picture
    // column and its first timestamp.
    EXPECT_FALSE(h.SaveImageContent(image));
    ASSERT_EQ(prompt.AskedList().size(), 1u);
    EXPECT_EQ(prompt.AskedList()[0].text, kOverwrite);
    // The question uses Yes/No buttons and the question icon.
    EXPECT_EQ(prompt.AskedList()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompt.AskedList()[0].icon, PromptIcon::Question);
    EXPECT_EQ(Column("Board", "strTypeCode").ToText(), "1");
    EXPECT_TRUE(Column("Board", "strFgPic").IsNull());
    EXPECT_EQ(Column("Board", "dtModified").ToText(), "2026-03-01 10:00:00");

    prompt.Queue(PromptAnswer::Yes);
    // Yes overwrites the one row in place. Count stays 1, the name takes the new spelling, and
    // code, type name and picture all come from the image save.
    EXPECT_TRUE(h.SaveImageContent(image));
    EXPECT_EQ(Count("Board"), 1);
    EXPECT_EQ(Column("Board", "strContentName").ToText(), "BOARD");
    EXPECT_EQ(Column("Board", "strTypeCode").ToText(), "0");
    EXPECT_EQ(Column("Board", "strTypeName").ToText(), "Image");
    EXPECT_EQ(Column("Board", "strFgPic").ToText(), "/media/board.png");
    EXPECT_TRUE(Column("Board", "strDesc").IsNull());              // a picture column: cleared
    EXPECT_EQ(Column("Board", "strText").ToText(), "Old message"); // a text-only column: kept
    // The clock moved 600 seconds, so dtModified is ten minutes after the first save.
    EXPECT_EQ(Column("Board", "dtModified").ToText(), "2026-03-01 10:10:00");

    // A TV save declined leaves the content row and the channel rows alone.
    TvCaptureContent tv;
    tv.name = "Tuner";
    tv.channels = {{"1", "One"}};
    ASSERT_TRUE(h.SaveTvCaptureContent(tv));
    tv.channels = {{"2", "Two"}, {"3", "Three"}};
    tv.desc = "changed";
    prompt.Queue(PromptAnswer::No);
    // After the decline, both the description and the single old channel row are unchanged.
    EXPECT_FALSE(h.SaveTvCaptureContent(tv));
    EXPECT_TRUE(Column("Tuner", "strDesc").IsNull());
    EXPECT_EQ(h.LoadChannelList("Tuner"), (std::vector<ChannelEntry>{{"1", "One"}}));
}

TEST_F(ContentData, EmptyNameIsRefusedAndUnknownNameLoadsNothing)
{
    const long before = static_cast<long>(h.LoadContentList().size());
    // A record with an empty name makes both saves throw ado::Error, the TV save included. The
    // list length before and after shows no row was left behind.
    EXPECT_THROW(h.SaveTextContent(TextContent{}), ado::Error);
    EXPECT_THROW(h.SaveTvCaptureContent(TvCaptureContent{}), ado::Error);
    EXPECT_EQ(static_cast<long>(h.LoadContentList().size()), before);

    TextContent text;
    // An unknown name makes the load return false and leaves the record equal to a default one.
    EXPECT_FALSE(h.LoadTextContent("No such item", text));
    EXPECT_TRUE(text == TextContent{});
    TvCaptureContent tv;
    EXPECT_FALSE(h.LoadTvCaptureContent("No such item", tv));
    EXPECT_TRUE(tv == TvCaptureContent{});
}

TEST_F(ContentData, NullColumnsKeepTheEditorsValues)
{
    // An Online Information row opens in the RSS feed editor: its integer columns are NULL.
    ASSERT_TRUE(h.SaveOnlineInfoContent({"Encoder", "", "8", "192.168.0.5", 9999}));
    RssFeederContent feed;
    ASSERT_NO_THROW(h.LoadRssFeederContent("Encoder", feed));
    // Fields whose columns are NULL keep expected's defaults. Only the name, duration, header and
    // colours differ from a default record.
    RssFeederContent expected;
    expected.name = "Encoder";
    expected.duration_s = 9999;
    expected.channelHeader = "192.168.0.5"; // strVideoFile holds the address
    expected.headerColor = {};              // a NULL colour reads as black
    expected.textColor = {};
    EXPECT_TRUE(feed == expected);

    // A row written elsewhere with NULL booleans and integers.
    Execute("INSERT INTO content (strContentName, strTypeCode) VALUES ('Bare', '6')");
    TvCaptureContent tv;
    // A value other than the default is set first, so -1 after the load proves the NULL column was
    // skipped and not read as zero.
    tv.videoInput = -1;
    ASSERT_NO_THROW(h.LoadTvCaptureContent("Bare", tv));
    EXPECT_EQ(tv.name, "Bare");
    EXPECT_EQ(tv.videoInput, -1);
    // 60 and false are the record's defaults here, not values from the row.
    EXPECT_EQ(tv.duration_s, 60);
    EXPECT_FALSE(tv.mute);
    TextContent text;
    ASSERT_NO_THROW(h.LoadTextContent("Bare", text));
    // The same bare row, loaded as text, keeps the text record's defaults as well.
    EXPECT_TRUE(text.selectBgColor);
    EXPECT_TRUE(text.repeat);
    EXPECT_EQ(text.delay, 100);

    // A value that is not a number is still an error.
    Execute("UPDATE content SET iDuration = 'soon' WHERE strContentName = 'Bare'");
    EXPECT_THROW(h.LoadTvCaptureContent("Bare", tv), ado::Error);
}

// An RSS text's emptied title prefix and suffix are stored as NULL and load back empty, so a save of
// what was loaded keeps them NULL; a record that was never stored still starts with the brackets.
TEST_F(ContentData, EmptiedRssTitleAffixesStayEmpty)
{
    RssTextContent fresh;
    EXPECT_EQ(fresh.titlePrefix, "[");
    EXPECT_EQ(fresh.titleSuffix, "] ");
    RssTextContent item;
    item.name = "Plain ticker";
    item.feedAddress = "http://127.0.0.1:9/feed.xml";
    item.titlePrefix.clear();
    item.titleSuffix.clear();
    // Round 0 saves a new row. Round 1 saves the loaded record over it, with Yes queued for the
    // overwrite question.
    for (int round = 0; round < 2; ++round) {
        if (round > 0)
            prompt.Queue(PromptAnswer::Yes); // saved over
        ASSERT_TRUE(h.SaveRssTextContent(item));
        EXPECT_TRUE(Column(item.name, "strCounterText").IsNull()) << round;
        EXPECT_TRUE(Column(item.name, "strTicketText").IsNull()) << round;
        RssTextContent loaded; // the editor's defaults, as an editor opening the row has them
        ASSERT_TRUE(h.LoadRssTextContent(item.name, loaded));
        EXPECT_EQ(loaded.titlePrefix, "") << round;
        EXPECT_EQ(loaded.titleSuffix, "") << round;
        // Feeding the loaded record into the next round checks that a save, load and save again
        // still stores NULL.
        item = loaded;
    }
    // The second round overwrote the row, so only one remains.
    EXPECT_EQ(Count("Plain ticker"), 1);
}

TEST_F(ContentData, LoadsReadColoursAndSixteenBitIntegersAsStored)
{
    TextContent text;
    text.name = "Wide";
    // top_px loads as a 16-bit integer, so 40000 reads back as 40000 − 65536 = −25536. duration_s
    // is read at full width and stays 40000.
    text.top_px = 40000;
    text.duration_s = 40000;
    ASSERT_TRUE(h.SaveTextContent(text));
    struct Case {
        ado::Value bg;
        ado::Value fg;
        Rgb bgRead;
        Rgb fgRead;
    } colourCases[] = {
        {"255128000", "005010200", {255, 128, 0}, {5, 10, 200}},
        {"2551280", ado::Value(), {255, 0, 0}, {0, 0, 0}},
        {"25512800", "255", {255, 128, 0}, {0, 0, 0}},
        {"", "abcdefghi", {0, 0, 0}, {0, 0, 0}},
    };
    // Each case writes raw colour text and checks the load's result. Nine digits read as three
    // channels, "2551280" gives only red 255, and "25512800" gives 255,128,0. NULL, three digits,
    // an empty string and non-digits all read as black.
    for (const auto& c : colourCases) {
        Execute("UPDATE content SET strBgColor = ?, strFgColor = ? WHERE strContentName = 'Wide'", {c.bg, c.fg});
        TextContent loaded;
        ASSERT_TRUE(h.LoadTextContent("Wide", loaded));
        EXPECT_EQ(loaded.bgColor, c.bgRead) << c.bg.ToText();
        EXPECT_EQ(loaded.fgColor, c.fgRead) << c.fg.ToText();
        // The colour updates leave iTextTopPos alone, so it reads as −25536 in every case.
        EXPECT_EQ(loaded.top_px, -25536);
        EXPECT_EQ(loaded.duration_s, 40000);
    }

    ClockContent clockItem;
    clockItem.name = "Far Clock";
    clockItem.leftPercent = 40000;
    ASSERT_TRUE(h.SaveClockContent(clockItem));
    ClockContent loadedClock;
    ASSERT_TRUE(h.LoadClockContent("Far Clock", loadedClock));
    // leftPercent also loads at 16 bits: 40000 becomes −25536.
    EXPECT_EQ(loadedClock.leftPercent, -25536);

    TvCaptureContent tv;
    tv.name = "Inputs";
    tv.videoInput = 70000;
    tv.channels = {{"40000", "High"}};
    ASSERT_TRUE(h.SaveTvCaptureContent(tv));
    TvCaptureContent loadedTv;
    ASSERT_TRUE(h.LoadTvCaptureContent("Inputs", loadedTv));
    // videoInput 70000 reads back as 4. The channel number "40000" reads back as "-25536", so
    // channel numbers are kept as numbers and read at 16 bits.
    EXPECT_EQ(loadedTv.videoInput, 70000 - 65536);
    EXPECT_EQ(h.LoadChannelList("Inputs"), (std::vector<ChannelEntry>{{"-25536", "High"}}));
}

TEST_F(ContentData, TypeNamesAndTypeList)
{
    // Every type that ContentTypeCode lists must have a type name row.
    for (ContentType type : ContentTypeCode::AllTypes()) {
        const std::string code(ContentTypeCode::CodeOf(type));
        EXPECT_FALSE(h.GetContentTypeName(code).empty()) << code;
    }
    EXPECT_EQ(h.GetContentTypeName("0"), "Image");
    EXPECT_EQ(h.GetContentTypeName("3"), "DVD");
    EXPECT_EQ(h.GetContentTypeName("99"), "Power Point"); // the first row of the code
    EXPECT_EQ(h.GetContentTypeName("10"), "");
    // A code written as SQL text finds nothing, so the code reaches the query as a value and not
    // as SQL.
    EXPECT_EQ(h.GetContentTypeName("' OR '1'='1"), "");

    const auto types = h.LoadContentTypes();
    std::vector<std::string> codes;
    for (const auto& t : types)
        codes.push_back(t.code);
    // The list comes ordered by code with "99" twice, one entry per contenttype row.
    EXPECT_EQ(codes, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "99", "99"}));
    EXPECT_EQ(types.front().name, "Image");

    // A code without a contenttype row stores a NULL type name.
    VideoContent odd;
    odd.name = "Odd";
    odd.typeCode = "42";
    ASSERT_TRUE(h.SaveVideoContent(odd));
    // The unknown code 42 is still saved, but its type name column is NULL.
    EXPECT_TRUE(Column("Odd", "strTypeName").IsNull());
}

TEST_F(ContentData, ContentListShowsTheNewestSaveFirst)
{
    // Empties the table, including any rows the base already held, so the list shows only what
    // this test writes.
    Execute("DELETE FROM content");
    // Web page fields in order are name, desc, code, address, scroll type, duration, delay and
    // repeat.
    WebPageContent a{"First", "", "5", "http://a", 0, 10, 10, true};
    WebPageContent b{"Second", "two", "5", "http://b", 0, 20, 10, true};
    // Fields in order are name, desc, code, file and duration.
    PowerPointContent c{"Third", "three", "99", "/c.pptx", 30};
    ASSERT_TRUE(h.SaveWebPageContent(a));
    clock.Advance(1);
    ASSERT_TRUE(h.SaveWebPageContent(b));
    clock.Advance(1);
    ASSERT_TRUE(h.SavePowerPointContent(c));
    // A row with an unknown code and an earlier date, written without the helper.
    Execute("INSERT INTO content (strContentName, strTypeCode, dtModified) VALUES ('Foreign', '10', '2020-01-01 "
            "00:00:00')");

    auto names = [&] {
        std::vector<std::string> n;
        for (const auto& row : h.LoadContentList())
            n.push_back(row.name);
        return n;
    };
    // The list is sorted by dtModified, newest first. Each save is a second after the last, and
    // the foreign row's earlier date puts it at the end.
    EXPECT_EQ(names(), (std::vector<std::string>{"Third", "Second", "First", "Foreign"}));

    const auto rows = h.LoadContentList();
    // Code "99" shows image index 10 and code "5" index 5. The unknown code gets index 0 and opens
    // no editor.
    EXPECT_EQ(rows[0].imageIndex, 10);
    EXPECT_EQ(rows[0].typeName, "Power Point");
    EXPECT_EQ(rows[0].duration_s, 30);
    // The list shows the time with slashes where the stored text has dashes, two seconds after the
    // fixture's start time.
    EXPECT_EQ(rows[0].modifiedText, "2026/03/01 10:00:02");
    EXPECT_EQ(rows[2].desc, ""); // no description of the row above
    EXPECT_EQ(rows[2].imageIndex, 5);
    EXPECT_EQ(rows[3].imageIndex, 0);
    EXPECT_EQ(ContentTypeCode::EditorOf(rows[3].typeCode), ContentEditor::None);

    clock.Advance(1);
    prompt.Queue(PromptAnswer::Yes);
    ASSERT_TRUE(h.SaveWebPageContent(a));
    // Saving "First" over itself gives it a new time, which moves it to the top.
    EXPECT_EQ(names(), (std::vector<std::string>{"First", "Third", "Second", "Foreign"}));
}

TEST_F(ContentData, TvChannelsAreReplacedInOneTransaction)
{
    TvCaptureContent tv;
    tv.name = "Tuner";
    tv.channels = {{"1", "One"}, {"2", "Two"}, {"3", "Three"}};
    ASSERT_TRUE(h.SaveTvCaptureContent(tv));

    // Rows left behind by a deleted item of the same name (in another spelling) go too.
    Execute("INSERT INTO channeldtl (strContentName, iChannelNo, strChannelName) VALUES ('TUNER', 99, 'Stale')");
    tv.channels = {{"4", "Four"}, {"5", ""}, {"6", "Six"}, {"7", "Seven"}, {"8", "Eight"}};
    prompt.Queue(PromptAnswer::Yes);
    // Overwriting removes every channel row of the name, whatever its case, and inserts the new
    // list in its given order.
    ASSERT_TRUE(h.SaveTvCaptureContent(tv));
    // Loading with a lower-case name still finds the rows.
    EXPECT_EQ(h.LoadChannelList("tuner"), tv.channels);
    {
        ado::Connection c = Open();
        ado::Recordset rs(c, "channeldtl", {{"iChannelNo", 5}});
        // An empty channel name is stored as NULL, yet the list above compares equal with "", so
        // it loads back empty.
        EXPECT_TRUE(rs.IsNull("strChannelName"));
    }

    // A refused channel row rolls the whole save back.
    Execute("CREATE TRIGGER refuse BEFORE INSERT ON channeldtl WHEN NEW.iChannelNo = 13 "
            "BEGIN SELECT RAISE(ABORT, 'channel refused'); END");
    TvCaptureContent broken = tv;
    broken.desc = "must not stay";
    broken.channels = {{"12", "Twelve"}, {"13", "Thirteen"}};
    prompt.Queue(PromptAnswer::Yes);
    // The error reaches the caller as ado::Error. The content update, the channel delete and both
    // inserts are all undone, so the description and the previous channel list remain.
    EXPECT_THROW(h.SaveTvCaptureContent(broken), ado::Error);
    EXPECT_TRUE(Column("Tuner", "strDesc").IsNull());
    EXPECT_EQ(h.LoadChannelList("Tuner"), tv.channels);
}

TEST_F(ContentData, DeleteRemovesTheItemAndItsSequenceRows)
{
    // Counts the seqdtl rows in sequence.dcm, the second database the delete touches.
    auto seqRows = [&](const std::string& content) {
        ado::Connection c = Open("sequence.dcm");
        return ado::Recordset(c, "seqdtl", {{"strcontentname", content}}).RecordCount();
    };
    TvCaptureContent tv;
    tv.name = "Tuner";
    tv.channels = {{"1", "One"}};
    ASSERT_TRUE(h.SaveTvCaptureContent(tv));
    // Two sequence rows point at the tuner, one with its name in upper case.
    Execute("INSERT INTO seqdtl (strseqname, strseqorder, strcontentname) VALUES ('Loop', '00000', 'Tuner'), "
            "('Other', '00003', 'TUNER')",
            {}, "sequence.dcm");
    // "Welcome Message" and its one sequence row exist before this test saves anything.
    ASSERT_EQ(seqRows("Welcome Message"), 1);

    // An empty name is refused with false and deletes nothing.
    EXPECT_FALSE(h.DeleteContent(""));
    EXPECT_EQ(Count("Welcome Message"), 1);

    EXPECT_TRUE(h.DeleteContent("Welcome Message"));
    EXPECT_EQ(Count("Welcome Message"), 0);
    EXPECT_EQ(seqRows("Welcome Message"), 0);
    EXPECT_EQ(seqRows("Lobby Clock"), 1);            // other items stay in the sequence
    // Deleting a name that has no rows left still returns true.
    EXPECT_TRUE(h.DeleteContent("Welcome Message")); // nothing left: still true

    EXPECT_TRUE(h.DeleteContent("Tuner"));
    EXPECT_EQ(Count("Tuner"), 0);
    // Both the 'Tuner' and the 'TUNER' sequence rows are gone, so the cascade matches names
    // whatever their case.
    EXPECT_EQ(seqRows("Tuner"), 0);
    EXPECT_EQ(h.LoadChannelList("Tuner").size(), 1u); // channel rows stay

    // Rows written elsewhere under one name: the delete takes the first only.
    Execute("INSERT INTO content (strContentName, strDesc) VALUES ('Twin', 'first'), ('Twin', 'second')");
    // Of two rows with one name, only the first is deleted, leaving the 'second' row.
    EXPECT_TRUE(h.DeleteContent("Twin"));
    EXPECT_EQ(Count("Twin"), 1);
    EXPECT_EQ(Column("Twin", "strDesc").ToText(), "second");

    // Quotes are plain characters in a name.
    ASSERT_TRUE(h.SavePowerPointContent({"It's 'quoted'", "", "99", "/q.pptx", 60}));
    EXPECT_TRUE(h.DeleteContent("It's 'quoted'"));
    EXPECT_EQ(Count("It's 'quoted'"), 0);
}
