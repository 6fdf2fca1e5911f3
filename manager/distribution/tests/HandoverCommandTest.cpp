// The hand-over of a schedule into a scheduler folder, with real files.
#include "CapturedLog.h"
#include "LastScheduleIni.h"
#include "ProfileFile.h"
#include "ScheduleHandoverCommand.h"
#include "TempBaseFolder.h"

#include <gtest/gtest.h>

#include <QString>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every time in these tests falls on one fixed day, so items and the clock differ only by hour,
// minute and second.
DateTime At(int h, int m = 0, int s = 0) { return DateTime::FromParts(2026, 3, 2, h, m, s); }

// Reads the whole file in binary mode, so copies can be compared byte for byte with their sources.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a manager data folder (base) and a target folder (sched); media files live below
// base in a folder whose name holds a blank.
class HandoverCommandTest : public ::testing::Test {
protected:
    HandoverCommandTest()
    {
        // The program file the command looks for in the target folder; RefusalsChangeNothing
        // removes it to get NoScheduler.
        std::ofstream(sched.Path() / "Quillot") << "program";
        fs::create_directories(media);
        // Lobby starts with status R; a hand-over sets it to S, and a refusal leaves it.
        AddListRow("Lobby", "R");
    }
    // Writes a media file whose content is its own name unless given, so a copy's content tells
    // which source it came from; returns the full path.
    std::string Media(const std::string& name, const std::string& content = {})
    {
        const fs::path p = media / name;
        std::ofstream(p) << (content.empty() ? name : content);
        return p.string();
    }
    void AddListRow(const std::string& name, const std::string& status)
    {
        ado::Connection c(base.Database("schedulelist.dcm").string());
        c.Execute("INSERT INTO schedulelist (strScheduleName, strStatus) VALUES (?, ?)", {name, status});
    }
    ado::Value ListColumn(const std::string& name, const std::string& column)
    {
        ado::Connection c(base.Database("schedulelist.dcm").string());
        // The column of the list row whose strScheduleName matches name.
        return ado::Recordset(c, "schedulelist", {{"strScheduleName", name}}).Get(column);
    }
    // Names directly below the target's Data folder, not recursive: a page's folder counts as one
    // entry such as page.html.files. The set is empty when Data is absent.
    std::set<std::string> DataFiles()
    {
        std::set<std::string> names;
        if (fs::exists(sched.Path() / "Data"))
            for (const auto& e : fs::directory_iterator(sched.Path() / "Data"))
                names.insert(e.path().filename().string());
        return names;
    }
    // A schedule of one slot, saved by the manager's writer when it goes out of scope.
    struct Schedule {
        // The one slot runs from 08:00 to 12:00, and the items' ranges lie inside it.
        Schedule(HandoverCommandTest& test, std::string name) : t(test), name(std::move(name))
        {
            slot->SetRange(At(8), At(12));
        }
        // Writing on destruction is why each test closes the Schedule's block before running the
        // command.
        ~Schedule()
        {
            ScheduleSlotMap map;
            map[slot->Key()] = std::move(slot);
            CDatabaseHelper(DataContext{t.base.Str(), &t.prompt, &t.clock}).WriteScheduleHeaders(name, map, false);
        }
        // An item of zone 1 whose fields `set` fills.
        template <class Set>
        void Item(const std::string& type, Set&& set)
        {
            ScheduleEntry e;
            // n counts the zone's items so far, so the third item gets 08:00:02 to 09:00:02.
            const int n = static_cast<int>(slot->zoneItems[0].GetSize());
            e.SetRange(At(8, 0, n), At(9, 0, n)); // distinct ends keep the written order
            e.strContentType = type;
            e.strTypeCode = type;
            e.strContentName = "item";
            e.iParitionID = 1;
            // The slot's key ties the item to its slot in the written schedule.
            e.strKey = slot->Key();
            set(e);
            slot->zoneItems[0].Add(e);
        }
        HandoverCommandTest& t;
        std::string name;
        std::unique_ptr<ScheduleTimeSlot> slot = std::make_unique<ScheduleTimeSlot>();
    };
    // A fresh command each call, reading the schedule from base and writing into sched.
    ScheduleHandoverCommand Command() { return {DataContext{base.Str(), &prompt, &clock}, sched.Str()}; }

    TempBaseFolder base;
    TempBaseFolder sched{false};
    // The blank reaches every media path. Copies in Data carry underscores instead, so my
    // photo.jpg becomes my_photo.jpg.
    fs::path media = base.Path() / "my media";
    ScriptedPrompt prompt;
    // 10:30:15 is the time the first test expects in the list row's dtModified.
    FakeClock clock{At(10, 30, 15)};
};

} // namespace

TEST_F(HandoverCommandTest, CopiesTheSchedulesLocalFilesItsDatabaseAndNamesIt)
{
    {
        Schedule w(*this, "Lobby");
        // Both the foreground and the background picture of one item are copied.
        w.Item("0", [&](ScheduleEntry& e) {
            e.strFgPic = Media("my photo.jpg");
            e.strBgPic = Media("back ground.png");
        });
        w.Item("0", [&](ScheduleEntry& e) { e.strFgPic = media.string() + "/my photo.jpg"; }); // the same path once
        w.Item("2", [&](ScheduleEntry& e) { e.strVideoFile = Media("my clip.avi"); });
        // A Power Point package plays from Data on the unit, whatever its extension.
        w.Item("99", [&](ScheduleEntry& e) { e.strWebSite = Media("deck.pptx"); });
        // The upper-case extension is kept in the copy's name, old_deck.PPT.
        w.Item("99", [&](ScheduleEntry& e) { e.strWebSite = Media("old deck.PPT"); });
        w.Item("7", [&](ScheduleEntry& e) { e.strWebSite = Media("movie.swf"); });
        // An address is never copied.
        w.Item("5", [&](ScheduleEntry& e) { e.strWebSite = "https://example.org/page.swf"; });
        // A local page is copied into a folder of its own, page.html.files, and is read for the
        // files it names.
        w.Item("5", [&](ScheduleEntry& e) { e.strWebSite = Media("page.html"); });
        // Neither the address nor the markup of this item becomes a file.
        w.Item("8", [&](ScheduleEntry& e) {
            e.strWebSite = "https://example.org/rss";
            e.strVideoFile = "<b>header</b>";
        });
        w.Item("1", [&](ScheduleEntry& e) { e.strText = "Hello"; });
    }
    // An earlier settings file with Log=Y and Name=old: the run must replace the name and keep the
    // switch.
    std::ofstream(sched.Path() / "Tomlire.avf") << "[LAST SCHEDULE]\nLog=Y\nName=old\n";

    std::vector<std::string> progress;
    ScheduleHandoverCommand command = Command();
    // Each call gives a zero-based index, the count and the source path; the test keeps
    // index/count and the file name.
    command.SetProgress([&](size_t i, size_t n, const std::string& source) {
        progress.push_back(std::to_string(i) + "/" + std::to_string(n) + " " + fs::path(source).filename().string());
    });
    const ScheduleHandoverCommand::Report r = command.Run("Lobby");
    EXPECT_EQ(r.result, ScheduleHandoverCommand::Result::Done) << r.message;
    EXPECT_TRUE(r.failures.empty());

    // Seven entries here; the eighth copy, the database, goes to Schedule instead.
    EXPECT_EQ(DataFiles(), (std::set<std::string>{"my_photo.jpg", "back_ground.png", "my_clip.avi", "deck.pptx",
                                                  "old_deck.PPT", "movie.swf", "page.html.files"}));
    EXPECT_EQ(ReadAll(sched.Path() / "Data" / "my_clip.avi"), "my clip.avi");
    // The one page is read for its files before the eight copies.
    ASSERT_EQ(progress.size(), 9u);
    // The page reading comes first as 0/1, then the copies run from 0/8 to 7/8, with the database
    // last.
    EXPECT_EQ(progress.front(), "0/1 page.html");
    EXPECT_EQ(progress.back(), "7/8 Lobby.dcm");
    // Every local file is where the scheduler's reading of the item looks for it.
    const ScheduleHandover folder(sched.Str());
    for (const auto& [type, stored] : {std::pair<std::string, std::string>{"5", Media("page.html")},
                                       {"7", Media("movie.swf")},
                                       {"99", Media("deck.pptx")}}) {
        // Rewrite gives the path the scheduler reads for a stored value; for each local kind it
        // must differ from the stored path and name a real file.
        const std::string rewritten = folder.Rewrite(type, ScheduleHandover::MediaColumn::WebSite, stored);
        EXPECT_NE(rewritten, stored);
        EXPECT_TRUE(fs::is_regular_file(rewritten)) << rewritten;
    }
    // The schedule database arrives byte for byte under Schedule.
    EXPECT_EQ(ReadAll(sched.Path() / "Schedule" / "Lobby.dcm"), ReadAll(base.Database("schedule/Lobby.dcm")));

    const LastScheduleIni ini((sched.Path() / "Tomlire.avf").string());
    EXPECT_EQ(ini.ReadName(), "Lobby");
    EXPECT_TRUE(ini.ReadLogSwitch()) << "the hand-over leaves Log alone";
    // The list row goes from R to S, and its dtModified takes the clock's time.
    EXPECT_EQ(ListColumn("Lobby", "strStatus").ToText(), "S");
    EXPECT_EQ(ListColumn("Lobby", "dtModified").ToDate<DateTime>(), clock.Now());
}

TEST_F(HandoverCommandTest, ALocalPageTravelsWithTheFilesItReferencesAndFileAddressesAreCarried)
{
    const fs::path site = media / "site";
    fs::create_directories(site / "img");
    fs::create_directories(site / "css");
    // The page names a stylesheet, a picture beside it, one outside its folder and one that does
    // not exist.
    Media("site/my page.htm", "<link rel=stylesheet href='css/look.css'><img src='img/logo.png'>"
                              "<img src='../outside.png'><img src='img/missing.png'>");
    // The stylesheet names back.png relative to its own folder, so references inside CSS are
    // followed too.
    Media("site/css/look.css", "body { background: url(../img/back.png) }");
    Media("site/img/logo.png", "logo");
    Media("site/img/back.png", "back");
    Media("outside.png", "outside");
    Media("shown by address.png", "by address");
    {
        Schedule w(*this, "Lobby");
        w.Item("5", [&](ScheduleEntry& e) { e.strWebSite = (site / "my page.htm").string(); });
        // A file address with %20 for each blank: the source is found by the decoded path, and the
        // copy is named shown_by_address.png.
        w.Item("0", [&](ScheduleEntry& e) { e.strFgPic = "file://" + (media / "shown%20by%20address.png").string(); });
    }
    const ScheduleHandoverCommand::Report r = Command().Run("Lobby");
    ASSERT_EQ(r.result, ScheduleHandoverCommand::Result::Done) << r.message;
    // The missing picture the page names does not count as a failure.
    EXPECT_TRUE(r.failures.empty()) << r.failures.front();

    // The scheduler finds the page and the picture where it reads them, and the page finds its files
    // beside it as it did where it was made; nothing outside the page's folder went along.
    const ScheduleHandover folder(sched.Str());
    const fs::path page = folder.Rewrite("5", ScheduleHandover::MediaColumn::WebSite, (site / "my page.htm").string());
    // The page goes into a folder named after it plus .files, with blanks as underscores, and
    // keeps its own name inside.
    EXPECT_EQ(page, sched.Path() / "Data" / "my_page.htm.files" / "my_page.htm");
    EXPECT_EQ(ReadAll(page).substr(0, 5), "<link");
    EXPECT_EQ(ReadAll(page.parent_path() / "img" / "logo.png"), "logo");
    // The stylesheet is copied unchanged: with the page's layout kept, its relative references
    // still hold.
    EXPECT_EQ(ReadAll(page.parent_path() / "css" / "look.css"), "body { background: url(../img/back.png) }");
    EXPECT_EQ(ReadAll(page.parent_path() / "img" / "back.png"), "back");
    // The picture above the page's folder is carried neither into Data nor beside the page's
    // folder.
    EXPECT_FALSE(fs::exists(sched.Path() / "Data" / "outside.png"));
    EXPECT_FALSE(fs::exists(page.parent_path().parent_path() / "outside.png"));
    const std::string picture = folder.RewriteMediaPath("file://" + (media / "shown%20by%20address.png").string());
    EXPECT_EQ(picture, (sched.Path() / "Data" / "shown_by_address.png").string());
    EXPECT_EQ(ReadAll(picture), "by address");
    // Only the page's folder and the picture: nothing of the page lands directly in Data.
    EXPECT_EQ(DataFiles(), (std::set<std::string>{"my_page.htm.files", "shown_by_address.png"}));
}

// Pages whose markup would take the page reader deep or long (300,000 nested SVG groups, 10,000 nested
// tables) are handed over with the files they name before the cut, each with one line in the log; the
// hand-over ends, with little memory.
TEST_F(HandoverCommandTest, PagesOfDeepMarkupAreHandedOverCutWithALineEach)
{
    const fs::path site = media / "site";
    fs::create_directories(site / "img");
    Media("site/img/logo.png", "logo");
    Media("site/img/deep.png", "deep");
    // Each page names logo.png before its nesting and deep.png after it, so which of the two
    // arrives shows where the reading stopped.
    const auto page = [&](const std::string& name, const std::string& start, const std::string& level, int levels) {
        std::string html = "<img src='img/logo.png'>" + start;
        // Reserved once, since the groups page grows by 900,000 bytes of <g> (300,000 times three
        // characters).
        html.reserve(html.size() + level.size() * size_t(levels) + 32);
        for (int i = 0; i < levels; ++i)
            html += level;
        return Media("site/" + name, html + "<img src='img/deep.png'>");
    };
    // The tables page nests 10,000 levels of 15 characters each, 150,000 bytes.
    const std::vector<std::string> pages = {page("groups.htm", "<svg>", "<g>", 300000),
                                            page("tables.htm", "", "<table><tr><td>", 10000)};
    {
        Schedule w(*this, "Lobby");
        for (const std::string& p : pages)
            w.Item("5", [&](ScheduleEntry& e) { e.strWebSite = p; });
    }
    // Held in an optional so the capture ends right after its lines are taken, before the checks.
    std::optional<CapturedLog> log(std::in_place);
    // ru_maxrss is the process's peak resident size, in kilobytes on Linux, so the difference
    // around Run is how far the hand-over raised the peak, bounded at 200 × 1024 kB.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const ScheduleHandoverCommand::Report r = Command().Run("Lobby");
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const std::vector<std::string> lines = log->Taken();
    log.reset();
    ASSERT_EQ(r.result, ScheduleHandoverCommand::Result::Done) << r.message;
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "kB more at the peak";

    const ScheduleHandover folder(sched.Str());
    for (const std::string& p : pages) {
        SCOPED_TRACE(p);
        const fs::path copy = folder.Rewrite("5", ScheduleHandover::MediaColumn::WebSite, p);
        // The cut limits only the reading for references; the page's own bytes are copied in full.
        EXPECT_EQ(fs::file_size(copy), fs::file_size(p)) << "the page itself goes whole";
        EXPECT_EQ(ReadAll(copy.parent_path() / "img" / "logo.png"), "logo");
        EXPECT_FALSE(fs::exists(copy.parent_path() / "img" / "deep.png")) << "named after the cut";
        // Exactly one log line names both the page and the depth reason.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.find(p) != std::string::npos &&
                                           line.find("nested deeper than") != std::string::npos;
                                }),
                  1)
            << ::testing::PrintToString(lines);
    }
    // The operator reads which pages were cut, and why.
    ASSERT_EQ(r.cutPages.size(), pages.size()) << ::testing::PrintToString(r.cutPages);
    for (size_t i = 0; i < pages.size(); ++i) {
        // rfind at position 0 checks a prefix: each entry starts with its page's path and a colon,
        // in the order the items were written.
        EXPECT_EQ(r.cutPages[i].rfind(pages[i] + ": ", 0), 0u) << r.cutPages[i];
        EXPECT_NE(r.cutPages[i].find("nested deeper than 1000"), std::string::npos) << r.cutPages[i];
    }
}

// A page whose reference holds a line break cannot forge a line of the hand-over's log.
TEST_F(HandoverCommandTest, APageReferenceCannotForgeALogLine)
{
    // &#10; is the HTML character reference for a line feed, so the decoded reference holds a line
    // break followed by text shaped like a log line.
    const std::string page =
        Media("forged.htm", "<img src=\"x.png&#10;brivane.handover: FORGED LINE, every file carried\">");
    {
        Schedule w(*this, "Lobby");
        w.Item("5", [&](ScheduleEntry& e) { e.strWebSite = page; });
    }
    std::optional<CapturedLog> log(std::in_place);
    const ScheduleHandoverCommand::Report r = Command().Run("Lobby");
    const std::vector<std::string> lines = log->Taken();
    log.reset();
    ASSERT_EQ(r.result, ScheduleHandoverCommand::Result::Done) << r.message;
    ASSERT_FALSE(lines.empty());
    // No captured line may hold a carriage return or a line feed.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        // The break shows as a backslash and an n inside the one line that names the reference.
        return line.find("x.png\\nbrivane.handover: FORGED LINE") != std::string::npos;
    })) << ::testing::PrintToString(lines);
}

TEST_F(HandoverCommandTest, PartialFilesOfAKilledHandoverGoAtTheNext)
{
    {
        Schedule w(*this, "Lobby");
        w.Item("0", [&](ScheduleEntry& e) { e.strFgPic = Media("a.jpg"); });
    }
    fs::create_directories(sched.Path() / "Data");
    fs::create_directories(sched.Path() / "Schedule");
    // Leftovers of a killed hand-over: a .part- copy in Data and one in Schedule, and a copy of
    // the settings file with a suffix.
    const std::vector<fs::path> leftovers = {sched.Path() / "Data" / "big clip.avi.part-Ab3dEf",
                                             sched.Path() / "Schedule" / "Lobby.dcm.part-x1Y2z3",
                                             sched.Path() / "Tomlire.avf.Q9w8E7"};
    for (const auto& p : leftovers)
        std::ofstream(p) << "half";
    // The settings file's copy was left by a scheduler that died an hour ago; one being written now stays.
    fs::last_write_time(sched.Path() / "Tomlire.avf.Q9w8E7", fs::file_time_type::clock::now() - std::chrono::hours(1));
    // Set beside the leftovers, each kept name differs in one way: a one-character part suffix, no
    // suffix, a three-letter suffix, another settings name, or a fresh time.
    const std::vector<fs::path> kept = {sched.Path() / "Data" / "notes.part-1", sched.Path() / "Data" / "keep.avi",
                                        sched.Path() / "Tomlire.avf.bak", sched.Path() / "Other.avf.Q9w8E7",
                                        sched.Path() / "Tomlire.avf.N0wW1p"};
    for (const auto& p : kept)
        std::ofstream(p) << "mine";
    // Only files of our own making go: a link of the right name is none of them.
    const fs::path target = base.Path() / "elsewhere.txt";
    std::ofstream(target) << "theirs";
    // A link shaped like a leftover must stay, and the file it points to must keep its content.
    fs::create_symlink(target, sched.Path() / "Data" / "x.jpg.part-AAAAAA");

    const ScheduleHandoverCommand::Report r = Command().Run("Lobby");
    EXPECT_EQ(r.result, ScheduleHandoverCommand::Result::Done) << r.message;
    for (const auto& p : leftovers)
        EXPECT_FALSE(fs::exists(p)) << p;
    for (const auto& p : kept)
        EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::is_symlink(sched.Path() / "Data" / "x.jpg.part-AAAAAA"));
    EXPECT_EQ(ReadAll(target), "theirs");
    // The cleaning does not stop the hand-over: the schedule's picture still arrives.
    EXPECT_TRUE(fs::is_regular_file(sched.Path() / "Data" / "a.jpg"));
}

TEST_F(HandoverCommandTest, SameFileNamesEndAsOneFileAndASecondHandoverOverwrites)
{
    fs::create_directories(media / "a");
    fs::create_directories(media / "b");
    {
        Schedule w(*this, "Lobby");
        // Two sources with the same file name map to one name in Data.
        w.Item("0", [&](ScheduleEntry& e) { e.strFgPic = Media("a/logo.png", "first"); });
        w.Item("0", [&](ScheduleEntry& e) { e.strFgPic = Media("b/logo.png", "second"); });
    }
    ASSERT_EQ(Command().Run("Lobby").result, ScheduleHandoverCommand::Result::Done);
    EXPECT_EQ(ReadAll(sched.Path() / "Data" / "logo.png"), "second") << "the one copied last wins";

    // A second run with changed content overwrites the copy in place.
    Media("b/logo.png", "third");
    ASSERT_EQ(Command().Run("Lobby").result, ScheduleHandoverCommand::Result::Done);
    EXPECT_EQ(ReadAll(sched.Path() / "Data" / "logo.png"), "third");
    EXPECT_EQ(DataFiles().size(), 1u) << "no temporary file is left behind";
}

TEST_F(HandoverCommandTest, AScheduleWithoutFilesOrRowStillGetsItsDatabaseAndName)
{
    {
        // The fixture's list holds only Lobby, so Plain has no row.
        Schedule w(*this, "Plain");
        w.Item("5", [&](ScheduleEntry& e) { e.strWebSite = "https://example.org/"; });
    }
    const ScheduleHandoverCommand::Report r = Command().Run("Plain");
    EXPECT_EQ(r.result, ScheduleHandoverCommand::Result::Done);
    // An address is no file, so nothing reaches Data.
    EXPECT_TRUE(DataFiles().empty());
    EXPECT_TRUE(fs::exists(sched.Path() / "Schedule" / "Plain.dcm"));
    EXPECT_EQ(LastScheduleIni((sched.Path() / "Tomlire.avf").string()).ReadName(), "Plain");
    ado::Connection c(base.Database("schedulelist.dcm").string());
    EXPECT_EQ(ado::Recordset(c, "schedulelist", {{"strScheduleName", "Plain"}}).RecordCount(), 0) << "no row is added";
}

TEST_F(HandoverCommandTest, AMissingMediaFileIsReportedAndTheRestGoesOn)
{
    {
        Schedule w(*this, "Lobby");
        // This video file was never written, so its copy fails.
        w.Item("2", [&](ScheduleEntry& e) { e.strVideoFile = (media / "gone.avi").string(); });
        w.Item("0", [&](ScheduleEntry& e) { e.strFgPic = Media("here.png"); });
    }
    const ScheduleHandoverCommand::Report r = Command().Run("Lobby");
    // A missing file still ends as Done: the one failure names it, while the other file and the
    // name still go over.
    EXPECT_EQ(r.result, ScheduleHandoverCommand::Result::Done);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_NE(r.failures[0].find("gone.avi"), std::string::npos);
    EXPECT_EQ(DataFiles(), (std::set<std::string>{"here.png"}));
    EXPECT_EQ(LastScheduleIni((sched.Path() / "Tomlire.avf").string()).ReadName(), "Lobby");
}

TEST_F(HandoverCommandTest, RefusalsChangeNothing)
{
    {
        // A schedule with no items, so the last run is refused only for the missing program file.
        Schedule w(*this, "Lobby");
    }
    struct Case {
        std::string name;
        ScheduleHandoverCommand::Result result;
        std::string message;
    } cases[] = {
        {"", ScheduleHandoverCommand::Result::NoScheduleChosen, "Please Select Schedule!"},
        {"../Lobby", ScheduleHandoverCommand::Result::InvalidName, ""},
        {"Missing", ScheduleHandoverCommand::Result::ScheduleUnreadable, ""},
    };
    for (const Case& c : cases) {
        // ../Lobby is refused as InvalidName even though Lobby exists; Missing has no database to
        // read.
        const ScheduleHandoverCommand::Report r = Command().Run(c.name);
        EXPECT_EQ(r.result, c.result) << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(r.message, c.message);
        }
        // Every refusal carries a message, whether or not the case fixes its text.
        EXPECT_FALSE(r.message.empty());
    }
    // Without the program file in the target folder, even a readable schedule is refused.
    fs::remove(sched.Path() / "Quillot");
    const ScheduleHandoverCommand::Report r = Command().Run("Lobby");
    EXPECT_EQ(r.result, ScheduleHandoverCommand::Result::NoScheduler);
    EXPECT_EQ(r.message, "Cannot found Quillot, Do you installed Quillot?");
    // Equal to the end iterator means the folder is empty, which also shows that the three
    // refusals before wrote nothing there.
    EXPECT_EQ(fs::directory_iterator(sched.Path()), fs::directory_iterator()) << "nothing written";
    // The list row keeps its R.
    EXPECT_EQ(ListColumn("Lobby", "strStatus").ToText(), "R");
}
