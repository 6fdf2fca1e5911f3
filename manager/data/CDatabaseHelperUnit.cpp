// Display-unit data methods of CDatabaseHelper.
#include "CDatabaseHelper.h"

std::vector<DispUnitListRow> CDatabaseHelper::LoadDispUnitList()
{
    std::vector<DispUnitListRow> rows;
    ado::Connection c = OpenDatabase("computer.dcm");
    ado::Recordset rs(c, "computermst", {}, "dtmodified DESC");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        DispUnitListRow row;
        row.name = rs.GetText("strComputerName");
        row.desc = rs.GetText("strComputerDesc");
        row.ipAddress = UnscrambleText(rs.GetText("strIPAddress")).value_or(std::string());
        for (int i = 0; i < 3; ++i) {
            row.anDesc[i] = rs.GetText("strAnDesc" + std::to_string(i + 1));
            row.anCode[i] = rs.GetText("strAnCode" + std::to_string(i + 1));
        }
        if (const auto modified = rs.GetDate<DateTime>("dtModified"))
            row.modifiedText = modified->ToDateText();
        rows.push_back(std::move(row));
    }
    return rows;
}

bool CDatabaseHelper::DeleteDispUnit(const std::string& name)
{
    if (name.empty())
        return false;
    ado::Connection c = OpenDatabase("computer.dcm");
    ado::Recordset rs(c, "computermst", {{"strcomputername", name}});
    if (rs.RecordCount() > 0)
        rs.Delete();
    return true;
}
