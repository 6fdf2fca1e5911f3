#pragma once
// Runs the file-transfer dialog for one unit's upload on the GUI thread, from the road's worker.
#include "ScheduleUpload.h"

class QWidget;

// The dialog for the job, run modally over `parent`; its completion notice closes itself after
// `completionNotice_ms`. Returns whether every file arrived, and the dialog's failure rows.
ScheduleUpload::TransferOutcome RunTransferDialog(QWidget* parent, const ScheduleUpload::TransferJob& job,
                                                  uint16_t ftpPort, int completionNotice_ms = 5000);
// A transfer step for the worker thread that runs the dialog on `parent`'s (GUI) thread and waits.
ScheduleUpload::Transfer TransferOnGuiThread(QWidget* parent, uint16_t ftpPort, int completionNotice_ms = 5000);

// The FTP settings of the running manager (the defaults without one).
UnitTransferSettings CurrentTransferSettings();
