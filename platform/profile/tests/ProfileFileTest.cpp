/*
 * Tests ProfileFile on real files in a per-process folder under the system temp directory; each
 * test starts with that folder empty and it is removed afterwards. The tests check that lookups
 * ignore case, that lines left untouched survive a write, and how new sections are laid out. They
 * check that failed or refused writes change nothing and leave no temporary file behind, and that
 * WriteStrings stores all of its keys or none. They also check that every accepted value and name
 * reads back unchanged.
 */
#include "AtomicFile.h"
#include "ProfileFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
struct Profile : ::testing::Test {
    // The process id in the folder name keeps test processes that run at the same time apart.
    fs::path dir = fs::temp_directory_path() / ("profile_test_" + std::to_string(::getpid()));
    std::string path;
    void SetUp() override
    {
        // Removing first clears what a killed earlier run may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "Tomlire.avf").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Contents()
    {
        std::string s;
        // When the file is missing, ReadFile fails and the result stays empty.
        atomicfile::ReadFile(path, s);
        return s;
    }
};
} // namespace

TEST_F(Profile, ReadsWithoutRegardToCaseAndKeepsOtherLines)
{
    // The key line has blanks around the name and a quoted value with a trailing blank, so
    // GetString has to trim and unquote it to get "abc".
    std::ofstream(path) << "; settings\r\n[Other]\r\nName=x\r\n[last schedule]\r\n  NAME = \"abc\" \r\nLog=Y\r\n";
    ProfileFile p(path);
    EXPECT_EQ(p.GetString("LAST SCHEDULE", "Name"), "abc");
    EXPECT_EQ(p.GetString("LAST SCHEDULE", "log"), "Y");
    EXPECT_EQ(p.GetString("LAST SCHEDULE", "Missing", "def"), "def");
    EXPECT_EQ(p.GetString("Nope", "Name", "d"), "d");

    ASSERT_TRUE(p.WriteString("LAST SCHEDULE", "Name", "new"));
    EXPECT_EQ(p.GetString("last schedule", "name"), "new");
    EXPECT_EQ(p.GetString("Other", "Name"), "x");
    EXPECT_EQ(p.GetString("LAST SCHEDULE", "Log"), "Y");
    // The comment line outside any section survives the rewrite.
    EXPECT_NE(Contents().find("; settings"), std::string::npos);
}

TEST_F(Profile, WritesNewSectionsAndKeysAndMissingFiles)
{
    ProfileFile p(path);
    EXPECT_EQ(p.GetString("LAST SCHEDULE", "Name", "none"), "none");
    ASSERT_TRUE(p.WriteString("LAST SCHEDULE", "Name", "a=b"));
    ASSERT_TRUE(p.WriteString("LAST SCHEDULE", "Log", "N"));
    ASSERT_TRUE(p.WriteString("Second", "Key", "v"));
    EXPECT_EQ(p.GetString("LAST SCHEDULE", "Name"), "a=b");
    EXPECT_EQ(p.GetString("LAST SCHEDULE", "Log"), "N");
    EXPECT_EQ(p.GetString("Second", "Key"), "v");
    ASSERT_TRUE(p.DeleteKey("LAST SCHEDULE", "Log"));
    EXPECT_EQ(p.GetString("LAST SCHEDULE", "Log", "gone"), "gone");
    // A blank line comes before "[Second]" because the previous last line was not blank; the key
    // reads back as "a=b" because only the first "=" splits the line.
    EXPECT_EQ(Contents(), "[LAST SCHEDULE]\r\nName=a=b\r\n\r\n[Second]\r\nKey=v\r\n");
}

TEST_F(Profile, AFailedWriteLeavesTheOldFile)
{
    std::ofstream(path) << "[S]\r\nK=old\r\n";
    // The folder does not exist, so the temporary file cannot be created.
    ProfileFile bad((dir / "no-such-folder" / "x.avf").string());
    std::string error;
    EXPECT_FALSE(bad.WriteString("S", "K", "v", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ProfileFile(path).GetString("S", "K"), "old");
    // No temporary files are left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

TEST_F(Profile, SeveralKeysGoInOneWriteOrNotAtAll)
{
    std::ofstream(path) << "[FTP]\r\nUser=old\r\nPassword=old\r\n[Other]\r\nX=1\r\n";
    ProfileFile p(path, "-owner-");
    std::string error;
    // One refused value (a line break) refuses the whole write: no key changes.
    EXPECT_FALSE(p.WriteStrings("FTP", {{"User", "new"}, {"Password", "two\nlines"}}, &error));
    // Every value is checked before the file is read or written, so "User" keeps its old value.
    EXPECT_EQ(p.GetString("FTP", "User"), "old");
    // A key holding "=" would read back as a shorter key, so the whole call is refused.
    EXPECT_FALSE(p.WriteStrings("FTP", {{"User", "new"}, {"bad=key", "v"}}, &error));
    EXPECT_EQ(p.GetString("FTP", "User"), "old");

    // "ftp" and "user" match the existing names, and the rewritten line keeps the file's spelling
    // "User". " p " is quoted to protect its blanks, and "Added" goes after the last key of the
    // section, before "[Other]".
    ASSERT_TRUE(p.WriteStrings("ftp", {{"user", "new"}, {"Password", " p "}, {"Added", "a"}}, &error)) << error;
    EXPECT_EQ(Contents(), "[FTP]\r\nUser=new\r\nPassword=\" p \"\r\nAdded=a\r\n[Other]\r\nX=1\r\n");
    // The temporary file took the suffix given, and went with the write.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

TEST_F(Profile, EveryValueReadsBackAsWritten)
{
    ProfileFile p(path);
    // Values such as "\"q\"" are written wrapped in one more pair of double quotes, which the
    // reader strips to get the original back.
    for (const std::string value : {"", " ", "  lead", "trail  ", "\t tab", "\"q\"", "'q'", "\"", "\"q", "q'", "a=b",
                                    ";c", "x;", "\" both \"", "[S]", "k=v"}) {
        ASSERT_TRUE(p.WriteString("S", "K", value));
        EXPECT_EQ(p.GetString("S", "K", "missing"), value) << "[" << value << "] stored as\n" << Contents();
    }
    std::string error;
    EXPECT_FALSE(p.WriteString("S", "K", "two\nlines", &error));
    EXPECT_FALSE(error.empty());
    // The refused write leaves the last accepted value, "k=v", in place.
    EXPECT_EQ(p.GetString("S", "K"), "k=v");
}

// A section or key that would not read back under its own name is refused with a reason, and the file
// stays as it was; names that do read back are taken.
TEST_F(Profile, NamesThatCannotBeReadBackAreRefused)
{
    std::ofstream(path) << "[S]\r\nK=old\r\n";
    const std::string before = Contents();
    ProfileFile p(path);
    // For example, " S" would be trimmed to "S", and "a]b" reads as section "a". The key "[T]x"
    // would make the line "[T]x=v" read as section "T", and "K\r" holds a line break.
    const std::pair<std::string, std::string> refused[] = {
        {" S", "K"},   {"S ", "K"},   {"a]b", "K"}, {std::string("S\0x", 3), "K"},
        {"S\nT", "K"}, {"S", " K"},   {"S", "K "},  {"S", ";K"},
        {"S", "a=b"},  {"S", "[T]x"}, {"S", "K\r"}, {"S", std::string("K\0x", 3)},
    };
    for (const auto& [section, key] : refused) {
        std::string error;
        EXPECT_FALSE(p.WriteString(section, key, "v", &error)) << "[" << section << "] " << key;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Contents(), before);
    }
    // "" stores as "[]" and reads back as "". For "[T", the line "[T=v" has no "]" so it is not a
    // section, and a ";" only starts a comment at the front of a line.
    const std::pair<std::string, std::string> taken[] = {{"", "K"}, {"a b", "x y"}, {"[T", "K;"}, {"S", "[T"}};
    for (const auto& [section, key] : taken) {
        ASSERT_TRUE(p.WriteString(section, key, "v")) << "[" << section << "] " << key;
        EXPECT_EQ(p.GetString(section, key, "missing"), "v") << "[" << section << "] " << key;
    }
    // The later writes into section "S" added a key beside the original one without touching it.
    EXPECT_EQ(p.GetString("S", "K"), "old");
}
