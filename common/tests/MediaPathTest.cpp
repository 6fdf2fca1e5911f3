/*
 * Checks that the path helpers accept absolute Unix and drive-letter paths but not addresses or
 * relative paths, take the last name after either separator, join with exactly one slash, and
 * accept only file names free of separators, dot names, control characters and "..".
 */
#include "MediaPath.h"

#include <gtest/gtest.h>

using namespace mediapath;

TEST(MediaPath, TellsPathsFromAddresses)
{
    EXPECT_TRUE(IsFilePath("/srv/media/a.mp4"));
    EXPECT_TRUE(IsFilePath("C:\\media\\a.mp4"));
    EXPECT_FALSE(IsFilePath("http://example.com/a.mp4"));
    EXPECT_FALSE(IsFilePath("relative/a.mp4"));
    EXPECT_TRUE(IsAddress("https://example.com/"));
    EXPECT_EQ(FileName("C:\\media\\a.mp4"), "a.mp4");
    EXPECT_EQ(FileName("/srv/x/b.jpg"), "b.jpg");
    EXPECT_EQ(FileName("c.png"), "c.png");
    EXPECT_EQ(Join("/a/", "b"), "/a/b");
    EXPECT_EQ(Join("/a", "b"), "/a/b");
}

TEST(MediaPath, SafeFileNames)
{
    // "a..b" is refused even though it holds no separator.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "x\n", "a..b"})
        EXPECT_FALSE(IsSafeFileName(bad)) << bad;
    for (const char* good : {"event01", "O'Brien's show", "Morning 8.00"})
        EXPECT_TRUE(IsSafeFileName(good)) << good;
}
