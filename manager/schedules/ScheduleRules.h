#pragma once
// The time rules of schedules, in whole seconds: time slots and the items of a zone lie at least one
// second apart; an item ends its duration after its start, cut at the slot end; the next item of a zone
// starts one second after the previous end. And the rule for schedule names, which become file names.
#include "DateTime.h"

#include <cstdint>
#include <string>

namespace schedulerules {

// True when the new range [c, d] lies wholly at least one second before the existing range [a, b]
// starts, or wholly at least one second after it ends. Touching ranges are not apart.
bool RangesApart(const DateTime& a, const DateTime& b, const DateTime& c, const DateTime& d);

// start + duration, cut at the slot end.
DateTime ItemEnd(const DateTime& start, int32_t duration_s, const DateTime& slotEnd);

// Where the next item of a zone starts: one second after the previous end.
DateTime NextItemStart(const DateTime& previousEnd);

// An item plays at least one second. One of 0 seconds starts and ends at once and the next starts a second
// later, so passes of it repeated over a range would fill it with one-second rows. Stored items of 0
// seconds stay readable; they are refused where an item is put into a sequence or a schedule.
bool HasPlayTime(int32_t duration_s);

// The refusal of such an item: its name, where it is (e.g. "zone 2, sequence \"Morning\"", may be empty)
// and its duration.
std::string NoPlayTimeMessage(const std::string& itemName, int32_t duration_s, const std::string& place = {});

// A schedule name may become a file name: not empty, no '/', '\' or control character, not "." or "..".
bool IsValidScheduleName(const std::string& name);

} // namespace schedulerules
