/*
 * Maps the zone ids "01" to "12" to zone numbers and back, builds slot keys and keeps a slot's
 * six-part start and end in step with its two date members. Zone lists and rectangle columns are
 * reached at index zone number minus one. An unknown id gives a null list or the zero date; a zone
 * number outside 1 to 12 gives an empty rectangle or changes nothing.
 */
#include "ScheduleTimeSlot.h"

int ZoneNumberOfId(const std::string& zoneId)
{
    // Each candidate id is formatted and compared, so only the exact texts match: "1" or " 01"
    // gives 0.
    for (int n = 1; n <= ScheduleTimeSlot::kZoneCount; ++n)
        if (zoneId == ZoneIdOf(n))
            return n;
    return 0;
}

// Single digits get one leading zero: 3 gives "03", 12 gives "12".
std::string ZoneIdOf(int zone) { return (zone < 10 ? "0" : "") + std::to_string(zone); }

std::string SlotKey(const DateTime& start, const DateTime& end) { return start.ToDateText() + end.ToDateText(); }

ScheduleTimeSlot::ScheduleTimeSlot()
{
    for (auto& list : zoneItems)
        list.threshold = 64;
}

SortedScheduleEntryArray* ScheduleTimeSlot::ZoneList(const std::string& zoneId)
{
    const int n = ZoneNumberOfId(zoneId);
    // Zone n is stored at index n - 1. A 0 from an unknown id becomes null instead of an index.
    return n ? &zoneItems[static_cast<size_t>(n - 1)] : nullptr;
}

const SortedScheduleEntryArray* ScheduleTimeSlot::ZoneList(const std::string& zoneId) const
{
    const int n = ZoneNumberOfId(zoneId);
    return n ? &zoneItems[static_cast<size_t>(n - 1)] : nullptr;
}

DateTime ScheduleTimeSlot::GetZoneEndTime(const std::string& zoneId) const
{
    DateTime result; // the zero date
    const SortedScheduleEntryArray* list = ZoneList(zoneId);
    if (!list || list->IsEmpty())
        return result;
    // The lists are ordered by end, so the last element carries the latest end. The comparison
    // keeps the zero date when that end lies before it.
    const DateTime end = list->GetAt(list->GetSize() - 1).EndFromParts();
    if (end.ToSerialSeconds() > result.ToSerialSeconds())
        result = end;
    return result;
}

ZoneRect ScheduleTimeSlot::GetZoneRect(int zone) const
{
    if (zone < 1 || zone > kZoneCount)
        return {};
    const auto i = static_cast<size_t>(zone - 1);
    return {iLeft[i], iTop[i], iRight[i], iBottom[i]};
}

void ScheduleTimeSlot::SetZoneRect(int zone, const ZoneRect& rect)
{
    if (zone < 1 || zone > kZoneCount)
        return;
    const auto i = static_cast<size_t>(zone - 1);
    iLeft[i] = rect.left;
    iTop[i] = rect.top;
    iRight[i] = rect.right;
    iBottom[i] = rect.bottom;
}

DateTime ScheduleTimeSlot::StartFromParts() const
{
    return DateTime::FromParts(iStartYear, iStartMonth, iStartDay, iStartHour, iStartMin, iStartSecond);
}

DateTime ScheduleTimeSlot::EndFromParts() const
{
    return DateTime::FromParts(iEndYear, iEndMonth, iEndDay, iEndHour, iEndMin, iEndSecond);
}

void ScheduleTimeSlot::SetRange(const DateTime& start, const DateTime& end)
{
    iStartYear = start.year;
    iStartMonth = start.month;
    iStartDay = start.day;
    iStartHour = start.hour;
    iStartMin = start.minute;
    iStartSecond = start.second;
    iEndYear = end.year;
    iEndMonth = end.month;
    iEndDay = end.day;
    iEndHour = end.hour;
    iEndMin = end.minute;
    iEndSecond = end.second;
    // The date members are rebuilt from the stored parts, so they equal what StartFromParts and
    // EndFromParts later return.
    dtStartTime = StartFromParts();
    dtEndTime = EndFromParts();
}

// Built from the parts, not from dtStartTime and dtEndTime, so a slot keeps its key even if those
// members are changed directly.
std::string ScheduleTimeSlot::Key() const { return SlotKey(StartFromParts(), EndFromParts()); }
