/*
 * Reads a stored date text by fixed character positions; a short text gives zeros for the missing
 * fields, and a result that is no valid date becomes the zero date.
 */
#include "ScheduleListRowData.h"

#include "TextRules.h"

DateTime ParseDateTextByPositions(const std::string& text, bool* valid)
{
    auto part = [&](size_t pos, size_t len) { return pos < text.size() ? LeadingDecimal(text.substr(pos, len)) : 0; };
    const DateTime t = DateTime::FromParts(part(0, 4), part(5, 2), part(8, 2), part(11, 2), part(14, 2), part(17, 2));
    const bool ok = t.IsValid();
    if (valid)
        *valid = ok;
    return ok ? t : DateTime();
}
