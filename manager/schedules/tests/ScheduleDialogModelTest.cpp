// The Schedule dialog's rules, without widgets: time slots, zone items, preview marks and saving.
#include "ScheduleDialogModel.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Builds a DateTime from its six parts. Jan1 pins the date to 2014-01-01, so every slot and item
// in these tests shares one day and their texts read as "2014/01/01 hh:mm:ss".
DateTime T(int y, int mo, int d, int h, int mi, int s) { return DateTime::FromParts(y, mo, d, h, mi, s); }
DateTime Jan1(int h, int mi, int s) { return T(2014, 1, 1, h, mi, s); }

// Answers the model's data calls from in-memory maps. Layouts are held by name, with a zone count
// and a top-most flag for the second zone. Content records are keyed by "name|type" and sequence
// rows by name. A flag answers the overwrite question, and a record is kept of each save the model
// writes.
struct FakeData : ScheduleDialogData {
    struct Layout {
        int zones = 0;
        bool topmost2 = false;
    };
    // Quad has four zones with its second zone top-most, Split has two and Single one. Tests add
    // more names, such as "Empty" with no zones.
    std::map<std::string, Layout> layouts{{"Quad", {4, true}}, {"Split", {2}}, {"Single", {1}}};
    std::map<std::string, ContentRecord> contents;
    std::map<std::string, std::vector<SequenceItemRow>> sequences;
    bool decline = false;
    struct Written {
        std::string name;
        size_t slots = 0;
        bool everyday = false;
        std::string desc, start, end;
    };
    std::vector<Written> written;

    // An unknown layout name leaves the slot as it was. For a known one, the zone count is set and
    // each of the twelve zone rects is filled. Zone z inside the count gets {10z, 10z, 10z+100,
    // 10z+50}, so zone 3 of Quad starts at left 30. Every zone past the count gets an empty rect,
    // which the layout-change test reads back as a right edge of 0.
    void LoadLayoutForSchedule(const std::string& name, ScheduleTimeSlot& slot) override
    {
        const auto it = layouts.find(name);
        if (it == layouts.end())
            return;
        slot.iNoOfParition = it->second.zones;
        for (int z = 1; z <= 12; ++z)
            slot.SetZoneRect(z,
                             z <= it->second.zones ? ZoneRect{z * 10, z * 10, z * 10 + 100, z * 10 + 50} : ZoneRect{});
        // Index 1 is the second zone. The flag is written as 1 or 0 for every known layout, so a
        // layout without it clears a mark left by an earlier one.
        slot.bTopMost[1] = it->second.topmost2 ? 1 : 0;
    }
    std::string LayoutPicturePath(const std::string& name) const override
    {
        return "/base/database/photo/" + name + ".bmp";
    }
    bool LoadContentForDialog(const std::string& name, const std::string& type, ContentRecord& record) override
    {
        // Name and type are joined with "|", so one name stored under two types gives two records,
        // as the description test relies on. A miss returns false and leaves the record untouched.
        const auto it = contents.find(name + "|" + type);
        if (it == contents.end())
            return false;
        record = it->second;
        return true;
    }
    std::vector<SequenceItemRow> LoadSequenceItems(const std::string& name) override
    {
        const auto it = sequences.find(name);
        // An unknown sequence gives an empty list rather than an error.
        return it == sequences.end() ? std::vector<SequenceItemRow>{} : it->second;
    }
    // Every overwrite question gets the same answer, set by the test through decline.
    bool DeclinesOverwrite(const std::string&) override { return decline; }
    void WriteSchedule(const std::string& name, const ScheduleSlotMap& slotMap, bool everyday) override
    {
        // Only the name, the number of slots and the every-day flag are kept here. Description and
        // master range stay empty until the list row for the same save arrives.
        written.push_back({name, slotMap.size(), everyday, {}, {}, {}});
    }
    void WriteScheduleListRow(const std::string& name, const std::string& desc, const std::string& start,
                              const std::string& end, bool everyday) override
    {
        // The list row must follow a WriteSchedule of the same name. With nothing written, the
        // fatal assertion fails the test and returns. Otherwise the row's texts and every-day flag
        // go into the last record, overwriting the flag WriteSchedule gave it.
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back().name, name);
        written.back().desc = desc;
        written.back().start = start;
        written.back().end = end;
        written.back().everyday = everyday;
    }
};

// The model's state must hold together after every change: rows and map in step, rows in start order,
// slots at least a second apart, and the shown zone's rows mirroring its list.
void ExpectConsistent(const ScheduleDialogModel& m)
{
    const auto& rows = m.SlotRows();
    ASSERT_EQ(rows.size(), m.SlotMap().size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const ScheduleTimeSlot* slot = m.SlotOfRow(static_cast<int>(i));
        ASSERT_NE(slot, nullptr) << "row " << i << " has no slot";
        EXPECT_EQ(slot->Key(), rows[i].Key());
        if (i > 0) {
            // Start texts have the fixed "YYYY/MM/DD hh:mm:ss" form, so comparing them as strings
            // orders them by time.
            EXPECT_LT(rows[i - 1].startText, rows[i].startText);
            // The check is strict: a slot beginning on the very second the one before ends would
            // fail, which is the at-least-one-second rule.
            EXPECT_LT(m.SlotOfRow(static_cast<int>(i - 1))->EndFromParts(), slot->StartFromParts());
        }
        // Within each zone's list, every item lies inside its slot and carries the slot's key.
        // Each item ends strictly before the next one starts, and at most one item holds the
        // preview mark.
        for (const auto& list : slot->zoneItems) {
            int marks = 0;
            for (int k = 0; k < list.GetSize(); ++k) {
                const ScheduleEntry& e = list[k];
                EXPECT_LE(e.StartFromParts(), e.EndFromParts());
                EXPECT_LE(e.EndFromParts(), slot->EndFromParts());
                EXPECT_GE(e.StartFromParts(), slot->StartFromParts());
                EXPECT_EQ(e.strKey, slot->Key());
                if (k > 0) {
                    EXPECT_LT(list[k - 1].EndFromParts(), e.StartFromParts());
                }
                marks += e.bPreviewItem;
            }
            EXPECT_LE(marks, 1);
        }
    }
    // This part runs only when the marked row maps to a slot that has a list for the current zone
    // id. The item rows must then match that list one for one in start text and content name.
    if (const ScheduleTimeSlot* shown = m.SlotOfRow(m.MarkedSlot())) {
        if (const SortedScheduleEntryArray* list = shown->ZoneList(m.GetCurrentZoneId())) {
            ASSERT_EQ(static_cast<int>(m.ItemRows().size()), list->GetSize());
            for (int k = 0; k < list->GetSize(); ++k) {
                EXPECT_EQ(m.ItemRows()[static_cast<size_t>(k)].strStartText, (*list)[k].StartFromParts().ToDateText());
                EXPECT_EQ(m.ItemRows()[static_cast<size_t>(k)].strNameText, (*list)[k].strContentName);
            }
        }
    }
}

// data is declared before m, so it is built first and already exists when the model is constructed
// from it.
struct ScheduleDialogRules : ::testing::Test {
    FakeData data;
    ScheduleDialogModel m{data};

    // Follows the dialog's order: the range rule is checked first, and a bad range returns
    // kIdsRangeNotValid without touching the model. The zone count comes from data, where
    // operator[] adds a zero-zone layout for a name not yet known. Success returns 0, and the
    // model is checked after every add.
    unsigned Slot(const DateTime& start, const DateTime& end, const std::string& layout = "Quad")
    {
        if (!ScheduleDialogModel::IsSlotRangeValid(start, end))
            return ScheduleDialogModel::kIdsRangeNotValid;
        m.ChooseLayout(layout, data.layouts[layout].zones);
        const unsigned r = m.AddSlot(start, end);
        ExpectConsistent(m);
        return r;
    }
    // Picks the content with the description "<name> desc" and adds it, cut at slotEnd. Returns
    // AddItem's message id, which is 0 on success. Type "1" is the default kind.
    unsigned Content(const std::string& name, int duration, const DateTime& slotEnd, const std::string& type = "1")
    {
        m.SetItemSource(ScheduleDialogModel::ItemSource::Content);
        m.PickContent(name, duration, type, name + " desc");
        const unsigned r = m.AddItem(slotEnd);
        ExpectConsistent(m);
        return r;
    }
    // Lists the shown item rows as start and end text pairs, the form the range tests compare
    // against.
    std::vector<std::pair<std::string, std::string>> ItemRanges() const
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& r : m.ItemRows())
            out.emplace_back(r.strStartText, r.strEndText);
        return out;
    }
};

// A range is refused when start is after end, or when both times are midnight whatever their
// dates. A start equal to its end is accepted when it is not midnight.
TEST(ScheduleSlotRange, ValidityTable)
{
    struct Case {
        DateTime start, end;
        bool valid;
    } cases[] = {
        {T(2014, 1, 1, 0, 0, 0), T(2014, 1, 2, 0, 0, 0), false}, // every time part zero
        {T(2014, 1, 1, 0, 0, 0), T(2014, 1, 2, 0, 0, 1), true},
        {Jan1(8, 0, 0), Jan1(8, 0, 0), true},  // start equal to end, not at midnight
        {Jan1(9, 0, 0), Jan1(8, 0, 0), false}, // start after end
        {Jan1(8, 0, 0), Jan1(9, 0, 0), true},
        {T(2014, 1, 1, 0, 0, 0), T(2014, 1, 1, 0, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScheduleDialogModel::IsSlotRangeValid(c.start, c.end), c.valid)
            << c.start.ToDateText() << " - " << c.end.ToDateText();
}

// With 08:00-09:00 in place, a new slot is refused when it shares even its first or last second
// with it. 09:00:01-10:00:00 and 07:00:00-07:59:59 each leave exactly one second and are added,
// making three rows.
TEST_F(ScheduleDialogRules, SlotsLieAtLeastOneSecondApart)
{
    ASSERT_EQ(Slot(Jan1(8, 0, 0), Jan1(9, 0, 0)), 0u);
    struct Case {
        DateTime start, end;
        unsigned expected;
    } cases[] = {
        {Jan1(9, 0, 0), Jan1(10, 0, 0), ScheduleDialogModel::kIdsOverlap},  // touches the end
        {Jan1(7, 0, 0), Jan1(8, 0, 0), ScheduleDialogModel::kIdsOverlap},   // touches the start
        {Jan1(8, 0, 0), Jan1(9, 0, 0), ScheduleDialogModel::kIdsOverlap},   // the same range
        {Jan1(8, 10, 0), Jan1(8, 20, 0), ScheduleDialogModel::kIdsOverlap}, // inside
        {Jan1(7, 0, 0), Jan1(10, 0, 0), ScheduleDialogModel::kIdsOverlap},  // around
        {Jan1(9, 0, 1), Jan1(10, 0, 0), 0u},
        {Jan1(7, 0, 0), Jan1(7, 59, 59), 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Slot(c.start, c.end), c.expected) << c.start.ToDateText() << " - " << c.end.ToDateText();
    EXPECT_EQ(m.SlotRows().size(), 3u);
}

// The slots are added at 14:00, 08:00 and then 11:00, yet the rows come out by start. The last one
// added, Single at 11:00, lands in row 1 and becomes both the marked and the only selected row.
// Its single zone is listed as "01".
TEST_F(ScheduleDialogRules, SlotsAreListedInStartOrderAndTheNewOneIsShown)
{
    Slot(Jan1(14, 0, 0), Jan1(15, 0, 0));
    Slot(Jan1(8, 0, 0), Jan1(9, 0, 0), "Split");
    Slot(Jan1(11, 0, 0), Jan1(12, 0, 0), "Single");
    ASSERT_EQ(m.SlotRows().size(), 3u);
    EXPECT_EQ(m.SlotRows()[0].startText, "2014/01/01 08:00:00");
    EXPECT_EQ(m.SlotRows()[1].startText, "2014/01/01 11:00:00");
    EXPECT_EQ(m.SlotRows()[2].startText, "2014/01/01 14:00:00");
    EXPECT_EQ(m.SlotRows()[1].layoutName, "Single");
    EXPECT_EQ(m.MarkedSlot(), 1);
    EXPECT_EQ(m.SelectedSlots(), (std::set<int>{1}));
    EXPECT_EQ(m.ZoneEntries(), (std::vector<std::string>{"01"}));

    // Row 2 is the 14:00 Quad slot. Its zone count, picture path, zone 3 left edge (3 × 10 = 30)
    // and top-most second zone all come from FakeData, and a new slot is not every day.
    const ScheduleTimeSlot* quad = m.SlotOfRow(2);
    EXPECT_EQ(quad->iNoOfParition, 4);
    EXPECT_EQ(quad->strLayoutPicture, "/base/database/photo/Quad.bmp");
    EXPECT_EQ(quad->GetZoneRect(3).left, 30);
    EXPECT_EQ(quad->bTopMost[1], 1);
    EXPECT_EQ(quad->bEveryday, 0);
}

// Trace with 1200 s = 20 min. The first item runs 08:00:00-08:20:00, and the second starts one
// second later, 08:20:01-08:40:01. The third starts at 08:40:02, and its end of 09:00:02 is cut to
// 09:00:00. A fourth would start at 09:00:01, past the slot end, and is refused.
TEST_F(ScheduleDialogRules, ContentItemsFollowOneSecondApartAndAreClippedToTheSlot)
{
    Slot(Jan1(8, 0, 0), Jan1(9, 0, 0));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Content("Item" + std::to_string(i), 1200, Jan1(9, 0, 0)), 0u);
    EXPECT_EQ(Content("Item3", 1200, Jan1(9, 0, 0)), ScheduleDialogModel::kIdsItemRangeInvalid);
    EXPECT_EQ(ItemRanges(), (std::vector<std::pair<std::string, std::string>>{
                                {"2014/01/01 08:00:00", "2014/01/01 08:20:00"},
                                {"2014/01/01 08:20:01", "2014/01/01 08:40:01"},
                                {"2014/01/01 08:40:02", "2014/01/01 09:00:00"},
                            }));
    // The clipped item keeps its whole duration.
    EXPECT_EQ(m.ItemRows()[2].strDurationText, "1200");
    EXPECT_EQ(m.SlotOfRow(0)->zoneItems[0][2].iDuration, 1200);
    // No pick is left after the four adds, the refused one included.
    EXPECT_FALSE(m.HasPick());
}

// In a 10 s slot, A fills 08:00:00-08:00:09, so B starts at 08:00:10, exactly the slot end. B is
// cut to no length yet still accepted; only a start past the end is refused.
TEST_F(ScheduleDialogRules, AnItemMayStartExactlyAtTheSlotEnd)
{
    Slot(Jan1(8, 0, 0), Jan1(8, 0, 10));
    EXPECT_EQ(Content("A", 9, Jan1(8, 0, 10)), 0u);  // 08:00:00 - 08:00:09
    EXPECT_EQ(Content("B", 60, Jan1(8, 0, 10)), 0u); // starts at the end, lasts no time
    ASSERT_FALSE(ItemRanges().empty());
    EXPECT_EQ(ItemRanges().back(),
              std::make_pair(std::string("2014/01/01 08:00:10"), std::string("2014/01/01 08:00:10")));
}

// AddItem cuts at the end it is given, here 08:30 rather than the slot's 09:00, so the 3600 s item
// runs 08:00:00-08:30:00.
TEST_F(ScheduleDialogRules, TheEndPickerDecidesWhereItemsAreCut)
{
    Slot(Jan1(8, 0, 0), Jan1(9, 0, 0));
    EXPECT_EQ(Content("A", 3600, Jan1(8, 30, 0)), 0u);
    EXPECT_EQ(ItemRanges().front().second, "2014/01/01 08:30:00");
}

// Welcome runs 08:00:00-08:10:00. Clock starts at 08:10:01, and its 600 s is cut at 08:15:00. Late
// would start at 08:15:01, past the end, so it is dropped and the add still succeeds.
TEST_F(ScheduleDialogRules, ASequenceIsLaidEndToEndUntilTheSlotIsFull)
{
    data.sequences["Loop"] = {{"Welcome", "hello", "1", 600}, {"Clock", "time", "4", 600}, {"Late", "x", "1", 60}};
    Slot(Jan1(8, 0, 0), Jan1(8, 15, 0));
    m.SetItemSource(ScheduleDialogModel::ItemSource::Sequence);
    m.PickSequence("Loop");
    EXPECT_EQ(m.AddItem(Jan1(8, 15, 0)), 0u);
    ExpectConsistent(m);
    EXPECT_EQ(ItemRanges(), (std::vector<std::pair<std::string, std::string>>{
                                {"2014/01/01 08:00:00", "2014/01/01 08:10:00"},
                                {"2014/01/01 08:10:01", "2014/01/01 08:15:00"},
                            }));
    EXPECT_EQ(m.ItemRows()[1].strTypeText, "4");
    EXPECT_EQ(m.ItemRows()[1].strDescText, "time");
    // Every row the sequence added is selected, and the next start sits one second after the last
    // end.
    EXPECT_EQ(m.SelectedItems(), (std::set<int>{0, 1}));
    EXPECT_EQ(m.NextItemStart(), Jan1(8, 15, 1));
    // The zone is full: a content item is refused.
    EXPECT_EQ(Content("More", 10, Jan1(8, 15, 0)), ScheduleDialogModel::kIdsItemRangeInvalid);
    EXPECT_EQ(m.ItemRows().size(), 2u);
    // The last item of the sequence is the zone's preview item.
    EXPECT_EQ(m.SlotOfRow(0)->zoneItems[0][1].bPreviewItem, 1);
    EXPECT_EQ(m.SlotOfRow(0)->zoneItems[0][0].bPreviewItem, 0);
}

// Deleting B leaves a gap at 08:01:01-08:02:01 that stays empty. The next start is still set by
// the last item, so D follows C at 08:03:03.
TEST_F(ScheduleDialogRules, ADeletedItemsGapIsNotRefilled)
{
    Slot(Jan1(8, 0, 0), Jan1(9, 0, 0));
    Content("A", 60, Jan1(9, 0, 0)); // 08:00:00 - 08:01:00
    Content("B", 60, Jan1(9, 0, 0)); // 08:01:01 - 08:02:01
    Content("C", 60, Jan1(9, 0, 0)); // 08:02:02 - 08:03:02
    m.DeleteItemRows({1});
    ExpectConsistent(m);
    ASSERT_EQ(m.ItemRows().size(), 2u);
    EXPECT_EQ(m.ItemRows()[1].strNameText, "C");
    Content("D", 60, Jan1(9, 0, 0));
    ASSERT_FALSE(ItemRanges().empty());
    EXPECT_EQ(ItemRanges().back().first, "2014/01/01 08:03:03");
    // Deleting the last item moves the next start back to after the new last item.
    m.DeleteItemRows({2, 2, 1}); // each row once, whatever the order
    ExpectConsistent(m);
    EXPECT_EQ(m.ItemRows().size(), 1u);
    // Rows 1 and 2 were C and D, so A, ending 08:01:00, is now last and the next start is one
    // second after it.
    EXPECT_EQ(m.NextItemStart(), Jan1(8, 1, 1));
    // Emptying the zone starts the next item at the slot start again.
    m.DeleteItemRows({0});
    // With no items, the next start is one second after a default DateTime rather than a time in
    // the slot, yet E still begins at the slot start.
    EXPECT_EQ(m.NextItemStart(), DateTime{}.AddSeconds(1));
    Content("E", 60, Jan1(9, 0, 0));
    EXPECT_EQ(ItemRanges().front().first, "2014/01/01 08:00:00");
}

// Pic and Iris are pictures (type "0") that differ only in effect. Text is type "1" with the same
// effect and delay as Pic. Only the picture with effect 3 has its delay replaced, so the override
// depends on both the kind and the effect.
TEST_F(ScheduleDialogRules, ItemsCarryTheirContentAndZone)
{
    ContentRecord pic;
    pic.strTypeCode = "0";
    pic.iImageEffect = 3;
    pic.iDelay = 7;
    pic.strFgPic = "/pics/a.png";
    data.contents["Pic|0"] = pic;
    ContentRecord iris = pic;
    iris.iImageEffect = 1;
    data.contents["Iris|0"] = iris;
    ContentRecord text;
    text.iImageEffect = 3;
    text.iDelay = 7;
    text.strText = "hello";
    data.contents["Text|1"] = text;

    Slot(Jan1(8, 0, 0), Jan1(9, 0, 0));
    // The items go to zone "03", which is zoneItems[2] and partition id 3.
    m.SelectZone("03");
    Content("Pic", 10, Jan1(9, 0, 0), "0");
    Content("Iris", 10, Jan1(9, 0, 0), "0");
    Content("Text", 10, Jan1(9, 0, 0), "1");
    Content("Gone", 10, Jan1(9, 0, 0), "1"); // no longer in the library: defaults
    const auto& list = m.SlotOfRow(0)->zoneItems[2];
    ASSERT_EQ(list.GetSize(), 4);
    EXPECT_EQ(list[0].iDelay, 1); // CheckerBoard pictures play with delay 1
    EXPECT_EQ(list[0].strFgPic, "/pics/a.png");
    EXPECT_EQ(list[1].iDelay, 7);
    EXPECT_EQ(list[2].iDelay, 7);
    EXPECT_EQ(list[2].strText, "hello");
    // "Gone" has no record, so the item keeps the name and duration of the pick.
    EXPECT_EQ(list[3].strContentName, "Gone");
    EXPECT_EQ(list[3].iDuration, 10);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].iParitionID, 3);
        // The key is the slot's start and end texts joined with nothing between them.
        EXPECT_EQ(list[i].strKey, "2014/01/01 08:00:002014/01/01 09:00:00");
    }
    // The description shows right after the Add and stays with the item when the zone is listed again.
    EXPECT_EQ(list[3].strContentDesc, "Gone desc");
    EXPECT_EQ(m.ItemRows()[3].strDescText, "Gone desc");
    m.SelectZone("03");
    EXPECT_EQ(m.ItemRows()[3].strDescText, "Gone desc");
}

// Adding marks the new item, and SetItemSelection moves the mark to the row given. Listing a zone
// again marks its first item, whatever was selected before.
TEST_F(ScheduleDialogRules, PreviewMarkFollowsTheLastAddedOrSelectedItem)
{
    Slot(Jan1(8, 0, 0), Jan1(9, 0, 0));
    Content("A", 60, Jan1(9, 0, 0));
    Content("B", 60, Jan1(9, 0, 0));
    const auto& list = m.SlotOfRow(0)->zoneItems[0];
    EXPECT_EQ(list[0].bPreviewItem, 0);
    EXPECT_EQ(list[1].bPreviewItem, 1);
    m.SetItemSelection({0}, 0);
    EXPECT_EQ(list[0].bPreviewItem, 1);
    EXPECT_EQ(list[1].bPreviewItem, 0);
    m.SetItemSelection({1}, 1);
    m.SelectZone("01"); // listing the zone again marks its first item
    EXPECT_EQ(list[0].bPreviewItem, 1);
    EXPECT_EQ(list[1].bPreviewItem, 0);
}

// Without a marked slot, both the check and the add return kIdsSelectSlotFirst and list nothing,
// even with a pick made.
TEST_F(ScheduleDialogRules, AnItemNeedsAMarkedSlot)
{
    EXPECT_EQ(m.CheckCanAddItem(), ScheduleDialogModel::kIdsSelectSlotFirst);
    m.PickContent("A", 10, "1", "");
    EXPECT_EQ(m.AddItem(Jan1(9, 0, 0)), ScheduleDialogModel::kIdsSelectSlotFirst);
    EXPECT_TRUE(m.ItemRows().empty());
}

// One item goes into each Quad zone before the marked slot is switched to the two-zone Split.
// Zones 1 and 2 keep their item, while zones 3 and 4 lose theirs along with their rects. The zone
// selector then offers only "01" and "02", and zone 01 is listed again.
TEST_F(ScheduleDialogRules, ChangingTheLayoutKeepsOnlyTheZonesItStillHas)
{
    Slot(Jan1(8, 0, 0), Jan1(9, 0, 0), "Quad");
    for (const char* zone : {"01", "02", "03", "04"}) {
        m.SelectZone(zone);
        Content(std::string("In") + zone, 60, Jan1(9, 0, 0));
    }
    m.ChooseLayout("Split", 2);
    ASSERT_TRUE(m.ChangeMarkedSlotLayout());
    ExpectConsistent(m);
    const ScheduleTimeSlot* slot = m.SlotOfRow(0);
    EXPECT_EQ(slot->iNoOfParition, 2);
    EXPECT_EQ(slot->strLayoutName, "Split");
    EXPECT_EQ(m.SlotRows()[0].layoutName, "Split");
    EXPECT_EQ(slot->zoneItems[0].GetSize(), 1);
    EXPECT_EQ(slot->zoneItems[1].GetSize(), 1);
    EXPECT_EQ(slot->zoneItems[2].GetSize(), 0);
    EXPECT_EQ(slot->zoneItems[3].GetSize(), 0);
    EXPECT_EQ(slot->GetZoneRect(3).right, 0);
    EXPECT_EQ(m.ZoneEntries(), (std::vector<std::string>{"01", "02"}));
    EXPECT_EQ(m.ZoneSelection(), "01");
    ASSERT_EQ(m.ItemRows().size(), 1u);
    EXPECT_EQ(m.ItemRows()[0].strNameText, "In01");
}

// A picker change clears the shown layout name and hides Edit. Showing a slot again restores both
// and takes the start time from that slot.
TEST_F(ScheduleDialogRules, PickerChangesClearTheLayoutAndDeletingSlotsEmptiesTheItemList)
{
    Slot(Jan1(8, 0, 0), Jan1(9, 0, 0));
    Slot(Jan1(10, 0, 0), Jan1(11, 0, 0), "Split");
    Content("A", 60, Jan1(11, 0, 0));
    EXPECT_EQ(m.LayoutName(), "Split");
    m.OnSlotTimeChange();
    EXPECT_EQ(m.LayoutName(), "");
    EXPECT_FALSE(m.EditVisible());
    EXPECT_TRUE(m.ShowSlot(0));
    EXPECT_EQ(m.LayoutName(), "Quad");
    EXPECT_TRUE(m.EditVisible());
    EXPECT_EQ(m.ShownSlotStart(), Jan1(8, 0, 0));

    m.ShowSlot(1);
    // Row 1 is named twice, but one slot is removed. Deleting the marked slot leaves no slot
    // marked, so the item list, the layout name and the right to add an item all go. The zone
    // entries of Split stay.
    m.DeleteSlotRows({1, 1});
    ExpectConsistent(m);
    EXPECT_EQ(m.SlotRows().size(), 1u);
    EXPECT_TRUE(m.ItemRows().empty());
    EXPECT_EQ(m.LayoutName(), "");
    EXPECT_EQ(m.ZoneEntries().size(), 2u); // the zone selector keeps its entries
    EXPECT_EQ(m.MarkedSlot(), -1);
    EXPECT_EQ(m.CheckCanAddItem(), ScheduleDialogModel::kIdsSelectSlotFirst);
}

// With zero zones, the zone selector is empty and the current zone id falls back to "1", not "01".
// The add succeeds and shows a row, but no zone list stores it.
TEST_F(ScheduleDialogRules, ASlotWithoutZonesTakesItemRowsButStoresNothing)
{
    data.layouts["Empty"] = {0};
    Slot(Jan1(8, 0, 0), Jan1(9, 0, 0), "Empty");
    EXPECT_TRUE(m.ZoneEntries().empty());
    EXPECT_EQ(m.GetCurrentZoneId(), "1");
    EXPECT_EQ(Content("A", 60, Jan1(9, 0, 0)), 0u);
    EXPECT_EQ(m.ItemRows().size(), 1u);
    for (const auto& list : m.SlotOfRow(0)->zoneItems)
        EXPECT_EQ(list.GetSize(), 0);
}

// Two saved slots go in as 12:00 and then 08:00. The rows follow start order, so row 0 is the
// 08:00 slot, shown with its one item selected and the next start at 08:01:01.
TEST_F(ScheduleDialogRules, LoadingASavedScheduleListsItsSlotsAndShowsTheFirst)
{
    ScheduleSlotMap slots;
    for (int h : {12, 8}) {
        auto s = std::make_unique<ScheduleTimeSlot>();
        s->SetRange(Jan1(h, 0, 0), Jan1(h + 1, 0, 0));
        s->strLayoutName = "Split";
        s->iNoOfParition = 2;
        s->bEveryday = h == 12;
        ScheduleEntry e;
        e.SetRange(Jan1(h, 0, 0), Jan1(h, 1, 0));
        e.strContentName = "Loaded" + std::to_string(h);
        e.strKey = s->Key();
        s->zoneItems[0].Add(e);
        slots[s->Key()] = std::move(s);
    }
    EXPECT_TRUE(m.LoadSlots(std::move(slots))); // the slot listed last is every day
    ExpectConsistent(m);
    EXPECT_EQ(m.MarkedSlot(), 0);
    ASSERT_EQ(m.ItemRows().size(), 1u);
    EXPECT_EQ(m.ItemRows()[0].strNameText, "Loaded8");
    EXPECT_EQ(m.SelectedItems(), (std::set<int>{0}));
    EXPECT_EQ(m.NextItemStart(), Jan1(8, 1, 1));
}

// A schedule read back from its file has no descriptions: each item shows its content's from the library,
// keeps one it already has, and shows none when its content is gone.
TEST_F(ScheduleDialogRules, LoadedItemsShowTheirContentsDescriptions)
{
    ContentRecord poster;
    poster.strDesc = "Spring poster";
    data.contents["Poster|0"] = poster;
    ContentRecord text;
    text.strDesc = "Welcome text";
    data.contents["Poster|1"] = text; // the same name as another kind
    struct Case {
        const char* name;
        const char* type;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {"Poster", "0", "", "Spring poster"}, {"Poster", "1", "", "Welcome text"},
        {"Poster", "0", "", "Spring poster"}, // the same content again
        {"Poster", "0", "Kept", "Kept"},      {"Gone", "0", "", ""},
    };
    // Each item lasts one minute and they start two minutes apart (08:00, 08:02, up to 08:08), so
    // the list stays strictly ordered as ExpectConsistent requires.
    auto s = std::make_unique<ScheduleTimeSlot>();
    s->SetRange(Jan1(8, 0, 0), Jan1(9, 0, 0));
    s->strLayoutName = "Split";
    s->iNoOfParition = 2;
    int minute = 0;
    for (const Case& c : cases) {
        ScheduleEntry e;
        e.SetRange(Jan1(8, minute, 0), Jan1(8, minute + 1, 0));
        minute += 2;
        e.strContentName = c.name;
        e.strContentType = c.type;
        e.strContentDesc = c.stored;
        e.strKey = s->Key();
        s->zoneItems[0].Add(e);
    }
    ScheduleSlotMap slots;
    slots[s->Key()] = std::move(s);
    // The lookup uses both name and type, so Poster of type 0 and Poster of type 1 show different
    // texts. A stored description wins, and a missing content shows an empty one.
    m.LoadSlots(std::move(slots));
    ASSERT_EQ(m.ItemRows().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(m.ItemRows()[i].strDescText, cases[i].shown) << "item " << i;
    // The descriptions stay with the items when the zone is listed again.
    m.SelectZone("02");
    m.SelectZone("01");
    EXPECT_EQ(m.ItemRows()[0].strDescText, "Spring poster");
}

// Each case gets its own FakeData and model, so writes never mix. message starts at 99 to show
// that Save sets it in each case, to 0 on success. The first case shows the order of checks: a
// named schedule with no slot is refused as empty before the name is looked at. Names with a slash
// or made of dots are refused, and apostrophes are stored unchanged.
TEST_F(ScheduleDialogRules, SavingChecksAndNamesTable)
{
    struct Case {
        const char* name;
        bool withSlot;
        bool expectClose;
        unsigned message;
        const char* stored; // nullptr: nothing written
    } cases[] = {
        {"Week", false, false, ScheduleDialogModel::kIdsScheduleEmpty, nullptr},
        {"", true, false, ScheduleDialogModel::kIdsNoScheduleName, nullptr},
        {"a/b", true, false, ScheduleDialogModel::kMsgBadScheduleName, nullptr},
        {"..", true, false, ScheduleDialogModel::kMsgBadScheduleName, nullptr},
        {"Week", true, true, 0, "Week"},
        {"O'Brien's week", true, true, 0, "O'Brien's week"},
    };
    for (const Case& c : cases) {
        FakeData d;
        ScheduleDialogModel model(d);
        if (c.withSlot) {
            model.ChooseLayout("Split", 2);
            model.AddSlot(Jan1(8, 0, 0), Jan1(9, 0, 0));
        }
        unsigned message = 99;
        EXPECT_EQ(model.Save(c.name, "desc", false, &message), c.expectClose) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        if (c.stored) {
            ASSERT_EQ(d.written.size(), 1u);
            EXPECT_EQ(d.written[0].name, c.stored);
        } else {
            EXPECT_TRUE(d.written.empty()) << c.name;
        }
    }
}

// The slots are 2 January 08:00-09:00 and 1 January 10:00-11:00. The master range therefore runs
// from the earliest slot's start, 2014/01/01 10:00:00, to the latest slot's end, 2014/01/02
// 09:00:00. The 60-character name is cut to its first 50, and the every-day flag reaches both
// writes.
TEST_F(ScheduleDialogRules, SavingWritesTheMasterRangeAndCutsTheName)
{
    Slot(T(2014, 1, 2, 8, 0, 0), T(2014, 1, 2, 9, 0, 0));
    Slot(T(2014, 1, 1, 10, 0, 0), T(2014, 1, 1, 11, 0, 0));
    const std::string sixty(60, 'n');
    unsigned message = 0;
    ASSERT_TRUE(m.Save(sixty, "My week", true, &message));
    ASSERT_EQ(data.written.size(), 1u);
    EXPECT_EQ(data.written[0].name, std::string(50, 'n'));
    EXPECT_EQ(data.written[0].slots, 2u);
    EXPECT_TRUE(data.written[0].everyday);
    EXPECT_EQ(data.written[0].desc, "My week");
    EXPECT_EQ(data.written[0].start, "2014/01/01 10:00:00");
    EXPECT_EQ(data.written[0].end, "2014/01/02 09:00:00");
    // Declining the overwrite writes nothing and still lets the dialog close.
    data.decline = true;
    EXPECT_TRUE(m.Save("Week", "", false, &message));
    EXPECT_EQ(message, 0u);
    EXPECT_EQ(data.written.size(), 1u);
}

} // namespace

// An item that lasts less than a second is refused with a text that names it and its duration, the zone
// left as it was: a content item, or a sequence with such an item anywhere (none of its items is added).
TEST_F(ScheduleDialogRules, AnItemWithoutPlayTimeIsRefusedAndTheZoneStaysAsItWas)
{
    // Intro runs 08:00:00-08:01:00, so the next start is 08:01:01. The refused item must leave
    // that start alone and clear the pick.
    Slot(Jan1(8, 0, 0), Jan1(9, 0, 0));
    EXPECT_EQ(Content("Intro", 60, Jan1(9, 0, 0)), 0u);
    const DateTime next = m.NextItemStart();
    EXPECT_EQ(Content("Still", 0, Jan1(9, 0, 0)), ScheduleDialogModel::kMsgNoPlayTime);
    EXPECT_EQ(m.RefusalText(), "The item \"Still\" lasts 0 seconds and cannot be scheduled: an item needs a "
                               "duration of at least 1 second.");
    EXPECT_FALSE(m.HasPick());

    // Blank, the second of three rows, lasts 0 s. The whole sequence is therefore refused, and
    // Welcome, though valid, is not added either.
    data.sequences["Loop"] = {{"Welcome", "hello", "1", 600}, {"Blank", "", "0", 0}, {"Late", "x", "1", 60}};
    m.SetItemSource(ScheduleDialogModel::ItemSource::Sequence);
    m.PickSequence("Loop");
    EXPECT_EQ(m.AddItem(Jan1(9, 0, 0)), ScheduleDialogModel::kMsgNoPlayTime);
    ExpectConsistent(m);
    EXPECT_EQ(m.RefusalText(), "The item \"Blank\" (sequence \"Loop\") lasts 0 seconds and cannot be scheduled: an "
                               "item needs a duration of at least 1 second.");

    ASSERT_EQ(m.ItemRows().size(), 1u);
    EXPECT_EQ(m.ItemRows()[0].strNameText, "Intro");
    // Outro, at 1 s, starts at the remembered 08:01:01, showing that neither refusal moved the
    // next start.
    EXPECT_EQ(m.NextItemStart(), next);
    EXPECT_EQ(Content("Outro", 1, Jan1(9, 0, 0)), 0u);
    EXPECT_EQ(m.ItemRows().back().strStartText, next.ToDateText());
}
