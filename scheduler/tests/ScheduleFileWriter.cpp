/*
 * Builds a test schedule database. The constructor copies the shipped empty template to a new path
 * and opens a connection on the copy. AddSlot adds one ScheduleHdr row and AddItem adds one
 * scheduledtl row. Each of them opens a recordset on its table, adds a row, fills every column
 * with a fixed default, then applies the caller's `extra` columns and commits with Update. Because
 * `extra` comes last, a test can override any default, or set it to NULL with an empty ado::Value.
 */
#include "ScheduleFileWriter.h"

#include "TempBaseFolder.h"

#include <filesystem>

namespace {

// Writes the six date parts into columns named prefix plus part, e.g. prefix "iStart" gives
// "iStartYear" through "iStartSecond".
void SetParts(ado::Recordset& rs, const char* prefix, const DateTime& t)
{
    const std::string p = prefix;
    rs.SetValue(p + "Year", t.year);
    rs.SetValue(p + "Month", t.month);
    rs.SetValue(p + "Day", t.day);
    rs.SetValue(p + "Hour", t.hour);
    rs.SetValue(p + "Min", t.minute);
    rs.SetValue(p + "Second", t.second);
}

// std::filesystem::copy_file with default options throws if `path` already exists, so each writer
// needs a fresh file name. The path is returned so the copy can run inside the member initializer.
std::string CopyTemplate(const std::string& path)
{
    std::filesystem::copy_file(ShippedScheduleTemplate(), path);
    return path;
}

} // namespace

std::string ShippedScheduleTemplate() { return (TempBaseFolder::ShippedDatabases() / "schedule.dcm").string(); }

// The copy must finish before m_conn opens the file, which is why it runs inside m_conn's
// initializer.
ScheduleFileWriter::ScheduleFileWriter(const std::string& path) : m_conn(CopyTemplate(path)) {}

void ScheduleFileWriter::AddSlot(const DateTime& start, const DateTime& end, bool everyDay, const Columns& extra)
{
    ado::Recordset rs(m_conn, "ScheduleHdr");
    rs.AddNew();
    rs.SetValue("bEveryday", everyDay);
    rs.SetValue("strStartTime", start.ToKey14());
    rs.SetValue("strEndTime", end.ToKey14());
    rs.SetValue("dtStartTime", start);
    rs.SetValue("dtEndTime", end);
    SetParts(rs, "iStart", start);
    SetParts(rs, "iEnd", end);
    rs.SetValue("strLayoutName", "Layout");
    rs.SetValue("iNoOfParition", 12);
    // Zone n gets the rectangle (10n, 20n, 10n + 300, 20n + 200), so zone 3 is (30, 60, 330, 260).
    // Its topmost flag is set only for odd n.
    for (int n = 1; n <= 12; ++n) {
        const std::string z = std::to_string(n);
        rs.SetValue("iL" + z + "Left", 10 * n);
        rs.SetValue("iL" + z + "Top", 20 * n);
        rs.SetValue("iL" + z + "Right", 10 * n + 300);
        rs.SetValue("iL" + z + "Bottom", 20 * n + 200);
        rs.SetValue("bTopMost" + z, n % 2 == 1);
    }
    // Applied after the defaults, so any column named in `extra` replaces the value set above.
    for (const auto& [column, value] : extra)
        rs.SetValue(column, value);
    rs.Update();
}

void ScheduleFileWriter::AddItem(const DateTime& slotStart, const DateTime& slotEnd, int zone, const DateTime& start,
                                 const DateTime& end, const std::string& typeCode, const std::string& name,
                                 const Columns& extra)
{
    ado::Recordset rs(m_conn, "scheduledtl");
    rs.AddNew();
    // The two date texts are joined with no separator, e.g. "2009/05/01 08:00:002009/05/01
    // 11:59:59".
    rs.SetValue("strKey", slotStart.ToDateText() + slotEnd.ToDateText());
    rs.SetValue("strStartTime", start.ToKey14());
    rs.SetValue("strEndTime", end.ToKey14());
    rs.SetValue("dtStartTime", start);
    rs.SetValue("dtEndTime", end);
    SetParts(rs, "iStart", start);
    SetParts(rs, "iEnd", end);
    rs.SetValue("iParitionID", zone);
    rs.SetValue("strContentType", typeCode);
    rs.SetValue("strTypeCode", typeCode);
    rs.SetValue("strContentName", name);
    // Length in whole seconds, e.g. 08:00:00 to 08:59:59 gives 3599.
    rs.SetValue("iDuration", static_cast<int>(start.SecondsTo(end)));
    // Colours are nine-digit texts, three digits per channel: "255255255" reads back as Rgb{255,
    // 255, 255}.
    rs.SetValue("strFgColor", "255255255");
    rs.SetValue("strBgColor", "000000000");
    rs.SetValue("strPreColor", "000000000");
    rs.SetValue("strCurrColor", "000000000");
    for (const auto& [column, value] : extra)
        rs.SetValue(column, value);
    rs.Update();
}
