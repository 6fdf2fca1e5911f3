#pragma once
// One row of `layoutmst` (layout.dcm): a layout of at most twelve zones on a screen of its own size.
// Zone n is index n-1 of the arrays; a zone that is not defined has four zero edges and no topmost flag.
#include <array>
#include <cstdint>
#include <string>

struct LayoutZoneEdges {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    friend bool operator==(const LayoutZoneEdges&, const LayoutZoneEdges&) = default;
};

struct LayoutRecord {
    static constexpr int kZoneCount = 12;
    static constexpr size_t kNameWidth = 50;      // strLayoutName
    static constexpr size_t kZoneOrderWidth = 24; // strSeq

    std::string strLayoutName;
    // The ZoneOrderString: the two-digit numbers of the zones in drawing order, the lowest zone first.
    std::string strSeq;
    int32_t iScreenWidth = 1024;
    int32_t iScreenHeight = 768;
    int32_t iNoOfParition = 0;
    std::array<LayoutZoneEdges, kZoneCount> zones{};
    std::array<int32_t, kZoneCount> bTopMost{};

    friend bool operator==(const LayoutRecord&, const LayoutRecord&) = default;
};

// What a schedule's time slot takes from a layout: the zone edges in the layout's pixels, the zone
// count and the topmost flags (not the zone order or the screen size).
struct LayoutZonesForSchedule {
    std::array<LayoutZoneEdges, LayoutRecord::kZoneCount> zones{};
    int32_t iNoOfParition = 0;
    std::array<int32_t, LayoutRecord::kZoneCount> bTopMost{};
};

// One seqdtl row as the schedule dialog lays it into a zone.
struct SequenceItemEntry {
    std::string contentName;
    std::string contentDesc;
    std::string typeCode;
    int32_t duration_s = 0;
    friend bool operator==(const SequenceItemEntry&, const SequenceItemEntry&) = default;
};
