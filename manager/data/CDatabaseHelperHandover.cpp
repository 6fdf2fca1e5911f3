// The data operations of the hand-over of a schedule to the local scheduler.
#include "CDatabaseHelper.h"
#include "TextRules.h"

#include "PageFiles.h"
#include "ScheduleHandover.h"

#include <QLoggingCategory>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcScheduleFiles, "brivane.schedulefiles")

namespace {

// Appends the pair only when no entry has both the same source and the same data name, so the map
// keeps first-seen order. The same source under a different data name becomes a second entry. The
// search is linear, so each call costs time in proportion to the map's size.
void Enter(CDatabaseHelper::MediaFileMap& map, const std::string& source, const std::string& dataName)
{
    const bool known =
        std::any_of(map.begin(), map.end(), [&](const auto& e) { return e.first == source && e.second == dataName; });
    if (!known)
        map.emplace_back(source, dataName);
}

} // namespace

// Appends to the caller's map without clearing it, so calls for several schedules add up.
// m_pageCuts is cleared and refilled on every call. Rows are read first, and only then are the
// pages that were found opened, each one once.
void CDatabaseHelper::CollectFilesOf(const std::string& databasePath, MediaFileMap& map)
{
    using Column = ScheduleHandover::MediaColumn;
    ado::Connection c(databasePath);
    ado::Recordset rs(c, "scheduledtl");
    std::vector<std::string> pages;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        // The type that decides the item's record decides the rule, as in the scheduler's reading.
        std::string type = rs.GetText("strContentType");
        // When strContentType is empty, strTypeCode decides the rule instead.
        if (type.empty())
            type = rs.GetText("strTypeCode");
        for (const auto& [column, name] : {std::pair{Column::BackgroundPicture, "strBgPic"},
                                           {Column::Picture, "strFgPic"},
                                           {Column::VideoFile, "strVideoFile"},
                                           {Column::WebSite, "strWebSite"}}) {
            // LocalFileOf yields nothing when this column, under this type's rule, names no local
            // file; such values are skipped.
            const auto file = ScheduleHandover::LocalFileOf(type, column, rs.GetText(name));
            if (!file)
                continue;
            // The warning does not stop the pair from being entered: the source still goes into
            // the map, with an empty data name.
            if (file->dataName.empty())
                qCWarning(lcScheduleFiles)
                    << "not carried:" << PrintableText(rs.GetText(name)).c_str() << "can have no name in Data";
            Enter(map, file->source, file->dataName);
            // Only pages that have a data name are queued, each source once and in the order first
            // met, so the loop below reads each page a single time.
            if (file->page && !file->dataName.empty() &&
                std::find(pages.begin(), pages.end(), file->source) == pages.end())
                pages.push_back(file->source);
        }
    }
    // A page travels with the files it references, into its own folder. All the pages are read within
    // one time: a page that would take longer is cut, and those after it are not read.
    m_pageCuts.clear();
    // The same limits object, and so the same deadline, goes to every ReferencedFiles call below.
    // The time therefore bounds all the pages together, not each page.
    pagefiles::Limits limits;
    limits.deadline = std::chrono::steady_clock::now() + kPagesTime;
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string& page = pages[i];
        // The callback is optional. It gets the zero-based index, the page count and the page
        // before that page is read.
        if (m_pageProgress)
            m_pageProgress(i, pages.size(), page);
        const std::string folder = ScheduleHandover::PageFolderName(ScheduleHandover::DataFileName(page));
        const pagefiles::Files referenced = pagefiles::ReferencedFiles(page, limits);
        for (const pagefiles::Reference& r : referenced.files)
            Enter(map, r.source, folder + "/" + r.relative);
        for (const std::string& cut : referenced.cuts)
            m_pageCuts.push_back(cut.rfind(PrintableText(page), 0) == 0 ? cut : PrintableText(page) + " (" + cut + ")");
        const std::string summary = pagefiles::Summary(referenced);
        // An empty summary logs nothing.
        if (!summary.empty())
            qCInfo(lcScheduleFiles).noquote()
                << "page" << QString::fromStdString(PrintableText(page)) << "-" << QString::fromStdString(PrintableText(summary));
    }
}

void CDatabaseHelper::CollectScheduleFiles(const std::string& scheduleName, MediaFileMap& map)
{
    // The path is built directly from the name, without the check that ScheduleFilePath makes.
    CollectFilesOf(DatabasePath("schedule/" + scheduleName + ".dcm"), map);
}

void CDatabaseHelper::SetScheduleStatus(const std::string& scheduleName, const std::string& status)
{
    ado::Connection c = OpenDatabase("schedulelist.dcm");
    ado::Recordset rs(c, "schedulelist", {{"strScheduleName", scheduleName}});
    // When no row has this name, nothing is written and no error is given.
    if (rs.IsEOF())
        return;
    rs.SetValue("strStatus", status);
    // Each status change also stamps the modification time.
    rs.SetValue("dtModified", Now());
    rs.Update();
}
