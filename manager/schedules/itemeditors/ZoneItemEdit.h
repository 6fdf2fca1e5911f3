#pragma once
// The Schedule dialog's Edit of one zone item: finds the marked item of the shown zone, opens the editor
// of its type code, and after OK puts the changed item back when its new range fits the slot and the
// zone's other items.
#include "ZoneItemEditor.h"

#include <functional>

class ScheduleDialogModel;

struct ZoneItemEditResult {
    bool opened = false;  // an editor ran
    bool changed = false; // the item was replaced
    unsigned message = 0; // the refusal to show (61597, 61598), 0 for none
    int selectRow = -1;   // the edited row after the re-sort, -1 when none
};

// `row` is the row the operator chose (its type code picks the editor); the item edited is the marked row
// of the zone-item list, in the marked slot. The pickers are the slot pickers' values at that moment.
// With `refuse`, a refused range is shown through it and the editor opens again with what the operator had
// entered, until a range fits or the editor is cancelled (nothing typed is lost); without it the refusal
// comes back in the result.
ZoneItemEditResult EditZoneItem(ScheduleDialogModel& model, int row, const ZoneItemEditorFactory& factory,
                                const DateTime& pickerStart, const DateTime& pickerEnd,
                                const std::function<void(unsigned message)>& refuse = {});
