/*
 * Holds the stateless steps of a network upload. FilesOfUpload builds the (remote name, local
 * path) list once. UploadUnit takes one unit through the reach check, the injected Transfer and
 * the notice. SendNow runs UploadUnit over every address and totals the results.
 * StatusAfterUpload, RowStatus and DueRows turn the results and history rows into status codes or
 * the rows of a timed pass. The road, the transfer and the clock all come in as arguments.
 */
#include "ScheduleUpload.h"

#include "MediaPath.h"
#include "ScheduleHandover.h"
#include "ShortRecords.h"
#include "UnitSendLoop.h"

#include <algorithm>
#include <set>

ScheduleUpload::FileList ScheduleUpload::FilesOfUpload(CDatabaseHelper& data, const std::string& scheduleName,
                                                       const std::string& baseFolder,
                                                       std::vector<std::string>* cutPages)
{
    CDatabaseHelper::MediaFileMap media;
    // cutPages is copied right after this collection, so it holds the cuts of this schedule's
    // pages.
    data.CollectScheduleFilesForUpload(scheduleName, baseFolder, media);
    if (cutPages)
        *cutPages = data.PageCuts();
    FileList files;
    for (const auto& [path, name] : media) {
        // One that can have no name below Data was logged when it was collected.
        if (!ScheduleHandover::IsValidDataName(name))
            continue;
        files.emplace_back("data//" + name, path);
    }
    // The database pair is appended last, whether or not its file exists.
    files.emplace_back("schedule//" + scheduleName + ".dcm",
                       mediapath::Join(mediapath::Join(baseFolder, "database/schedule"), scheduleName + ".dcm"));
    return files;
}

CommandRecord ScheduleUpload::Notice(const std::string& scheduleName, const Clock& clock)
{
    return BuildScheduleUploaded(scheduleName, clock.Now());
}

ScheduleUpload::UnitResult ScheduleUpload::UploadUnit(const std::string& address, const std::string& scheduleName,
                                                      const FileList& files, const UnitTransferSettings& logOn,
                                                      const UnitRoad& road, const Transfer& transfer,
                                                      const Clock& clock, bool completionNotice)
{
    UnitResult result;
    const UnitReach reach = road.Reach(address);
    // An unreachable unit gets a single row with the reach's reason, and no transfer is tried.
    if (!reach.reachable) {
        result.failures.push_back({reach.failure, address, {}});
        return result;
    }
    TransferOutcome outcome;
    // Without a transfer step the outcome keeps its defaults and is not complete, so the unit gets
    // the generic row below.
    if (transfer)
        outcome = transfer(TransferJob{address, scheduleName, files, logOn, completionNotice});
    result.failures = outcome.failures;
    if (!outcome.complete) {
        // The unit keeps playing what it has: no notice about a schedule it did not get whole.
        if (result.failures.empty())
            result.failures.push_back({"Not every file arrived", address, scheduleName});
        return result;
    }
    // The transfer's own rows are kept even when it was complete, so a served unit may still carry
    // failure rows.
    if (!road.send(address, road.unitPort, Notice(scheduleName, clock))) {
        result.failures.push_back({UnitSendLoop::kConnectFailed, address, {}});
        return result;
    }
    result.served = true;
    return result;
}

std::string ScheduleUpload::RowStatus(const UnitResult& result)
{
    return result.served ? uploadstatus::Success : uploadstatus::Failed;
}

ScheduleUpload::SendResult ScheduleUpload::SendNow(const std::vector<std::string>& addresses,
                                                   const std::string& scheduleName, const FileList& files,
                                                   const UnitTransferSettings& logOn, const UnitRoad& road,
                                                   const Transfer& transfer, const std::function<void()>& completed,
                                                   const Clock& clock)
{
    SendResult sent;
    // The completion notice flag is true only at the last index; for example, three addresses pass
    // false, false, true. A failed unit does not stop the next one.
    for (size_t i = 0; i < addresses.size(); ++i) {
        const UnitResult r =
            UploadUnit(addresses[i], scheduleName, files, logOn, road, transfer, clock, i + 1 == addresses.size());
        sent.failures.insert(sent.failures.end(), r.failures.begin(), r.failures.end());
        if (r.served) {
            ++sent.served;
            if (completed)
                completed();
        }
    }
    return sent;
}

std::string ScheduleUpload::StatusAfterUpload(size_t unitCount, size_t served)
{
    // Zero units give "S" even though served equals unitCount. For example, 3 of 3 give "R", and 2
    // of 3 give "S".
    return unitCount > 0 && served == unitCount ? "R" : "S";
}

std::vector<UploadHistoryRow> ScheduleUpload::DueRows(const std::vector<UploadHistoryRow>& rows, const DateTime& now)
{
    std::vector<UploadHistoryRow> due;
    for (const UploadHistoryRow& row : rows)
        if (row.status == uploadstatus::Waiting && now >= row.due)
            due.push_back(row);
    return due;
}
