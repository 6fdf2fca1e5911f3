/*
 * Adapts the model's data interface to CDatabaseHelper: each method builds a fresh helper, makes
 * one call and turns the result into the model's types. Layout zone edges become slot rectangles,
 * and sequence entries become SequenceItemRow values.
 */
#include "ScheduleDialogDatabase.h"

#include "CDatabaseHelper.h"

void ScheduleDialogDatabase::LoadLayoutForSchedule(const std::string& layoutName, ScheduleTimeSlot& slot)
{
    LayoutZonesForSchedule zones;
    // When the layout can't be loaded, the slot keeps its zones, topmost flags and partition count
    // unchanged.
    if (!CDatabaseHelper().LoadLayoutForSchedule(layoutName, zones))
        return;
    // Zones are numbered from 1 while the arrays start at 0, so zone n reads index n-1; for
    // example, zone 3 takes zones[2] and bTopMost[2].
    for (int n = 1; n <= ScheduleTimeSlot::kZoneCount; ++n) {
        const LayoutZoneEdges& z = zones.zones[static_cast<size_t>(n - 1)];
        slot.SetZoneRect(n, {z.left, z.top, z.right, z.bottom});
        slot.bTopMost[static_cast<size_t>(n - 1)] = zones.bTopMost[static_cast<size_t>(n - 1)];
    }
    slot.iNoOfParition = zones.iNoOfParition;
}

std::string ScheduleDialogDatabase::LayoutPicturePath(const std::string& layoutName) const
{
    return CDatabaseHelper().LayoutPicturePath(layoutName);
}

bool ScheduleDialogDatabase::LoadContentForDialog(const std::string& name, const std::string& typeCode,
                                                  ContentRecord& record)
{
    return CDatabaseHelper().LoadContentForDialog(name, typeCode, record) != 0;
}

std::vector<SequenceItemRow> ScheduleDialogDatabase::LoadSequenceItems(const std::string& sequenceName)
{
    std::vector<SequenceItemRow> rows;
    for (const SequenceItemEntry& e : CDatabaseHelper().LoadSequenceItemsForSchedule(sequenceName))
        rows.push_back({e.contentName, e.contentDesc, e.typeCode, e.duration_s});
    return rows;
}

bool ScheduleDialogDatabase::DeclinesOverwrite(const std::string& name)
{
    // True when a schedule of this name already exists; the model's Save then skips both writes
    // and still reports success.
    return CDatabaseHelper().ScheduleNameExists(name) != 0;
}

void ScheduleDialogDatabase::WriteSchedule(const std::string& name, const ScheduleSlotMap& slotMap, bool everyday)
{
    CDatabaseHelper().WriteScheduleHeaders(name, slotMap, everyday);
}

void ScheduleDialogDatabase::WriteScheduleListRow(const std::string& name, const std::string& desc,
                                                  const std::string& startText, const std::string& endText,
                                                  bool everyday)
{
    CDatabaseHelper().SaveScheduleListRow(name, desc, startText, endText, everyday);
}
