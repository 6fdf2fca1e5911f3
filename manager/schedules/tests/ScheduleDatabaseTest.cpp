/*
 * Tests how a map of schedule time slots is written to a per-schedule database file and read back:
 * slot rows go to table ScheduleHdr and their zone items to scheduledtl. Sample builds a fixed
 * two-slot map, WriteScheduleHeaders saves it under a schedule name, and each test reads the file
 * either raw through Rows or through LoadSchedule, comparing column by column. Other tests cover
 * date formatting, NULL and out-of-range rows inserted directly, a broken or missing template,
 * drafts left behind by killed saving processes, and names that are not plain file names.
 */
#include "ScheduleFixture.h"
#include "Recordset.h"

#include "ScreenChecks.h"

#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every column of every row of a table, in row order, as values.
std::vector<std::map<std::string, ado::Value>> Rows(ado::Connection& c, const std::string& table)
{
    std::vector<std::map<std::string, ado::Value>> rows;
    // Each row becomes a map from column name to value, so two reads compare with == and a column
    // the writer left out fails loudly through at().
    ado::Recordset rs(c, table);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        std::map<std::string, ado::Value> row;
        for (const auto& col : rs.Columns())
            row[col] = rs.Get(col);
        rows.push_back(row);
    }
    return rows;
}

// Adds only Sample to the shared fixture, so every test starts from the same two slots and can
// spell out the expected column values literally.
struct ScheduleDatabaseTest : ScheduleFixture {
    // Two slots: one with a named layout and items in zones 1, 3 and 12 (above its zone count), one
    // without a layout name or items.
    ScheduleSlotMap Sample()
    {
        ScheduleSlotMap map;
        auto a = Slot(T(8, 0, 0), T(9, 0, 0), "Lobby", 3);
        // Nonzero flags 2 and 1 are both stored as 1, so the rows show bTopMost1 and bTopMost3 set
        // and bTopMost2 clear.
        a->bTopMost = {2, 0, 1};
        // Zone 2 gets a negative left edge and a top of 40000; the rows carry these unchanged and
        // 40000 survives loading.
        a->SetZoneRect(2, {-5, 40000, 1920, 1080});
        // Cleared on purpose: the written row takes the everyday flag from WriteScheduleHeaders'
        // argument, not from the slot.
        a->bEveryday = 0;
        ScheduleEntry& image = AddItem(*a, 1, "0", "Bob's picture", T(8, 0, 0), 40000);
        image.SetRange(T(8, 0, 0), T(8, 10, 0));
        image.strTypeName = "Image";
        image.strFgPic = "/media/pic.jpg";
        image.strBgPic = "/media/bg.jpg";
        // A nonzero value other than 1; it is written as 1.
        image.bSelectBgColor = 2;
        image.bSelectBgPic = 1;
        image.strBgColor = {1, 2, 3};
        image.strFgColor = {255, 128, 0};
        image.iImageEffect = 3;
        image.iImageEffect1 = -4;
        image.iImageEffect2 = 5;
        image.iImageEffect3 = 6;
        image.iDelay = 1;
        image.bAutoCycle = 1;
        image.iLang = 1;
        image.iVideoInput = 2;
        image.iVideoStand = 3;
        image.strDeviceSource = "Test Pattern";
        image.strSelectChannel = "12";
        image.iTVCountryCode = 852;
        image.iDigLeftPos = 7;
        image.iDigTopPos = 8;
        image.bDigClockYMD = 1;
        image.bDigClockWeek = 1;
        image.strWebSite = "https://example.org/";
        image.iScrollType = 2;
        image.strVideoFile = "/media/clip.mp4";
        image.bMute = 1;
        image.bAspectRatio = 1;
        image.strFontName = "Arial";
        image.strFontSize = "24";
        image.bFontBold = 1;
        image.bFontUnderLine = 1;
        image.iTextTopPos = 10;
        image.iTextDirection = 2;
        image.iTextBehavior = 3;
        image.iTextScrollPixel = 4;
        image.strTicketText = "ticket";
        image.strCounterText = "counter";
        image.strPreColor = {9, 8, 7};
        image.strCurrColor = {0, 0, 255};
        image.iNoLine = 5;
        image.iQueY = 6;
        image.iQueX = 7;
        image.iLineSpace = 8;
        image.bShowIcon = 1;
        image.strText = "short";
        // Set so the tests can show that this value is dropped, which is why it reads back as 0.
        image.iRoundStyle = 3; // analog clock members do not reach the file
        ScheduleEntry& text = AddItem(*a, 1, "1", "Welcome", T(8, 10, 1), 60);
        text.strText = std::string(298, 'x') + "\xC3\xA9"; // 300 bytes, the last character two bytes
        AddItem(*a, 3, "2", "Clip", T(8, 0, 0), 120);
        // Zone 12 lies above this slot's zone count of 3, yet the item is still written, as the
        // fourth item row.
        AddItem(*a, 12, "5", "Above the zone count", T(8, 30, 0), 10);
        map[a->Key()] = std::move(a);
        // An empty layout name is stored as NULL, and a zone count of 0 gives no item rows.
        auto b = Slot(T(10, 0, 0), T(11, 0, 0), "", 0);
        b->bEveryday = 1;
        map[b->Key()] = std::move(b);
        return map;
    }
};

// Months, days, hours, minutes and seconds are padded to two digits while the year is not: 999
// stays "999", and month 3 becomes "03". The key is the same parts with no separators.
// Out-of-range inputs are not rejected: month 123 comes out as "23" and month -5 as "-5", which
// also makes the key ambiguous.
TEST(ScheduleDateTexts, TextsAndKeysOfSixParts)
{
    struct Case {
        int y, mo, d, h, mi, s;
        const char* text;
        const char* key;
    } cases[] = {
        {2009, 12, 31, 23, 59, 59, "2009/12/31 23:59:59", "20091231235959"},
        {2009, 3, 5, 8, 0, 0, "2009/03/05 08:00:00", "20090305080000"},
        {999, 1, 1, 0, 0, 0, "999/01/01 00:00:00", "9990101000000"},
        {2013, 123, 1, 0, 0, 0, "2013/23/01 00:00:00", "20132301000000"},
        {2013, -5, 1, 0, 0, 0, "2013/-5/01 00:00:00", "2013-501000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDatabaseHelper::FormatDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), c.text);
        EXPECT_EQ(CDatabaseHelper::FormatDateKey(c.y, c.mo, c.d, c.h, c.mi, c.s), c.key);
    }
}

TEST_F(ScheduleDatabaseTest, SlotRowsCarryEveryColumn)
{
    ScheduleSlotMap map = Sample();
    // true is the everyday argument; both rows must then show bEveryday 1.
    ASSERT_TRUE(Helper().WriteScheduleHeaders("Lobby week", map, true));
    ado::Connection c(SchedulePath("Lobby week"));
    const auto rows = Rows(c, "ScheduleHdr");
    ASSERT_EQ(rows.size(), 2u);
    const auto& a = rows[0];
    // strUserName is never filled from a slot, so it reads as NULL.
    std::map<std::string, ado::Value> expected = {
        {"bEveryday", 1}, // the argument, not the slot's own flag
        {"strStartTime", "20260301080000"},
        {"strEndTime", "20260301090000"},
        {"dtStartTime", "2026-03-01 08:00:00"},
        {"dtEndTime", "2026-03-01 09:00:00"},
        {"iStartYear", 2026},
        {"iStartMonth", 3},
        {"iStartDay", 1},
        {"iStartHour", 8},
        {"iStartMin", 0},
        {"iStartSecond", 0},
        {"iEndYear", 2026},
        {"iEndMonth", 3},
        {"iEndDay", 1},
        {"iEndHour", 9},
        {"iEndMin", 0},
        {"iEndSecond", 0},
        {"strLayoutName", "Lobby"},
        {"iNoOfParition", 3},
        {"strUserName", ado::Value()},
    };
    // Zones the sample leaves alone carry the fixture's rectangle for zone z: z, 100+z, 200+z,
    // 300+z. Zone 5, for example, is 5, 105, 205, 305. All twelve zones are written whatever the
    // zone count.
    const char* edges[] = {"Left", "Top", "Right", "Bottom"};
    for (int z = 1; z <= 12; ++z) {
        const int base[] = {z, 100 + z, 200 + z, 300 + z};
        for (int e = 0; e < 4; ++e)
            expected["iL" + std::to_string(z) + edges[e]] = base[e];
        expected["bTopMost" + std::to_string(z)] = z == 1 || z == 3 ? 1 : 0;
    }
    // Zone 2 is overwritten with the rectangle Sample set, unclamped.
    expected["iL2Left"] = -5;
    expected["iL2Top"] = 40000;
    expected["iL2Right"] = 1920;
    expected["iL2Bottom"] = 1080;
    // Equal sizes mean the row has no column beyond those listed, so every column is covered by
    // the loop below.
    ASSERT_EQ(a.size(), expected.size());
    for (const auto& [column, value] : expected)
        EXPECT_EQ(a.at(column), value) << column;
    // The second slot: an empty layout name reads back as NULL, and the everyday flag again comes
    // from the argument.
    EXPECT_TRUE(rows[1].at("strLayoutName").IsNull());
    EXPECT_EQ(rows[1].at("bEveryday"), ado::Value(1));
    EXPECT_EQ(rows[1].at("iNoOfParition"), ado::Value(0));
}

TEST_F(ScheduleDatabaseTest, ItemRowsCarryEveryColumnWithTheirNullRules)
{
    ScheduleSlotMap map = Sample();
    // Written with false; the item rows do not depend on the everyday flag.
    Helper().WriteScheduleHeaders("Lobby week", map, false);
    ado::Connection c(SchedulePath("Lobby week"));
    const auto rows = Rows(c, "scheduledtl");
    ASSERT_EQ(rows.size(), 4u); // zones 1 (two items), 3 and 12; the empty slot adds none
    const auto& r = rows[0];
    // The item key is the slot's start and end texts joined with no separator: "2026/03/01
    // 08:00:00" followed by "2026/03/01 09:00:00".
    const std::string key = "2026/03/01 08:00:002026/03/01 09:00:00";
    // Colours become nine digits, three per channel zero-padded: {255,128,0} is "255128000" and
    // {1,2,3} is "001002003". Flags the sample never set, such as bDigClockTime and bFontItalic,
    // read as 0, not NULL.
    const std::map<std::string, ado::Value> expected = {
        {"iLang", 1},
        {"iVideoInput", 2},
        {"iVideoStand", 3},
        {"strDeviceSource", "Test Pattern"},
        {"strSelectChannel", "12"},
        {"iTVCountryCode", 852},
        {"dtMasterStartTime", "2026-03-01 08:00:00"},
        {"dtMasterEndTime", "2026-03-01 09:00:00"},
        {"strLayoutName", "Lobby"},
        {"iDigLeftPos", 7},
        {"iDigTopPos", 8},
        {"bDigClockYMD", 1},
        {"bDigClockTime", 0},
        {"bDigClockWeek", 1},
        {"strStartTime", "20260301080000"},
        {"strEndTime", "20260301081000"},
        {"dtStartTime", "2026-03-01 08:00:00"},
        {"dtEndTime", "2026-03-01 08:10:00"},
        {"strKey", key},
        {"iStartYear", 2026},
        {"iStartMonth", 3},
        {"iStartDay", 1},
        {"iStartHour", 8},
        {"iStartMin", 0},
        {"iStartSecond", 0},
        {"iEndYear", 2026},
        {"iEndMonth", 3},
        {"iEndDay", 1},
        {"iEndHour", 8},
        {"iEndMin", 10},
        {"iEndSecond", 0},
        {"strContentType", "0"},
        {"strContentName", "Bob's picture"},
        {"iDuration", 40000},
        {"iParitionID", 1},
        {"strWebSite", "https://example.org/"},
        {"iScrollType", 2},
        {"strVideoFile", "/media/clip.mp4"},
        {"bMute", 1},
        {"strTypeCode", "0"},
        {"strTypeName", "Image"},
        {"bSelectBgColor", 1},
        {"bSelectBgPic", 1},
        {"strFgColor", "255128000"},
        {"strBgColor", "001002003"},
        {"iImageEffect", 3},
        {"iImageEffect1", -4},
        {"iImageEffect2", 5},
        {"iImageEffect3", 6},
        {"iDelay", 1},
        {"bAutoCycle", 1},
        {"bAspectRatio", 1},
        {"strFgPic", "/media/pic.jpg"},
        {"strBgPic", "/media/bg.jpg"},
        {"strText", "short"},
        {"strFontName", "Arial"},
        {"strFontSize", "24"},
        {"bFontBold", 1},
        {"bFontItalic", 0},
        {"bFontUnderLine", 1},
        {"iTextTopPos", 10},
        {"iTextDirection", 2},
        {"iTextBehavior", 3},
        {"iTextScrollPixel", 4},
        {"strTicketText", "ticket"},
        {"strCounterText", "counter"},
        {"strPreColor", "009008007"},
        {"strCurrColor", "000000255"},
        {"iNoLine", 5},
        {"iQueY", 6},
        {"iQueX", 7},
        {"iLineSpace", 8},
        {"bShowIcon", 1},
        // The analog clock columns are never written.
        {"strNumberalColor", ado::Value()},
        {"strHoursHandColor", ado::Value()},
        {"strMintuesHandColor", ado::Value()},
        {"strSecondsHandColor", ado::Value()},
        {"iHandStyle", ado::Value()},
        {"iNumberalStyle", ado::Value()},
        {"iRoundStyle", ado::Value()},
        {"iSecHandStyle", ado::Value()},
        {"bShowSecHand", ado::Value()},
        {"strNumberalFont", ado::Value()},
    };
    // The size check makes the loop cover every column of the row.
    ASSERT_EQ(r.size(), expected.size());
    for (const auto& [column, value] : expected)
        EXPECT_EQ(r.at(column), value) << column;

    // The text item: its text cut to 255 bytes without splitting a character; empty texts are NULL.
    const auto& t = rows[1];
    // 298 'x' plus a two-byte character is 300 bytes; the cut at 255 falls inside the run of 'x',
    // so exactly 255 of them remain.
    EXPECT_EQ(t.at("strText"), ado::Value(std::string(255, 'x')));
    // The text item sets none of these, so each is NULL, including the numeric country code.
    for (const char* column :
         {"strWebSite", "strVideoFile", "strFgPic", "strBgPic", "strFontName", "strFontSize", "strTypeName",
          "strSelectChannel", "strDeviceSource", "strTicketText", "strCounterText", "iTVCountryCode"})
        EXPECT_TRUE(t.at(column).IsNull()) << column;
    // The text item starts one second after the image ends, at 08:10:01.
    EXPECT_EQ(t.at("strStartTime"), ado::Value("20260301081001"));
    // Items follow zone order after zone 1's two items: zone 3, then zone 12.
    EXPECT_EQ(rows[2].at("iParitionID"), ado::Value(3));
    EXPECT_EQ(rows[3].at("iParitionID"), ado::Value(12));
}

TEST_F(ScheduleDatabaseTest, WrittenScheduleReadsBackAndSavesAgainUnchanged)
{
    ScheduleSlotMap original = Sample();
    // Written with everyday true, so every loaded slot has bEveryday 1 even though Sample cleared
    // it on slot a.
    Helper().WriteScheduleHeaders("Lobby week", original, true);
    ScheduleSlotMap loaded;
    Helper().LoadSchedule("Lobby week", loaded);
    ASSERT_EQ(loaded.size(), 2u);
    for (const auto& [key, slot] : original) {
        ASSERT_TRUE(loaded.count(key)) << key;
        const ScheduleTimeSlot& got = *loaded.at(key);
        EXPECT_EQ(got.Key(), key);
        EXPECT_EQ(got.bEveryday, 1);
        EXPECT_EQ(got.iNoOfParition, slot->iNoOfParition);
        EXPECT_EQ(got.strLayoutName, slot->strLayoutName);
        EXPECT_EQ(got.iLeft, slot->iLeft);
        EXPECT_EQ(got.iTop, slot->iTop); // 40000 stays 40000
        EXPECT_EQ(got.iRight, slot->iRight);
        EXPECT_EQ(got.iBottom, slot->iBottom);
        for (size_t z = 0; z < 12; ++z) {
            // Topmost flags load as 0 or 1, so the sample's 2 comes back as 1.
            EXPECT_EQ(got.bTopMost[z], slot->bTopMost[z] ? 1 : 0);
            const auto& want = slot->zoneItems[z];
            ASSERT_EQ(got.zoneItems[z].GetSize(), want.GetSize()) << "zone " << z + 1;
            for (int i = 0; i < want.GetSize(); ++i) {
                // The expected item is the original adjusted for what the file keeps: the first
                // item of each zone loads as the preview item, the background-colour flag as 0 or
                // 1, the text as at most 255 bytes, and the analog clock style as 0.
                ScheduleEntry expected = want.GetAt(i);
                expected.bPreviewItem = i == 0 ? 1 : 0;
                expected.bSelectBgColor = expected.bSelectBgColor ? 1 : 0;
                expected.strText = expected.strText.substr(0, 255);
                expected.iRoundStyle = 0;
                EXPECT_TRUE(got.zoneItems[z].GetAt(i).IsIdentical(expected)) << "zone " << z + 1 << " item " << i;
            }
        }
    }
    // A duration of 40000 is not narrowed on the way through the file.
    EXPECT_EQ(loaded.begin()->second->zoneItems[0].GetAt(0).iDuration, 40000);

    // Saving what was loaded writes the same rows again.
    ado::Connection first(SchedulePath("Lobby week"));
    // Rows of the first save, kept so that saving the loaded map can be compared row for row, in
    // order and by value.
    const auto hdr = Rows(first, "ScheduleHdr");
    const auto dtl = Rows(first, "scheduledtl");
    first.Close();
    Helper().WriteScheduleHeaders("Lobby week", loaded, true);
    ado::Connection second(SchedulePath("Lobby week"));
    EXPECT_EQ(Rows(second, "ScheduleHdr"), hdr);
    EXPECT_EQ(Rows(second, "scheduledtl"), dtl);
}

TEST_F(ScheduleDatabaseTest, NullColumnsReadAsZeroAndStrayZonesAreDropped)
{
    ScheduleSlotMap none;
    // An empty map still produces a file with both tables, into which raw rows are then inserted.
    Helper().WriteScheduleHeaders("Sparse", none, false);
    {
        ado::Connection c(SchedulePath("Sparse"));
        // Only the date parts are given; the start hour, minute and second are NULL and load as 0,
        // giving a start of 00:00:00.
        c.Execute(
            "INSERT INTO ScheduleHdr (iStartYear, iStartMonth, iStartDay, iEndYear, iEndMonth, iEndDay, iEndHour) "
            "VALUES (2026, 3, 1, 2026, 3, 1, 9)");
        // Matches the header's key as loading sees it, with the NULL start time read as 00:00:00.
        const std::string key = "2026/03/01 00:00:002026/03/01 09:00:00";
        // Zone 2 gets three items stored out of order (30, 10, 20 minutes). Zone 0, zone 13 and a
        // NULL zone are outside 1 to 12 and must be dropped.
        for (const auto& [zone, minute] :
             std::vector<std::pair<ado::Value, int>>{{2, 30}, {2, 10}, {0, 5}, {13, 5}, {ado::Value(), 5}, {2, 20}})
            c.Execute("INSERT INTO scheduledtl (strKey, iParitionID, iStartYear, iStartMonth, iStartDay, iStartMin, "
                      "dtStartTime) VALUES (?, ?, 2026, 3, 1, ?, ?)",
                      {key, zone, minute, DateTime::FromParts(2026, 3, 1, 0, minute, 0)});
    }
    ScheduleSlotMap loaded;
    Helper().LoadSchedule("Sparse", loaded);
    ASSERT_EQ(loaded.size(), 1u);
    const ScheduleTimeSlot& s = *loaded.begin()->second;
    EXPECT_EQ(s.bEveryday, 0);
    EXPECT_EQ(s.iNoOfParition, 0);
    EXPECT_EQ(s.strLayoutName, "");
    EXPECT_EQ(s.bTopMost[0], 0);
    EXPECT_EQ(s.iLeft[11], 0);
    const auto& zone2 = s.zoneItems[1];
    ASSERT_EQ(zone2.GetSize(), 3);     // zone 0, 13 and NULL are dropped
    EXPECT_EQ(zone2[0].iStartMin, 10); // ascending start whatever the stored order
    EXPECT_EQ(zone2[1].iStartMin, 20);
    EXPECT_EQ(zone2[2].iStartMin, 30);
    // The preview flag goes to the first item after sorting, not the first one stored.
    EXPECT_EQ(zone2[0].bPreviewItem, 1);
    EXPECT_EQ(zone2[1].bPreviewItem, 0);
    const ScheduleEntry& e = zone2[0];
    // Every column these rows left NULL loads as zero or empty.
    EXPECT_EQ(e.iDuration, 0);
    EXPECT_EQ(e.iTVCountryCode, 0);
    EXPECT_EQ(e.bMute, 0);
    EXPECT_EQ(e.strBgColor, Rgb{});
    EXPECT_EQ(e.strPreColor, Rgb{}); // a NULL colour column reads as black
    EXPECT_EQ(e.strWebSite, "");
    for (size_t z = 0; z < 12; ++z) {
        if (z != 1) {
            EXPECT_TRUE(s.zoneItems[z].IsEmpty());
        }
    }
}

TEST_F(ScheduleDatabaseTest, FailedWriteLeavesTheOldFileAndNoDraft)
{
    ScheduleSlotMap first = Sample();
    Helper().WriteScheduleHeaders("Lobby week", first, false);
    // Size of the file the first save left, so it can be checked after two failed saves.
    const auto before = fs::file_size(SchedulePath("Lobby week"));

    // A template whose item table lacks a column fails after the first slot row is written.
    const std::string templ = base.Database("schedule.dcm").string();
    // The real template is moved aside and restored after the failing saves.
    fs::rename(templ, templ + ".good");
    {
        ado::Connection::CreateFile(templ);
        ado::Connection c(templ);
        // Copies both tables from the real template and drops bShowIcon from scheduledtl, so
        // writing the first item row fails.
        c.ExecuteScript("ATTACH DATABASE '" + templ +
                        ".good' AS good;"
                        "CREATE TABLE ScheduleHdr AS SELECT * FROM good.ScheduleHdr;"
                        "CREATE TABLE scheduledtl AS SELECT * FROM good.scheduledtl;"
                        "ALTER TABLE scheduledtl DROP COLUMN bShowIcon;"
                        "DETACH DATABASE good;");
    }
    ScheduleSlotMap second = Sample();
    try {
        Helper().WriteScheduleHeaders("Lobby week", second, true);
        FAIL() << "the write should have failed";
    } catch (const ado::Error& e) {
        // The error reaches the caller as an ado::Error with the no-such-column code, not as a
        // false return.
        EXPECT_EQ(e.Code(), ado::kErrNoSuchColumn) << e.what();
    }
    // Without a template at all the old file stays too.
    fs::remove(templ);
    EXPECT_THROW(Helper().WriteScheduleHeaders("Lobby week", second, true), ado::Error);
    fs::rename(templ + ".good", templ);

    // The failed saves left the earlier file as it was.
    EXPECT_EQ(fs::file_size(SchedulePath("Lobby week")), before);
    ScheduleSlotMap loaded;
    Helper().LoadSchedule("Lobby week", loaded);
    // The first save used everyday false and the failed ones true, so 0 shows the old content
    // survived.
    EXPECT_EQ(loaded.begin()->second->bEveryday, 0);
    std::vector<std::string> files;
    // Only the schedule file is left in the folder; neither failed save left a draft behind.
    for (const auto& f : fs::directory_iterator(base.Database("schedule")))
        files.push_back(f.path().filename().string());
    EXPECT_EQ(files, (std::vector<std::string>{"Lobby week.dcm"}));
}

// A save killed half-way leaves its draft (and journal) in the schedule folder; the next start of the
// manager removes them, and leaves a save that is still running alone.
TEST_F(ScheduleDatabaseTest, AKilledSavesDraftGoesAtTheNextStartARunningOnesStays)
{
    const ScheduleSlotMap map = Sample();
    const fs::path folder = base.Database("schedule");
    Helper().WriteScheduleHeaders("Lobby week", map, false); // the schedule as saved before
    // Saves over and over in a child process; returns it once one of its drafts is in the folder.
    const auto saving = [&]() -> pid_t {
        // The child saves in a loop until an exception ends it, then leaves with _exit, which
        // skips the atexit handlers and stream flushes inherited from the test process.
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                for (;;)
                    Helper().WriteScheduleHeaders("Lobby week", map, false);
            } catch (...) {
            }
            ::_exit(1);
        }
        return pid;
    };
    const auto draftsOf = [&](pid_t pid) {
        std::set<std::string> names;
        // Drafts are named ".schedule-draft-<pid>-…", so the saving process's id tells whose draft
        // a file is. rfind at position 0 is a prefix test.
        const std::string own = ".schedule-draft-" + std::to_string(pid) + "-";
        for (const auto& f : fs::directory_iterator(folder))
            if (f.path().filename().string().rfind(own, 0) == 0)
                names.insert(f.path().filename().string());
        return names;
    };

    // Stops the saving child at a moment its draft is there.
    const auto stopWithDraft = [&](pid_t pid) {
        // Each attempt stops the child and waits until it is really stopped before looking, so the
        // folder cannot change during the look. If no draft is there, the child is resumed and the
        // check runs again until waitUntil gives up.
        return screentest::waitUntil(
            [&] {
                ::kill(pid, SIGSTOP);
                int status = 0;
                ::waitpid(pid, &status, WUNTRACED);
                if (!draftsOf(pid).empty())
                    return true;
                ::kill(pid, SIGCONT);
                return false;
            },
            20000);
    };

    // SIGKILL gives the save no chance to remove its draft; waitpid reaps the child, so its id no
    // longer belongs to a live process.
    const pid_t killed = saving();
    ASSERT_TRUE(stopWithDraft(killed));
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    const pid_t running = saving(); // a save under way, stopped for as long as the test looks
    ASSERT_TRUE(stopWithDraft(running));
    // Snapshot of the stopped save's drafts, which must still be there after the clean-up.
    const std::set<std::string> runningDrafts = draftsOf(running);
    ASSERT_FALSE(draftsOf(killed).empty());

    // The return value is the number of drafts removed; the killed save left at least one.
    EXPECT_GE(Helper().RemoveDeadScheduleDrafts(), 1);
    EXPECT_EQ(draftsOf(killed), std::set<std::string>{});
    EXPECT_EQ(draftsOf(running), runningDrafts);
    // The clean-up removes drafts only, never the schedule file itself.
    EXPECT_TRUE(fs::exists(SchedulePath("Lobby week")));

    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
}

TEST_F(ScheduleDatabaseTest, NamesThatAreNoFileNamesAreRefusedEverywhere)
{
    ScheduleSlotMap map = Sample();
    // Parent references, an empty name, a path separator, ".." alone and a control character.
    // Writing, loading and deleting each throw for every one of them.
    for (const std::string bad : {"../escape", "", "a/b", "..", "tab\tname"}) {
        SCOPED_TRACE(bad);
        ScheduleSlotMap loaded;
        try {
            Helper().WriteScheduleHeaders(bad, map, false);
            FAIL();
        } catch (const ado::Error& e) {
            EXPECT_EQ(e.Code(), ado::kErrBadArgument);
        }
        EXPECT_THROW(Helper().LoadSchedule(bad, loaded), ado::Error);
        EXPECT_THROW(Helper().DeleteSchedule(bad), ado::Error);
    }
    // "../escape" would have landed next to the schedule folder; no file appeared there.
    EXPECT_FALSE(fs::exists(base.Database("escape.dcm")));

    // A quote is an ordinary character of a name.
    ASSERT_TRUE(Helper().WriteScheduleHeaders("Bob's", map, false));
    ScheduleSlotMap loaded;
    Helper().LoadSchedule("Bob's", loaded);
    // Both slots come back, so the quote survives both saving and loading.
    EXPECT_EQ(loaded.size(), 2u);
}

TEST_F(ScheduleDatabaseTest, MissingScheduleFileIsAnError)
{
    ScheduleSlotMap loaded;
    try {
        Helper().LoadSchedule("Nowhere", loaded);
        FAIL();
    } catch (const ado::Error& e) {
        // A missing file is reported with its own error code.
        EXPECT_EQ(e.Code(), ado::kErrFileNotFound);
    }
    // The output map is left untouched, and loading does not create the missing file.
    EXPECT_TRUE(loaded.empty());
    EXPECT_FALSE(fs::exists(SchedulePath("Nowhere")));
}

} // namespace
