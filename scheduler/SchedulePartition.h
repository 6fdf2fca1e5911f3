#pragma once
// One time slot of the schedule as the scheduler plays it: its window, the twelve zone rectangles and
// topmost flags of its layout, and the items of each zone ordered by their end.
#include "CommandRecord.h"
#include "ContentItem.h"
#include "DateTime.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kZoneCount = 12;

struct SchedulePartition {
    DateTime start;
    DateTime end;
    std::array<ZoneRect, kZoneCount> zoneRects{};
    std::array<int32_t, kZoneCount> topMost{};
    std::string strLayoutName;
    int32_t iNoOfParition = 0; // kept; the time logic does not use it
    bool everyDay = false;
    // zones[n - 1] holds the items of zone n.
    std::array<ContentItemArray, kZoneCount> zones;

    ContentItemArray& Zone(int n) { return zones.at(static_cast<size_t>(n - 1)); }
    const ContentItemArray& Zone(int n) const { return zones.at(static_cast<size_t>(n - 1)); }
};

// The time slots of a schedule, ordered by their end.
using PartitionArray = std::vector<std::unique_ptr<SchedulePartition>>;
