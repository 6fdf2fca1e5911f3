#pragma once
// Writes a schedule database for the tests: a copy of the shipped empty template with the slot and item
// rows given, the columns set the way the manager's writer sets them (empty texts as NULL).
#include "Connection.h"
#include "DateTime.h"
#include "Recordset.h"

#include <map>
#include <string>

class ScheduleFileWriter {
public:
    using Columns = std::map<std::string, ado::Value>;

    // Copies the template to `path` (the file must not exist yet).
    explicit ScheduleFileWriter(const std::string& path);

    // One ScheduleHdr row. Zone n gets the rectangle (10n, 20n, 10n + 300, 20n + 200) and topmost n % 2
    // unless `extra` says otherwise.
    void AddSlot(const DateTime& start, const DateTime& end, bool everyDay, const Columns& extra = {});
    // One scheduledtl row of the slot (start, end) in zone `zone`.
    void AddItem(const DateTime& slotStart, const DateTime& slotEnd, int zone, const DateTime& start,
                 const DateTime& end, const std::string& typeCode, const std::string& name, const Columns& extra = {});

    ado::Connection& Connection() { return m_conn; }

private:
    ado::Connection m_conn;
};

// The template the build generates, from the shipped databases.
std::string ShippedScheduleTemplate();
