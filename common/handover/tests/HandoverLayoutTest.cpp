#include "LastScheduleIni.h"
#include "ProfileFile.h"
#include "ScheduleHandover.h"
#include "StringScrambler.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <vector>

TEST(ScheduleHandoverTest, MediaPathsAreRewrittenBelowTheDataFolder)
{
    const ScheduleHandover folder("/srv/S");
    struct Case {
        const char* stored;
        const char* media;   // as strFgPic, strBgPic, strVideoFile
        const char* webSite; // as strWebSite
    } cases[] = {
        {"D:\\media\\my photo.jpg", "/srv/S/Data/my_photo.jpg", "/srv/S/Data/my_photo.jpg"},
        {"C:\\My Videos\\intro clip.avi", "/srv/S/Data/intro_clip.avi", "/srv/S/Data/intro_clip.avi"},
        {"/home/ann/media/my clip.avi", "/srv/S/Data/my_clip.avi", "/srv/S/Data/my_clip.avi"},
        {"logo 1.png", "logo_1.png", "logo 1.png"},
        {"https://example.org/a b.html", "https://example.org/a_b.html", "https://example.org/a b.html"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(folder.RewriteMediaPath(c.stored), c.media);
        EXPECT_EQ(folder.RewriteWebSite("5", c.stored), c.webSite);
        EXPECT_EQ(folder.RewriteWebSite("99", c.stored), c.stored); // a Power Point file is played where it is
    }
    // The hand-over copies each file to the name the scheduler looks up.
    EXPECT_EQ(folder.DataFile("C:\\My Videos\\intro clip.avi"),
              folder.RewriteMediaPath("C:\\My Videos\\intro clip.avi"));
    EXPECT_EQ(ScheduleHandover::DataFileName("/a/b c/d e.avi"), "d_e.avi");
    EXPECT_EQ(folder.ScheduleDatabase("Lobby"), "/srv/S/Schedule/Lobby.dcm");
    EXPECT_EQ(folder.SettingsFile(), "/srv/S/Tomlire.avf");
}

TEST(ScheduleHandoverTest, ScheduleNamesThatWouldLeaveTheFolderAreRefused)
{
    for (const char* good : {"Lobby", "Lobby 2", "it's", "Caf\xc3\xa9"})
        EXPECT_TRUE(ScheduleHandover::IsValidScheduleName(good)) << good;
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "..\\..\\x", "a\nb"})
        EXPECT_FALSE(ScheduleHandover::IsValidScheduleName(bad)) << bad;
}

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
    Write("[Display]\nMode=Full\n\n[LAST SCHEDULE]\nLog=Y\nName=old\nOwner=ops\n");
    const LastScheduleIni ini(Path());
    for (const std::string name : {"Lobby", "Front desk 2", "Caf\xc3\xa9 \"menu\""}) {
        ASSERT_TRUE(ini.WriteName(name));
        EXPECT_EQ(ini.ReadName(), name);
        EXPECT_EQ(ProfileFile(Path()).GetString("LAST SCHEDULE", "Name"), scrambler::ScrambleText(name).value());
    }
    EXPECT_TRUE(ini.ReadLogSwitch());
    EXPECT_EQ(ProfileFile(Path()).GetString("Display", "Mode"), "Full");
    EXPECT_EQ(ProfileFile(Path()).GetString("LAST SCHEDULE", "Owner"), "ops");
    EXPECT_NE(Read().find("Log=Y"), std::string::npos);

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
    EXPECT_EQ(LastScheduleIni(Path()).ReadName(), scrambler::UnscrambleText("x").value());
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
    for (const char c : std::string(scrambler::kPlainAlphabet)) {
        names.push_back(std::string(1, c) + "x");
        names.push_back("x" + std::string(1, c));
        names.push_back(std::string(1, c));
    }
    Write("; kept\n[LAST SCHEDULE]\nLog=Y\n");
    const LastScheduleIni ini(Path());
    for (const std::string& name : names) {
        std::string error;
        ASSERT_TRUE(ini.WriteName(name, &error)) << error;
        EXPECT_EQ(LastScheduleIni(Path()).ReadName(), name) << "[" << name << "] stored as\n" << Read();
    }
    EXPECT_TRUE(ini.ReadLogSwitch());
    EXPECT_EQ(Read().rfind("; kept", 0), 0u);
}
