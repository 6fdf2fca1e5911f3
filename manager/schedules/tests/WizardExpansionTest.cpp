/*
 * Tests how the helper reads content rows and numbered sequence rows from two databases and lays
 * them out into a slot's zone lists. The fixture empties both tables before each test; tests then
 * add rows and build a map holding one slot. The expected ranges show items placed end to end,
 * each starting one second after the previous end, with the last one cut at the range end. Later
 * passes replay items from a cache filled on the first pass instead of reading the rows again.
 */
#include "ScheduleFixture.h"
#include "Recordset.h"

#include <map>

namespace {

struct WizardExpansionTest : ScheduleFixture {
    // Clearing both tables keeps rows from earlier tests out of the lookups.
    void SetUp() override
    {
        ado::Connection c = Open("content.dcm");
        c.Execute("DELETE FROM content");
        ado::Connection s = Open("sequence.dcm");
        s.Execute("DELETE FROM seqdtl");
    }

    // The name and type code are set first. Any extra columns from the map follow, and a column
    // left out stays NULL.
    void Content(const std::string& name, const std::string& type, std::map<std::string, ado::Value> columns = {})
    {
        ado::Connection c = Open("content.dcm");
        ado::Recordset rs(c, "content");
        rs.AddNew();
        rs.SetValue("strContentName", name);
        rs.SetValue("strTypeCode", type);
        for (const auto& [column, value] : columns)
            rs.SetValue(column, value);
        rs.Update();
    }

    // Order numbers are written as five-digit zero-padded text (00000, 00001, …), so ordering by
    // the text column keeps the insertion order.
    void Sequence(const std::string& seq, const std::vector<std::tuple<std::string, std::string, int>>& items)
    {
        ado::Connection c = Open("sequence.dcm");
        int order = 0;
        for (const auto& [name, type, duration] : items) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%05d", order++);
            c.Execute("INSERT INTO seqdtl (strseqname, strseqorder, strcontentname, strcontentdesc, iDuration, "
                      "strTypeCode) VALUES (?, ?, ?, 'd', ?, ?)",
                      {seq, std::string(buf), name, duration, type});
        }
    }

    // The slot map of the wizard: one slot over the range.
    std::string MakeSlot(ScheduleSlotMap& map, const DateTime& start, const DateTime& end)
    {
        auto slot = Slot(start, end, "Lobby", 2);
        const std::string key = slot->Key();
        map[key] = std::move(slot);
        return key;
    }

    // Dropping the first 11 characters of the date text leaves only the time, for example
    // "08:00:00-08:00:10".
    static std::vector<std::string> Ranges(const SortedScheduleEntryArray& list)
    {
        std::vector<std::string> r;
        for (const auto& e : list)
            r.push_back(e.StartFromParts().ToDateText().substr(11) + "-" + e.EndFromParts().ToDateText().substr(11));
        return r;
    }
};

TEST_F(WizardExpansionTest, FullContentRowIsReadWithItsNullRules)
{
    // Colours are stored as nine digits, three per channel, so "001002003" reads as Rgb{1, 2, 3}.
    // A bMute of 5 reads back as 1.
    Content("Bob's picture", "0",
            {{"strDesc", "d"},
             {"strFgPic", "/media/p.jpg"},
             {"strBgColor", "001002003"},
             {"iDuration", 40000},
             {"bMute", 5},
             {"iVideoStand", -3},
             {"strdevicesource", "cam"},
             {"strNumberalColor", "255000000"},
             {"bShowSecHand", 1},
             {"iRoundStyle", 2},
             {"strCurrColor", "000000255"}});
    Content("Empty", "1");

    ContentRecord r;
    r.strText = "kept";
    ASSERT_EQ(Helper().LoadContentForDialog("Bob's picture", "0", r), 1);
    EXPECT_EQ(r.strContentName, "Bob's picture");
    EXPECT_EQ(r.strFgPic, "/media/p.jpg");
    EXPECT_EQ(r.strBgColor, (Rgb{1, 2, 3}));
    EXPECT_EQ(r.iDuration, 40000);
    EXPECT_EQ(r.bMute, 1);
    EXPECT_EQ(r.iVideoStand, -3);
    EXPECT_EQ(r.strdevicesource, "cam");
    EXPECT_EQ(r.strNumberalColor, (Rgb{255, 0, 0}));
    EXPECT_EQ(r.bShowSecHand, 1);
    EXPECT_EQ(r.iRoundStyle, 2);
    EXPECT_EQ(r.strCurrColor, (Rgb{0, 0, 255}));
    EXPECT_EQ(r.strText, "kept"); // NULL leaves the member as it was

    ContentRecord untouched;
    untouched.iDelay = 9;
    // Both name and type must match. A miss returns 0 and leaves the record as it was.
    EXPECT_EQ(Helper().LoadContentForDialog("Bob's picture", "1", untouched), 0);
    EXPECT_EQ(untouched.iDelay, 9);

    ContentRecord empty;
    // A row with only a name and type gives a default colour and a zero flag.
    ASSERT_EQ(Helper().LoadContentForDialog("Empty", "1", empty), 1);
    EXPECT_EQ(empty.strFgColor, Rgb{});
    EXPECT_EQ(empty.bAutoCycle, 0);

    ado::Connection c = Open("content.dcm");
    ContentRecordArray array;
    // Each match appends one record and a miss appends none, so three calls leave two entries.
    EXPECT_EQ(Helper().LoadContentForWizard(c, "Bob's picture", "0", array), 1);
    EXPECT_EQ(Helper().LoadContentForWizard(c, "Nothing", "0", array), 0);
    EXPECT_EQ(Helper().LoadContentForWizard(c, "Empty", "1", array), 1);
    ASSERT_EQ(array.GetSize(), 2);
    EXPECT_EQ(array[1].strContentName, "Empty");
}

TEST_F(WizardExpansionTest, OnePassLaysItemsEndToEndAndCutsTheLast)
{
    for (const char* n : {"A", "B", "C"})
        Content(n, "1");
    Sequence("Three", {{"A", "1", 10}, {"B", "1", 10}, {"C", "1", 10}});
    ScheduleSlotMap map;
    // A 25-second range with 10-second items gives A 0–10, B 11–21, and C 22–32 cut to 25.
    const std::string key = MakeSlot(map, T(8, 0, 0), T(8, 0, 25));
    ASSERT_TRUE(Helper().ExpandZoneSequence("Three", "02", map, key, true));
    // Zone code "02" fills zoneItems[1]; elsewhere "01" fills index 0 and "03" index 2.
    const auto& list = map.at(key)->zoneItems[1];
    EXPECT_EQ(Ranges(list), (std::vector<std::string>{"08:00:00-08:00:10", "08:00:11-08:00:21", "08:00:22-08:00:25"}));
    EXPECT_EQ(list[2].iDuration, 10); // the duration as given, not the cut one
    EXPECT_EQ(list[0].strKey, key);
    EXPECT_EQ(list[0].iParitionID, 2);
    EXPECT_EQ(list[0].dtEndTime, DateTime()); // the wizard sets the parts only

    int flag = 0;
    // This pass ends at the cut end, 08:00:25, and the flag comes back 1.
    EXPECT_EQ(Helper().GetSequencePassEnd("Three", T(8, 0, 0), T(8, 0, 25), flag), T(8, 0, 25));
    EXPECT_EQ(flag, 1);
}

TEST_F(WizardExpansionTest, RepeatedSequenceFillsTheRange)
{
    Content("A", "0", {{"iImageEffect", 3}, {"iDelay", 30}});
    Content("B", "5");
    Sequence("Two", {{"A", "0", 5}, {"B", "5", 5}});
    ScheduleSlotMap map;
    // With 5-second items over 20 seconds the sequence repeats: 0–5, 6–11, 12–17, then 18–23 cut
    // to 20.
    const std::string key = MakeSlot(map, T(8, 0, 0), T(8, 0, 20));
    ASSERT_TRUE(Helper().ExpandZoneSequence("Two", "01", map, key, true));
    const auto& list = map.at(key)->zoneItems[0];
    EXPECT_EQ(Ranges(list), (std::vector<std::string>{"08:00:00-08:00:05", "08:00:06-08:00:11", "08:00:12-08:00:17",
                                                      "08:00:18-08:00:20"}));
    EXPECT_EQ(list[0].iDelay, 1); // an image with effect 3 always has delay 1
    EXPECT_EQ(list[2].iDelay, 1);
    EXPECT_EQ(list[1].strContentType, "5");

    // Without repetition the zone stops after one pass.
    ScheduleSlotMap once;
    const std::string key2 = MakeSlot(once, T(8, 0, 0), T(8, 0, 20));
    ASSERT_TRUE(Helper().ExpandZoneSequence("Two", "01", once, key2, false));
    EXPECT_EQ(once.at(key2)->zoneItems[0].GetSize(), 2);
}

TEST_F(WizardExpansionTest, LaterPassesReplayWithoutReadingTheDatabases)
{
    Content("A", "0", {{"strFgPic", "/media/old.jpg"}});
    // A zero-duration item takes a single instant (00–00). The next starts at 01 and, lasting 3
    // seconds, ends at 04, the pass end.
    Sequence("One", {{"A", "0", 0}, {"A", "0", 3}});
    ScheduleSlotMap map;
    const std::string key = MakeSlot(map, T(8, 0, 0), T(8, 1, 0));
    ado::Connection sequences = Open("sequence.dcm");
    ado::Recordset rows(sequences, "seqdtl", {{"strseqname", "One"}}, "strseqorder");
    ado::Connection content = Open("content.dcm");
    ContentRecordArray cache, replay;
    // The cache, replay list, `cached` and `mode` carry state between passes. The first call fills
    // both lists with the two rows and sets both counters to 1.
    int cached = 0, mode = 0;
    const DateTime last = Helper().ExpandTimeRange(rows, content, T(8, 0, 0), T(8, 1, 0), T(8, 0, 0), T(8, 1, 0), "03",
                                                   map, cache, cached, mode, replay);
    EXPECT_EQ(last, T(8, 0, 4));
    EXPECT_EQ(cached, 1);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(replay.GetSize(), 2);
    EXPECT_EQ(cache.GetSize(), 2);

    // The rows change meanwhile: the second pass does not see it.
    content.Execute("UPDATE content SET strFgPic = '/media/new.jpg'");
    sequences.Execute("DELETE FROM seqdtl");
    // The second pass starts at 08:00:05 and appends 05–05 and 06–09. The old picture path shows
    // the items came from the replay list, not the changed rows.
    const DateTime last2 = Helper().ExpandTimeRange(rows, content, T(8, 0, 0), T(8, 1, 0), T(8, 0, 5), T(8, 1, 0), "03",
                                                    map, cache, cached, mode, replay);
    EXPECT_EQ(last2, T(8, 0, 9));
    const auto& list = map.at(key)->zoneItems[2];
    EXPECT_EQ(Ranges(list), (std::vector<std::string>{"08:00:00-08:00:00", "08:00:01-08:00:04", "08:00:05-08:00:05",
                                                      "08:00:06-08:00:09"}));
    EXPECT_EQ(list[3].strFgPic, "/media/old.jpg");
}

TEST_F(WizardExpansionTest, MissingContentFailsThePassAndKeepsWhatWasMade)
{
    Content("A", "1");
    Sequence("Broken", {{"A", "1", 5}, {"Missing", "1", 5}, {"A", "1", 5}});
    ScheduleSlotMap map;
    const std::string key = MakeSlot(map, T(8, 0, 0), T(9, 0, 0));
    // The missing row ends the expansion with false. The first A, already placed, stays in the
    // zone.
    EXPECT_FALSE(Helper().ExpandZoneSequence("Broken", "01", map, key, true));
    EXPECT_EQ(map.at(key)->zoneItems[0].GetSize(), 1);

    // A sequence without rows makes nothing and succeeds.
    ado::Connection sequences = Open("sequence.dcm");
    ado::Recordset none(sequences, "seqdtl", {{"strseqname", "None"}}, "strseqorder");
    ado::Connection content = Open("content.dcm");
    ContentRecordArray cache, replay;
    int cached = 0, mode = 0;
    // With no rows the last time returned is a default DateTime, yet `cached` and `mode` are still
    // set to 1.
    EXPECT_EQ(Helper().ExpandTimeRange(none, content, T(8, 0, 0), T(9, 0, 0), T(8, 0, 0), T(9, 0, 0), "01", map, cache,
                                       cached, mode, replay),
              DateTime());
    EXPECT_EQ(cached, 1);
    EXPECT_EQ(mode, 1);
}

} // namespace
