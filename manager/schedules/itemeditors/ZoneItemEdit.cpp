/*
 * Edits one zone item of the Schedule dialog and puts it back in place. Each lookup, from the
 * chosen row's type code to the marked item in the marked slot's zone list, returns an empty
 * result when it fails. The editor then runs over values loaded from a copy of the item. Each OK
 * stores the values into a fresh copy and checks its range, and only a range that passes replaces
 * the item in the model.
 */
#include "ZoneItemEdit.h"

#include "ScheduleDialogModel.h"

ZoneItemEditResult EditZoneItem(ScheduleDialogModel& model, int row, const ZoneItemEditorFactory& factory,
                                const DateTime& pickerStart, const DateTime& pickerEnd,
                                const std::function<void(unsigned message)>& refuse)
{
    ZoneItemEditResult result;
    // The chosen row only supplies the type code; the item edited is the marked one.
    if (row < 0 || row >= static_cast<int>(model.ItemRows().size()))
        return result;
    const std::string typeCode = model.ItemRows()[static_cast<size_t>(row)].strTypeText;
    const int itemRow = model.MarkedItem();
    if (itemRow < 0)
        return result;
    ScheduleTimeSlot* slot = model.SlotOfRow(model.MarkedSlot());
    if (!slot)
        return result;
    const std::string zoneId = model.GetCurrentZoneId();
    SortedScheduleEntryArray* list = slot->ZoneList(zoneId);
    if (!list || itemRow >= list->GetSize())
        return result;
    // A copy, so the zone list stays untouched until a range passes.
    ScheduleEntry copy = list->GetAt(itemRow);
    const DateTime oldStart = copy.StartFromParts();
    const DateTime oldEnd = copy.EndFromParts();

    const std::optional<ZoneItemDispatch> dispatch = DispatchZoneItem(typeCode);
    if (!dispatch)
        return result;
    std::unique_ptr<ZoneItemEditor> editor = factory.Create(*dispatch);
    if (!editor)
        return result;
    ZoneItemEditorValues values;
    LoadZoneItemEditor(typeCode, copy, values);
    result.opened = true;
    const ScheduleEntry stored = copy;
    for (;;) {
        if (!editor->Run(values))
            return result;
        // Each attempt starts from the unedited item, while the values keep what was typed for the
        // next Run.
        copy = stored;
        StoreZoneItemEditor(typeCode, values, copy);
        // The old start and end let the check skip the edited item itself.
        result.message = CheckEditedRange(copy.StartFromParts(), copy.EndFromParts(), *slot, oldStart, oldEnd, zoneId,
                                          pickerStart, pickerEnd);
        if (!result.message)
            break;
        if (!refuse)
            return result;
        refuse(result.message);
        result.message = 0;
    }
    // The start text is taken before the replace re-sorts the list, and the row is then found
    // again by that start.
    const std::string newStartText = copy.StartFromParts().ToDateText();
    model.ReplaceZoneItem(zoneId, *slot, copy, itemRow);
    result.changed = true;
    result.selectRow = model.SelectItemRowByStart(newStartText);
    return result;
}
