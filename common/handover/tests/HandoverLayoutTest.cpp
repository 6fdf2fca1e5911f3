/*
 * Tests how ScheduleHandover turns an item's stored media value into the path the scheduler reads
 * below the hand-over folder, and which data and schedule names it refuses. They also test how
 * LastScheduleIni keeps the last schedule's name and log switch in the settings file. The first
 * test checks Rewrite against LocalFileOf, so the file that is copied and the path that is written
 * always agree. The LastScheduleIni tests write a file into a temporary folder, let the class
 * change it, then read it back through the class, through ProfileFile and as raw text.
 */
#include "LastScheduleIni.h"
#include "MediaPath.h"
#include "ProfileFile.h"
#include "ScheduleHandover.h"
#include "StringScrambler.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

// Each case is item type, column, stored value and expected result. The table shows blanks in a
// local file's name becoming underscores. A type "5" page ending in .htm or .HTML gets a folder
// "<name>.files" of its own. Remote addresses keep their blanks in the WebSite column but not in
// the Picture column.
TEST(ScheduleHandoverTest, EveryLocalFileOfAnItemIsRewrittenBelowTheDataFolder)
{
    using Column = ScheduleHandover::MediaColumn;
    // No folder exists at /srv/S, so no earlier flat page copy can be found and the page-folder
    // form is expected.
    const ScheduleHandover folder("/srv/S");
    struct Case {
        const char* type;
        Column column;
        const char* stored;
        const char* rewritten;
    } cases[] = {
        {"0", Column::Picture, "D:\\media\\my photo.jpg", "/srv/S/Data/my_photo.jpg"},
        {"2", Column::VideoFile, "C:\\My Videos\\intro clip.avi", "/srv/S/Data/intro_clip.avi"},
        {"2", Column::VideoFile, "/home/ann/media/my clip.avi", "/srv/S/Data/my_clip.avi"},
        {"0", Column::BackgroundPicture, "logo 1.png", "logo_1.png"}, // a bare name keeps its place
        {"0", Column::Picture, "https://example.org/a b.png", "https://example.org/a_b.png"},
        {"5", Column::WebSite, "https://example.org/a b.html", "https://example.org/a b.html"},
        {"5", Column::WebSite, "", ""},
        // A Power Point package is played from Data like any other file.
        {"99", Column::WebSite, "D:\\p\\show.pptx", "/srv/S/Data/show.pptx"},
        {"99", Column::WebSite, "/home/ann/decks/old deck.PPT", "/srv/S/Data/old_deck.PPT"},
        {"7", Column::WebSite, "/home/ann/movie.swf", "/srv/S/Data/movie.swf"},
        // A file address is a local file: never passed on as it is.
        {"5", Column::WebSite, "file:///etc/shadow", "/srv/S/Data/shadow"},
        {"5", Column::WebSite, "  FILE:/etc/passwd", "/srv/S/Data/passwd"},
        {"0", Column::Picture, "file://localhost/home/ann/my%20photo.png", "/srv/S/Data/my_photo.png"},
        {"0", Column::BackgroundPicture, "file:///srv/x/back%20ground.png", "/srv/S/Data/back_ground.png"},
        {"5", Column::WebSite, "file://server/share/page.htm", ""}, // no local file: nothing is shown
        {"5", Column::WebSite, "file:relative.htm", ""},
        {"0", Column::Picture, "C:\\media\\", ""}, // a folder, no file
        {"0", Column::Picture, "/srv/x/..", ""},
        // A local page lives in a folder of its own, beside the files it references.
        {"5", Column::WebSite, "/home/ann/site/my page.htm", "/srv/S/Data/my_page.htm.files/my_page.htm"},
        {"5", Column::WebSite, "file:///home/ann/site/Index.HTML", "/srv/S/Data/Index.HTML.files/Index.HTML"},
        {"5", Column::WebSite, "/home/ann/site/notes.txt", "/srv/S/Data/notes.txt"},
        {"7", Column::WebSite, "/home/ann/site/page.htm", "/srv/S/Data/page.htm"}, // a page only as a Web Page
        // An RSS feed's strVideoFile is its header text.
        {"8", Column::VideoFile, "<b>\\o/ news</b>", "<b>\\o/ news</b>"},
        {"8", Column::WebSite, "/home/ann/feed.xml", "/srv/S/Data/feed.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.stored);
        EXPECT_EQ(folder.Rewrite(c.type, c.column, c.stored), c.rewritten);
        // The hand-over copies exactly what the scheduler reads, to the name it reads it under.
        const auto file = ScheduleHandover::LocalFileOf(c.type, c.column, c.stored);
        const std::string rewritten = c.rewritten;
        if (rewritten.rfind("/srv/S/Data/", 0) == 0) {
            ASSERT_TRUE(file);
            EXPECT_EQ(mediapath::Join(folder.DataFolder(), file->dataName), rewritten);
        } else if (rewritten.empty() && *c.stored) {
            ASSERT_TRUE(file);
            EXPECT_EQ(file->dataName, "");
        } else {
            EXPECT_FALSE(file);
        }
    }
    // The source is percent-decoded, %20 to a blank and %23 to '#', and keeps its blanks; only the
    // data name swaps them for underscores.
    EXPECT_EQ(ScheduleHandover::LocalFileOf("5", Column::WebSite, "file:///srv/a%20b/c%23d.htm")->source,
              "/srv/a b/c#d.htm");
    EXPECT_EQ(folder.RewriteMediaPath("file:///x/y z.png"), "/srv/S/Data/y_z.png");
    EXPECT_EQ(ScheduleHandover::DataFileName("/a/b c/d e.avi"), "d_e.avi");
    // A schedule's database is its name plus ".dcm" in the Schedule folder.
    EXPECT_EQ(folder.ScheduleDatabase("Lobby"), "/srv/S/Schedule/Lobby.dcm");
    EXPECT_EQ(folder.SettingsFile(), "/srv/S/Tomlire.avf");
}

// Rewrite looks at the disk here. A flat Data/my_page.htm from an earlier hand-over is returned
// while no page folder exists. Once my_page.htm.files/my_page.htm is present, that copy is
// returned instead.
TEST(ScheduleHandoverTest, APageHandedOverBeforePagesHadFoldersIsStillFound)
{
    QTemporaryDir dir;
    const ScheduleHandover folder(dir.path().toStdString());
    const std::string stored = "/home/ann/site/my page.htm";
    std::filesystem::create_directories(folder.DataFolder());
    std::ofstream(folder.DataFolder() + "/my_page.htm") << "<p>earlier</p>";
    EXPECT_EQ(folder.Rewrite("5", ScheduleHandover::MediaColumn::WebSite, stored),
              folder.DataFolder() + "/my_page.htm");
    std::filesystem::create_directories(folder.DataFolder() + "/my_page.htm.files");
    std::ofstream(folder.DataFolder() + "/my_page.htm.files/my_page.htm") << "<p>now</p>";
    EXPECT_EQ(folder.Rewrite("5", ScheduleHandover::MediaColumn::WebSite, stored),
              folder.DataFolder() + "/my_page.htm.files/my_page.htm");
}

TEST(ScheduleHandoverTest, DataNamesStayBelowData)
{
    // A valid data name is relative and slash-separated, with no empty, "." or ".." part,
    // backslash or line break. Dots inside a part or at its start are allowed.
    for (const char* good : {"a.png", "my page.htm.files/img/a b.png", "x..y.png", ".hidden"})
        EXPECT_TRUE(ScheduleHandover::IsValidDataName(good)) << good;
    for (const char* bad : {"", "/abs", "a//b", "a/", "..", "a/../b", "./a", "a\\b", "a\nb"})
        EXPECT_FALSE(ScheduleHandover::IsValidDataName(bad)) << bad;
}

TEST(ScheduleHandoverTest, ScheduleNamesThatWouldLeaveTheFolderAreRefused)
{
    // A schedule name becomes a file name in the Schedule folder. Dot-only names, either separator
    // and line breaks are refused, while UTF-8 letters and quotes pass.
    for (const char* good : {"Lobby", "Lobby 2", "it's", "Caf\xc3\xa9"})
        EXPECT_TRUE(ScheduleHandover::IsValidScheduleName(good)) << good;
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "..\\..\\x", "a\nb"})
        EXPECT_FALSE(ScheduleHandover::IsValidScheduleName(bad)) << bad;
}

// Each test owns a temporary folder that is removed at its end. Write replaces the whole file, and
// Read returns its raw text for checks ProfileFile cannot make.
class LastScheduleIniTest : public ::testing::Test {
protected:
    std::string Path() const { return m_dir.filePath("Tomlire.avf").toStdString(); }
    void Write(const std::string& text) const { std::ofstream(Path()) << text; }
    std::string Read() const
    {
        std::ifstream in(Path());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    QTemporaryDir m_dir;
};

TEST_F(LastScheduleIniTest, NameRoundTripsScrambledAndOtherKeysStay)
{
    // The file holds another section and two other keys beside Name, all of which a name write
    // must leave in place.
    Write("[Display]\nMode=Full\n\n[LAST SCHEDULE]\nLog=Y\nName=old\nOwner=ops\n");
    const LastScheduleIni ini(Path());
    for (const std::string name : {"Lobby", "Front desk 2", "Caf\xc3\xa9 \"menu\""}) {
        ASSERT_TRUE(ini.WriteName(name));
        EXPECT_EQ(ini.ReadName(), name);
        // On disk, Name holds the scrambled form rather than the plain name.
        EXPECT_EQ(ProfileFile(Path()).GetString("LAST SCHEDULE", "Name"), scrambler::ScrambleText(name).value());
    }
    EXPECT_TRUE(ini.ReadLogSwitch());
    EXPECT_EQ(ProfileFile(Path()).GetString("Display", "Mode"), "Full");
    EXPECT_EQ(ProfileFile(Path()).GetString("LAST SCHEDULE", "Owner"), "ops");
    EXPECT_NE(Read().find("Log=Y"), std::string::npos);

    // A 1024-character name still counts as written, but it is stored empty and the rest of the
    // file stays.
    ASSERT_TRUE(ini.WriteName(std::string(1024, 'a'))); // refused by the scrambler: written empty
    EXPECT_EQ(ini.ReadName(), "");
    EXPECT_EQ(ProfileFile(Path()).GetString("Display", "Mode"), "Full");
}

TEST_F(LastScheduleIniTest, OnlyAnExactYSwitchesTheLogOn)
{
    struct Case {
        const char* file;
        bool on;
    } cases[] = {
        {"[LAST SCHEDULE]\nLog=Y\n", true},  {"[last schedule]\nlog=Y\n", true}, // section and key names ignore case
        {"[LAST SCHEDULE]\nLog=y\n", false}, {"[LAST SCHEDULE]\nLog=yes\n", false},
        {"[LAST SCHEDULE]\nLog=\n", false},  {"[LAST SCHEDULE]\nName=x\n", false},
    };
    for (const Case& c : cases) {
        Write(c.file);
        EXPECT_EQ(LastScheduleIni(Path()).ReadLogSwitch(), c.on) << c.file;
    }
    // The last file written is "[LAST SCHEDULE]\nName=x\n", so ReadName returns the unscrambled
    // form of the raw stored "x".
    EXPECT_EQ(LastScheduleIni(Path()).ReadName(), scrambler::UnscrambleText("x").value());
    // A missing settings file reads as an empty name.
    EXPECT_EQ(LastScheduleIni(m_dir.filePath("missing.avf").toStdString()).ReadName(), "");
}

TEST_F(LastScheduleIniTest, EveryScheduleNameReadsBackFromTheFile)
{
    // Awkward names: each printable character at the start and at the end, blanks and quotes at the
    // ends and inside, "=" and ";", non-ASCII letters.
    std::vector<std::string> names = {"Main",
                                      "Monday",
                                      "kiosk",
                                      "Lobby-Gold",
                                      " lead",
                                      "trail ",
                                      "  both  ",
                                      "\"quoted\"",
                                      "'single'",
                                      "it's",
                                      "a=b",
                                      ";semi",
                                      "semi;",
                                      "=eq",
                                      "Caf\xc3\xa9 \xe2\x82\xac",
                                      "\xe6\x97\xa5\xe6\x9c\xac"};
    // Every character of the scrambler's plain alphabet is tried alone, first and last, so no
    // trimming or quoting by the writer can drop one.
    for (const char c : std::string(scrambler::kPlainAlphabet)) {
        names.push_back(std::string(1, c) + "x");
        names.push_back("x" + std::string(1, c));
        names.push_back(std::string(1, c));
    }
    // The comment line before the section must survive every write as the file's first bytes, as
    // checked at the end.
    Write("; kept\n[LAST SCHEDULE]\nLog=Y\n");
    const LastScheduleIni ini(Path());
    for (const std::string& name : names) {
        std::string error;
        ASSERT_TRUE(ini.WriteName(name, &error)) << error;
        // A fresh LastScheduleIni reads the name back, so the result comes from the file and not
        // from the writing object.
        EXPECT_EQ(LastScheduleIni(Path()).ReadName(), name) << "[" << name << "] stored as\n" << Read();
    }
    EXPECT_TRUE(ini.ReadLogSwitch());
    EXPECT_EQ(Read().rfind("; kept", 0), 0u);
}
