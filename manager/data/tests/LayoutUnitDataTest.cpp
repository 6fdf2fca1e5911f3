/*
 * Tests the layout thumbnail list, layout and display-unit deletion by name, and the display-unit
 * and sequence lists. Sink stands in for the thumbnail view. It records each path offered with the
 * value given by the last SetNextItemData, so each picture can be checked against its zone count.
 * Data builds a helper on a temporary base folder and counts the rows of any table in a named
 * database file. The seeded databases already hold the layouts "Full Screen" and "Main and Band"
 * and the sequence "Reception Loop" with two items, and the counts below include them.
 */
#include "CDatabaseHelper.h"
#include "TempBaseFolder.h"

#include <gtest/gtest.h>

namespace {

struct Sink : LayoutThumbnailSink {
    int next = 0;
    std::vector<std::pair<std::string, int>> added;
    // The value is kept until the next AddFile pairs it with a path, so the order of these two
    // calls matters.
    void SetNextItemData(int data) override { next = data; }
    int AddFile(const std::string& path, const std::string&, bool deleteFile) override
    {
        // Every picture is offered with deleteFile false; any other value fails the test.
        EXPECT_FALSE(deleteFile);
        added.emplace_back(path, next);
        return 1;
    }
};

struct Data : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt;
    FakeClock clock{DateTime::FromParts(2026, 3, 1, 10, 0, 0)};
    CDatabaseHelper Helper() { return CDatabaseHelper(DataContext{base.Str(), &prompt, &clock}); }
    long Count(const std::string& file, const std::string& table)
    {
        ado::Connection c(base.Database(file).string());
        return ado::Recordset(c, table).RecordCount();
    }
};

} // namespace

TEST_F(Data, LayoutListGivesPicturesByNameWithZoneCounts)
{
    {
        ado::Connection c(base.Database("layout.dcm").string());
        // The zone count goes in iNoOfParition. The name that climbs out of a folder tests that no
        // picture is offered for it.
        c.Execute("INSERT INTO layoutmst (strLayoutName, iNoOfParition) VALUES ('aisle', 3), ('../escape', 1), "
                  "('Zebra', 12)");
    }
    Sink sink;
    Helper().LoadLayoutList(sink);
    const std::string photo = base.Str() + "/database/photo/";
    // The expected list has the two inserted names that get pictures and the two seeded layouts,
    // sorted together.
    const std::vector<std::pair<std::string, int>> expected = {{photo + "aisle.bmp", 3},
                                                               {photo + "Full Screen.bmp", 1},
                                                               {photo + "Main and Band.bmp", 2},
                                                               {photo + "Zebra.bmp", 12}};
    EXPECT_EQ(sink.added, expected); // ascending by name, without regard to case; "../escape" has no picture
}

TEST_F(Data, LayoutAndUnitDeletesTakeTheFirstRowOfTheName)
{
    CDatabaseHelper h = Helper();
    // An empty name is refused with false. An unknown name returns true and removes nothing, so
    // the two seeded layouts remain.
    EXPECT_FALSE(h.DeleteLayout(""));
    EXPECT_TRUE(h.DeleteLayout("no such layout"));
    EXPECT_EQ(Count("layout.dcm", "layoutmst"), 2);
    // The name matches the seeded "Full Screen" without regard to letter case, and one row goes.
    EXPECT_TRUE(h.DeleteLayout("full SCREEN"));
    EXPECT_EQ(Count("layout.dcm", "layoutmst"), 1);

    {
        ado::Connection c(base.Database("computer.dcm").string());
        // Addresses are stored as ScrambleText output, which is optional and dereferenced here.
        // LoadDispUnitList hands them back unscrambled.
        c.Execute("INSERT INTO computermst (strComputerName, strIPAddress, strAnCode1, strAnDesc1, dtModified) VALUES "
                  "('Hall', ?, 'A1', 'Ground floor', '2026-01-02 08:00:00'), "
                  "('Lobby', ?, NULL, NULL, '2026-02-03 09:30:05'), "
                  "('Hall', NULL, NULL, NULL, NULL)",
                  {*CDatabaseHelper::ScrambleText("10.1.2.3"), *CDatabaseHelper::ScrambleText("192.168.7.70")});
    }
    auto units = h.LoadDispUnitList();
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].name, "Lobby"); // newest first
    EXPECT_EQ(units[0].ipAddress, "192.168.7.70");
    // Modified times are shown with slashes. The row whose time is NULL shows empty text and lists
    // last.
    EXPECT_EQ(units[0].modifiedText, "2026/02/03 09:30:05");
    EXPECT_EQ(units[1].ipAddress, "10.1.2.3");
    EXPECT_EQ(units[1].anCode[0], "A1");
    EXPECT_EQ(units[1].anDesc[0], "Ground floor");
    EXPECT_EQ(units[2].modifiedText, "");

    EXPECT_FALSE(h.DeleteDispUnit(""));
    // Two rows are named Hall; the case-insensitive match deletes one, so the count goes from 3 to
    // 2. An unknown name still returns true.
    EXPECT_TRUE(h.DeleteDispUnit("HALL"));
    EXPECT_EQ(Count("computer.dcm", "computermst"), 2);
    EXPECT_TRUE(h.DeleteDispUnit("nobody"));
    EXPECT_EQ(Count("computer.dcm", "computermst"), 2);
}

TEST_F(Data, SequenceListNewestFirstAndDeleteTakesItsItems)
{
    {
        ado::Connection c(base.Database("sequence.dcm").string());
        c.Execute(
            "INSERT INTO seqhdr (strSeqName, strSeqDesc, dtModified) VALUES ('Night', NULL, '2026-02-01 22:00:00'), "
            "('O''Neil''s', 'quoted', NULL)");
        c.Execute(
            "INSERT INTO seqdtl (strseqname, strseqorder, strcontentname) VALUES ('Night', '0000', 'Welcome Message'), "
            "('O''Neil''s', '0000', 'Lobby Clock')");
    }
    CDatabaseHelper h = Helper();
    const auto rows = h.LoadSequenceList();
    ASSERT_EQ(rows.size(), 3u);
    // The list puts the seeded "Reception Loop" between "Night" and the row with no modified time.
    // A NULL description reads as empty.
    EXPECT_EQ(rows[0], (SequenceListRow{"Night", "", "2026/02/01 22:00:00"}));
    EXPECT_EQ(rows[1].name, "Reception Loop");
    EXPECT_EQ(rows[1].desc, "Welcome text, then the clock");

    EXPECT_FALSE(h.DeleteSequence(""));
    // A case-different name with a quote finds the header. Its one item goes with it, leaving the
    // seeded two items and Night's one.
    EXPECT_TRUE(h.DeleteSequence("o'neil's"));
    EXPECT_EQ(Count("sequence.dcm", "seqhdr"), 2);
    EXPECT_EQ(Count("sequence.dcm", "seqdtl"), 3);
    // Deleting the seeded sequence takes its two items, leaving only Night's.
    EXPECT_TRUE(h.DeleteSequence("Reception Loop"));
    EXPECT_EQ(Count("sequence.dcm", "seqdtl"), 1);
}
