// The schedule wizard's slot building and pass estimate, from inputs, sequence rows and a content
// lookup, without a database. (How one pass lays items out is the expansion's own test.)
#include "WizardSlot.h"

#include <gtest/gtest.h>

#include <map>

using namespace wizardslot;
using ZS = ZoneSource;

namespace {

// Every test time falls on the same day, so the ranges the tests compare differ only in the clock
// part.
DateTime T(int h, int m, int s) { return DateTime::FromParts(2026, 5, 4, h, m, s); }

// Holds sequences and content rows in maps and passes them to the code under test as lookup
// callbacks, so no database is needed. lookups counts each content query so a test can check how
// often rows are fetched.
struct Library {
    std::map<std::string, std::vector<SequenceItemEntry>> sequences;
    std::map<std::string, ContentRecord> content;
    int lookups = 0;

    // An unknown sequence name yields an empty list, not an error, so to the code under test an
    // unknown sequence and an empty one look alike.
    SequenceLookup Sequences()
    {
        return [this](const std::string& name) {
            const auto it = sequences.find(name);
            return it == sequences.end() ? std::vector<SequenceItemEntry>{} : it->second;
        };
    }
    ContentLookup Content()
    {
        // The second argument is ignored and rows are found by name only. An unknown name returns
        // nullopt, which is how the tests make a zone fail.
        return [this](const std::string& name, const std::string&) -> std::optional<ContentRecord> {
            ++lookups;
            const auto it = content.find(name);
            if (it == content.end())
                return std::nullopt;
            return it->second;
        };
    }
    // Keyed by name, so adding the same name again replaces the earlier row; the picture stays
    // empty unless given.
    void Add(const std::string& name, const std::string& code, const std::string& picture = {})
    {
        ContentRecord r;
        r.strContentName = name;
        r.strTypeCode = code;
        r.strFgPic = picture;
        content[name] = r;
    }
};

// Builds a daily two-zone layout whose second zone starts at y 600 and is marked topmost. zones is
// sized to two default sources for each test to fill.
Inputs TwoZones(const DateTime& start, const DateTime& end)
{
    Inputs in;
    in.start = start;
    in.end = end;
    in.daily = true;
    in.layoutName = "Main and Band";
    in.layoutPicture = "/base/database/photo/Main and Band.bmp";
    in.layout.iNoOfParition = 2;
    in.layout.zones[0] = {0, 0, 1024, 600};
    in.layout.zones[1] = {0, 600, 1024, 768};
    in.layout.bTopMost[1] = 1;
    in.zones.resize(2);
    return in;
}

// Cutting the first 11 characters drops the date and its space ("2026/05/04 "), leaving
// "hh:mm:ss-hh:mm:ss name" for each entry.
std::vector<std::string> Ranges(const SortedScheduleEntryArray& list)
{
    std::vector<std::string> r;
    for (const auto& e : list)
        r.push_back(e.StartFromParts().ToDateText().substr(11) + "-" + e.EndFromParts().ToDateText().substr(11) + " " +
                    e.strContentName);
    return r;
}

} // namespace

// CheckTimes returns 0 when the times are accepted, or a message id otherwise. 61551 means end is
// not after start; 61596 means the day numbers differ, even across a month end (Jan 31 to Feb 1).
// A different month or year with the same day number passes.
TEST(WizardSlot, TimeChecksCompareOrderAndDayNumbersOnly)
{
    const DateTime jan5 = DateTime::FromParts(2024, 1, 5, 10, 0, 0);
    const struct {
        DateTime start, end;
        unsigned message;
    } cases[] = {
        {jan5, DateTime::FromParts(2024, 1, 5, 10, 0, 1), 0},
        {jan5, DateTime::FromParts(2024, 2, 5, 9, 0, 0), 0}, // another month, the same day number
        {jan5, DateTime::FromParts(2025, 1, 5, 9, 0, 0), 0}, // another year
        {jan5, jan5, 61551},                                 // start equal to end
        {jan5, DateTime::FromParts(2024, 1, 5, 9, 59, 59), 61551},
        {jan5, DateTime::FromParts(2024, 1, 6, 10, 0, 0), 61596},
        {DateTime::FromParts(2024, 1, 31, 23, 0, 0), DateTime::FromParts(2024, 2, 1, 1, 0, 0), 61596},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckTimes(c.start, c.end), c.message) << c.start.ToDateText() << " - " << c.end.ToDateText();
}

// Each item starts one second after the previous one ends, and the last one is cut at the slot
// end. Zone 1 gives Poster 00-10, Hello 11-16, Poster 17-27, Hello 28-33, then Poster 34-40
// instead of 34-44. Zone 2's 15-second Clock gives 00-15, 16-31, 32-40.
TEST(WizardSlot, SequenceAndContentZonesFillTheSlot)
{
    Library lib;
    lib.Add("Poster", "0", "/media/poster.png");
    lib.Add("Hello", "1");
    lib.Add("Clock", "4");
    lib.sequences["Morning"] = {{"Poster", "d", "0", 10}, {"Hello", "", "1", 5}};
    Inputs in = TwoZones(T(8, 0, 0), T(8, 0, 40));
    in.zones[0] = ZS::Sequence("Morning");
    // A single content item is laid out as a sequence of one.
    in.zones[1] = ZS::Content("Clock", "4", 15);
    // The callback runs once per pass and zone: three passes of Poster and Hello, plus three of
    // Clock.
    int passes = 0;
    const Outcome out = BuildSlot(in, lib.Sequences(), lib.Content(), [&] { ++passes; });
    ASSERT_TRUE(out.Ok());
    const ScheduleTimeSlot& slot = *out.slot;
    // The key is the start text and end text joined with no separator.
    EXPECT_EQ(slot.Key(), "2026/05/04 08:00:002026/05/04 08:00:40");
    EXPECT_EQ(slot.bEveryday, 1);
    EXPECT_EQ(slot.strLayoutName, "Main and Band");
    EXPECT_EQ(slot.strLayoutPicture, "/base/database/photo/Main and Band.bmp");
    EXPECT_EQ(slot.iNoOfParition, 2);
    // GetZoneRect and iParitionID count zones from 1, while bTopMost and zoneItems count from 0.
    EXPECT_EQ(slot.GetZoneRect(2), (ZoneRect{0, 600, 1024, 768}));
    EXPECT_EQ(slot.bTopMost[1], 1);
    EXPECT_EQ(
        Ranges(slot.zoneItems[0]),
        (std::vector<std::string>{"08:00:00-08:00:10 Poster", "08:00:11-08:00:16 Hello", "08:00:17-08:00:27 Poster",
                                  "08:00:28-08:00:33 Hello", "08:00:34-08:00:40 Poster"}));
    EXPECT_EQ(Ranges(slot.zoneItems[1]), (std::vector<std::string>{"08:00:00-08:00:15 Clock", "08:00:16-08:00:31 Clock",
                                                                   "08:00:32-08:00:40 Clock"}));
    const ScheduleEntry& first = slot.zoneItems[0][0];
    EXPECT_EQ(first.strFgPic, "/media/poster.png");
    EXPECT_EQ(first.strKey, slot.Key());
    EXPECT_EQ(first.iParitionID, 1);
    EXPECT_EQ(slot.zoneItems[1][0].iParitionID, 2);
    EXPECT_EQ(slot.zoneItems[1][0].strContentType, "4");
    EXPECT_EQ(passes, 3 + 3);
    // Each content row is looked up once per item and zone; later passes reuse it.
    EXPECT_EQ(lib.lookups, 3);
}

// With repeat off, the sequence is laid out once (00-10) although the slot runs a minute. An empty
// sequence and a zone with an empty name give empty lists without making the outcome fail.
TEST(WizardSlot, OnePassWithoutRepeatAndEmptyZones)
{
    Library lib;
    lib.Add("Poster", "0");
    lib.sequences["Morning"] = {{"Poster", "", "0", 10}};
    lib.sequences["Empty"] = {};
    Inputs in = TwoZones(T(8, 0, 0), T(8, 1, 0));
    in.layout.iNoOfParition = 3;
    in.zones = {ZS::Sequence("Morning", false), ZS::Sequence("Empty"), ZS::Sequence("")};
    const Outcome out = BuildSlot(in, lib.Sequences(), lib.Content());
    ASSERT_TRUE(out.Ok());
    EXPECT_EQ(Ranges(out.slot->zoneItems[0]), (std::vector<std::string>{"08:00:00-08:00:10 Poster"}));
    EXPECT_TRUE(out.slot->zoneItems[1].IsEmpty());
    EXPECT_TRUE(out.slot->zoneItems[2].IsEmpty());
}

// Zone 1 keeps the Poster row placed before the missing item and stops there. Zone 3's 20-second
// Poster fills 00-20, 21-41 and 42-60. failedZones counts from 1, and a slot is returned even when
// Ok() is false.
TEST(WizardSlot, MissingContentFailsItsZoneAndTheOthersStillFill)
{
    Library lib;
    lib.Add("Poster", "0");
    lib.sequences["Broken"] = {{"Poster", "", "0", 5}, {"Gone", "", "1", 5}};
    Inputs in = TwoZones(T(8, 0, 0), T(8, 1, 0));
    in.zones[0] = ZS::Sequence("Broken");
    in.zones[1] = ZS::Content("Also gone", "1", 5);
    in.layout.iNoOfParition = 3;
    in.zones.push_back(ZS::Content("Poster", "0", 20));
    const Outcome out = BuildSlot(in, lib.Sequences(), lib.Content());
    EXPECT_FALSE(out.Ok());
    EXPECT_EQ(out.failedZones, (std::vector<int>{1, 2}));
    EXPECT_EQ(out.slot->zoneItems[0].GetSize(), 1);
    EXPECT_EQ(out.slot->zoneItems[2].GetSize(), 3);
}

TEST(WizardSlot, PassEstimateCountsEachZoneAndEndsForEmptySequences)
{
    Library lib;
    lib.sequences["Two"] = {{"A", "", "0", 10}, {"B", "", "1", 10}};
    lib.sequences["Empty"] = {};
    lib.sequences["Instant"] = {{"A", "", "0", 0}};
    // Built once; each case replaces only the zones, so every estimate covers the same 08:00 to
    // 08:01 minute.
    Inputs in = TwoZones(T(8, 0, 0), T(8, 1, 0));
    const struct {
        ZoneSource first, second;
        int passes;
    } cases[] = {
        // 21 seconds a pass, one second apart: passes start at 0, 22 and 44.
        {ZS::Sequence("Two"), {}, 3},
        // The check box does not enter the estimate.
        {ZS::Sequence("Two", false), {}, 3},
        {ZS::Sequence("Two"), ZS::Content("C", "4", 30), 3 + 2},
        // An empty sequence, an unknown one and a zone without a choice count nothing and end.
        {ZS::Sequence("Empty"), ZS::Sequence("Unknown"), 0},
        {ZS::Sequence(""), ZS::Sequence("Two"), 3},
        // A pass of no seconds still moves on by one second.
        {ZS::Sequence("Instant"), {}, 60},
    };
    // The 30-second content item takes passes at 0 and 31, adding 2. A zero-length pass still
    // advances one second, which gives 60 passes in the minute.
    for (const auto& c : cases) {
        in.zones = {c.first, c.second};
        EXPECT_EQ(EstimatePasses(in, lib.Sequences()), c.passes) << c.first.name << " / " << c.second.name;
    }
}

// An item that lasts less than a second would fill its zone with one-second rows: the first one of the
// zones is found, wherever it stands, with its zone, its sequence and its duration for the message.
TEST(WizardSlot, AnItemWithoutPlayTimeIsFoundWithItsZoneAndSequence)
{
    // In Morning, Blank (0 seconds) comes before Late (-5), so Blank is the one reported. In Fine,
    // Band's single second meets the minimum.
    Library lib;
    lib.sequences["Morning"] = {{"Logo", "", "0", 10}, {"Blank", "", "0", 0}, {"Late", "", "0", -5}};
    lib.sequences["Fine"] = {{"Logo", "", "0", 10}, {"Band", "", "1", 1}};
    const struct Case {
        const char* what;
        std::vector<ZS> zones;
        std::optional<std::string> message;
    } cases[] = {
        {"every item plays", {ZS::Sequence("Fine"), ZS::Content("Logo", "0", 1), ZS::Sequence("")}, std::nullopt},
        {"a content item of 0 seconds",
         {ZS::Sequence("Fine"), ZS::Content("Still", "0", 0)},
         "The item \"Still\" (zone 2) lasts 0 seconds and cannot be scheduled: an item needs a duration of at "
         "least 1 second."},
        {"an item of a sequence",
         {ZS::Sequence("Morning")},
         "The item \"Blank\" (zone 1, sequence \"Morning\") lasts 0 seconds and cannot be scheduled: an item needs "
         "a duration of at least 1 second."},
        {"a negative duration",
         {ZS::Content("Back", "0", -3)},
         "The item \"Back\" (zone 1) lasts -3 seconds and cannot be scheduled: an item needs a duration of at "
         "least 1 second."},
        {"an unknown sequence has no items", {ZS::Sequence("Unknown")}, std::nullopt},
    };
    // When nothing is found, the case expects no message, and only has_value is compared.
    for (const Case& c : cases) {
        const std::optional<ItemWithoutPlayTime> found = FirstItemWithoutPlayTime(c.zones, lib.Sequences());
        ASSERT_EQ(found.has_value(), c.message.has_value()) << c.what;
        if (found) {
            EXPECT_EQ(found->Message(), *c.message) << c.what;
        }
    }
}
