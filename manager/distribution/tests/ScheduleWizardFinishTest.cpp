// The schedule wizard's Finish with real databases: what it writes, and that a failure writes nothing
// and leaves an older schedule of the same name as it was.
#include "ScheduleWizardFinish.h"
#include "TempBaseFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using ZS = wizardslot::ZoneSource;

namespace {

// Builds a time on the one day every request in these tests uses, so the slot checks below need
// only the hour, minute and second.
DateTime At(int h, int m = 0, int s = 0) { return DateTime::FromParts(2026, 3, 2, h, m, s); }

// Reads the file in binary so that a schedule file can be compared byte for byte before and after
// a failed run.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a fresh temporary base folder, a prompt that answers Yes, and a fixed clock.
// Context() hands out pointers to these members, so a context is only good while the fixture
// lives.
struct ScheduleWizardFinishTest : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt{PromptAnswer::Yes};
    FakeClock clock{DateTime::FromParts(2026, 3, 1, 12, 0, 0)};
    DataContext Context() { return DataContext{base.Str(), &prompt, &clock}; }
    CDatabaseHelper Helper() { return CDatabaseHelper(Context()); }

    // The content table ends with three items. "Morning" names only existing items, while "Broken"
    // names "Gone", which is not in the table; the failure tests rely on that.
    void SetUp() override
    {
        {
            ado::Connection c(base.Database("content.dcm").string());
            c.Execute("DELETE FROM content");
            c.Execute("INSERT INTO content (strContentName, strTypeCode, strFgPic, iDuration) VALUES "
                      "('Poster', '0', '/media/poster.png', 20), ('Hello', '1', NULL, 30), ('Clock', '4', NULL, 15)");
        }
        Helper().SaveSequence("Morning", "", {{"Poster", "", "0", 20}, {"Hello", "", "1", 30}});
        Helper().SaveSequence("Broken", "", {{"Poster", "", "0", 20}, {"Gone", "", "1", 30}});
    }

    // "Main and Band" of the shipped layouts: two zones.
    ScheduleWizardFinish::Request Request(const std::string& name)
    {
        ScheduleWizardFinish::Request r;
        r.name = name;
        r.desc = "made by the wizard";
        r.start = At(9);
        r.end = At(10);
        r.daily = true;
        r.layoutName = "Main and Band";
        r.zones = {ZS::Sequence("Morning"), ZS::Content("Clock", "4", 15)};
        return r;
    }

    // Counts rows of that exact name straight from the list database, so a test can show that a
    // name got no row at all.
    long ListRows(const std::string& name)
    {
        ado::Connection c(base.Database("schedulelist.dcm").string());
        return ado::Recordset(c, "schedulelist", {{"strScheduleName", name}}).RecordCount();
    }
};

} // namespace

TEST_F(ScheduleWizardFinishTest, WritesTheScheduleAndItsListRow)
{
    // The callbacks only record the highest range reported, count the steps and count the
    // completions.
    ScheduleWizardFinish finish(Context());
    int upper = -1, steps = 0, done = 0;
    finish.onRange = [&](int u) { upper = u; };
    finish.onStep = [&] { ++steps; };
    finish.onDone = [&] { ++done; };
    // ASSERT rather than EXPECT, because every check below reads what this run wrote.
    ASSERT_EQ(finish.Run(Request("Opening")), ScheduleWizardFinish::Result::Written);
    // Zone 1: passes of 51 seconds, one every 52 from 9:00 (70, the last cut at the end after its
    // picture); zone 2: the clock alone, one every 16 seconds (225).
    EXPECT_EQ(steps, 70 + 225);
    EXPECT_EQ(upper, 295 + 29);
    EXPECT_EQ(done, 1);

    ScheduleSlotMap slots;
    Helper().LoadSchedule("Opening", slots);
    // One run writes a single time slot covering the whole request.
    ASSERT_EQ(slots.size(), 1u);
    const ScheduleTimeSlot& slot = *slots.begin()->second;
    // The key is the start text and the end text joined with no separator.
    EXPECT_EQ(slot.Key(), "2026/03/02 09:00:002026/03/02 10:00:00");
    EXPECT_EQ(slot.strLayoutName, "Main and Band");
    EXPECT_EQ(slot.iNoOfParition, 2);
    EXPECT_EQ(slot.bEveryday, 1);
    // Worked: 3600 s / 52 s gives 69 whole passes of 2 items, so 138 rows. The 70th pass starts at
    // 9:59:48, and its Poster is cut at 10:00, giving 139 rows; index 138 is that cut row.
    ASSERT_EQ(slot.zoneItems[0].GetSize(), 69 * 2 + 1);
    EXPECT_EQ(slot.zoneItems[0][138].EndFromParts(), At(10));
    EXPECT_EQ(slot.zoneItems[0][0].strFgPic, "/media/poster.png");
    EXPECT_EQ(slot.zoneItems[0][1].strContentName, "Hello");
    // Poster fills 9:00:00 to 9:00:20, so "Hello" starts one second later, at 9:00:21.
    EXPECT_EQ(slot.zoneItems[0][1].StartFromParts(), At(9, 0, 21));
    ASSERT_EQ(slot.zoneItems[1].GetSize(), 225);
    EXPECT_EQ(slot.zoneItems[1][0].strContentName, "Clock");
    // Worked: 3600 / 16 gives 225 rows. The last starts 224 × 16 = 3584 s in, at 9:59:44, and ends
    // 15 s later, at 9:59:59.
    EXPECT_EQ(slot.zoneItems[1][224].EndFromParts(), At(9, 59, 59));

    const auto rows = Helper().LoadScheduleList();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].strScheduleName, "Opening");
    EXPECT_EQ(rows[0].strDesc, "made by the wizard");
    EXPECT_EQ(rows[0].strStatus, "S");
    EXPECT_EQ(rows[0].strMasterStart, "2026/03/02 09:00:00");
    EXPECT_EQ(rows[0].strMasterEnd, "2026/03/02 10:00:00");
    EXPECT_EQ(rows[0].bEveryday, 1);
}

TEST_F(ScheduleWizardFinishTest, MissingContentWritesNothingAndKeepsTheOldSchedule)
{
    // A schedule written first gives the failed runs below something they must leave untouched.
    ASSERT_EQ(ScheduleWizardFinish(Context()).Run(Request("Show")), ScheduleWizardFinish::Result::Written);
    const fs::path file = base.Database("schedule") / "Show.dcm";
    const std::string before = ReadAll(file);
    ASSERT_FALSE(before.empty());
    clock.Advance(3600);

    // Two failing sets of zones. The first has a sequence with a missing item in zone 1 and an
    // empty zone 2. The second has a good sequence plus a content item that is missing. Each must
    // leave the file bytes and the old row's description as they were.
    for (const auto& zones :
         {std::vector<wizardslot::ZoneSource>{ZS::Sequence("Broken"), {}},
          std::vector<wizardslot::ZoneSource>{ZS::Sequence("Morning"), ZS::Content("Gone too", "1", 5)}}) {
        auto r = Request("Show");
        r.desc = "second try";
        r.zones = zones;
        EXPECT_EQ(ScheduleWizardFinish(Context()).Run(r), ScheduleWizardFinish::Result::ContentMissing);
        EXPECT_EQ(ReadAll(file), before);
        const auto rows = Helper().LoadScheduleList();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].strDesc, "made by the wizard");
    }

    // A new name gets neither a file nor a row.
    auto fresh = Request("Fresh");
    // "Broken" is in zone 1, so the failure comes before any good zone.
    fresh.zones = {ZS::Sequence("Broken"), ZS::Sequence("Morning")};
    EXPECT_EQ(ScheduleWizardFinish(Context()).Run(fresh), ScheduleWizardFinish::Result::ContentMissing);
    EXPECT_FALSE(fs::exists(base.Database("schedule") / "Fresh.dcm"));
    EXPECT_EQ(ListRows("Fresh"), 0);
    // rfind with position 0 matches only at the start of the name, so this is a prefix test: no
    // leftover draft file may remain.
    for (const auto& e : fs::directory_iterator(base.Database("schedule")))
        EXPECT_EQ(e.path().filename().string().rfind(".schedule-draft", 0), std::string::npos) << e.path();
}

TEST_F(ScheduleWizardFinishTest, NamesAreCutToFiftyAndMustBeFileNames)
{
    const std::string longName = std::string(50, 'n') + "0123456789";
    // The 60-character name is cut to its first 50 characters, for both the file name and the list
    // row.
    ASSERT_EQ(ScheduleWizardFinish(Context()).Run(Request(longName)), ScheduleWizardFinish::Result::Written);
    EXPECT_TRUE(fs::exists(base.Database("schedule") / (std::string(50, 'n') + ".dcm")));
    EXPECT_EQ(ListRows(std::string(50, 'n')), 1);

    const std::string quoted = "Bob's \"late\" show";
    EXPECT_TRUE(ScheduleWizardFinish::IsValidName(quoted));
    ASSERT_EQ(ScheduleWizardFinish(Context()).Run(Request(quoted)), ScheduleWizardFinish::Result::Written);
    EXPECT_EQ(ListRows(quoted), 1);

    for (const char* bad : {"a/b", "..", "back\\slash", ""}) {
        EXPECT_FALSE(ScheduleWizardFinish::IsValidName(bad)) << bad;
        // Each bad name is refused twice: by IsValidName and by Run, which throws ado::Error.
        EXPECT_THROW(ScheduleWizardFinish(Context()).Run(Request(bad)), ado::Error) << bad;
    }
    // Only the long name and the quoted name have rows, so the throwing runs added none.
    EXPECT_EQ(Helper().LoadScheduleList().size(), 2u);
}
