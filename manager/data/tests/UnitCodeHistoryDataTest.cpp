/*
 * Tests saving, renaming and registering display units, analysis codes, upload history rows, and
 * collecting a schedule's media files for upload. UnitData builds a helper on a temporary base
 * folder. AddUnit inserts a unit with scrambled addresses and moves the clock one second, so each
 * unit gets its own modified time. Rename builds values that rename a unit and give it fixed new
 * addresses. Registration is watched through a LoopbackListener that captures the bytes each
 * connection receives. The upload tests copy schedule.dcm to schedule/<name>.dcm and fill its
 * scheduledtl rows, and CapturedLog gathers the log lines written meanwhile.
 */
#include "CDatabaseHelper.h"
#include "CapturedLog.h"
#include "CommandCodes.h"
#include "LoopbackListener.h"
#include "ShortRecords.h"
#include "TempBaseFolder.h"
#include "TextRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <filesystem>

namespace {

struct UnitData : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt;
    FakeClock clock{DateTime::FromParts(2026, 3, 1, 10, 0, 0)};
    CDatabaseHelper Helper() { return CDatabaseHelper(DataContext{base.Str(), &prompt, &clock}); }
    ado::Connection Open(const std::string& file) { return ado::Connection(base.Database(file).string()); }

    void AddUnit(const std::string& name, const std::string& address)
    {
        ado::Connection c = Open("computer.dcm");
        // The same scrambled text goes into both address columns; empty text is stored if
        // ScrambleText gives no value.
        const std::string scrambled = CDatabaseHelper::ScrambleText(address).value_or("");
        c.Execute("INSERT INTO computermst (strComputerName, strIPAddress, strFTPAddress, strAnDesc1, dtModified) "
                  "VALUES (?, ?, ?, ?, ?)",
                  {name, scrambled, scrambled, name + " floor", clock.Now()});
        // One second between inserts keeps the "newest first" list order unambiguous.
        clock.Advance(1);
    }
    std::vector<std::string> UnitNames()
    {
        ado::Connection c = Open("computer.dcm");
        std::vector<std::string> names;
        for (ado::Recordset rs(c, "computermst"); !rs.IsEOF(); rs.MoveNext())
            names.push_back(rs.GetText("strComputerName"));
        return names;
    }
};

// The fixed addresses let a test see that a save replaced the stored ones.
DispUnitValues Rename(const std::string& from, const std::string& to)
{
    DispUnitValues v;
    v.oldName = from;
    v.name = to;
    v.ipAddress = "10.0.0.9";
    v.ftpAddress = "10.0.0.10";
    return v;
}

} // namespace

TEST_F(UnitData, SaveDispUnitRenamesUnlessAnotherUnitHasTheName)
{
    struct Case {
        const char* from;
        const char* to;
        bool saved;
        std::vector<std::string> namesAfter;
    };
    // Each case gives the old name, the new name, whether the save succeeds, and the names in name
    // order afterwards.
    const std::vector<Case> cases = {
        {"Hall", "HALL", true, {"HALL", "Lobby", "O'Brien's"}}, // a case variant of its own name
        {"Hall", "Foyer", true, {"Foyer", "Lobby", "O'Brien's"}},
        {"Hall", "Lobby", false, {"Hall", "Lobby", "O'Brien's"}}, // another unit's name
        {"Hall", "LOBBY", false, {"Hall", "Lobby", "O'Brien's"}}, // ... in any letter case
        {"O'Brien's", "O'Brien's Bar", true, {"Hall", "Lobby", "O'Brien's Bar"}},
        {"Gone", "Anything", true, {"Hall", "Lobby", "O'Brien's"}}, // removed meanwhile: nothing written
    };
    for (const Case& c : cases) {
        // Each case gets its own folder, so every case starts from the same three units.
        TempBaseFolder fresh;
        CDatabaseHelper h(DataContext{fresh.Str(), &prompt, &clock});
        for (const char* n : {"Hall", "Lobby", "O'Brien's"}) {
            ado::Connection db(fresh.Database("computer.dcm").string());
            db.Execute("INSERT INTO computermst (strComputerName) VALUES (?)", {std::string(n)});
        }
        prompt.Clear();
        EXPECT_EQ(h.SaveDispUnit(Rename(c.from, c.to)), c.saved) << c.from << " -> " << c.to;
        // A refusal shows exactly one prompt with the text "Record already exist". A success shows
        // none.
        EXPECT_EQ(prompt.AskedList().size(), c.saved ? 0u : 1u);
        if (!c.saved) {
            EXPECT_EQ(prompt.LastText(), "Record already exist");
        }
        std::vector<std::string> names;
        ado::Connection db(fresh.Database("computer.dcm").string());
        // The fourth argument sorts by name so the lists can be compared directly.
        for (ado::Recordset rs(db, "computermst", {}, "strComputerName"); !rs.IsEOF(); rs.MoveNext())
            names.push_back(rs.GetText("strComputerName"));
        EXPECT_EQ(names, c.namesAfter) << c.from << " -> " << c.to;
    }
}

TEST_F(UnitData, SaveDispUnitCutsScramblesAndIsListedFirst)
{
    AddUnit("Hall", "10.1.1.1");
    AddUnit("Lobby", "10.1.1.2");
    DispUnitValues v = Rename("Hall", "Hall");
    v.desc = std::string(300, 'd');
    v.anCode[0] = std::string(20, 'c');
    v.anDesc[0] = "Ground";
    v.anCode[2] = "Z";
    v.anDesc[2] = std::string(120, 'e');
    clock.Advance(60);
    // The description is cut to 255 characters, the analysis codes to 15 and the analysis
    // descriptions to 100. The save also sets a new modified time, which puts the unit first in
    // the list.
    ASSERT_TRUE(Helper().SaveDispUnit(v));
    const auto list = Helper().LoadDispUnitList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Hall"); // most recently modified first
    EXPECT_EQ(list[0].desc, std::string(255, 'd'));
    EXPECT_EQ(list[0].ipAddress, "10.0.0.9");
    EXPECT_EQ(list[0].anCode[0], std::string(15, 'c'));
    EXPECT_EQ(list[0].anDesc[2], std::string(100, 'e'));
    EXPECT_EQ(list[0].anCode[1], "");
    ado::Connection c = Open("computer.dcm");
    ado::Recordset rs(c, "computermst", {{"strComputerName", std::string("Hall")}});
    // Both addresses are stored scrambled. A code left empty is stored as NULL, and the list reads
    // it back as empty text.
    EXPECT_EQ(rs.GetText("strFTPAddress"), CDatabaseHelper::ScrambleText("10.0.0.10").value());
    EXPECT_NE(rs.GetText("strIPAddress"), "10.0.0.9"); // stored scrambled
    EXPECT_TRUE(rs.IsNull("strAnCode2"));

    // The ad hoc list is in table order, and the texts of each item here include the unscrambled
    // FTP address.
    const auto items = Helper().LoadUnitsForAdHoc(); // table order
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].texts, (std::array<std::string, 5>{"Hall", "10.0.0.10", "Ground", "", std::string(100, 'e')}));
    std::vector<UnitListItem> all;
    // The transfer call returns the same items as the ad hoc list and also fills all with every
    // unit.
    const auto transfer = Helper().LoadUnitsForTransfer(all);
    EXPECT_EQ(transfer, items);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].texts, (std::array<std::string, 5>{"Lobby", "10.1.1.2", "", "", ""}));
}

TEST_F(UnitData, RegistrationAnswersFirstThenAddsOnlyNewNames)
{
    LoopbackListener unit;
    // The listener must be bound before a registration can be answered.
    ASSERT_TRUE(unit.Bound());
    AddUnit("Hall", "10.1.1.1");
    CDatabaseHelper h = Helper();

    // A new name is added and returns true. The unit receives exactly the 880 bytes that
    // BuildUnitAnswer gives for CMD_UNIT_ADDED.
    EXPECT_TRUE(h.RegisterDispUnit("Kiosk O'Hara", "", "127.0.0.1", unit.Port()));
    auto got = unit.WaitForConnections(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], BuildUnitAnswer(CMD_UNIT_ADDED).Bytes());
    EXPECT_EQ(got[0].size(), 880u);

    // A known name (in any letter case) is answered and keeps its row and its old address.
    EXPECT_FALSE(h.RegisterDispUnit("HALL", "", "127.0.0.1", unit.Port()));
    got = unit.WaitForConnections(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], BuildUnitAnswer(CMD_UNIT_KNOWN).Bytes());
    EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Hall", "Kiosk O'Hara"}));
    const auto items = h.LoadUnitsForAdHoc();
    EXPECT_EQ(items[0].Address(), "10.1.1.1");
    EXPECT_EQ(items[1].Address(), "127.0.0.1");

    // A unit that cannot be reached is registered all the same.
    uint16_t closed;
    {
        LoopbackListener gone;
        closed = gone.Port();
    }
    // A failed connection does not stop the row from being added, and true is returned.
    EXPECT_TRUE(h.RegisterDispUnit("Far Away", "", "127.0.0.1", closed));
    EXPECT_EQ(UnitNames().size(), 3u);
}

TEST_F(UnitData, AnalysisCodesAddUpdateListOldestFirstAndDelete)
{
    CDatabaseHelper h = Helper();
    h.SaveAnalysisCode("B'1", "Building one");
    clock.Advance(5);
    // The code is cut to 15 characters and the description to 100.
    h.SaveAnalysisCode(std::string(20, 'Q'), std::string(150, 'q'));
    clock.Advance(5);
    // The case-different code updates the existing row: the code text, the description and the
    // modified time, now 10 seconds after the start. This puts it after the long code, whose time
    // is 5 seconds after the start.
    h.SaveAnalysisCode("b'1", "renamed description"); // the same code in another case updates its row
    auto codes = h.LoadAnalysisCodes();
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].code, std::string(15, 'Q'));
    EXPECT_EQ(codes[0].desc, std::string(100, 'q'));
    EXPECT_EQ(codes[1], (AnalysisCodeRow{"b'1", "renamed description", "2026/03/01 10:00:10"}));

    // An empty code is refused with false. An unknown code returns true, and a code with a quote
    // is deleted.
    EXPECT_FALSE(h.DeleteAnalysisCode(""));
    EXPECT_TRUE(h.DeleteAnalysisCode("nothing"));
    EXPECT_TRUE(h.DeleteAnalysisCode("B'1"));
    codes = h.LoadAnalysisCodes();
    ASSERT_EQ(codes.size(), 1u);
}

TEST_F(UnitData, HistoryKeysAreFourteenDigitsAndOperationsHitTheirRowsOnly)
{
    CDatabaseHelper h = Helper();
    // Two moments whose parts run together to the same digits without padding.
    clock.Set(DateTime::FromParts(2009, 1, 11, 10, 5, 3));
    // The due time comes in parts and is read back as text and as a DateTime. New rows start with
    // status "R".
    h.AddUploadHistory("Morning", "127.0.0.2", 2009, 2, 1, 8, 0, 0, "Unit O'Neil");
    clock.Set(DateTime::FromParts(2009, 11, 1, 10, 5, 3));
    h.AddUploadHistory("Evening", "127.0.0.2", 2009, 12, 1, 18, 0, 0, "Unit O'Neil");
    // Two units saved at the same clock moment share a batch key; rows are told apart by the unit
    // name.
    h.AddUploadHistory("Evening", "127.0.0.3", 2009, 12, 1, 18, 0, 0, "Second");

    auto rows = h.LoadUploadHistory();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].batch, "20090111100503");
    EXPECT_EQ(rows[1].batch, "20091101100503");
    EXPECT_EQ(rows[0].scheduleName, "Morning"); // oldest first
    EXPECT_EQ(rows[0].dueText, "2009/02/01 08:00:00");
    EXPECT_EQ(rows[0].due, DateTime::FromParts(2009, 2, 1, 8));
    EXPECT_EQ(rows[0].status, "R");
    EXPECT_EQ(rows[0].modifiedText, "2009/01/11 10:05:03");

    // The result is written only where both the batch and the exact unit name match, so the
    // lowercase name in the next call changes nothing.
    h.SetUploadResult("20091101100503", "S", "Unit O'Neil");
    h.SetUploadResult("20091101100503", "F", "unit o'neil"); // names are matched exactly
    rows = h.LoadUploadHistory();
    EXPECT_EQ(rows[0].status, "R");
    EXPECT_EQ(rows[1].status, "S");
    EXPECT_EQ(rows[2].status, "R");
    EXPECT_EQ(rows[1].modifiedText, "2009/11/01 10:05:03"); // dtmodified is never updated

    // An old row under the unpadded key and a new one may still share a key: a deletion takes both.
    {
        ado::Connection c = Open("uploadhistory.dcm");
        // This row shares the batch key and unit name of an existing row. DeleteUploadHistory
        // removes both and leaves the other unit's row under that key.
        c.Execute("INSERT INTO history (strBatch, strSorvik, strUploadSuccess, dtCreateDate) VALUES "
                  "('20091101100503', 'Unit O''Neil', 'R', '2009-11-02 00:00:00')");
    }
    EXPECT_TRUE(h.DeleteUploadHistory("20091101100503", "Unit O'Neil"));
    rows = h.LoadUploadHistory();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].batch, "20090111100503");
    EXPECT_EQ(rows[1].unitName, "Second");
}

TEST_F(UnitData, FilesOfAnUploadAsATable)
{
    namespace fs = std::filesystem;
    // The copied file provides the scheduledtl table for the schedule named "Show".
    fs::copy_file(base.Database("schedule.dcm"), base.Database("schedule/Show.dcm"));
    {
        ado::Connection c = Open("schedule/Show.dcm");
        const char* sql = "INSERT INTO scheduledtl (strTypeCode, strWebSite, strFgPic, strVideoFile, strBgPic) "
                          "VALUES (?, ?, ?, ?, ?)";
        using V = ado::Value;
        // Unused columns are given as a default ado::Value, which the calls insert as NULL.
        c.Execute(sql, {"5", "http://example.com/page", V(), V(), V()}); // web address: nothing
        c.Execute(sql, {"99", "/media/show one.pptx", V(), V(), V()});   // a Power Point package
        c.Execute(sql, {"0", V(), "/media/a.png", "/media/also.avi", "/media/bg.png"});
        c.Execute(sql, {"2", V(), V(), "/media/clip.avi", V()});
        c.Execute(sql, {"1", V(), V(), V(), "/media/bg.png"});                     // already there
        c.Execute(sql, {"4", "/media/site.htm", V(), "/media/clip.avi", V()});     // no page but of a Web Page item
        c.Execute(sql, {"5", "file:///media/my%20page.html", V(), V(), V()});      // a file address is a local file
        c.Execute(sql, {"8", "https://example.org/rss", V(), "<b>\\o/</b>", V()}); // a feed's header is no file
    }
    // (the file, its name below Data), in the order first met, by the hand-over's own rule.
    CDatabaseHelper::MediaFileMap map;
    Helper().CollectScheduleFilesForUpload("Show", base.Str(), map);
    // The mapping keeps the first-met order and skips repeats. Within one row, the background
    // picture is met before the foreground picture and the video. Spaces become underscores, and a
    // file address is decoded to a path: "my%20page.html" becomes "/media/my page.html", carried
    // as "my_page.html.files/my_page.html".
    const CDatabaseHelper::MediaFileMap expected = {{"/media/show one.pptx", "show_one.pptx"},
                                                    {"/media/bg.png", "bg.png"},
                                                    {"/media/a.png", "a.png"},
                                                    {"/media/also.avi", "also.avi"},
                                                    {"/media/clip.avi", "clip.avi"},
                                                    {"/media/site.htm", "site.htm"},
                                                    {"/media/my page.html", "my_page.html.files/my_page.html"}};
    EXPECT_EQ(map, expected);
    EXPECT_TRUE(prompt.AskedList().empty());

    // A missing schedule shows "<name> Schedule not found" and leaves the map as it was.
    Helper().CollectScheduleFilesForUpload("Missing", base.Str(), map);
    EXPECT_EQ(prompt.LastText(), "Missing Schedule not found");
    EXPECT_EQ(map, expected);
}

// Picture paths that can have no name in Data (control characters) are not carried, and the log says so
// in one line each, the path escaped.
TEST_F(UnitData, FilesThatAreNotCarriedAreLoggedEscapedOneALine)
{
    namespace fs = std::filesystem;
    fs::copy_file(base.Database("schedule.dcm"), base.Database("schedule/Odd.dcm"));
    // Each path is paired with how it must appear in the log. CR and LF become \r and \n; other
    // control characters become \x and two uppercase hex digits.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/media/a\r\nforged.png", "/media/a\\r\\nforged.png"},
        {"/media/clear\x1b[2J.png", "/media/clear\\x1B[2J.png"},
        {"/media/bell\a.png", "/media/bell\\x07.png"},
    };
    {
        ado::Connection c = Open("schedule/Odd.dcm");
        for (const auto& [path, escaped] : cases)
            c.Execute("INSERT INTO scheduledtl (strTypeCode, strFgPic) VALUES ('0', ?)", {path});
    }
    CDatabaseHelper::MediaFileMap map;
    std::vector<std::string> lines;
    {
        CapturedLog log;
        Helper().CollectScheduleFilesForUpload("Odd", base.Str(), map);
        lines = log.Taken();
    }
    // Such paths may be in the map, but only with an empty name in Data.
    for (const auto& [source, dataName] : map)
        EXPECT_EQ(dataName, "") << "no name in Data: " << PrintableText(source);
    // Each escaped path must appear in exactly one "not carried" line.
    for (const auto& [path, escaped] : cases)
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) {
                                    return l.find("not carried: " + escaped + " can have no name in Data") !=
                                           std::string::npos;
                                }),
                  1)
            << escaped << ": " << ::testing::PrintToString(lines);
    // No log line may hold a raw control character, so a path cannot split one entry into several
    // lines.
    for (const std::string& line : lines)
        EXPECT_EQ(std::count_if(line.begin(), line.end(), [](unsigned char ch) { return ch < 0x20; }), 0) << line;
}
