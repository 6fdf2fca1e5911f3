#pragma once
// Sending a schedule to display units over the network: the files of an upload (the schedule's media
// into the unit's Data folder, its database into Schedule), the "schedule uploaded" notice, the upload
// of one unit (ping, transfer, notice) and the status rules. Widget-free: the transfer sheet and the
// Timer Upload tab run it on the road's worker thread (the reading of the schedule's pages too) and hand
// the file transfer to the GUI thread.
#include "CDatabaseHelper.h"
#include "CDlgConnectFailures.h"
#include "UnitRoad.h"
#include "UnitTransferSettings.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class ScheduleUpload {
public:
    using FileList = std::vector<std::pair<std::string, std::string>>; // (remote name, local path)

    // What one unit's transfer gets.
    struct TransferJob {
        std::string address;
        std::string scheduleName;
        FileList files;
        UnitTransferSettings logOn;
        bool completionNotice = true;
    };
    // What it gives back: whether every file arrived, and the failure rows of what did not.
    struct TransferOutcome {
        bool complete = false;
        std::vector<ConnectFailure> failures;
    };
    using Transfer = std::function<TransferOutcome(const TransferJob& job)>;

    // One unit's upload: whether the unit has every file and was told so, and the failure rows.
    struct UnitResult {
        bool served = false;
        std::vector<ConnectFailure> failures;
    };

    // The files of an upload, as (remote name, local path): every local file the schedule's items name,
    // by the one rule of the local hand-over (CDatabaseHelper::CollectScheduleFiles), as "data//<name>"
    // in the order first met, where <name> may hold folders ("data//<page>.files/img/logo.png": the FTP
    // side creates missing folders); then the schedule's database ("schedule//<name>.dcm" from
    // "<base>/database/schedule/<name>.dcm"). A missing schedule database is reported by
    // CollectScheduleFilesForUpload; its pair stays, and the transfer reports the file it cannot open.
    // The pages are read within the one time of the hand-over (CDatabaseHelper::kPagesTime), each
    // announced through `data`'s page progress; `cutPages`, when given, receives each page read only in
    // part or not read, with the reason (CDatabaseHelper::PageCuts). The reading may take seconds: it
    // belongs on a worker thread (TransferRunner: ReadUploadFiles, CollectUploadFiles).
    static FileList FilesOfUpload(CDatabaseHelper& data, const std::string& scheduleName,
                                  const std::string& baseFolder, std::vector<std::string>* cutPages = nullptr);

    // CMD_SCHEDULE_UPLOADED with the clock's time, taken now.
    static CommandRecord Notice(const std::string& scheduleName, const Clock& clock);

    // One unit: ping (same-address rule: "IP invalid" and nothing else happens; where no ping can be sent,
    // the command port is asked instead, UnitRoad::Reach), the transfer (its
    // failure rows, and no notice unless every file arrived), then the notice on the unit's command
    // port ("Connect not success" when the connection fails; a write that fails after connecting counts
    // as sent). Served only when every file arrived and the notice went.
    static UnitResult UploadUnit(const std::string& address, const std::string& scheduleName, const FileList& files,
                                 const UnitTransferSettings& logOn, const UnitRoad& road, const Transfer& transfer,
                                 const Clock& clock, bool completionNotice = true);
    // A timed or repeated upload of one history row: "S" when the unit was served, else "F".
    static std::string RowStatus(const UnitResult& result);

    // The transfer sheet's "Upload Now": each unit in order as UploadUnit (the transfer's completion
    // notice for the last unit only), then `completed` for every unit that was served.
    struct SendResult {
        size_t served = 0;
        std::vector<ConnectFailure> failures;
    };
    static SendResult SendNow(const std::vector<std::string>& addresses, const std::string& scheduleName,
                              const FileList& files, const UnitTransferSettings& logOn, const UnitRoad& road,
                              const Transfer& transfer, const std::function<void()>& completed, const Clock& clock);

    // The schedule's status after an upload to `unitCount` units of which `served` got every file and
    // the notice: "R" (Uploaded) when all of them did, else "S" (Created).
    static std::string StatusAfterUpload(size_t unitCount, size_t served);

    // The rows of a timed pass: status exactly "R" and due at or before now.
    static std::vector<UploadHistoryRow> DueRows(const std::vector<UploadHistoryRow>& rows, const DateTime& now);
};
