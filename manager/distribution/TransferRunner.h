#pragma once
// Runs the file-transfer dialog for one unit's upload on the GUI thread, from the road's worker.
#include "ScheduleUpload.h"

class QWidget;

// The dialog for the job, run modally over `parent`; returns its failure rows.
std::vector<ConnectFailure> RunTransferDialog(QWidget* parent, const ScheduleUpload::TransferJob& job,
                                              uint16_t ftpPort);
// A transfer step for the worker thread that runs the dialog on `parent`'s (GUI) thread and waits.
ScheduleUpload::Transfer TransferOnGuiThread(QWidget* parent, uint16_t ftpPort);
