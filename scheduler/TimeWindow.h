#pragma once
// The window of a time slot or an item: from its stored start to its stored end, or, for an every-day
// schedule, today's date with the stored times of day. Both ends belong to the window.
#include "DateTime.h"

struct TimeWindow {
    DateTime start;
    DateTime end;

    static TimeWindow Of(const DateTime& storedStart, const DateTime& storedEnd, bool everyDay, const DateTime& now);
    bool Contains(const DateTime& moment) const { return start <= moment && moment <= end; }
    bool IsValid() const { return start.IsValid() && end.IsValid(); }
};

// The end of an entry as the start index is chosen by it (every-day: today with the stored time of day).
DateTime WindowEnd(const DateTime& storedEnd, bool everyDay, const DateTime& now);
