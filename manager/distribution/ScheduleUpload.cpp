#include "ScheduleUpload.h"

#include "MediaPath.h"
#include "ScheduleHandover.h"
#include "ShortRecords.h"
#include "UnitSendLoop.h"

#include <algorithm>
#include <set>

ScheduleUpload::FileList ScheduleUpload::FilesOfUpload(CDatabaseHelper& data, const std::string& scheduleName,
                                                       const std::string& baseFolder)
{
    CDatabaseHelper::MediaFileMap media;
    data.CollectScheduleFilesForUpload(scheduleName, baseFolder, media);
    FileList files;
    for (const auto& [path, name] : media) {
        // One that can have no name below Data was logged when it was collected.
        if (!ScheduleHandover::IsValidDataName(name))
            continue;
        files.emplace_back("data//" + name, path);
    }
    files.emplace_back("schedule//" + scheduleName + ".dcm",
                       mediapath::Join(mediapath::Join(baseFolder, "database/schedule"), scheduleName + ".dcm"));
    return files;
}

CommandRecord ScheduleUpload::Notice(const std::string& scheduleName, const Clock& clock)
{
    return BuildScheduleUploaded(scheduleName, clock.Now());
}

std::string ScheduleUpload::UploadToUnit(const std::string& address, const std::string& scheduleName,
                                         const FileList& files, const std::string& user, const std::string& password,
                                         const UnitRoad& road, const Transfer& transfer, const Clock& clock)
{
    if (!road.ping(address))
        return uploadstatus::Failed;
    if (transfer)
        transfer(TransferJob{address, scheduleName, files, user, password, true});
    return road.send(address, road.unitPort, Notice(scheduleName, clock)) ? uploadstatus::Success
                                                                          : uploadstatus::Failed;
}

std::vector<ConnectFailure> ScheduleUpload::SendNow(const std::vector<std::string>& addresses,
                                                    const std::string& scheduleName, const FileList& files,
                                                    const std::string& user, const std::string& password,
                                                    const UnitRoad& road, const Transfer& transfer,
                                                    const std::function<void()>& completed, const Clock& clock)
{
    std::vector<ConnectFailure> failures;
    for (size_t i = 0; i < addresses.size(); ++i) {
        const std::string& address = addresses[i];
        if (!road.ping(address)) {
            failures.push_back({UnitSendLoop::kIpInvalid, address, {}});
            continue;
        }
        std::vector<ConnectFailure> transferRows;
        if (transfer)
            transferRows =
                transfer(TransferJob{address, scheduleName, files, user, password, i + 1 == addresses.size()});
        if (!road.send(address, road.unitPort, Notice(scheduleName, clock)))
            failures.push_back({UnitSendLoop::kConnectFailed, address, {}});
        failures.insert(failures.end(), transferRows.begin(), transferRows.end());
        if (completed)
            completed();
    }
    return failures;
}

std::string ScheduleUpload::StatusAfterUpload(size_t unitCount, const std::vector<ConnectFailure>& failures)
{
    const size_t failed =
        static_cast<size_t>(std::count_if(failures.begin(), failures.end(), [](const ConnectFailure& f) {
            return f.message == UnitSendLoop::kIpInvalid || f.message == UnitSendLoop::kConnectFailed;
        }));
    return failed >= unitCount ? "S" : "R";
}

std::vector<UploadHistoryRow> ScheduleUpload::DueRows(const std::vector<UploadHistoryRow>& rows, const DateTime& now)
{
    std::vector<UploadHistoryRow> due;
    for (const UploadHistoryRow& row : rows)
        if (row.status == uploadstatus::Waiting && now >= row.due)
            due.push_back(row);
    return due;
}
