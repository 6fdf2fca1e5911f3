/*
 * Applies the schedule time rules by comparing dates as serial seconds. It also builds the refusal
 * text for an item without play time and checks schedule names through the media path's file-name
 * test.
 */
#include "ScheduleRules.h"

#include "MediaPath.h"
#include "TextRules.h"

namespace schedulerules {

bool RangesApart(const DateTime& a, const DateTime& b, const DateTime& c, const DateTime& d)
{
    const int64_t as = a.ToSerialSeconds(), bs = b.ToSerialSeconds();
    const int64_t cs = c.ToSerialSeconds(), ds = d.ToSerialSeconds();
    // A strict difference is at least one second, because all times are whole seconds. Example:
    // with a at 10:00:00, an end d of 09:59:59 is apart, but 10:00:00 is not.
    const bool before = as - cs > 0 && as - ds > 0;
    const bool after = cs - bs > 0 && ds - bs > 0;
    return before || after;
}

DateTime ItemEnd(const DateTime& start, int32_t duration_s, const DateTime& slotEnd)
{
    const DateTime end = start.AddSeconds(duration_s);
    // An end exactly at the slot end is kept; only an end past it is replaced.
    return end.ToSerialSeconds() > slotEnd.ToSerialSeconds() ? slotEnd : end;
}

DateTime NextItemStart(const DateTime& previousEnd) { return previousEnd.AddSeconds(1); }

bool HasPlayTime(int32_t duration_s) { return duration_s >= 1; }

std::string NoPlayTimeMessage(const std::string& itemName, int32_t duration_s, const std::string& place)
{
    // Both 1 and -1 take the singular word, so 0 reads "lasts 0 seconds".
    return "The item \"" + PrintableText(itemName) + "\"" + (place.empty() ? "" : " (" + place + ")") + " lasts " +
           std::to_string(duration_s) + (duration_s == 1 || duration_s == -1 ? " second" : " seconds") +
           " and cannot be scheduled: an item needs a duration of at least 1 second.";
}

bool IsValidScheduleName(const std::string& name) { return mediapath::IsSafeFileName(name); }

} // namespace schedulerules
