/*
 * Tests a sorted array of time cells and of schedule entries. It checks sorting against std::sort
 * for sizes on both sides of a threshold, lower-bound search, insertion among equal elements, and
 * the ordering of schedule entries by end time. Two helpers build an array from plain dates and
 * read the dates back, so results compare as ordinary vectors.
 */
#include "ScheduleEntry.h"
#include "SortedArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Cells are added in the given order, unsorted. Each cell's first field is its index, so a test
// can still tell equal dates apart after an insertion.
SortedTimeCellArray Cells(const std::vector<double>& dates)
{
    SortedTimeCellArray a;
    for (size_t i = 0; i < dates.size(); ++i)
        a.Add(TimeCell(static_cast<int32_t>(i), 0, dates[i]));
    return a;
}

std::vector<double> Dates(const SortedTimeCellArray& a)
{
    std::vector<double> d;
    for (const auto& c : a)
        d.push_back(c.date);
    return d;
}

TEST(SortedArrayTest, SortsEveryLengthAroundTheInsertionThreshold)
{
    std::mt19937 rng(7);
    for (int n : {0, 1, 2, 3, 63, 64, 65, 66, 200, 1000}) {
        std::vector<double> dates;
        // Drawing from 0 .. n/3+1 keeps the values few: for n = 200 that is 0 .. 67, so many dates
        // repeat and the sort must cope with runs of duplicates.
        std::uniform_int_distribution<int> pick(0, n / 3 + 1); // plenty of equal dates
        for (int i = 0; i < n; ++i)
            dates.push_back(pick(rng));
        SortedTimeCellArray a = Cells(dates);
        a.Sort();
        std::sort(dates.begin(), dates.end());
        // Only dates are compared, so the order among equal dates is not checked here.
        EXPECT_EQ(Dates(a), dates) << n << " elements";
    }
    // Already sorted and reversed input take the quicksort path without harm.
    std::vector<double> up(300), down(300);
    for (int i = 0; i < 300; ++i) {
        up[i] = i;
        down[i] = 300 - i;
    }
    SortedTimeCellArray a = Cells(up), b = Cells(down);
    a.Sort();
    b.Sort();
    std::sort(up.begin(), up.end());
    std::sort(down.begin(), down.end());
    EXPECT_EQ(Dates(a), up);
    EXPECT_EQ(Dates(b), down);
}

TEST(SortedArrayTest, SearchAndInsertionFollowTheLowerBound)
{
    SortedTimeCellArray a = Cells({1, 3, 3, 5});
    // In {1, 3, 3, 5} the lower bound of 3 is index 1, the first equal one, and 9 lies past every
    // element, giving the size 4.
    EXPECT_EQ(a.LowerBound(TimeCell(0, 0, 3)), 1);
    EXPECT_EQ(a.LowerBound(TimeCell(0, 0, 9)), 4);
    // Find gives the lower-bound index only when an equal element sits there: 4 falls between
    // elements and 9 past the end, and both give -1.
    EXPECT_EQ(a.Find(TimeCell(0, 0, 3)), 1);
    EXPECT_EQ(a.Find(TimeCell(0, 0, 4)), -1);
    EXPECT_EQ(a.Find(TimeCell(0, 0, 9)), -1);

    // An equal element goes before the ones present.
    EXPECT_EQ(a.InsertSorted(TimeCell(99, 0, 3)), 1);
    EXPECT_EQ(a[1].first, 99);
    EXPECT_EQ(a[2].first, 1);
    // The array is now {1, 3, 3, 3, 5}, so 10 lands at index 5 and 0 at index 0.
    EXPECT_EQ(a.InsertSorted(TimeCell(7, 0, 10)), 5);
    EXPECT_EQ(a.InsertSorted(TimeCell(8, 0, 0)), 0);
    EXPECT_EQ(Dates(a), (std::vector<double>{0, 1, 3, 3, 3, 5, 10}));
    // Seven elements make 7 one past the end, and GetAt throws rather than reading it.
    EXPECT_THROW(a.GetAt(7), std::out_of_range);
}

TEST(SortedArrayTest, ZoneListsOrderEntriesByTheirEnd)
{
    SortedScheduleEntryArray list;
    for (int second : {30, 10, 20}) {
        ScheduleEntry e;
        e.strContentName = "item " + std::to_string(second);
        e.dtEndTime = DateTime::FromParts(2026, 1, 1, 8, 0, second);
        list.Add(e);
    }
    list.Sort();
    EXPECT_EQ(list[0].strContentName, "item 10");
    EXPECT_EQ(list[2].strContentName, "item 30");
    ScheduleEntry probe;
    probe.dtEndTime = DateTime::FromParts(2026, 1, 1, 8, 0, 20);
    EXPECT_EQ(list.Find(probe), 1); // found by its end alone
}

} // namespace
