// Display-unit and analysis-code data methods of CDatabaseHelper.
#include "CDatabaseHelper.h"

#include "CommandCodes.h"
#include "ShortRecords.h"
#include "UnitCommandClient.h"

namespace {

// Widths that values are cut to before a save: names, descriptions, analysis codes and code
// descriptions.
constexpr size_t kNameWidth = 50;
constexpr size_t kDescWidth = 255;
constexpr size_t kCodeWidth = 15;
constexpr size_t kCodeDescWidth = 100;

// An address stored scrambled; an empty address stays empty (NULL).
ado::Value ScrambledOrNull(const std::string& address)
{
    return ado::Value::TextOrNull(CDatabaseHelper::ScrambleText(address).value_or(std::string()));
}

// Reads a scrambled column back as plain text; an empty string stands in when UnscrambleText
// yields no value.
std::string Unscrambled(const ado::Recordset& rs, const std::string& column)
{
    return CDatabaseHelper::UnscrambleText(rs.GetText(column)).value_or(std::string());
}

// Fills the list item's texts in a fixed layout: 0 the unit name, 1 the unscrambled FTP address, 2
// to 4 the analysis descriptions 1 to 3.
UnitListItem ReadUnitListItem(const ado::Recordset& rs)
{
    UnitListItem item;
    item.texts[0] = rs.GetText("strComputerName");
    item.texts[1] = Unscrambled(rs, "strFTPAddress");
    for (int i = 0; i < 3; ++i)
        item.texts[2 + i] = rs.GetText("strAnDesc" + std::to_string(i + 1));
    return item;
}

// Deletes the first row whose key column holds the key. False for an empty key (nothing opened).
bool DeleteFirstRow(ado::Connection c, const char* table, const char* keyColumn, const std::string& key)
{
    // Only the first matching row is deleted, and true is returned whether or not a row was found;
    // both callers reject an empty key before calling.
    ado::Recordset rs(c, table, {{keyColumn, key}});
    if (rs.RecordCount() > 0)
        rs.Delete();
    return true;
}

} // namespace

// Loads every unit, newest dtModified first, with the IP address unscrambled and the three
// analysis code and description pairs.
std::vector<DispUnitListRow> CDatabaseHelper::LoadDispUnitList()
{
    std::vector<DispUnitListRow> rows;
    ado::Connection c = OpenDatabase("computer.dcm");
    ado::Recordset rs(c, "computermst", {}, "dtmodified DESC");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        DispUnitListRow row;
        row.name = rs.GetText("strComputerName");
        row.desc = rs.GetText("strComputerDesc");
        row.ipAddress = Unscrambled(rs, "strIPAddress");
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
    return !name.empty() && DeleteFirstRow(OpenDatabase("computer.dcm"), "computermst", "strcomputername", name);
}

bool CDatabaseHelper::DeleteDispUnitAt(const std::string& name, const std::string& address)
{
    if (name.empty() || address.empty())
        return false;
    ado::Connection c = OpenDatabase("computer.dcm");
    // A name can match several rows; the first whose IP or FTP address equals the given address is
    // deleted, the rest are kept, and false means none matched.
    for (ado::Recordset rs(c, "computermst", {{"strcomputername", name}}); !rs.IsEOF(); rs.MoveNext()) {
        if (Unscrambled(rs, "strIPAddress") == address || Unscrambled(rs, "strFTPAddress") == address) {
            rs.Delete();
            return true;
        }
    }
    return false;
}

bool CDatabaseHelper::SaveDispUnit(const DispUnitValues& unit)
{
    ado::Connection c = OpenDatabase("computer.dcm");
    {
        // Any row already holding the new name that is not the unit being edited blocks the save:
        // renaming A to B while B exists shows the prompt and returns false, while saving A under
        // its own name passes.
        ado::Recordset taken(c, "computermst", {{"strcomputername", unit.name}});
        for (; !taken.IsEOF(); taken.MoveNext()) {
            if (taken.GetText("strComputerName") != unit.oldName) {
                Ask().Show("Record already exist", PromptButtons::Ok);
                return false;
            }
        }
    }
    ado::Recordset rs(c, "computermst", {{"strcomputername", unit.oldName}});
    if (rs.IsEOF())
        return true; // removed meanwhile: nothing to save
    // Every column is rewritten from the edited values, each cut to its width, with both addresses
    // stored scrambled.
    rs.SetValue("strComputerName", ado::Value::TextOrNull(CutText(unit.name, kNameWidth)));
    rs.SetValue("strComputerDesc", CutOrNull(unit.desc, kDescWidth));
    rs.SetValue("strIPAddress", ScrambledOrNull(unit.ipAddress));
    rs.SetValue("strFTPAddress", ScrambledOrNull(unit.ftpAddress));
    for (int i = 0; i < 3; ++i) {
        rs.SetValue("strAnCode" + std::to_string(i + 1), CutOrNull(unit.anCode[i], kCodeWidth));
        rs.SetValue("strAnDesc" + std::to_string(i + 1), CutOrNull(unit.anDesc[i], kCodeDescWidth));
    }
    rs.SetValue("dtModified", Now());
    rs.Update();
    return true;
}

bool CDatabaseHelper::RegisterDispUnit(const std::string& name, const std::string& desc, const std::string& address,
                                       uint16_t port)
{
    ado::Connection c = OpenDatabase("computer.dcm");
    ado::Recordset rs(c, "computermst", {{"strcomputername", name}});
    // known is decided before the reply is sent, so the unit hears CMD_UNIT_KNOWN for an existing
    // name and CMD_UNIT_ADDED for a new one.
    const bool known = !rs.IsEOF();
    {
        // The answer goes first; a unit that cannot be reached is registered all the same.
        UnitCommandClient client;
        if (client.Connect(address, port))
            client.SendShortRecord(BuildUnitAnswer(known ? CMD_UNIT_KNOWN : CMD_UNIT_ADDED));
    }
    // An existing unit is left unchanged and reported as false; a new one gets a row whose IP and
    // FTP addresses are both the registering address.
    if (known)
        return false;
    rs.AddNew();
    rs.SetValue("strComputerName", ado::Value::TextOrNull(CutText(name, kNameWidth)));
    rs.SetValue("strComputerDesc", CutOrNull(desc, kDescWidth));
    rs.SetValue("strIPAddress", ScrambledOrNull(address));
    rs.SetValue("strFTPAddress", ScrambledOrNull(address));
    rs.SetValue("dtModified", Now());
    rs.Update();
    return true;
}

std::vector<UnitListItem> CDatabaseHelper::LoadUnitsForAdHoc()
{
    std::vector<UnitListItem> items;
    ado::Connection c = OpenDatabase("computer.dcm");
    for (ado::Recordset rs(c, "computermst"); !rs.IsEOF(); rs.MoveNext())
        items.push_back(ReadUnitListItem(rs));
    return items;
}

// Returns the full items and also appends to all a copy of each holding only the name and FTP
// address; all is added to, never cleared.
std::vector<UnitListItem> CDatabaseHelper::LoadUnitsForTransfer(std::vector<UnitListItem>& all)
{
    std::vector<UnitListItem> items = LoadUnitsForAdHoc();
    for (const UnitListItem& item : items) {
        UnitListItem nameAndAddress;
        nameAndAddress.texts[0] = item.texts[0];
        nameAndAddress.texts[1] = item.texts[1];
        all.push_back(std::move(nameAndAddress));
    }
    return items;
}

// Analysis codes come back oldest dtModified first, unlike the unit list.
std::vector<AnalysisCodeRow> CDatabaseHelper::LoadAnalysisCodes()
{
    std::vector<AnalysisCodeRow> rows;
    ado::Connection c = OpenDatabase("ancodemst.dcm");
    for (ado::Recordset rs(c, "analysiscode", {}, "dtmodified"); !rs.IsEOF(); rs.MoveNext()) {
        AnalysisCodeRow row;
        row.code = rs.GetText("strAnCode");
        row.desc = rs.GetText("strAnDesc");
        if (const auto modified = rs.GetDate<DateTime>("dtModified"))
            row.modifiedText = modified->ToDateText();
        rows.push_back(std::move(row));
    }
    return rows;
}

void CDatabaseHelper::SaveAnalysisCode(const std::string& code, const std::string& desc)
{
    ado::Connection c = OpenDatabase("ancodemst.dcm");
    // Edits the row holding the code, or adds one when none exists, so saving a known code
    // replaces its description rather than adding a duplicate.
    ado::Recordset rs(c, "analysiscode", {{"strancode", code}});
    if (rs.IsEOF())
        rs.AddNew();
    rs.SetValue("strAnCode", CutOrNull(code, kCodeWidth));
    rs.SetValue("strAnDesc", CutOrNull(desc, kCodeDescWidth));
    rs.SetValue("dtModified", Now());
    rs.Update();
}

bool CDatabaseHelper::DeleteAnalysisCode(const std::string& code)
{
    // An empty code returns false without opening the file; otherwise the first matching row is
    // deleted and true returned.
    return !code.empty() && DeleteFirstRow(OpenDatabase("ancodemst.dcm"), "analysiscode", "strancode", code);
}
