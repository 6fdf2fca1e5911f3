/*
 * Tests of the schedule list in schedulelist.dcm as CDatabaseHelper writes and reads it: a second
 * save under the same name updates the one row, long texts are cut and an empty end is stored as
 * NULL, a status filter picks rows, deleting removes both the schedule file and the row, and an
 * existing name is asked about before overwriting. ListRows counts raw rows in the database
 * directly and WriteEmptySchedule puts a schedule file in place, so the tests can check files and
 * rows beside what the helper reports.
 */
#include "ScheduleFixture.h"
#include "Recordset.h"
#include "StringTable.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct ScheduleListTest : ScheduleFixture {
    // Counts rows by name straight from the table, so a duplicate row left by a second save would
    // show as 2.
    long ListRows(const std::string& name)
    {
        ado::Connection c = Open("schedulelist.dcm");
        return ado::Recordset(c, "schedulelist", {{"strScheduleName", name}}).RecordCount();
    }
    void WriteEmptySchedule(const std::string& name)
    {
        ScheduleSlotMap map;
        // Slot is called twice, once only for its key, because the pointer is moved into the map;
        // both calls give the same range and so the same key.
        map[Slot(T(8, 0, 0), T(9, 0, 0), "", 0)->Key()] = Slot(T(8, 0, 0), T(9, 0, 0), "", 0);
        Helper().WriteScheduleHeaders(name, map, false);
    }
};

TEST_F(ScheduleListTest, SavingAddsARowAndSavingAgainUpdatesIt)
{
    EXPECT_TRUE(Helper().LoadScheduleList().empty());
    Helper().SaveScheduleListRow("Bob's week", "desc", "2026/03/01 08:00:00", "2026/03/07 18:00:00", true);
    // The clock moves from 10:00 to 11:00, so the modified time read below, 2026/03/01 11:00:00,
    // shows that the second save set it.
    clock.Advance(3600);
    Helper().SaveScheduleListRow("Bob's week", "new desc", "2026/03/01 08:00:00", "2026/03/08 18:00:00", false);
    // One row: the second save updated the first instead of adding.
    EXPECT_EQ(ListRows("Bob's week"), 1);

    const auto rows = Helper().LoadScheduleList();
    ASSERT_EQ(rows.size(), 1u);
    const ScheduleListRowData& r = rows[0];
    EXPECT_EQ(r.strScheduleName, "Bob's week");
    EXPECT_EQ(r.strDesc, "new desc");
    EXPECT_EQ(r.strStatus, "S");
    // The everyday flag follows the second save (false), not the first (true).
    EXPECT_EQ(r.bEveryday, 0);
    EXPECT_EQ(r.strMasterEnd, "2026/03/08 18:00:00");
    EXPECT_EQ(r.strModified, "2026/03/01 11:00:00");
    EXPECT_EQ(r.dtMasterStart, DateTime::FromParts(2026, 3, 1, 8, 0, 0));
    EXPECT_EQ(r.dtMasterEnd, DateTime::FromParts(2026, 3, 8, 18, 0, 0));

    ado::Connection c = Open("schedulelist.dcm");
    ado::Recordset rs(c, "schedulelist");
    // The database stores dates with dashes while LoadScheduleList reports them with slashes.
    EXPECT_EQ(rs.GetText("dtMasterEnd"), "2026-03-08 18:00:00");
    EXPECT_EQ(rs.GetText("dtmodified"), "2026-03-01 11:00:00");
}

TEST_F(ScheduleListTest, LongTextsAreCutAndEmptyOnesStoredAsNull)
{
    const std::string name(60, 'n');
    // Name of 60 characters and description of 300 are stored as 50 and 255; the empty end goes in
    // as NULL in both end columns and loads back as "" and a default DateTime.
    Helper().SaveScheduleListRow(name, std::string(300, 'd'), "2026/03/01 08:00:00", "", false);
    ado::Connection c = Open("schedulelist.dcm");
    ado::Recordset rs(c, "schedulelist");
    EXPECT_EQ(rs.GetText("strScheduleName"), std::string(50, 'n'));
    EXPECT_EQ(rs.GetText("strDesc").size(), 255u);
    EXPECT_TRUE(rs.IsNull("strMasterEnd"));
    EXPECT_TRUE(rs.IsNull("dtMasterEnd"));

    const auto rows = Helper().LoadScheduleList();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].strMasterEnd, "");
    EXPECT_EQ(rows[0].dtMasterEnd, DateTime());
}

TEST_F(ScheduleListTest, StatusFilterSelectsRows)
{
    Helper().SaveScheduleListRow("A", "", "2026/03/01 08:00:00", "2026/03/01 09:00:00", false);
    Helper().SaveScheduleListRow("B", "", "2026/03/01 08:00:00", "2026/03/01 09:00:00", false);
    ado::Connection c = Open("schedulelist.dcm");
    // Status and upload date are set by SQL because none of the helper calls used here sets them;
    // the upload date parts come back as dtUpload at midnight.
    c.Execute("UPDATE schedulelist SET strStatus = 'R', iUploadYear = 2026, iUploadMonth = 3, iUploadDay = 2 "
              "WHERE strScheduleName = 'B'");
    // Without a status filter both rows come back.
    EXPECT_EQ(Helper().LoadScheduleList().size(), 2u);
    const auto uploaded = Helper().LoadScheduleList("R");
    ASSERT_EQ(uploaded.size(), 1u);
    EXPECT_EQ(uploaded[0].strScheduleName, "B");
    EXPECT_EQ(uploaded[0].dtUpload, DateTime::FromParts(2026, 3, 2, 0, 0, 0));
}

TEST_F(ScheduleListTest, DeletingRemovesFileAndRowAndAMissingFileCountsAsDeleted)
{
    WriteEmptySchedule("Gone");
    Helper().SaveScheduleListRow("Gone", "", "2026/03/01 08:00:00", "2026/03/01 09:00:00", false);
    // With both file and row present, deleting removes both.
    EXPECT_TRUE(Helper().DeleteSchedule("Gone"));
    EXPECT_FALSE(fs::exists(SchedulePath("Gone")));
    EXPECT_EQ(ListRows("Gone"), 0);

    Helper().SaveScheduleListRow("Lost file", "", "2026/03/01 08:00:00", "2026/03/01 09:00:00", false);
    // A row whose file was never written still deletes: true, and the row is gone.
    EXPECT_TRUE(Helper().DeleteSchedule("Lost file"));
    EXPECT_EQ(ListRows("Lost file"), 0);

    // A file that cannot be deleted keeps the schedule listed.
    fs::create_directories(SchedulePath("Stuck") + "/inside");
    // The schedule's path is now a folder with something inside, so DeleteSchedule returns false
    // and the row must stay.
    Helper().SaveScheduleListRow("Stuck", "", "2026/03/01 08:00:00", "2026/03/01 09:00:00", false);
    EXPECT_FALSE(Helper().DeleteSchedule("Stuck"));
    EXPECT_EQ(ListRows("Stuck"), 1);
}

TEST_F(ScheduleListTest, ExistingNameAsksBeforeOverwriting)
{
    // No row yet: the name is free and nothing is asked.
    EXPECT_EQ(Helper().ScheduleNameExists("Bob's week"), 0);
    EXPECT_TRUE(prompt.AskedList().empty());
    Helper().SaveScheduleListRow("Bob's week", "", "2026/03/01 08:00:00", "2026/03/01 09:00:00", false);
    // Each check asks once and uses the next queued answer: Yes gives 0, so the name may be
    // overwritten; No gives 1.
    prompt.Queue(PromptAnswer::Yes);
    EXPECT_EQ(Helper().ScheduleNameExists("Bob's week"), 0);
    prompt.Queue(PromptAnswer::No);
    EXPECT_EQ(Helper().ScheduleNameExists("bob's WEEK"), 1); // names compare without regard to case
    ASSERT_EQ(prompt.AskedList().size(), 2u);
    // The question is string 61615 of the string table, asked with Yes and No buttons.
    EXPECT_EQ(prompt.LastText(), LoadResString(61615));
    EXPECT_EQ(prompt.AskedList()[0].buttons, PromptButtons::YesNo);
}

} // namespace
