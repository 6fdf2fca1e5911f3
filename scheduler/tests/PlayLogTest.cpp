/*
 * Checks SchedulerLog in three ways: the file name made from the day and the schedule, the line
 * format for each content type with the given milliseconds, and appending to a file that already
 * exists.
 */
#include "SchedulerLog.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the \r\n endings exactly as written, so the comparisons see them.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(PlayLogTest, FileIsNamedAfterTheDayAndTheSchedule)
{
    // Day, month and year are joined by underscores, the time of day plays no part, and a space in
    // the schedule name is kept.
    EXPECT_EQ(SchedulerLog::FileName(DateTime::FromParts(2009, 3, 5, 14, 7, 9), "Lobby"), "05_03_2009_Lobby.log");
    EXPECT_EQ(SchedulerLog::FileName(DateTime::FromParts(2026, 12, 31), "Front desk"), "31_12_2026_Front desk.log");
}

TEST(PlayLogTest, LineCarriesDateTimeTypeNameContentAndZone)
{
    const DateTime t = DateTime::FromParts(2009, 3, 5, 14, 7, 9);
    struct Case {
        int type;
        const char* name;
        int zone;
        const char* line;
    } cases[] = {
        {0, "Logo", 2, "05/03/2009 14:07:09.120,Image,Logo,Zone2\r\n"},
        {1, "Hello", 1, "05/03/2009 14:07:09.120,Text,Hello,Zone1\r\n"},
        {2, "Clip", 3, "05/03/2009 14:07:09.120,Video,Clip,Zone3\r\n"},
        {3, "Disc", 4, "05/03/2009 14:07:09.120,DVD,Disc,Zone4\r\n"},
        {4, "Clock", 5, "05/03/2009 14:07:09.120,Clock,Clock,Zone5\r\n"},
        {5, "Site", 6, "05/03/2009 14:07:09.120,Web Page,Site,Zone6\r\n"},
        {6, "TV", 7, "05/03/2009 14:07:09.120,TV Capture,TV,Zone7\r\n"},
        {7, "Movie", 8, "05/03/2009 14:07:09.120,Flash,Movie,Zone8\r\n"},
        {8, "Feed", 9, "05/03/2009 14:07:09.120,RSS Feeder,Feed,Zone9\r\n"},
        {9, "Ticker", 10, "05/03/2009 14:07:09.120,,Ticker,Zone10\r\n"},
        {99, "Deck", 12, "05/03/2009 14:07:09.120,Power Point,Deck,Zone12\r\n"},
        {0, "100% %s %d", 1, "05/03/2009 14:07:09.120,Image,100% %s %d,Zone1\r\n"},
    };
    // Type 9 gives an empty type name and 99 gives Power Point; the last case shows that
    // printf-style signs in a name are written as they stand.
    for (const Case& c : cases)
        EXPECT_EQ(SchedulerLog::ComposeLine(t, 120, c.type, c.name, c.zone), c.line);
}

TEST(PlayLogTest, AppendsWholeLinesAndFailsQuietlyWithoutItsFolder)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("05_03_2009_Lobby.log").toStdString();
    std::ofstream(path) << "earlier\r\n";
    FakeClock clock(DateTime::FromParts(2009, 3, 5, 14, 7, 9));
    // The second argument supplies the milliseconds, here 7, which appear as .007 in each line.
    SchedulerLog log(clock, [] { return 7; });
    EXPECT_EQ(log.WriteLine(0, 0, "x", 1), 0) << "not open yet";
    ASSERT_TRUE(log.Open(path));
    EXPECT_GT(log.WriteLine(0, 0, "Logo", 2), 0);
    // 800 characters exceed the 770 limit, so WriteLine returns 0 and nothing reaches the file.
    EXPECT_EQ(log.WriteLine(0, 1, std::string(800, 'n'), 1), 0) << "a line over 770 characters is not written";
    clock.Advance(1);
    log.WriteLine(0, 99, "Deck", 12);
    EXPECT_EQ(ReadAll(path), "earlier\r\n"
                             "05/03/2009 14:07:09.007,Image,Logo,Zone2\r\n"
                             "05/03/2009 14:07:10.007,Power Point,Deck,Zone12\r\n");

    SchedulerLog orphan(clock);
    // No log folder exists inside the temporary directory, so Open fails and later writes return
    // 0.
    EXPECT_FALSE(orphan.Open(dir.filePath("log/05_03_2009_Lobby.log").toStdString()));
    EXPECT_EQ(orphan.WriteLine(0, 0, "Logo", 2), 0);
}
