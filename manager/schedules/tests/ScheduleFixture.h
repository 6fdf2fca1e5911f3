/*
 * Tests inherit a TempBaseFolder, a ScriptedPrompt and a FakeClock set to 2026-03-01 10:00:00, and
 * reach the database code through Helper(), which builds a new CDatabaseHelper over those three on
 * each call. Open and SchedulePath point straight at files under the base folder, so tests can
 * check raw rows and files beside what the helper reports. Slot and AddItem assemble in-memory
 * slots and zone items dated on the clock's day.
 */
#pragma once
// A base folder with fresh databases, a scripted prompt and a fixed clock, and builders of schedules.
#include "CDatabaseHelper.h"
#include "Connection.h"
#include "Prompt.h"
#include "TempBaseFolder.h"

#include <gtest/gtest.h>

struct ScheduleFixture : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt;
    FakeClock clock{DateTime::FromParts(2026, 3, 1, 10, 0, 0)};
    // The context holds raw pointers to the fixture's prompt and clock, so neither it nor a helper
    // made from it may outlive the fixture.
    DataContext Ctx() { return DataContext{base.Str(), &prompt, &clock}; }
    CDatabaseHelper Helper() { return CDatabaseHelper(Ctx()); }

    ado::Connection Open(const std::string& file) { return ado::Connection(base.Database(file).string()); }
    // A schedule named "Gone" is kept at schedule/Gone.dcm under the base folder; the list tests
    // check this path.
    std::string SchedulePath(const std::string& name) { return base.Database("schedule/" + name + ".dcm").string(); }

    // Uses the clock's day, so slot keys, list dates and the modified time all fall on 2026-03-01.
    static DateTime T(int h, int m, int s) { return DateTime::FromParts(2026, 3, 1, h, m, s); }

    static std::unique_ptr<ScheduleTimeSlot> Slot(const DateTime& start, const DateTime& end, const std::string& layout,
                                                  int zones)
    {
        auto s = std::make_unique<ScheduleTimeSlot>();
        s->SetRange(start, end);
        s->strLayoutName = layout;
        // All twelve zone rects are set whatever the zone count; zone 3, for example, gets {3,
        // 103, 203, 303}.
        s->iNoOfParition = zones;
        for (int z = 1; z <= 12; ++z)
            s->SetZoneRect(z, {z, 100 + z, 200 + z, 300 + z});
        return s;
    }

    // An item of the slot's zone from start for duration seconds.
    static ScheduleEntry& AddItem(ScheduleTimeSlot& slot, int zone, const std::string& type, const std::string& name,
                                  const DateTime& start, int duration)
    {
        ScheduleEntry e;
        // The end is start plus duration: 08:00:31 with 30 seconds ends at 08:01:01.
        e.SetRange(start, start.AddSeconds(duration));
        e.iDuration = duration;
        e.strContentType = type;
        e.strTypeCode = type;
        e.strContentName = name;
        e.iParitionID = zone;
        // Taking the slot's key needs the slot's range to be set first, as Slot does.
        e.strKey = slot.Key();
        auto& list = slot.zoneItems[static_cast<size_t>(zone - 1)];
        list.Add(e);
        // Returns the element held in the zone list rather than the local e, so the caller's edits
        // land in the slot.
        return list.ElementAt(list.GetSize() - 1);
    }
};
