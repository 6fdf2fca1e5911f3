/*
 * Turns stored start and end moments into the window compared with now: one-off entries keep their
 * stored dates, while every-day entries take now's date with the stored times of day.
 */
#include "TimeWindow.h"

namespace {

DateTime Today(const DateTime& stored, const DateTime& now)
{
    return DateTime::FromParts(now.year, now.month, now.day, stored.hour, stored.minute, stored.second);
}

} // namespace

TimeWindow TimeWindow::Of(const DateTime& storedStart, const DateTime& storedEnd, bool everyDay, const DateTime& now)
{
    if (!everyDay)
        return {storedStart, storedEnd};
    return {Today(storedStart, now), Today(storedEnd, now)};
}

DateTime WindowEnd(const DateTime& storedEnd, bool everyDay, const DateTime& now)
{
    return everyDay ? Today(storedEnd, now) : storedEnd;
}
