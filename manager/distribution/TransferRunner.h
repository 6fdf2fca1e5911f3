#pragma once
// The GUI side of an upload: the file-transfer dialog for one unit's upload, run on the GUI thread from
// the road's worker, and the reading of an upload's files (the schedule's local pages may take seconds)
// on the worker, with what it asks and what goes wrong shown on the GUI thread.
#include "CDatabaseHelper.h"
#include "ScheduleUpload.h"

#include <string>
#include <vector>

class QObject;
class QWidget;

// The dialog for the job, run modally over `parent`; its completion notice closes itself after
// `completionNotice_ms`. Returns whether every file arrived, and the dialog's failure rows.
ScheduleUpload::TransferOutcome RunTransferDialog(QWidget* parent, const ScheduleUpload::TransferJob& job,
                                                  uint16_t ftpPort, int completionNotice_ms = 5000);
// A transfer step for the worker thread that runs the dialog on `parent`'s (GUI) thread and waits.
ScheduleUpload::Transfer TransferOnGuiThread(QWidget* parent, uint16_t ftpPort, int completionNotice_ms = 5000);

// The FTP settings of the running manager (the defaults without one).
UnitTransferSettings CurrentTransferSettings();

// The files of an upload and the pages read only in part for them ("<page>: <why>").
struct UploadFiles {
    ScheduleUpload::FileList files;
    std::vector<std::string> cutPages;
};

// ScheduleUpload::FilesOfUpload for a worker thread: the data is read through `context`; its question
// ("<name> Schedule not found") and a database error are shown on the thread `gui` lives on, which
// must turn its event loop meanwhile. `pageRead` is called on the calling thread before each page is read
// (the position from 0, the number of pages, the page). After a database error the files are those
// collected before it.
UploadFiles CollectUploadFiles(QObject* gui, const DataContext& context, const std::string& scheduleName,
                               const std::string& baseFolder, const CDatabaseHelper::PageProgress& pageRead = {});

// The same from the GUI thread, as the operator waits: the reading runs on `worker` while the window stays
// live, and a progress box over `parent` names each page being read (once the reading has taken half a
// second). `pageRead` is called on the worker (tests).
UploadFiles ReadUploadFiles(QWidget* parent, UnitNetWorker& worker, const std::string& scheduleName,
                            const std::string& baseFolder, const CDatabaseHelper::PageProgress& pageRead = {});
