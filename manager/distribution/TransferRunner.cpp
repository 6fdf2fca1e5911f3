#include "TransferRunner.h"

#include "CFTPTransferDlg.h"
#include "CHarbeckApp.h"

ScheduleUpload::TransferOutcome RunTransferDialog(QWidget* parent, const ScheduleUpload::TransferJob& job,
                                                  uint16_t ftpPort, int completionNotice_ms)
{
    CFTPTransferDlg dlg(parent, job.completionNotice ? 1 : 0);
    dlg.m_completionNotice_ms = completionNotice_ms;
    dlg.m_nDirection = 0;
    dlg.m_strServer = job.address;
    dlg.m_nPort = ftpPort;
    dlg.SetLogOn(job.logOn);
    dlg.m_strScheduleName = job.scheduleName;
    dlg.m_nOption1 = 1;
    dlg.m_nOption2 = 1;
    for (const auto& [remote, local] : job.files)
        dlg.AddFile(remote, local);
    dlg.exec();
    return {dlg.AllFilesArrived(), dlg.Failures()};
}

ScheduleUpload::Transfer TransferOnGuiThread(QWidget* parent, uint16_t ftpPort, int completionNotice_ms)
{
    return [parent, ftpPort, completionNotice_ms](const ScheduleUpload::TransferJob& job) {
        ScheduleUpload::TransferOutcome outcome;
        UnitNetWorker::CallOnGuiThread(parent,
                                       [&] { outcome = RunTransferDialog(parent, job, ftpPort, completionNotice_ms); });
        return outcome;
    };
}

UnitTransferSettings CurrentTransferSettings()
{
    if (CHarbeckApp* app = CHarbeckApp::Current())
        return app->m_transferSettings;
    return {};
}
