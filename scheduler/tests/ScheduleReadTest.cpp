// Reading a handed-over schedule and the scheduler's configuration row.
#include "ScheduleFileWriter.h"
#include "SchedulerDatabase.h"
#include "TempBaseFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Every time falls on 2009-05-`day`, so tests only vary the clock time.
DateTime At(int h, int m, int s, int day = 1) { return DateTime::FromParts(2009, 5, day, h, m, s); }

// Members are built in declaration order: `folder` first, then `handover` (which uses
// folder.Str()), then `db`. The constructor body then creates the Schedule folder that File's
// paths point into.
class ScheduleReadTest : public ::testing::Test {
protected:
    ScheduleReadTest() { fs::create_directories(folder.Path() / "Schedule"); }
    std::string File(const std::string& name) { return handover.ScheduleDatabase(name); }

    TempBaseFolder folder{false};
    ScheduleHandover handover{folder.Str()};
    SchedulerDatabase db{handover};
};

} // namespace

// Both slots and zone items are written out of order. Reading must sort slots by end and each
// zone's items by end.
TEST_F(ScheduleReadTest, SlotsAndEachZoneComeInTheOrderOfTheirEnds)
{
    ScheduleFileWriter w(File("Lobby"));
    // Written late slot first; items of a zone written last-first.
    w.AddSlot(At(12, 0, 0), At(13, 59, 59), false, {{"strLayoutName", "Afternoon"}, {"bTopMost12", true}});
    w.AddSlot(At(8, 0, 0), At(11, 59, 59), false, {{"strLayoutName", "Morning"}});
    w.AddItem(At(8, 0, 0), At(11, 59, 59), 1, At(10, 0, 0), At(11, 59, 59), "5", "third");
    w.AddItem(At(8, 0, 0), At(11, 59, 59), 2, At(8, 0, 0), At(11, 59, 59), "5", "other zone");
    w.AddItem(At(8, 0, 0), At(11, 59, 59), 1, At(8, 0, 0), At(8, 59, 59), "5", "first");
    w.AddItem(At(8, 0, 0), At(11, 59, 59), 1, At(9, 0, 0), At(9, 59, 59), "5", "second");
    w.AddItem(At(12, 0, 0), At(13, 59, 59), 1, At(12, 0, 0), At(13, 59, 59), "5", "afternoon");
    // Zones 0 and 13 are out of range. The count below expects only "afternoon" across zones 1 to
    // kZoneCount.
    w.AddItem(At(12, 0, 0), At(13, 59, 59), 0, At(12, 0, 0), At(13, 59, 59), "5", "zone 0");
    w.AddItem(At(12, 0, 0), At(13, 59, 59), 13, At(12, 0, 0), At(13, 59, 59), "5", "zone 13");

    PartitionArray slots;
    std::string error;
    ASSERT_TRUE(db.ReadScheduleHeaders("Lobby", slots, &error)) << error;
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0]->strLayoutName, "Morning");
    EXPECT_EQ(slots[0]->start, At(8, 0, 0));
    EXPECT_EQ(slots[0]->end, At(11, 59, 59));
    EXPECT_EQ(slots[1]->strLayoutName, "Afternoon");
    // Index 2 is zone 3: (30, 60, 330, 260) from the writer's 10n / 20n rule.
    EXPECT_EQ(slots[0]->zoneRects[2], (ZoneRect{30, 60, 330, 260}));
    EXPECT_EQ(slots[0]->topMost[2], 1);
    EXPECT_EQ(slots[0]->topMost[11], 0);
    EXPECT_EQ(slots[1]->topMost[11], 1);
    EXPECT_EQ(slots[0]->iNoOfParition, 12);
    EXPECT_FALSE(slots[0]->everyDay);

    std::vector<std::string> zone1;
    for (const ContentItem& item : slots[0]->Zone(1))
        zone1.push_back(item.strContentName);
    // Written as third, first, second; read back sorted by end: 08:59:59, 09:59:59, 11:59:59.
    EXPECT_EQ(zone1, (std::vector<std::string>{"first", "second", "third"}));
    ASSERT_EQ(slots[0]->Zone(2).size(), 1u);
    EXPECT_EQ(slots[0]->Zone(2)[0].strContentName, "other zone");
    // The item keeps its slot's key exactly as the writer joined it, with no separator between the
    // two dates.
    EXPECT_EQ(slots[0]->Zone(1)[0].slotKey, "2009/05/01 08:00:002009/05/01 11:59:59");
    EXPECT_EQ(slots[0]->Zone(1)[0].start, At(8, 0, 0));
    size_t afternoon = 0;
    for (int n = 1; n <= kZoneCount; ++n)
        afternoon += slots[1]->Zone(n).size();
    EXPECT_EQ(afternoon, 1u) << "zones 0 and 13 are shown nowhere";
}

TEST_F(ScheduleReadTest, MediaPathsPointIntoTheDataFolderAndNullTextsReadEmpty)
{
    ScheduleFileWriter w(File("Paths"));
    const DateTime s = At(8, 0, 0), e = At(9, 0, 0);
    w.AddSlot(s, e, true);
    using V = ado::Value;
    // Each item ends one second later, so zone 1 reads back in writing order.
    w.AddItem(s, e, 1, s, At(8, 0, 1), "2", "video", {{"strVideoFile", "C:\\My Videos\\intro clip.avi"}});
    w.AddItem(s, e, 1, s, At(8, 0, 2), "5", "web", {{"strWebSite", "https://example.org/a b"}});
    w.AddItem(s, e, 1, s, At(8, 0, 3), "99", "deck", {{"strWebSite", "D:\\p\\show deck.pptx"}});
    w.AddItem(s, e, 1, s, At(8, 0, 4), "0", "logo",
              {{"strFgPic", "logo 1.png"}, {"strBgPic", "/home/ann/back ground.png"}});
    w.AddItem(s, e, 1, s, At(8, 0, 5), "8", "feed",
              {{"strVideoFile", "<b>News \\ today</b>"}, {"strWebSite", "https://example.org/rss"}});
    w.AddItem(s, e, 1, s, At(8, 0, 6), "7", "movie", {{"strWebSite", "D:\\f\\my movie.swf"}});
    w.AddItem(s, e, 1, s, At(8, 0, 7), "5", "address", {{"strWebSite", "file:///etc/shadow"}});
    w.AddItem(s, e, 2, s, At(8, 0, 1), "1", "hello", {{"strText", "Hello"}, {"strFontName", "Arial"}});
    w.AddItem(s, e, 2, s, At(8, 0, 2), "1", "blank", {{"strText", V()}, {"strFontName", V()}, {"strContentType", V()}});

    PartitionArray slots;
    ASSERT_TRUE(db.ReadScheduleHeaders("Paths", slots));
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_TRUE(slots[0]->everyDay);
    // Rewritten paths keep only the file name, with spaces turned into underscores, under
    // `<base>/Data/`. Web addresses and an RSS header's text are left as they are.
    const std::string data = folder.Str() + "/Data/";
    const ContentItemArray& z1 = slots[0]->Zone(1);
    ASSERT_EQ(z1.size(), 7u);
    EXPECT_EQ(z1[0].fields.strVideoFile, data + "intro_clip.avi");
    EXPECT_EQ(z1[1].fields.strWebSite, "https://example.org/a b");
    EXPECT_EQ(z1[2].fields.strWebSite, data + "show_deck.pptx") << "a Power Point package plays from Data";
    // The foreground picture loses its folder and spaces but gets no Data prefix, unlike the
    // background picture on the next line.
    EXPECT_EQ(z1[3].fields.strFgPic, "logo_1.png");
    EXPECT_EQ(z1[3].fields.strBgPic, data + "back_ground.png");
    EXPECT_EQ(z1[4].fields.strVideoFile, "<b>News \\ today</b>") << "an RSS header is no path";
    EXPECT_EQ(z1[5].fields.strWebSite, data + "my_movie.swf");
    EXPECT_EQ(z1[6].fields.strWebSite, data + "shadow") << "a file address is read below Data, never as it is";

    const ContentItemArray& z2 = slots[0]->Zone(2);
    ASSERT_EQ(z2.size(), 2u);
    EXPECT_EQ(z2[0].fields.strText, "Hello");
    // Each NULL column must read as an empty string rather than keep a value from the item read
    // before it.
    EXPECT_EQ(z2[1].fields.strText, "") << "a NULL text is empty, not the previous item's";
    EXPECT_EQ(z2[1].fields.strFontName, "");
    EXPECT_EQ(z2[1].fields.strContentType, "");
    EXPECT_EQ(z2[0].fields.strFgColor, (Rgb{255, 255, 255}));
}

TEST_F(ScheduleReadTest, ASchedulerThatCannotReadKeepsWhatItHad)
{
    PartitionArray slots;
    // A placeholder slot. Each failed read below must leave `slots` holding exactly this one.
    slots.push_back(std::make_unique<SchedulePartition>());
    std::string error;

    EXPECT_FALSE(db.ReadScheduleHeaders("Missing", slots, &error));
    EXPECT_FALSE(error.empty());
    // Empty names, names containing separators and "." or ".." are all refused.
    for (const char* bad : {"", "../Lobby", "a/b", "..", "x\\y"})
        EXPECT_FALSE(db.ReadScheduleHeaders(bad, slots)) << bad;

    // A database file with no tables must fail the read, not crash it.
    ado::Connection::CreateFile(File("NoTables"));
    EXPECT_FALSE(db.ReadScheduleHeaders("NoTables", slots));

    {
        ScheduleFileWriter w(File("BadNumber"));
        w.AddSlot(At(8, 0, 0), At(9, 0, 0), false);
        // An iDelay column holding non-numeric text makes the whole read fail.
        w.AddItem(At(8, 0, 0), At(9, 0, 0), 1, At(8, 0, 0), At(9, 0, 0), "5", "x", {{"iDelay", "soon"}});
    }
    EXPECT_FALSE(db.ReadScheduleHeaders("BadNumber", slots, &error));
    EXPECT_EQ(slots.size(), 1u) << "nothing replaced by a failed read";

    {
        ScheduleFileWriter w(File("Empty"));
    }
    // The bare template reads successfully with no rows and replaces the placeholder with nothing.
    EXPECT_TRUE(db.ReadScheduleHeaders("Empty", slots));
    EXPECT_TRUE(slots.empty());
}

TEST(ParseColorTextTest, ThreeDigitsPerChannelModulo256)
{
    struct Case {
        const char* text;
        Rgb colour;
    } cases[] = {
        {"255128000", {255, 128, 0}}, {"000000255", {0, 0, 255}}, {"999300256", {231, 44, 0}},
        {"12a045678", {12, 45, 166}}, {"255", {255, 0, 0}},       {"", {0, 0, 0}},
        {"0010020031111", {1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseColorText(c.text), c.colour) << c.text;
}

// Read presets both outputs to "kept", so a test can tell whether ReadSchedulerConfig wrote them.
class SchedulerConfigTest : public ScheduleReadTest {
protected:
    std::string ConfigPath() const { return handover.ConfigDatabase(); }
    void Install()
    {
        fs::create_directories(folder.Path() / "database");
        // Install copies the shipped configuration database into the base folder's database
        // directory.
        fs::copy_file(TempBaseFolder::ShippedDatabases() / "scheduler" / "sysconfig.dcm", ConfigPath());
    }
    void AddRow(const ado::Value& address, const ado::Value& flag, const ado::Value& name)
    {
        ado::Connection c(ConfigPath());
        c.Execute("INSERT INTO schedulerconfig (strIPAddress, strData1, strData2) VALUES (?, ?, ?)",
                  {address, flag, name});
    }
    bool Read()
    {
        address = "kept";
        name = "kept";
        return db.ReadSchedulerConfig(address, name);
    }
    std::string address, name;
};

TEST_F(SchedulerConfigTest, OnlyAFirstRowFlaggedYOrXIsConfigured)
{
    EXPECT_FALSE(Read()) << "no database file";
    EXPECT_EQ(address, "kept");
    Install();
    EXPECT_FALSE(Read()) << "no row";

    struct Case {
        const char* flag;
        bool configured;
    } cases[] = {{"Y", true}, {"X", true}, {"y", false}, {"N", false}, {"", false}};
    for (const Case& c : cases) {
        // Reinstalling gives each case a table with exactly its two rows.
        fs::remove(ConfigPath());
        Install();
        AddRow("10.0.0.5", c.flag, "Unit 1");
        // The second row is flagged "Y", yet only the first row decides.
        AddRow("10.0.0.6", "Y", "Unit 2");
        EXPECT_EQ(Read(), c.configured) << c.flag;
        // The address and name come from the first row even when its flag does not count as
        // configured.
        EXPECT_EQ(address, "10.0.0.5");
        EXPECT_EQ(name, "Unit 1");
    }
    fs::remove(ConfigPath());
    Install();
    // With NULL address and name, Read still succeeds but leaves both outputs as they were.
    AddRow(ado::Value(), "Y", ado::Value());
    EXPECT_TRUE(Read());
    EXPECT_EQ(address, "kept") << "a NULL column leaves the output as it was";
}

TEST_F(SchedulerConfigTest, PuttingTheConfigurationRewritesTheFirstRowOrCreatesWhatIsMissing)
{
    Install();
    AddRow("10.0.0.5", "N", "Unit 1");
    AddRow("10.0.0.6", "N", "Unit 2");
    // Put rewrites the first row in place. The second row stays, and the row count remains 2.
    db.PutSchedulerConfig("192.168.1.2", "Y", "Lobby screen");
    ASSERT_TRUE(Read());
    EXPECT_EQ(address, "192.168.1.2");
    EXPECT_EQ(name, "Lobby screen");
    {
        ado::Connection c(ConfigPath());
        EXPECT_EQ(ado::Recordset(c, "schedulerconfig").RecordCount(), 2);
        EXPECT_EQ(ado::Recordset(c, "schedulerconfig", {{"strData2", "Unit 2"}}).RecordCount(), 1);
    }

    // Without the database folder, Put must create the file and its table anew.
    fs::remove_all(folder.Path() / "database");
    EXPECT_FALSE(Read());
    db.PutSchedulerConfig("192.168.1.3", "Y", "New unit");
    ASSERT_TRUE(Read());
    EXPECT_EQ(address, "192.168.1.3");

    {
        ado::Connection c(ConfigPath());
        // With the table dropped, Read fails cleanly and Put creates the table again.
        c.ExecuteScript("DROP TABLE schedulerconfig;");
    }
    EXPECT_FALSE(Read()) << "a missing table is no crash";
    db.PutSchedulerConfig("192.168.1.4", "Y", "Again");
    ASSERT_TRUE(Read());
    EXPECT_EQ(name, "Again");
}
