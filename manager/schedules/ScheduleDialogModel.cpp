/*
 * Holds the Schedule dialog's state apart from its widgets: the sorted slot rows with their
 * selection and mark, the slot map joined to the rows by each row's Key, the marked slot's zone
 * entries, and the item rows of its current zone. ShowSlot and SelectZone rebuild the item rows
 * from the zone's entry list, and the item edits change both. New items are laid end to end from
 * the zone's first start or the tracked next start, bounded by the slot end through the scheduling
 * rules. Every read and write goes through the ScheduleDialogData given at construction, which the
 * model only references. Save checks the range, the name and overwrite before writing the schedule
 * and its list row.
 */
#include "ScheduleDialogModel.h"

#include "ContentTypeCode.h"
#include "MediaPath.h"
#include "ScheduleRules.h"
#include "TextRules.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

// The start and end columns of every row use this one text form.
std::string DateTextOf(const DateTime& t) { return t.ToDateText(); }

// The zone number of a zone id as the slot item's partition id: the leading decimal value.
int ZoneNumberValue(const std::string& zoneId) { return std::atoi(zoneId.c_str()); }

} // namespace

// Only a reference is kept, so the data source must outlive the model.
ScheduleDialogModel::ScheduleDialogModel(ScheduleDialogData& data) : m_data(data) {}

// ---- Time slots ----

ScheduleTimeSlot* ScheduleDialogModel::SlotOfRow(int row)
{
    // Rows out of range give null, including -1 for no mark, as does a row whose key has no slot
    // in the map.
    if (row < 0 || row >= static_cast<int>(m_slotRows.size()))
        return nullptr;
    const auto it = m_slotMap.find(m_slotRows[static_cast<size_t>(row)].Key());
    return it == m_slotMap.end() ? nullptr : it->second.get();
}

const ScheduleTimeSlot* ScheduleDialogModel::SlotOfRow(int row) const
{
    // Reuses the non-const lookup; the result goes back out as a const pointer, so nothing is
    // changed through it.
    return const_cast<ScheduleDialogModel*>(this)->SlotOfRow(row);
}

int ScheduleDialogModel::InsertSlotRow(const SlotListRow& row)
{
    // The list keeps its rows in ascending order of the start text, which is the order of the starts.
    const auto at =
        std::upper_bound(m_slotRows.begin(), m_slotRows.end(), row,
                         [](const SlotListRow& a, const SlotListRow& b) { return a.startText < b.startText; });
    // upper_bound puts a new row after any row with an equal start text; for example, inserting B
    // into rows A and C gives index 1.
    const int index = static_cast<int>(at - m_slotRows.begin());
    m_slotRows.insert(at, row);
    // Selection and mark follow their rows.
    std::set<int> moved;
    for (int r : m_slotSelection)
        moved.insert(r >= index ? r + 1 : r);
    m_slotSelection = std::move(moved);
    // With rows A and C and the mark on C at 1, inserting B at index 1 moves the mark to 2, so it
    // stays on C; a mark of -1 stays -1.
    if (m_slotMark >= index)
        ++m_slotMark;
    return index;
}

bool ScheduleDialogModel::LoadSlots(ScheduleSlotMap slotMap)
{
    // Descriptions are filled in first, because the loop below moves each slot out of the given
    // map.
    DescribeLoadedItems(slotMap);
    bool everyday = false;
    for (auto& [key, slot] : slotMap) {
        // A null slot gives neither a row nor a map entry.
        if (!slot)
            continue;
        InsertSlotRow({DateTextOf(slot->StartFromParts()), DateTextOf(slot->EndFromParts()), slot->strLayoutName});
        // The daily flag returned is that of the last non-null slot in key order; an empty map
        // gives false.
        everyday = slot->bEveryday != 0;
        m_slotMap[key] = std::move(slot);
    }
    // The first row is marked and shown, and its zone's first item, if any, is selected and
    // becomes the preview item.
    if (!m_slotRows.empty()) {
        m_slotSelection = {0};
        m_slotMark = 0;
        ShowSlot(0);
        if (!m_itemRows.empty())
            SetItemSelection({0}, 0);
    }
    return everyday;
}

// No column of a schedule file holds an item's description, so an item read back has none: it takes its
// content's description from the library, as the row of an Add shows it, once per content.
void ScheduleDialogModel::DescribeLoadedItems(ScheduleSlotMap& slotMap)
{
    // Keyed by name and type, so each content is looked up at most once, even when it appears in
    // several zones or slots.
    std::map<std::pair<std::string, std::string>, std::string> descriptions;
    for (auto& [key, slot] : slotMap) {
        if (!slot)
            continue;
        for (SortedScheduleEntryArray& list : slot->zoneItems)
            for (int i = 0; i < list.GetSize(); ++i) {
                ScheduleEntry& e = list.ElementAt(i);
                // Items that already carry a description keep it and cause no lookup.
                if (!e.strContentDesc.empty())
                    continue;
                // A failed lookup leaves the cached text empty, so later items of the same content
                // get an empty description without asking again.
                auto [it, fresh] = descriptions.try_emplace({e.strContentName, e.strContentType});
                if (ContentRecord content;
                    fresh && m_data.LoadContentForDialog(e.strContentName, e.strContentType, content))
                    it->second = content.strDesc;
                e.strContentDesc = it->second;
            }
    }
}

bool ScheduleDialogModel::IsSlotRangeValid(const DateTime& start, const DateTime& end)
{
    // A range whose start and end both fall at midnight is refused, whatever their dates.
    // Otherwise any start not after the end passes, including a start equal to the end.
    if (start.hour == 0 && start.minute == 0 && start.second == 0 && end.hour == 0 && end.minute == 0 &&
        end.second == 0)
        return false;
    return !(start > end);
}

// Only records the choice; AddSlot or ChangeMarkedSlotLayout applies it to a slot.
void ScheduleDialogModel::ChooseLayout(const std::string& name, int zoneCount)
{
    m_layoutName = name;
    m_zoneCount = zoneCount;
}

void ScheduleDialogModel::OnSlotTimeChange()
{
    // Changing a picker's time drops the chosen layout and hides slot editing, so the new range
    // gets its layout chosen again.
    m_layoutName.clear();
    m_editVisible = false;
}

unsigned ScheduleDialogModel::AddSlot(const DateTime& start, const DateTime& end, int* rowOut)
{
    // Any existing slot whose range is not apart from the new one refuses the add with
    // kIdsOverlap, before anything changes.
    for (int r = 0; r < static_cast<int>(m_slotRows.size()); ++r) {
        const ScheduleTimeSlot* slot = SlotOfRow(r);
        if (!slot)
            continue;
        if (!schedulerules::RangesApart(slot->StartFromParts(), slot->EndFromParts(), start, end))
            return kIdsOverlap;
    }
    m_slotSelection.clear();
    const std::string layout = m_layoutName;
    const int row = InsertSlotRow({DateTextOf(start), DateTextOf(end), layout});

    auto slot = std::make_unique<ScheduleTimeSlot>();
    slot->SetRange(start, end);
    slot->iNoOfParition = m_zoneCount;
    slot->strLayoutName = layout;
    slot->strLayoutPicture = m_data.LayoutPicturePath(layout);
    // The load comes after the zone count is set, so a layout that loads replaces m_zoneCount with
    // its own partition count.
    m_data.LoadLayoutForSchedule(layout, *slot);
    m_slotMap[SlotKey(start, end)] = std::move(slot);

    m_editVisible = true;
    m_slotSelection = {row};
    m_slotMark = row;
    ShowSlot(row);
    if (rowOut)
        *rowOut = row;
    return 0;
}

void ScheduleDialogModel::DeleteSlotRows(std::vector<int> rows)
{
    // Each row is visited once; deleting from the bottom keeps the indexes of the others.
    std::sort(rows.begin(), rows.end());
    // For example, rows {3,1,3} become {1,3} and are deleted 3 first, so deleting 3 does not shift
    // 1.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int row = *it;
        if (row < 0 || row >= static_cast<int>(m_slotRows.size()))
            continue;
        const std::string key = m_slotRows[static_cast<size_t>(row)].Key();
        m_slotRows.erase(m_slotRows.begin() + row);
        m_slotMap.erase(key);
        std::set<int> moved;
        for (int r : m_slotSelection)
            if (r != row)
                moved.insert(r > row ? r - 1 : r);
        m_slotSelection = std::move(moved);
        // Deleting the marked row leaves no mark (-1); a mark below the deleted row moves up by
        // one.
        if (m_slotMark == row)
            m_slotMark = -1;
        else if (m_slotMark > row)
            --m_slotMark;
    }
    // The item rows and the chosen layout are cleared even when no row was deleted.
    ClearItemRows();
    m_layoutName.clear();
}

bool ScheduleDialogModel::ChangeMarkedSlotLayout()
{
    // Without a marked slot nothing changes and false is returned.
    if (m_slotMark < 0 || m_slotMark >= static_cast<int>(m_slotRows.size()))
        return false;
    m_slotRows[static_cast<size_t>(m_slotMark)].layoutName = m_layoutName;
    ScheduleTimeSlot* slot = SlotOfRow(m_slotMark);
    if (!slot)
        return false;
    slot->iNoOfParition = m_zoneCount;
    slot->strLayoutName = m_layoutName;
    slot->strLayoutPicture = m_data.LayoutPicturePath(m_layoutName);
    // Zones above the new count lose their items; for example, going from 4 zones to 2 empties
    // zones 3 and 4, while zones 1 and 2 keep theirs.
    for (int n = 1; n <= ScheduleTimeSlot::kZoneCount; ++n)
        if (n > m_zoneCount)
            slot->zoneItems[static_cast<size_t>(n - 1)].RemoveAll();
    // Loaded after the clear, so a layout that loads replaces the zone rectangles and the
    // partition count with its own.
    m_data.LoadLayoutForSchedule(m_layoutName, *slot);
    FillZoneCombo(*slot);
    // FillZoneCombo has just reset the selection to the first zone, so this lists that zone's
    // items.
    SelectZone(m_zoneSelection);
    return true;
}

bool ScheduleDialogModel::ShowSlot(int row)
{
    // The mark moves only for a row in range; an invalid row still sets edit visibility, keeps the
    // old mark and returns false.
    m_editVisible = true;
    if (row >= 0 && row < static_cast<int>(m_slotRows.size()))
        m_slotMark = row;
    ScheduleTimeSlot* slot = SlotOfRow(row);
    if (!slot)
        return false;
    m_layoutName = slot->strLayoutName;
    m_dtSlotStart = slot->StartFromParts();
    // AddItem starts an empty zone's first item here.
    m_dtZoneFirstStart = m_dtSlotStart;
    FillZoneCombo(*slot);
    ClearItemRows();
    // The current zone is the first one FillZoneCombo chose, or zone 1 when the slot has no zones.
    if (SortedScheduleEntryArray* list = slot->ZoneList(GetCurrentZoneId()))
        ShowZoneItems(*list, slot);
    return true;
}

// ---- Zone selector ----

void ScheduleDialogModel::FillZoneCombo(const ScheduleTimeSlot& slot)
{
    m_zoneEntries.clear();
    // The count is capped at kZoneCount; a count of 0 or less gives no entries and an empty
    // selection.
    for (int n = 1; n <= std::min(slot.iNoOfParition, ScheduleTimeSlot::kZoneCount); ++n)
        m_zoneEntries.push_back(ZoneIdOf(n));
    m_zoneSelection = m_zoneEntries.empty() ? std::string() : m_zoneEntries.front();
    ClearItemRows();
}

// An empty selection reads as zone 1.
std::string ScheduleDialogModel::GetCurrentZoneId() const { return m_zoneSelection.empty() ? "1" : m_zoneSelection; }

void ScheduleDialogModel::SelectZone(const std::string& zoneId)
{
    // An id not among the entries clears the selection instead of keeping the old one.
    if (std::find(m_zoneEntries.begin(), m_zoneEntries.end(), zoneId) != m_zoneEntries.end())
        m_zoneSelection = zoneId;
    else
        m_zoneSelection.clear();
    ClearItemRows();
    ScheduleTimeSlot* slot = SlotOfRow(m_slotMark);
    if (!slot)
        return;
    if (SortedScheduleEntryArray* list = slot->ZoneList(m_zoneSelection))
        ShowZoneItems(*list, slot);
}

// ---- Zone items ----

void ScheduleDialogModel::ClearItemRows()
{
    m_itemRows.clear();
    m_itemSelection.clear();
    m_itemMark = -1;
}

int ScheduleDialogModel::InsertItemRow(int index, const ZoneItemRowData& row)
{
    // An index past either end is clamped; for example, 7 into 3 rows inserts at 3, and -2 inserts
    // at 0.
    index = std::clamp(index, 0, static_cast<int>(m_itemRows.size()));
    m_itemRows.insert(m_itemRows.begin() + index, row);
    return index;
}

void ScheduleDialogModel::ShowZoneItems(SortedScheduleEntryArray& list, ScheduleTimeSlot* slot)
{
    for (int i = 0; i < list.GetSize(); ++i) {
        ScheduleEntry& e = list.ElementAt(i);
        // The zone's first item becomes the preview item, and every other item loses the flag.
        e.bPreviewItem = i == 0 ? 1 : 0;
        InsertItemRow(static_cast<int>(m_itemRows.size()),
                      {DateTextOf(e.StartFromParts()), DateTextOf(e.EndFromParts()), e.strContentName, e.strContentDesc,
                       e.strContentType, std::to_string(e.iDuration)});
        // After the loop this holds the last item's end; an empty list leaves the previous value.
        m_dtNextItemStart = e.EndFromParts();
    }
    if (slot)
        m_dtNextItemStart = schedulerules::NextItemStart(m_dtNextItemStart);
}

void ScheduleDialogModel::SetItemSelection(std::set<int> rows, int mark)
{
    m_itemSelection = std::move(rows);
    m_itemMark = mark;
    // A negative mark leaves the preview flags as they are.
    if (mark >= 0)
        MarkPreviewItem(mark);
}

void ScheduleDialogModel::MarkPreviewItem(int row)
{
    ScheduleTimeSlot* slot = SlotOfRow(m_slotMark);
    if (!slot)
        return;
    SortedScheduleEntryArray* list = slot->ZoneList(GetCurrentZoneId());
    if (!list)
        return;
    // Only the entry at row gets the flag; a row out of range clears the flag on every entry of
    // the zone.
    for (int i = 0; i < list->GetSize(); ++i)
        list->ElementAt(i).bPreviewItem = i == row ? 1 : 0;
}

void ScheduleDialogModel::PickContent(const std::string& name, int duration_s, const std::string& typeCode,
                                      const std::string& desc)
{
    m_pickedName = name;
    m_pickedDuration = duration_s;
    m_pickedType = typeCode;
    m_pickedDesc = desc;
}

void ScheduleDialogModel::PickSequence(const std::string& name) { m_pickedName = name; }

// Adding items needs a marked slot; 0 means the add is allowed.
unsigned ScheduleDialogModel::CheckCanAddItem() const { return m_slotMark < 0 ? kIdsSelectSlotFirst : 0; }

unsigned ScheduleDialogModel::AddItem(const DateTime& slotEnd)
{
    if (CheckCanAddItem() != 0)
        return CheckCanAddItem();
    // An item without play time is refused before the zone changes (the next start included).
    std::vector<SequenceItemRow> sequenceItems;
    if (m_source == ItemSource::Content) {
        // An empty content pick skips the play-time check.
        if (!m_pickedName.empty() && !schedulerules::HasPlayTime(m_pickedDuration)) {
            m_refusal = schedulerules::NoPlayTimeMessage(m_pickedName, m_pickedDuration);
            m_pickedName.clear();
            return kMsgNoPlayTime;
        }
    } else {
        // A sequence is checked item by item; the first item without play time refuses the whole
        // sequence and names it in the message.
        sequenceItems = m_data.LoadSequenceItems(m_pickedName);
        for (const SequenceItemRow& item : sequenceItems) {
            if (schedulerules::HasPlayTime(item.duration_s))
                continue;
            m_refusal = schedulerules::NoPlayTimeMessage(item.contentName, item.duration_s,
                                                         "sequence \"" + PrintableText(m_pickedName) + "\"");
            m_pickedName.clear();
            return kMsgNoPlayTime;
        }
    }
    // An empty zone starts at the slot's start; later items follow the tracked next start.
    const DateTime start = m_itemRows.empty() ? m_dtZoneFirstStart : m_dtNextItemStart;
    const int duration = m_pickedDuration;
    const DateTime end = schedulerules::ItemEnd(start, duration, slotEnd);
    m_dtNextItemStart = schedulerules::NextItemStart(end); // also when the item is refused below
    const std::string name = m_pickedName;
    m_pickedName.clear(); // the next Add asks again

    unsigned message = 0;
    if (m_source == ItemSource::Content && !name.empty()) {
        // A start already past the slot end refuses the content, after the pick has been cleared
        // and the next start moved.
        if (start > slotEnd)
            return kIdsItemRangeInvalid;
        m_itemSelection.clear();
        const int row =
            InsertItemRow(static_cast<int>(m_itemRows.size()), {DateTextOf(start), DateTextOf(end), name, m_pickedDesc,
                                                                m_pickedType, std::to_string(duration)});
        // An empty zone id adds the item to the current zone.
        AddItemToSlot(start, end, duration, m_pickedType, name, m_pickedDesc, std::string());
        SetItemSelection({row}, row);
        return message;
    }

    // A sequence: its items laid end to end from the start while there is time left in the slot.
    m_itemSelection.clear();
    DateTime running = start;
    for (const SequenceItemRow& item : sequenceItems) {
        // Once running reaches the slot end, every later item is skipped, since running then stops
        // changing.
        if (!(running < slotEnd))
            continue;
        const DateTime itemEnd = schedulerules::ItemEnd(running, item.duration_s, slotEnd);
        const int row = InsertItemRow(static_cast<int>(m_itemRows.size()),
                                      {DateTextOf(running), DateTextOf(itemEnd), item.contentName, item.contentDesc,
                                       item.typeCode, std::to_string(item.duration_s)});
        AddItemToSlot(running, itemEnd, item.duration_s, item.typeCode, item.contentName, item.contentDesc,
                      std::string());
        // Every added row joins the selection, and the last one added becomes the mark and the
        // preview item.
        m_itemSelection.insert(row);
        m_itemMark = row;
        MarkPreviewItem(row);
        running = schedulerules::NextItemStart(itemEnd);
    }
    // The next start follows the last added item; when no item was added, it is the start itself.
    m_dtNextItemStart = running;
    return message;
}

void ScheduleDialogModel::AddItemToSlot(const DateTime& start, const DateTime& end, int duration_s,
                                        const std::string& typeCode, const std::string& name, const std::string& desc,
                                        const std::string& zoneId)
{
    ContentRecord content;
    // The load's result is not checked; the entry copies whatever the record holds afterwards.
    m_data.LoadContentForDialog(name, typeCode, content);

    ScheduleEntry entry;
    entry.SetRange(start, end);
    entry.iDuration = duration_s;
    entry.strContentType = typeCode;
    entry.strContentName = name;
    entry.CopyContent(content);
    // The description shown on the row goes with the item, so that an edit or another listing of the zone
    // shows it again (no column of the schedule file holds it).
    entry.strContentDesc = desc;
    // A picture with the CheckerBoard transition plays its squares one second each.
    if (entry.strContentType == ContentTypeCode::Picture && entry.iImageEffect == 3)
        entry.iDelay = 1;

    // Without a marked slot, the built entry is dropped.
    ScheduleTimeSlot* slot = SlotOfRow(m_slotMark);
    if (!slot)
        return;
    entry.strKey = m_slotRows[static_cast<size_t>(m_slotMark)].Key();
    const std::string id = zoneId.empty() ? GetCurrentZoneId() : zoneId;
    // The partition id is the zone id's leading number; for example, "2" gives 2.
    entry.iParitionID = ZoneNumberValue(id);
    if (SortedScheduleEntryArray* list = slot->ZoneList(id))
        list->Add(entry);
}

void ScheduleDialogModel::DeleteItemRows(std::vector<int> rows)
{
    // Duplicates are removed and rows are deleted from the highest, so each index still names its
    // row when reached; for example, {2,0,2} deletes 2, then 0.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        DeleteZoneItem(*it);
}

void ScheduleDialogModel::DeleteZoneItem(int row)
{
    if (m_slotMark < 0 || m_itemRows.empty() || row < 0 || row >= static_cast<int>(m_itemRows.size()))
        return;
    ScheduleTimeSlot* slot = SlotOfRow(m_slotMark);
    if (!slot)
        return;
    const std::string zoneId = GetCurrentZoneId();
    m_itemRows.erase(m_itemRows.begin() + row);
    std::set<int> moved;
    for (int r : m_itemSelection)
        if (r != row)
            moved.insert(r > row ? r - 1 : r);
    m_itemSelection = std::move(moved);
    if (m_itemMark == row)
        m_itemMark = -1;
    else if (m_itemMark > row)
        --m_itemMark;

    SortedScheduleEntryArray* list = slot->ZoneList(zoneId);
    // Rows and entries share an index because the rows list the zone's entries in order; when the
    // list is shorter, only the row goes.
    if (!list || row >= list->GetSize())
        return;
    list->RemoveAt(row);
    // The gap stays: the next item starts after the zone's last remaining item.
    m_dtNextItemStart = schedulerules::NextItemStart(slot->GetZoneEndTime(zoneId));
}

// Overwrites the entry at index, re-sorts the zone and relists it only when it is the zone shown.
// It returns false for a missing zone or an index out of range.
bool ScheduleDialogModel::ReplaceZoneItem(const std::string& zoneId, ScheduleTimeSlot& slot, const ScheduleEntry& entry,
                                          int index)
{
    SortedScheduleEntryArray* list = slot.ZoneList(zoneId);
    if (!list || index < 0 || index >= list->GetSize())
        return false;
    list->ElementAt(index).Assign(entry);
    // Sorting can move the edited entry, so index may no longer name it; SelectItemRowByStart
    // finds it again by its start text.
    list->Sort();
    if (SlotOfRow(m_slotMark) == &slot && GetCurrentZoneId() == zoneId) {
        ClearItemRows();
        ShowZoneItems(*list, &slot);
    }
    return true;
}

// Selects the first row whose start text matches exactly; when none does, it returns -1 and
// changes nothing.
int ScheduleDialogModel::SelectItemRowByStart(const std::string& startText)
{
    for (size_t r = 0; r < m_itemRows.size(); ++r)
        if (m_itemRows[r].strStartText == startText) {
            SetItemSelection({static_cast<int>(r)}, static_cast<int>(r));
            return static_cast<int>(r);
        }
    return -1;
}

// ---- Saving ----

void ScheduleDialogModel::GetMasterRange(std::string& startText, std::string& endText) const
{
    startText.clear();
    endText.clear();
    if (m_slotRows.empty())
        return;
    // Rows are sorted by start, so the first row gives the earliest start; when the ranges are
    // apart, the last row's end is also the latest end.
    startText = m_slotRows.front().startText;
    endText = m_slotRows.back().endText;
}

std::string ScheduleDialogModel::StoredName(const std::string& typedName)
{
    // Cuts the typed name to kNameWidth characters; the name check and both writes use the cut
    // name.
    return CutToCharacters(typedName, kNameWidth);
}

bool ScheduleDialogModel::Save(const std::string& typedName, const std::string& desc, bool everyday, unsigned* message)
{
    // A null message pointer writes into a local, so callers may ignore the message.
    unsigned dummy = 0;
    unsigned& msg = message ? *message : dummy;
    msg = 0;
    std::string startText, endText;
    GetMasterRange(startText, endText);
    // The checks run in order: no slots, then an empty name, then an invalid stored name. The
    // first failure sets its message and returns false with nothing written.
    if (startText.empty() || endText.empty()) {
        msg = kIdsScheduleEmpty;
        return false;
    }
    if (typedName.empty()) {
        msg = kIdsNoScheduleName;
        return false;
    }
    const std::string name = StoredName(typedName);
    if (!schedulerules::IsValidScheduleName(name)) {
        msg = kMsgBadScheduleName;
        return false;
    }
    // An existing name writes nothing and still returns true, with message 0.
    if (m_data.DeclinesOverwrite(name))
        return true;
    // The schedule's slots are written before its row in the schedule list.
    m_data.WriteSchedule(name, m_slotMap, everyday);
    m_data.WriteScheduleListRow(name, desc, startText, endText, everyday);
    return true;
}
