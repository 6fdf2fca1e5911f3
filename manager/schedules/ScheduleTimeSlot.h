#pragma once
// One time slot of a schedule: its range, the twelve zone rectangles and topmost flags of its layout,
// and twelve zone lists of items ordered by their end. Zone n is zoneItems[n-1]; the rectangle columns
// iL<n>Left .. iL<n>Bottom are iLeft[n-1] .. iBottom[n-1], bTopMost<n> is bTopMost[n-1].
#include "DateTime.h"
#include "ScheduleEntry.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class ScheduleTimeSlot {
public:
    static constexpr int kZoneCount = 12;

    ScheduleTimeSlot();
    virtual ~ScheduleTimeSlot() = default;
    ScheduleTimeSlot(const ScheduleTimeSlot&) = default;
    ScheduleTimeSlot& operator=(const ScheduleTimeSlot&) = default;

    // The end of the last item of the zone (from its six end parts), or the zero date when the zone
    // list is empty or the id is not one of "01" .. "12".
    DateTime GetZoneEndTime(const std::string& zoneId) const;

    // The zone list of an id "01" .. "12", or null for any other text.
    SortedScheduleEntryArray* ZoneList(const std::string& zoneId);
    const SortedScheduleEntryArray* ZoneList(const std::string& zoneId) const;
    // Zone n (1 .. 12), as a rectangle in layout pixels.
    ZoneRect GetZoneRect(int zone) const;
    void SetZoneRect(int zone, const ZoneRect& rect);

    DateTime StartFromParts() const;
    DateTime EndFromParts() const;
    // Sets the six parts and the date member of each end.
    void SetRange(const DateTime& start, const DateTime& end);
    // The slot key: the date text of the start followed by that of the end.
    std::string Key() const;

    DateTime dtStartTime;
    DateTime dtEndTime;
    int32_t iStartYear = 0, iStartMonth = 0, iStartDay = 0, iStartHour = 0, iStartMin = 0, iStartSecond = 0;
    int32_t iEndYear = 0, iEndMonth = 0, iEndDay = 0, iEndHour = 0, iEndMin = 0, iEndSecond = 0;
    std::array<int32_t, kZoneCount> iLeft{};
    std::array<int32_t, kZoneCount> iTop{};
    std::array<int32_t, kZoneCount> iRight{};
    std::array<int32_t, kZoneCount> iBottom{};
    std::array<int32_t, kZoneCount> bTopMost{};
    std::string strLayoutName;
    int32_t iNoOfParition = 0;
    std::string strLayoutPicture;
    std::string strUserName;
    int32_t bEveryday = 0;
    std::array<SortedScheduleEntryArray, kZoneCount> zoneItems;
};

// The slots of a schedule by their slot key; the map owns them.
using ScheduleSlotMap = std::map<std::string, std::unique_ptr<ScheduleTimeSlot>>;

// The zone number of an id "01" .. "12", or 0 for any other text.
int ZoneNumberOfId(const std::string& zoneId);
// "01" .. "12" for zones 1 .. 12.
std::string ZoneIdOf(int zone);

// The slot key of a range: the date text of the start followed directly by that of the end.
std::string SlotKey(const DateTime& start, const DateTime& end);
