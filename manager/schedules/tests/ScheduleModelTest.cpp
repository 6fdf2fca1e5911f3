/*
 * Checks the in-memory schedule types and rules with no database: the defaults of a new
 * ScheduleEntry and ContentRecord, identity as a comparison of fields, ordering by end time alone,
 * a zone's end found by its two-digit id, the slot key, the one-second rules for ranges and item
 * ends, and which schedule names are refused.
 */
#include "ContentRecord.h"
#include "ScheduleEntry.h"
#include "ScheduleRules.h"
#include "ScheduleTimeSlot.h"

#include <gtest/gtest.h>

namespace {

// Its own date, 2013-07-05, independent of the fixture's clock.
DateTime T(int h, int m, int s) { return DateTime::FromParts(2013, 7, 5, h, m, s); }

TEST(ScheduleModelTest, NewEntryHasTheDefaultsAndIdentityComparesTheFields)
{
    ScheduleEntry e;
    EXPECT_EQ(e.strPreColor, (Rgb{0, 255, 0}));
    EXPECT_EQ(e.strCurrColor, (Rgb{255, 0, 0}));
    // A new entry's end is the zero OLE date.
    EXPECT_EQ(e.dtEndTime.ToOleDate(), 0.0);
    EXPECT_EQ(e.timeCells.threshold, 64);

    const auto make = [] {
        ScheduleEntry entry;
        entry.bPreviewItem = 1;
        entry.strContentName = "Lobby";
        entry.strBgColor = {1, 2, 3};
        entry.iVideoStand = 9;
        entry.timeCells.Add(TimeCell(1, 2, 3.5));
        entry.SetRange(T(8, 0, 0), T(8, 0, 10));
        return entry;
    };
    const ScheduleEntry a = make();
    ScheduleEntry b = make();
    // Two entries made the same way are identical; changing one color is enough to break it.
    EXPECT_TRUE(a.IsIdentical(b));
    b.strFgColor = {9, 9, 9};
    EXPECT_FALSE(a.IsIdentical(b));
}

TEST(ScheduleModelTest, EntriesCompareByTheirEndAlone)
{
    ScheduleEntry a, b;
    // Equal ends make the entries equal and neither less, although their name and type differ; one
    // second later makes a less than b.
    a.dtEndTime = b.dtEndTime = T(9, 0, 0);
    a.strContentName = "a";
    b.strContentType = "7";
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    b.dtEndTime = T(9, 0, 1);
    EXPECT_TRUE(a < b);
}

TEST(ScheduleModelTest, ZoneEndTimeUsesTheLastItemsEndParts)
{
    ScheduleTimeSlot slot;
    // A slot with no items gives a default DateTime.
    EXPECT_EQ(slot.GetZoneEndTime("01"), DateTime());
    ScheduleEntry e;
    e.SetStart(T(8, 0, 0));
    e.SetEnd(T(8, 0, 30)); // the wizard sets the parts only
    slot.zoneItems[0].Add(e);
    e.SetEnd(T(8, 1, 0));
    slot.zoneItems[0].Add(e);
    // The zone's end comes from the last item added, 08:01:00.
    EXPECT_EQ(slot.GetZoneEndTime("01"), T(8, 1, 0));
    // These ids are not accepted and give a default DateTime even though zone 1 has items: "1"
    // lacks the leading zero, "13" and "00" fall outside 1 to 12, and "" and "1 " are not two
    // digits.
    for (const char* id : {"1", "13", "00", "", "1 "})
        EXPECT_EQ(slot.GetZoneEndTime(id), DateTime()) << id;
    // Zone 2 has no items.
    EXPECT_EQ(slot.GetZoneEndTime("02"), DateTime());
    EXPECT_EQ(ZoneNumberOfId("12"), 12);
    EXPECT_EQ(ZoneIdOf(3), "03");
}

TEST(ScheduleModelTest, SlotKeyIsTheTwoDateTexts)
{
    ScheduleTimeSlot slot;
    slot.SetRange(DateTime::FromParts(2009, 3, 5, 8, 0, 0), DateTime::FromParts(2009, 12, 31, 23, 59, 59));
    // The key is the start text followed directly by the end text, 19 + 19 = 38 characters.
    EXPECT_EQ(slot.Key(), "2009/03/05 08:00:002009/12/31 23:59:59");
    EXPECT_EQ(slot.Key().size(), 38u);
    EXPECT_EQ(slot.dtEndTime, DateTime::FromParts(2009, 12, 31, 23, 59, 59));
}

TEST(ScheduleModelTest, OneSecondRules)
{
    // Existing range 08:00:00 - 09:00:00 against new ranges.
    struct Case {
        DateTime c, d;
        bool apart;
    } cases[] = {
        {T(7, 0, 0), T(7, 59, 59), true},   // ends one second before the start
        {T(7, 0, 0), T(8, 0, 0), false},    // touches the start
        {T(9, 0, 0), T(9, 30, 0), false},   // touches the end
        {T(9, 0, 1), T(9, 30, 0), true},    // starts one second after the end
        {T(8, 10, 0), T(8, 20, 0), false},  // inside
        {T(7, 0, 0), T(10, 0, 0), false},   // around
        {T(8, 0, 0), T(9, 0, 0), false},    // the same range
        {T(7, 59, 59), T(7, 59, 59), true}, // a point one second before
    };
    // Ranges are apart only when a full second separates them; a range touching 08:00:00 or
    // 09:00:00 counts as overlapping.
    for (const Case& c : cases)
        EXPECT_EQ(schedulerules::RangesApart(T(8, 0, 0), T(9, 0, 0), c.c, c.d), c.apart)
            << c.c.ToDateText() << " - " << c.d.ToDateText();

    struct EndCase {
        DateTime start;
        int duration;
        DateTime expected;
    } ends[] = {
        {T(8, 0, 0), 10, T(8, 0, 10)},
        {T(8, 59, 55), 10, T(9, 0, 0)}, // cut at the slot end
        {T(8, 0, 0), 0, T(8, 0, 0)},
        {T(23, 59, 59), 2, T(9, 0, 0)},
    };
    // An item ends at start plus duration, cut at the slot end: 08:59:55 + 10 s gives 09:00:05,
    // cut to 09:00:00; an item starting after the slot end, as at 23:59:59, gives the slot end
    // too; 0 seconds gives the start.
    for (const EndCase& e : ends)
        EXPECT_EQ(schedulerules::ItemEnd(e.start, e.duration, T(9, 0, 0)), e.expected);
    // The next item starts one second on, carrying over into the next day and year.
    EXPECT_EQ(schedulerules::NextItemStart(DateTime::FromParts(2013, 12, 31, 23, 59, 59)),
              DateTime::FromParts(2014, 1, 1, 0, 0, 0));
}

TEST(ScheduleModelTest, ScheduleNamesThatCannotBeFileNamesAreRefused)
{
    // Spaces, apostrophes, non-ASCII letters and a single dot inside a name are accepted; empty
    // and dot-only names, "..", path separators and control characters are refused.
    for (const char* ok : {"Lobby", "Bob's schedule", "Zeitplan ä", "a.b"})
        EXPECT_TRUE(schedulerules::IsValidScheduleName(ok)) << ok;
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "tab\there", "x..y", "line\nbreak"})
        EXPECT_FALSE(schedulerules::IsValidScheduleName(bad)) << bad;
}

TEST(ScheduleModelTest, NewContentRecordIsEmptyAndTheArrayKeepsItsOrder)
{
    ContentRecord r;
    EXPECT_EQ(r.iDuration, 0);
    EXPECT_EQ(r.strBgColor, Rgb{});
    r.strContentName = "x";
    r.iSpare = 5;
    r.strCurrColor = {1, 2, 3};
    ContentRecord s;
    s.strContentName = "y";
    ContentRecordArray a;
    // Add returns the new element's index, 0 then 1, and a[0] compares equal to r with all the
    // fields set on it.
    EXPECT_EQ(a.Add(r), 0);
    EXPECT_EQ(a.Add(s), 1);
    EXPECT_EQ(a[0], r);
    EXPECT_EQ(a[1].strContentName, "y");
}

} // namespace
