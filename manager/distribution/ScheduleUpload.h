#pragma once
// Sending a schedule to display units over the network: the files of an upload (the schedule's media
// into the unit's Data folder, its database into Schedule), the "schedule uploaded" notice, the upload
// of one unit (ping, transfer, notice) and the status rules. Widget-free: the transfer sheet and the
// Timer Upload tab run it on the road's worker thread and hand the file transfer to the GUI thread.
#include "CDatabaseHelper.h"
#include "CDlgConnectFailures.h"
#include "UnitRoad.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class ScheduleUpload {
public:
    using FileList = std::vector<std::pair<std::string, std::string>>; // (remote name, local path)

    // What one unit's transfer gets; returns the failure rows the transfer dialog collected.
    struct TransferJob {
        std::string address;
        std::string scheduleName;
        FileList files;
        std::string user;
        std::string password;
        bool completionNotice = true;
    };
    using Transfer = std::function<std::vector<ConnectFailure>(const TransferJob& job)>;

    // The files of an upload, as (remote name, local path): every local file the schedule's items name,
    // by the one rule of the local hand-over (CDatabaseHelper::CollectScheduleFiles), as "data//<name>"
    // in the order first met, where <name> may hold folders ("data//<page>.files/img/logo.png": the FTP
    // side creates missing folders); then the schedule's database ("schedule//<name>.dcm" from
    // "<base>/database/schedule/<name>.dcm"). A missing schedule database is reported by
    // CollectScheduleFilesForUpload; its pair stays, and the transfer reports the file it cannot open.
    static FileList FilesOfUpload(CDatabaseHelper& data, const std::string& scheduleName,
                                  const std::string& baseFolder);

    // CMD_SCHEDULE_UPLOADED with the clock's time, taken now.
    static CommandRecord Notice(const std::string& scheduleName, const Clock& clock);

    // One unit: ping (same-address rule), the transfer, then the notice on the unit's command port.
    // "F" when the ping fails (nothing else happens) or the connection fails, else "S" (also when the
    // write after connecting fails). The transfer's outcome does not change it.
    static std::string UploadToUnit(const std::string& address, const std::string& scheduleName, const FileList& files,
                                    const std::string& user, const std::string& password, const UnitRoad& road,
                                    const Transfer& transfer, const Clock& clock);

    // The transfer sheet's "Upload Now": for each unit in order, ping ("IP invalid" and the next unit
    // on failure), the transfer (its completion notice for the last unit only), the notice
    // ("Connect not success" when the connection fails), the transfer's own failure rows, then
    // `completed` for the unit. Returns every failure row in order.
    static std::vector<ConnectFailure> SendNow(const std::vector<std::string>& addresses,
                                               const std::string& scheduleName, const FileList& files,
                                               const std::string& user, const std::string& password,
                                               const UnitRoad& road, const Transfer& transfer,
                                               const std::function<void()>& completed, const Clock& clock);

    // The schedule's status after an upload to `unitCount` units: "S" (Created) when every unit failed
    // ("IP invalid" or "Connect not success"), else "R" (Uploaded).
    static std::string StatusAfterUpload(size_t unitCount, const std::vector<ConnectFailure>& failures);

    // The rows of a timed pass: status exactly "R" and due at or before now.
    static std::vector<UploadHistoryRow> DueRows(const std::vector<UploadHistoryRow>& rows, const DateTime& now);
};
