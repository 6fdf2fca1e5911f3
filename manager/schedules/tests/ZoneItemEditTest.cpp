// Editing one zone item: the editor table, the exchange of values per type code, and the time check of
// the edited range, driven through fake editors.
#include "ScheduleDialogModel.h"
#include "ZoneItemEdit.h"

#include <gtest/gtest.h>

namespace {

// Builds a time on one fixed day, so times in these tests differ only by hour, minute and second;
// e.g. At(8, 1, 1) is 61 seconds after At(8, 0, 0).
DateTime At(int h, int mi, int s) { return DateTime::FromParts(2014, 1, 1, h, mi, s); }

// A dialog data source that loads nothing and writes nothing, so the model in the fixture works
// only on the slots handed to it in SetUp.
struct NoData : ScheduleDialogData {
    void LoadLayoutForSchedule(const std::string&, ScheduleTimeSlot&) override {}
    std::string LayoutPicturePath(const std::string&) const override { return {}; }
    bool LoadContentForDialog(const std::string&, const std::string&, ContentRecord&) override { return false; }
    std::vector<SequenceItemRow> LoadSequenceItems(const std::string&) override { return {}; }
    bool DeclinesOverwrite(const std::string&) override { return false; }
    void WriteSchedule(const std::string&, const ScheduleSlotMap&, bool) override {}
    void WriteScheduleListRow(const std::string&, const std::string&, const std::string&, const std::string&,
                              bool) override
    {}
};

// An editor that records what it was given and applies a change to it.
struct FakeEditor : ZoneItemEditor {
    // The change the test makes to the values; its return is what Run reports, true for an
    // accepted edit and false for Cancel, as CancelChangesNothing relies on.
    std::function<bool(ZoneItemEditorValues&)> action;
    // Optional; when set, Run copies the values as received, before the action changes them.
    ZoneItemEditorValues* seen;
    FakeEditor(std::function<bool(ZoneItemEditorValues&)> a, ZoneItemEditorValues* s) : action(std::move(a)), seen(s) {}
    bool Run(ZoneItemEditorValues& values) override
    {
        if (seen)
            *seen = values;
        return action(values);
    }
};

// Registers the same fake for every editor kind numbered from 0 up to RssText, so any code that
// dispatches finds an editor. When dispatched is given, it receives the dispatch record the
// factory was called with; seen goes to each fake made.
ZoneItemEditorFactory FactoryOf(std::function<bool(ZoneItemEditorValues&)> action, ZoneItemEditorValues* seen = nullptr,
                                ZoneItemDispatch* dispatched = nullptr)
{
    ZoneItemEditorFactory f;
    for (int k = 0; k <= static_cast<int>(ZoneItemEditorKind::RssText); ++k)
        f.Register(static_cast<ZoneItemEditorKind>(k), [=](const ZoneItemDispatch& d) {
            if (dispatched)
                *dispatched = d;
            return std::make_unique<FakeEditor>(action, seen);
        });
    return f;
}

// Builds a zone item of the given type code whose end is start plus duration seconds; e.g.
// Item(At(8, 10, 0), 30) spans 08:10:00 .. 08:10:30. The name carries the start text so the items
// differ.
ScheduleEntry Item(const DateTime& start, int duration, const std::string& code = "1")
{
    ScheduleEntry e;
    e.SetRange(start, start.AddSeconds(duration));
    e.iDuration = duration;
    e.strContentType = code;
    e.strContentName = "item " + start.ToDateText();
    return e;
}

// One slot 08:00:00 .. 09:00:00 of one zone with items at 08:00:00 (60 s), 08:01:01 (60 s) and
// 08:10:00 (30 s).
struct Edit : ::testing::Test {
    NoData data;
    // The model is rebuilt on each SetUp call, which some tests repeat per case to start from a
    // fresh schedule; data is declared first, so it is destroyed after the model built from it.
    std::unique_ptr<ScheduleDialogModel> owned;
    ScheduleDialogModel& model() { return *owned; }
    // The stored slot's range; the tests also pass it as the picker range unless a test widens or
    // narrows the pickers.
    DateTime slotStart = At(8, 0, 0), slotEnd = At(9, 0, 0);

    void SetUp() override
    {
        auto slot = std::make_unique<ScheduleTimeSlot>();
        slot->SetRange(slotStart, slotEnd);
        slot->iNoOfParition = 1;
        slot->strLayoutName = "Single";
        // Row 1 starts one second after row 0 ends, and 7 min 59 s lie free between row 1's end
        // (08:02:01) and row 2's start; the range cases below lean on these gaps.
        for (const ScheduleEntry& e : {Item(At(8, 0, 0), 60), Item(At(8, 1, 1), 60), Item(At(8, 10, 0), 30)})
            slot->zoneItems[0].Add(e);
        ScheduleSlotMap map;
        // The map owns the slot under its own key; once LoadSlots takes the map, this single slot
        // is row 0, which Zone() reads.
        map[slot->Key()] = std::move(slot);
        owned = std::make_unique<ScheduleDialogModel>(data);
        model().LoadSlots(std::move(map));
    }
    const SortedScheduleEntryArray& Zone() { return model().SlotOfRow(0)->zoneItems[0]; }
    ZoneItemEditResult EditRow(int row, std::function<bool(ZoneItemEditorValues&)> action)
    {
        // The row is selected first: with an empty selection EditZoneItem opens nothing, as
        // NothingOpensWithoutRowEditorOrKnownCode shows.
        model().SetItemSelection({row}, row);
        return EditZoneItem(model(), row, FactoryOf(std::move(action)), slotStart, slotEnd);
    }
};

// Each known code yields one editor kind, a template number, the code the editor is told and the
// PowerPoint flag; codes 2 and 3 share the video editor and differ only by the code passed on, and
// 99 opens the Flash editor with the flag set.
TEST(ZoneItemDispatchTest, EveryCodeOpensItsEditor)
{
    using K = ZoneItemEditorKind;
    const struct {
        const char* code;
        K kind;
        int templateId;
        const char* typeCode;
        int powerPoint;
    } cases[] = {{"1", K::Text, 254, "", 0},       {"0", K::Image, 262, "", 0},   {"2", K::Video, 256, "2", 0},
                 {"3", K::Video, 256, "3", 0},     {"4", K::Clock, 288, "", 0},   {"5", K::WebPage, 258, "", 0},
                 {"6", K::TvCapture, 365, "6", 0}, {"7", K::Flash, 369, "7", 0},  {"99", K::Flash, 369, "99", 1},
                 {"8", K::RssFeeder, 390, "8", 0}, {"9", K::RssText, 394, "9", 0}};
    for (const auto& c : cases) {
        const auto d = DispatchZoneItem(c.code);
        ASSERT_TRUE(d) << c.code;
        EXPECT_EQ(d->kind, c.kind) << c.code;
        EXPECT_EQ(d->templateId, c.templateId) << c.code;
        EXPECT_EQ(d->typeCode, c.typeCode) << c.code;
        EXPECT_EQ(d->powerPoint, c.powerPoint) << c.code;
    }
    // Matching is exact: an empty code, an unlisted number, a leading zero, a trailing space or a
    // word all give no dispatch.
    for (const char* none : {"", "10", "01", "9 ", "Queue"})
        EXPECT_FALSE(DispatchZoneItem(none)) << none;
}

// Per code: a setting the kind edits goes in and comes back; one it does not edit is neither loaded nor
// touched; the editors that preview at once are told the item is stored.
TEST(ZoneItemExchangeTest, EachKindExchangesItsOwnSettings)
{
    // edited and untouched are pointers to ScheduleEntry members, so one row names the string
    // field the kind exchanges and one it must leave alone; newContent is the flag Load is
    // expected to set.
    const struct {
        const char* code;
        std::string ScheduleEntry::*edited;
        std::string ScheduleEntry::*untouched;
        int newContent;
    } cases[] = {
        {"1", &ScheduleEntry::strText, &ScheduleEntry::strWebSite, 1},
        {"0", &ScheduleEntry::strFgPic, &ScheduleEntry::strText, 1},
        {"2", &ScheduleEntry::strVideoFile, &ScheduleEntry::strWebSite, 0},
        {"3", &ScheduleEntry::strVideoFile, &ScheduleEntry::strBgPic, 0},
        {"4", &ScheduleEntry::strFontName, &ScheduleEntry::strText, 0},
        {"5", &ScheduleEntry::strWebSite, &ScheduleEntry::strFontName, 0},
        {"6", &ScheduleEntry::strSelectChannel, &ScheduleEntry::strWebSite, 0},
        {"7", &ScheduleEntry::strWebSite, &ScheduleEntry::strVideoFile, 0},
        {"99", &ScheduleEntry::strWebSite, &ScheduleEntry::strFontName, 0},
        {"8", &ScheduleEntry::strVideoFile, &ScheduleEntry::strText, 0},
        {"9", &ScheduleEntry::strTicketText, &ScheduleEntry::strText, 1},
    };
    for (const auto& c : cases) {
        ScheduleEntry entry = Item(At(8, 0, 0), 60, c.code);
        entry.*c.edited = "stored";
        entry.*c.untouched = "kept";
        // A field no kind exchanges: it is set here, and after Store the entry must still hold 7
        // although the editor side changed it to 1.
        entry.iTVCountryCode = 7;
        ZoneItemEditorValues values;
        LoadZoneItemEditor(c.code, entry, values);
        EXPECT_EQ(values.item.*c.edited, "stored") << c.code;
        // The values start default-built, so an empty field here shows the kind did not load it.
        EXPECT_EQ(values.item.*c.untouched, "") << c.code;
        EXPECT_EQ(values.newContent, c.newContent) << c.code;
        EXPECT_EQ(values.duration, 60) << c.code;
        EXPECT_EQ(values.Start(), At(8, 0, 0)) << c.code;

        values.item.*c.edited = "edited";
        // The editor side writes into the field the kind does not own; Store must ignore it, so
        // the entry keeps "kept".
        values.item.*c.untouched = "editor's";
        values.item.iTVCountryCode = 1;
        // Start 08:30:00 with 90 s gives an end of 08:31:30, which Store writes both into the time
        // parts and into dtEndTime.
        values.SetStart(At(8, 30, 0));
        values.duration = 90;
        StoreZoneItemEditor(c.code, values, entry);
        EXPECT_EQ(entry.*c.edited, "edited") << c.code;
        EXPECT_EQ(entry.*c.untouched, "kept") << c.code;
        EXPECT_EQ(entry.iTVCountryCode, 7) << c.code;
        EXPECT_EQ(entry.StartFromParts(), At(8, 30, 0)) << c.code;
        EXPECT_EQ(entry.EndFromParts(), At(8, 31, 30)) << c.code; // the end is start + duration
        EXPECT_EQ(entry.dtEndTime, At(8, 31, 30)) << c.code;
        EXPECT_EQ(entry.iDuration, 90) << c.code;
    }
}

TEST(ZoneItemExchangeTest, BackgroundChoiceByKind)
{
    // Text, Clock and RSS Text: 0 colour, 1 picture. Image: 0 picture, 1 colour, and its delay goes back.
    for (const char* code : {"1", "4", "9"}) {
        ScheduleEntry e = Item(At(8, 0, 0), 10, code);
        e.bSelectBgColor = 1;
        ZoneItemEditorValues v;
        LoadZoneItemEditor(code, e, v);
        EXPECT_EQ(v.bgChoice, 0) << code;
        // Choosing the picture writes both flags, colour 0 and picture 1, not only the one chosen.
        v.bgChoice = 1;
        StoreZoneItemEditor(code, v, e);
        EXPECT_EQ(e.bSelectBgColor, 0) << code;
        EXPECT_EQ(e.bSelectBgPic, 1) << code;
    }
    ScheduleEntry e = Item(At(8, 0, 0), 10, "0");
    e.bSelectBgColor = 1;
    e.iDelay = 9;
    ZoneItemEditorValues v;
    LoadZoneItemEditor("0", e, v);
    EXPECT_EQ(v.bgChoice, 1);
    v.bgChoice = 0;
    v.item.iDelay = 3;
    StoreZoneItemEditor("0", v, e);
    EXPECT_EQ(e.bSelectBgColor, 0);
    EXPECT_EQ(e.bSelectBgPic, 1);
    EXPECT_EQ(e.iDelay, 3);
}

// For the TV capture, Flash, PowerPoint and RSS feeder codes the stored content name is loaded
// into the editor's name field.
TEST(ZoneItemExchangeTest, NamedKindsCarryTheContentName)
{
    for (const char* code : {"6", "7", "99", "8"}) {
        ScheduleEntry e = Item(At(8, 0, 0), 10, code);
        e.strContentName = "Lobby";
        ZoneItemEditorValues v;
        LoadZoneItemEditor(code, e, v);
        EXPECT_EQ(v.name, "Lobby") << code;
    }
}

// A Flash row and a PowerPoint row open the one editor; the PowerPoint flag and the row's own code tell
// them apart, and the movie's colour and aspect flag go in and come back with the file.
TEST(ZoneItemExchangeTest, FlashAndPowerPointRowsByTheirFlag)
{
    const struct {
        const char* code;
        int powerPoint;
    } cases[] = {{"7", 0}, {"99", 1}};
    for (const auto& c : cases) {
        ScheduleEntry e = Item(At(8, 0, 0), 10, c.code);
        e.strWebSite = "/media/show";
        e.strBgColor = Rgb{1, 2, 3};
        e.bAspectRatio = 1;
        ZoneItemEditorValues v;
        // The values are preset to the Flash code; Load must replace it with the row's own code,
        // so a PowerPoint row keeps 99.
        v.typeCode = "7";
        LoadZoneItemEditor(c.code, e, v);
        EXPECT_EQ(v.powerPoint, c.powerPoint) << c.code;
        EXPECT_EQ(v.typeCode, c.code);
        EXPECT_EQ(v.newContent, 0) << c.code; // a stored item: its file is previewed at once
        EXPECT_EQ(v.item.strBgColor, (Rgb{1, 2, 3})) << c.code;
        EXPECT_EQ(v.item.bAspectRatio, 1) << c.code;
        v.item.strWebSite = "/media/other";
        v.item.strBgColor = Rgb{4, 5, 6};
        v.item.bAspectRatio = 0;
        StoreZoneItemEditor(c.code, v, e);
        EXPECT_EQ(e.strWebSite, "/media/other") << c.code;
        EXPECT_EQ(e.strBgColor, (Rgb{4, 5, 6})) << c.code;
        EXPECT_EQ(e.bAspectRatio, 0) << c.code;
        // Store keeps the row's type code, so a PowerPoint item saved through the Flash editor
        // stays 99.
        EXPECT_EQ(e.strContentType, c.code);
    }
}

// The time check of an edit, as the operator meets it (the item edited is row 1: 08:01:01 .. 08:02:01).
TEST_F(Edit, RangeTable)
{
    // Each case names the row, the start and duration the fake editor types, and the message
    // expected, 0 for an accepted edit. Row 2 at 08:10:00 for 3001 s ends 09:00:01, one second
    // past the slot end, while 3000 s ends exactly at 09:00:00 and passes. Row 1 at 08:09:00 for
    // 60 s ends 08:10:00, row 2's start, and counts as an overlap; from 08:08:59 it ends 08:09:59
    // and passes. So an item may end at the slot end but not where the next item starts.
    const struct {
        const char* what;
        int row;
        DateTime start;
        int duration;
        unsigned message;
    } cases[] = {
        {"unchanged", 1, At(8, 1, 1), 60, 0},
        {"past the slot end", 2, At(8, 10, 0), 3001, kIdsEditTimeInvalid},
        {"before the slot start", 0, At(7, 59, 59), 10, kIdsEditTimeInvalid},
        {"ending at the slot end", 2, At(8, 10, 0), 3000, 0},
        {"touching the next item", 1, At(8, 9, 0), 60, kIdsEditOverlap},
        {"one second before the next item", 1, At(8, 8, 59), 60, 0},
        {"over the previous item", 1, At(8, 0, 30), 60, kIdsEditOverlap},
    };
    for (const auto& c : cases) {
        // SetUp runs again on top of the fixture's own call, so each case edits the original three
        // items in a new model.
        SetUp(); // a fresh schedule per case
        model().SetItemSelection({c.row}, c.row);
        // A copy of the zone before editing, compared item by item after a refused edit.
        const std::vector<ScheduleEntry> before(Zone().begin(), Zone().end());
        const ZoneItemEditResult r = EditRow(c.row, [&](ZoneItemEditorValues& v) {
            v.SetStart(c.start);
            v.duration = c.duration;
            return true;
        });
        EXPECT_TRUE(r.opened) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        // An edit counts as changed exactly when no message comes back; a refused one leaves the
        // zone identical and selects no row, an accepted one selects and marks the row that now
        // shows the new start.
        EXPECT_EQ(r.changed, c.message == 0) << c.what;
        if (c.message) {
            ASSERT_EQ(Zone().GetSize(), static_cast<int>(before.size()));
            for (int i = 0; i < Zone().GetSize(); ++i)
                EXPECT_TRUE(Zone()[i].IsIdentical(before[static_cast<size_t>(i)])) << c.what;
            EXPECT_EQ(r.selectRow, -1) << c.what;
        } else {
            EXPECT_EQ(model().ItemRows()[static_cast<size_t>(r.selectRow)].strStartText, c.start.ToDateText())
                << c.what;
            EXPECT_EQ(model().MarkedItem(), r.selectRow) << c.what;
        }
    }
}

TEST_F(Edit, MovedBeforeAnotherItemIsSortedAndReselected)
{
    // 08:05:00 for 30 s overlaps nothing and still sorts third, after row 1 at 08:01:01, so the
    // selection stays on row 2.
    const ZoneItemEditResult r = EditRow(2, [](ZoneItemEditorValues& v) {
        v.SetStart(At(8, 5, 0));
        v.duration = 30;
        v.item.strText = "moved";
        return true;
    });
    ASSERT_TRUE(r.changed);
    EXPECT_EQ(r.selectRow, 2);
    // Moving the first item after the second: the list re-sorts and the row follows the item.
    const ZoneItemEditResult r2 = EditRow(0, [](ZoneItemEditorValues& v) {
        v.SetStart(At(8, 3, 0));
        v.duration = 10;
        return true;
    });
    ASSERT_TRUE(r2.changed);
    // After sorting the zone reads 08:01:01, 08:03:00, 08:05:00: the moved first item becomes row
    // 1, and the text and shown duration travel with their items.
    EXPECT_EQ(r2.selectRow, 1);
    EXPECT_EQ(model().ItemRows()[1].strStartText, At(8, 3, 0).ToDateText());
    EXPECT_EQ(Zone()[1].StartFromParts(), At(8, 3, 0));
    EXPECT_EQ(Zone()[0].StartFromParts(), At(8, 1, 1));
    EXPECT_EQ(Zone()[2].strText, "moved");
    EXPECT_EQ(model().ItemRows()[1].strDurationText, "10");
}

TEST_F(Edit, CancelChangesNothing)
{
    model().SetItemSelection({1}, 1);
    const std::vector<ScheduleEntry> before(Zone().begin(), Zone().end());
    // The duration is changed but false is returned, as Cancel does, so the altered values must
    // not reach the zone.
    const ZoneItemEditResult r = EditRow(1, [](ZoneItemEditorValues& v) {
        v.duration = 5;
        return false;
    });
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(r.changed);
    for (int i = 0; i < Zone().GetSize(); ++i)
        EXPECT_TRUE(Zone()[i].IsIdentical(before[static_cast<size_t>(i)]));
}

TEST_F(Edit, NothingOpensWithoutRowEditorOrKnownCode)
{
    model().SetItemSelection({}, -1);
    // With an empty selection, with row -1, or with a factory that has nothing registered, opened
    // stays false and no editor runs.
    EXPECT_FALSE(EditZoneItem(model(), 0, FactoryOf([](auto&) { return true; }), slotStart, slotEnd).opened);
    model().SetItemSelection({0}, 0);
    EXPECT_FALSE(EditZoneItem(model(), -1, FactoryOf([](auto&) { return true; }), slotStart, slotEnd).opened);
    EXPECT_FALSE(EditZoneItem(model(), 0, ZoneItemEditorFactory{}, slotStart, slotEnd).opened);
}

// The item limits are the later start and the earlier end of the slot pickers and the stored slot.
TEST_F(Edit, LimitsAreTheNarrowerOfPickersAndSlot)
{
    // Builds an editor action that sets a fixed start and duration and accepts.
    const auto move = [](DateTime start, int duration) {
        return [=](ZoneItemEditorValues& v) {
            v.SetStart(start);
            v.duration = duration;
            return true;
        };
    };
    // Row 2 stays in place across the calls, as each refused edit leaves the zone unchanged.
    // 08:59:00 + 120 s ends 09:01:00, past the stored 09:00:00 though the pickers reach 10:00:00;
    // 08:20:00 + 60 s ends 08:21:00, past the picker end 08:20:30; the third starts before the
    // picker start 08:30:00.
    model().SetItemSelection({2}, 2);
    // Pickers widened past the slot: the stored end still holds.
    EXPECT_EQ(EditZoneItem(model(), 2, FactoryOf(move(At(8, 59, 0), 120)), slotStart, At(10, 0, 0)).message,
              kIdsEditTimeInvalid);
    // Pickers narrowed inside the slot: the picker end holds.
    EXPECT_EQ(EditZoneItem(model(), 2, FactoryOf(move(At(8, 20, 0), 60)), slotStart, At(8, 20, 30)).message,
              kIdsEditTimeInvalid);
    // Picker start moved later than the item's new start.
    EXPECT_EQ(EditZoneItem(model(), 2, FactoryOf(move(At(8, 20, 0), 60)), At(8, 30, 0), slotEnd).message,
              kIdsEditTimeInvalid);
    // With the slot range as pickers, 08:20:00 .. 08:21:00 lies inside the slot and clear of rows
    // 0 and 1, so it is accepted.
    EXPECT_EQ(EditZoneItem(model(), 2, FactoryOf(move(At(8, 20, 0), 60)), slotStart, slotEnd).message, 0u);
}

// A refused range is shown and the editor opens again with what the operator typed (a changed text kept),
// until the range fits; a Cancel then leaves the item as it was.
TEST_F(Edit, ARefusedRangeReopensTheEditorWithWhatWasTyped)
{
    // Once with the second editor run fixing the range and accepting, once with it cancelling.
    for (const bool fixIt : {true, false}) {
        SetUp();
        std::vector<unsigned> shown;
        std::vector<ZoneItemEditorValues> given;
        int runs = 0;
        const auto editor = [&](ZoneItemEditorValues& v) {
            given.push_back(v);
            // The first run types a text and 08:59:50 for 60 s, which ends 50 s past the slot; the
            // second run gets those same values back and moves only the start to 08:20:00, so the
            // 60 s now end at 08:21:00.
            if (++runs == 1) {
                v.item.strText = "typed";
                v.SetStart(At(8, 59, 50)); // runs past the slot's end
                v.duration = 60;
                return true;
            }
            v.SetStart(At(8, 20, 0));
            return fixIt;
        };
        model().SetItemSelection({2}, 2);
        // With a message callback a refused range is shown through it and the editor runs again,
        // instead of the message being returned as in the tests above.
        const ZoneItemEditResult r = EditZoneItem(model(), 2, FactoryOf(editor), slotStart, slotEnd,
                                                  [&](unsigned message) { shown.push_back(message); });
        ASSERT_EQ(runs, 2) << fixIt;
        EXPECT_EQ(shown, std::vector<unsigned>{kIdsEditTimeInvalid});
        EXPECT_EQ(given[1].item.strText, "typed");
        EXPECT_EQ(given[1].Start(), At(8, 59, 50));
        EXPECT_EQ(r.message, 0u); // already shown
        EXPECT_EQ(r.changed, fixIt);
        const ScheduleEntry& last = Zone().GetAt(Zone().GetSize() - 1);
        // Row 2 is the last item; after the cancel it keeps its start of 08:10:00 and the empty
        // text Item() left it.
        EXPECT_EQ(last.StartFromParts(), fixIt ? At(8, 20, 0) : At(8, 10, 0));
        EXPECT_EQ(last.strText, fixIt ? "typed" : "");
    }
}

TEST_F(Edit, TheEditorGetsTheItemAndItsKind)
{
    ZoneItemEditorValues seen;
    ZoneItemDispatch dispatched{};
    model().SetItemSelection({1}, 1);
    // The fake cancels, so only what the editor was opened with is checked: row 1, a Text item,
    // 08:01:01 for 60 s.
    EditZoneItem(model(), 1, FactoryOf([](auto&) { return false; }, &seen, &dispatched), slotStart, slotEnd);
    EXPECT_EQ(dispatched.kind, ZoneItemEditorKind::Text);
    EXPECT_EQ(seen.Start(), At(8, 1, 1));
    EXPECT_EQ(seen.duration, 60);
    // The end 08:02:01 is also split into the times array; only its minute and hour are checked.
    EXPECT_EQ(seen.times[9], 2);  // end minute
    EXPECT_EQ(seen.times[10], 8); // end hour
}

} // namespace

namespace {

// CutItemText shortens a text in place to at most 255 bytes without splitting a multi-byte
// character and reports whether it cut. 254 bytes plus a two-byte character make 256, so the
// character is dropped and 254 remain; 253 plus two bytes make exactly 255 and stay. The last case
// is 230 bytes and nine three-byte characters, 257 bytes; eight characters end at 254, the ninth
// would reach 257, so 254 remain.
TEST(ItemTextCut, AtMost255BytesAtACharacterBoundary)
{
    const struct {
        std::string text;
        bool cut;
        size_t bytes;
    } cases[] = {
        {std::string(255, 'a'), false, 255},
        {std::string(256, 'a'), true, 255},
        {std::string(254, 'a') + "\xC3\xA9", true, 254}, // "é" would pass the limit
        {std::string(253, 'a') + "\xC3\xA9", false, 255},
        {std::string(200, 'a') + std::string(30, 'x') +
             "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82"
             "\xAC",
         true, 254},
    };
    for (const auto& c : cases) {
        std::string t = c.text;
        EXPECT_EQ(CutItemText(t), c.cut) << c.text.size();
        EXPECT_EQ(t.size(), c.bytes) << c.text.size();
        // The kept text is a prefix of the input in each case.
        EXPECT_EQ(c.text.compare(0, t.size(), t), 0);
    }
}

} // namespace
