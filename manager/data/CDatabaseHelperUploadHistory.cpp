// Upload-history data methods of CDatabaseHelper, and the file list of an upload to a display unit.
#include "CDatabaseHelper.h"

#include "MediaPath.h"

#include <algorithm>
#include <filesystem>

// The six date parts are the upload's due time, stored in separate columns; the creation and
// modified stamps both get the current time instead.
void CDatabaseHelper::AddUploadHistory(const std::string& scheduleName, const std::string& ipAddress, int year,
                                       int month, int day, int hour, int minute, int second,
                                       const std::string& unitName)
{
    // The time is read once so the batch key and both stamps share the same moment.
    const DateTime now = Now();
    ado::Connection c = OpenDatabase("uploadhistory.dcm");
    // Fourteen digits: a batch key with every part zero-padded names one moment only.
    const std::string batch = now.ToKey14();
    // The recordset is filtered on the new batch only to open it; AddNew runs whatever the filter
    // finds.
    ado::Recordset rs(c, "history", {{"strBatch", batch}});
    rs.AddNew();
    rs.SetValue("strBatch", batch);
    rs.SetValue("iUploadYear", year);
    rs.SetValue("iUploadMonth", month);
    rs.SetValue("iUploadDay", day);
    rs.SetValue("iUploadHour", hour);
    rs.SetValue("iUploadMin", minute);
    rs.SetValue("iUploadSec", second);
    rs.SetValue("strIpAddress", ado::Value::TextOrNull(ipAddress));
    rs.SetValue("strScheduleName", ado::Value::TextOrNull(scheduleName));
    // Every new entry starts as Waiting; SetUploadResult later replaces the status.
    rs.SetValue("strUploadSuccess", std::string(uploadstatus::Waiting));
    rs.SetValue("strSorvik", ado::Value::TextOrNull(unitName));
    rs.SetValue("dtCreateDate", now);
    rs.SetValue("dtmodified", now);
    rs.Update();
}

std::vector<UploadHistoryRow> CDatabaseHelper::LoadUploadHistory()
{
    std::vector<UploadHistoryRow> rows;
    ado::Connection c = OpenDatabase("uploadhistory.dcm");
    // Entries come back oldest created first; the due time is rebuilt from the six stored parts
    // both as a DateTime and as display text.
    for (ado::Recordset rs(c, "history", {}, "dtCreateDate"); !rs.IsEOF(); rs.MoveNext()) {
        UploadHistoryRow row;
        const int y = rs.GetInt16("iUploadYear"), mo = rs.GetInt16("iUploadMonth"), d = rs.GetInt16("iUploadDay");
        const int h = rs.GetInt16("iUploadHour"), mi = rs.GetInt16("iUploadMin"), s = rs.GetInt16("iUploadSec");
        row.due = DateTime::FromParts(y, mo, d, h, mi, s);
        row.dueText = FormatDateTime(y, mo, d, h, mi, s);
        row.status = rs.GetText("strUploadSuccess");
        row.ipAddress = rs.GetText("strIpAddress");
        row.batch = rs.GetText("strBatch");
        row.unitName = rs.GetText("strSorvik");
        row.scheduleName = rs.GetText("strScheduleName");
        if (const auto modified = rs.GetDate<DateTime>("dtmodified"))
            row.modifiedText = modified->ToDateText();
        rows.push_back(std::move(row));
    }
    return rows;
}

void CDatabaseHelper::SetUploadResult(const std::string& batch, const std::string& status, const std::string& unitName)
{
    ado::Connection c = OpenDatabase("uploadhistory.dcm");
    ado::Recordset rs(c, "history", {{"strSorvik", unitName}, {"strBatch", batch}});
    // Only the first row matching both values exactly is updated; when none matches nothing
    // changes.
    for (; !rs.IsEOF(); rs.MoveNext()) {
        // The filter ignores case; the match is exact.
        if (rs.GetText("strSorvik") == unitName && rs.GetText("strBatch") == batch) {
            rs.SetValue("strUploadSuccess", status);
            rs.Update();
            return;
        }
    }
}

bool CDatabaseHelper::DeleteUploadHistory(const std::string& batch, const std::string& unitName)
{
    ado::Connection c = OpenDatabase("uploadhistory.dcm");
    // Every row carrying both the batch and the unit name is deleted; true comes back even when
    // none matched.
    ado::Recordset rs(c, "history", {{"strBatch", batch}, {"strSorvik", unitName}});
    for (; !rs.IsEOF(); rs.MoveNext())
        rs.Delete();
    return true;
}

void CDatabaseHelper::CollectScheduleFilesForUpload(const std::string& scheduleName, const std::string& baseFolder,
                                                    std::vector<std::pair<std::string, std::string>>& map)
{
    // The schedule file path is joined from baseFolder, database/schedule and the name plus .dcm.
    const std::string path = mediapath::Join(mediapath::Join(baseFolder, "database/schedule"), scheduleName + ".dcm");
    // The name is checked first, so an unsafe name never reaches the file-system test; either
    // failure shows a prompt and leaves map unchanged.
    if (!mediapath::IsSafeFileName(scheduleName) || !std::filesystem::is_regular_file(path)) {
        Ask().Show(scheduleName + " Schedule not found", PromptButtons::Ok);
        return;
    }
    // Otherwise the path and the caller's map go to CollectFilesOf.
    CollectFilesOf(path, map);
}
