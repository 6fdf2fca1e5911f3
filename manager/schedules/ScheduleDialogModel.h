#pragma once
// The rules of the Schedule dialog without widgets: the time slots and their list, the layout chosen
// for the next slot, the zone selector, the zone items of the shown slot and zone with their times,
// the preview marks, and the checks of saving. The dialog only mirrors this state into its controls
// and hands the operator's actions to it; tests drive it directly.
//
// All times are whole seconds. Two slots must lie at least one second apart; the items of a zone follow
// one another one second apart, each its duration long and cut at the slot end.
#include "ContentRecord.h"
#include "DateTime.h"
#include "ScheduleTimeSlot.h"

#include <set>
#include <string>
#include <vector>

// One row of the time-slot list: the slot's start and end date texts (together its key) and its layout.
struct SlotListRow {
    std::string startText;
    std::string endText;
    std::string layoutName;
    std::string Key() const { return startText + endText; }
    friend bool operator==(const SlotListRow&, const SlotListRow&) = default;
};

// One row of the zone-item list.
struct ZoneItemRowData {
    std::string strStartText;
    std::string strEndText;
    std::string strNameText;
    std::string strDescText;
    std::string strTypeText; // content type code; not shown
    std::string strDurationText;
    friend bool operator==(const ZoneItemRowData&, const ZoneItemRowData&) = default;
};

// One item of a stored sequence, in the sequence's order.
struct SequenceItemRow {
    std::string contentName;
    std::string contentDesc;
    std::string typeCode;
    int duration_s = 0;
};

// What the dialog reads and writes in the databases.
class ScheduleDialogData {
public:
    virtual ~ScheduleDialogData() = default;
    // Fills the slot's 48 zone edges, its zone count and its twelve topmost flags from the layout row of
    // that name; changes nothing when there is no such row.
    virtual void LoadLayoutForSchedule(const std::string& layoutName, ScheduleTimeSlot& slot) = 0;
    // "<base>/database/photo/<layout>.bmp".
    virtual std::string LayoutPicturePath(const std::string& layoutName) const = 0;
    // The content row of a name and type code into the record; false, record untouched, when none.
    virtual bool LoadContentForDialog(const std::string& name, const std::string& typeCode, ContentRecord& record) = 0;
    // The items of a stored sequence in their order; none for an unknown name.
    virtual std::vector<SequenceItemRow> LoadSequenceItems(const std::string& sequenceName) = 0;
    // Asks before a schedule of that name is overwritten: true when one exists and the operator declines.
    virtual bool DeclinesOverwrite(const std::string& name) = 0;
    // Writes the schedule's own file anew from the template with every slot and item.
    virtual void WriteSchedule(const std::string& name, const ScheduleSlotMap& slotMap, bool everyday) = 0;
    // Writes or updates the schedule's row in the schedule list (status "S").
    virtual void WriteScheduleListRow(const std::string& name, const std::string& desc, const std::string& startText,
                                      const std::string& endText, bool everyday) = 0;
};

class ScheduleDialogModel {
public:
    // The string-table messages of the rules (0: no message).
    static constexpr unsigned kIdsRangeNotValid = 61551;      // "Start Time and End Time not valid"
    static constexpr unsigned kIdsOverlap = 61552;            // "start time or end time overlap!"
    static constexpr unsigned kIdsSelectSlotFirst = 61550;    // "Please select schedule start time and end time first!"
    static constexpr unsigned kIdsItemRangeInvalid = 61589;   // "The Range of time is invalid!"
    static constexpr unsigned kIdsScheduleEmpty = 61640;      // "The Schedule cannot empty!"
    static constexpr unsigned kIdsNoScheduleName = 61482;     // "Please input schedule name!"
    static constexpr unsigned kIdsSelectContentFirst = 61553; // "Please select content first!"
    static constexpr unsigned kIdsDeleteOneItem = 61480;      // "Are you sure you want to delete one item?"
    static constexpr unsigned kIdsDeleteItems = 61639;        // "Are you sure you want to delete these items?"
    // Not from the string table: a name that cannot be a file name is refused before anything is written.
    static constexpr unsigned kMsgBadScheduleName = 1;
    static constexpr unsigned kIdsBadScheduleName = 62002; // a name that cannot be a file name
    // Not from the string table: an item that lasts less than a second; its text is RefusalText().
    static constexpr unsigned kMsgNoPlayTime = 2;
    static constexpr size_t kNameWidth = 50;

    explicit ScheduleDialogModel(ScheduleDialogData& data);

    // ---- Time slots ----
    const std::vector<SlotListRow>& SlotRows() const { return m_slotRows; }
    const ScheduleSlotMap& SlotMap() const { return m_slotMap; }
    ScheduleSlotMap& SlotMap() { return m_slotMap; }
    // The slot of a list row; null when the row or its key is unknown.
    ScheduleTimeSlot* SlotOfRow(int row);
    const ScheduleTimeSlot* SlotOfRow(int row) const;

    // A schedule opened for editing: takes its slots and lists them, each item without a description
    // taking its content's from the library; returns the daily flag of the slot listed last (false for none).
    bool LoadSlots(ScheduleSlotMap slotMap);

    // Invalid when the hour, minute and second of both ends are all zero, or the start is after the end.
    static bool IsSlotRangeValid(const DateTime& start, const DateTime& end);

    // The layout chosen for the next slot or for a layout change (the layout label and its zone count).
    void ChooseLayout(const std::string& name, int zoneCount);
    const std::string& LayoutName() const { return m_layoutName; }
    int ChosenZoneCount() const { return m_zoneCount; }
    // The operator changed a slot picker: the layout label empties and Edit hides.
    void OnSlotTimeChange();
    bool EditVisible() const { return m_editVisible; }

    // Adds a slot of the chosen layout: 61552 when it is not at least one second apart from every slot,
    // otherwise 0 with the new row (placed in start order) marked, selected alone and shown.
    unsigned AddSlot(const DateTime& start, const DateTime& end, int* rowOut = nullptr);
    // Deletes the rows (each once, whatever the order given) with their slots; empties the item list
    // and the layout label.
    void DeleteSlotRows(std::vector<int> rows);
    // Gives the marked slot the chosen layout: zones beyond its zone count lose their items, the others
    // keep theirs; the zone selector is refilled and the first zone shown. False when no slot is marked.
    bool ChangeMarkedSlotLayout();
    // Shows the slot of a row: layout label, zone selector from its zones, the items of the current zone.
    // False (nothing changed but the Edit button) when the row has no slot.
    bool ShowSlot(int row);
    int MarkedSlot() const { return m_slotMark; }
    const std::set<int>& SelectedSlots() const { return m_slotSelection; }
    void SetSlotSelection(std::set<int> rows) { m_slotSelection = std::move(rows); }
    // The shown slot's range (what the dialog puts into its pickers); the zero date before any.
    DateTime ShownSlotStart() const { return m_dtSlotStart; }

    // ---- Zone selector ----
    // The entries "01" .. up to the shown slot's zone count.
    const std::vector<std::string>& ZoneEntries() const { return m_zoneEntries; }
    // The selected entry, "" when none.
    const std::string& ZoneSelection() const { return m_zoneSelection; }
    // The selected entry, or "1" when none is selected (which selects no zone list).
    std::string GetCurrentZoneId() const;
    // The operator picked a zone: the item list shows that zone of the marked slot.
    void SelectZone(const std::string& zoneId);

    // ---- Zone items of the shown slot and zone ----
    const std::vector<ZoneItemRowData>& ItemRows() const { return m_itemRows; }
    const std::set<int>& SelectedItems() const { return m_itemSelection; }
    int MarkedItem() const { return m_itemMark; }
    // The operator selected rows; the row notified last becomes the zone's preview item.
    void SetItemSelection(std::set<int> rows, int mark);
    // The entry of the row gets the preview mark, every other entry of the zone loses it.
    void MarkPreviewItem(int row);

    // What the next Add puts into the zone: a content item, or a stored sequence.
    enum class ItemSource { Content, Sequence };
    void SetItemSource(ItemSource source) { m_source = source; }
    ItemSource Source() const { return m_source; }
    // The name chosen in the content or sequence picker (the hidden label); empty between Adds.
    const std::string& PickedName() const { return m_pickedName; }
    void PickContent(const std::string& name, int duration_s, const std::string& typeCode, const std::string& desc);
    void PickSequence(const std::string& name);
    bool HasPick() const { return !m_pickedName.empty(); }

    // Before an Add: 61550 when no slot row is marked, else 0.
    unsigned CheckCanAddItem() const;
    // Adds the picked content item (or the picked sequence's items) to the current zone of the marked
    // slot, after the zone's last item or at the slot start for an empty zone, cut at `slotEnd` (the end
    // picker's value). Returns 61589 when a content item would start after the slot end, kMsgNoPlayTime
    // (nothing added, the zone as it was) when the item or an item of the sequence lasts less than a
    // second, else 0. The pick is cleared either way.
    unsigned AddItem(const DateTime& slotEnd);
    // The text of the last kMsgNoPlayTime: the item, its sequence and its duration.
    const std::string& RefusalText() const { return m_refusal; }
    // Deletes the rows (each once) with their entries; the next item still starts after the zone's last.
    void DeleteItemRows(std::vector<int> rows);
    DateTime NextItemStart() const { return m_dtNextItemStart; }
    // An edited item back into its zone: the entry replaces the list element at the index, the list is
    // sorted again and the rows of the shown zone rebuilt. False when the zone or index is unknown.
    bool ReplaceZoneItem(const std::string& zoneId, ScheduleTimeSlot& slot, const ScheduleEntry& entry, int index);
    // Selects alone and marks the row whose start text is the text; its index, or -1 when none.
    int SelectItemRowByStart(const std::string& startText);
    DateTime ZoneFirstStart() const { return m_dtZoneFirstStart; }

    // ---- Saving ----
    // The start text of the first slot row and the end text of the last; empty texts for no rows.
    void GetMasterRange(std::string& startText, std::string& endText) const;
    // The stored name: the typed name cut to 50 characters.
    static std::string StoredName(const std::string& typedName);
    // Writes the schedule: 61640 without slots, 61482 without a name, kMsgBadScheduleName for a name that
    // cannot be a file name (nothing written in those cases, result false). True when it may close:
    // written, or the operator declined to overwrite (nothing written).
    bool Save(const std::string& typedName, const std::string& desc, bool everyday, unsigned* message);

private:
    int InsertSlotRow(const SlotListRow& row);
    void FillZoneCombo(const ScheduleTimeSlot& slot);
    void ClearItemRows();
    void DescribeLoadedItems(ScheduleSlotMap& slotMap);
    void ShowZoneItems(SortedScheduleEntryArray& list, ScheduleTimeSlot* slot);
    int InsertItemRow(int index, const ZoneItemRowData& row);
    void AddItemToSlot(const DateTime& start, const DateTime& end, int duration_s, const std::string& typeCode,
                       const std::string& name, const std::string& desc, const std::string& zoneId);
    void DeleteZoneItem(int row);

    ScheduleDialogData& m_data;
    ScheduleSlotMap m_slotMap;
    std::vector<SlotListRow> m_slotRows;
    std::set<int> m_slotSelection;
    int m_slotMark = -1;
    bool m_editVisible = true;

    std::string m_layoutName;
    int m_zoneCount = 0;

    std::vector<std::string> m_zoneEntries;
    std::string m_zoneSelection;

    std::vector<ZoneItemRowData> m_itemRows;
    std::set<int> m_itemSelection;
    int m_itemMark = -1;

    ItemSource m_source = ItemSource::Content;
    std::string m_pickedName;
    int m_pickedDuration = 0;
    std::string m_pickedType;
    std::string m_pickedDesc;

    DateTime m_dtSlotStart{};
    DateTime m_dtZoneFirstStart{};
    DateTime m_dtNextItemStart{};
    std::string m_refusal;
};
