// The data operations of the hand-over of a schedule to the local scheduler.
#include "CDatabaseHelper.h"

#include "MediaPath.h"
#include "ScheduleHandover.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsCollectedWebFile(const std::string& path)
{
    if (path.size() <= 3)
        return false;
    std::string tail = path.substr(path.size() - 3);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == "swf" || tail == "ppt" || tail == "pps";
}

void Enter(CDatabaseHelper::MediaFileMap& map, const std::string& path)
{
    if (path.empty() || !mediapath::IsFilePath(path))
        return;
    const bool known = std::any_of(map.begin(), map.end(), [&](const auto& e) { return e.first == path; });
    if (!known)
        map.emplace_back(path, mediapath::FileName(path));
}

} // namespace

void CDatabaseHelper::CollectScheduleFiles(const std::string& scheduleName, MediaFileMap& map)
{
    ado::Connection c = OpenDatabase("schedule/" + scheduleName + ".dcm");
    ado::Recordset rs(c, "scheduledtl");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const std::string type = rs.GetText("strTypeCode");
        const std::string site = rs.GetText("strWebSite");
        // Every local page or movie the scheduler will look for below Data.
        if (ScheduleHandover::WebSiteIsDataFile(type, site))
            Enter(map, site);
        if (type == "7" || type == "5" || type == "8" || type == "99") {
            // A Power Point item's own .ppt or .pps goes along too, though it is played where it is stored.
            if (type == "99" && IsCollectedWebFile(site))
                Enter(map, site);
            continue;
        }
        Enter(map, rs.GetText("strBgPic"));
        const std::string picture = rs.GetText("strFgPic");
        Enter(map, picture.empty() ? rs.GetText("strVideoFile") : picture);
    }
}

void CDatabaseHelper::SetScheduleStatus(const std::string& scheduleName, const std::string& status)
{
    ado::Connection c = OpenDatabase("schedulelist.dcm");
    ado::Recordset rs(c, "schedulelist", {{"strScheduleName", scheduleName}});
    if (rs.IsEOF())
        return;
    rs.SetValue("strStatus", status);
    rs.SetValue("dtModified", Now());
    rs.Update();
}
