#include "TransferRunner.h"

#include "CFTPTransferDlg.h"

std::vector<ConnectFailure> RunTransferDialog(QWidget* parent, const ScheduleUpload::TransferJob& job, uint16_t ftpPort)
{
    CFTPTransferDlg dlg(parent, job.completionNotice ? 1 : 0);
    dlg.m_nDirection = 0;
    dlg.m_strServer = job.address;
    dlg.m_nPort = ftpPort;
    dlg.m_strUserName = job.user;
    dlg.m_strPassword = job.password;
    dlg.m_strScheduleName = job.scheduleName;
    dlg.m_nOption1 = 1;
    dlg.m_nOption2 = 1;
    for (const auto& [remote, local] : job.files)
        dlg.AddFile(remote, local);
    dlg.exec();
    return dlg.Failures();
}

ScheduleUpload::Transfer TransferOnGuiThread(QWidget* parent, uint16_t ftpPort)
{
    return [parent, ftpPort](const ScheduleUpload::TransferJob& job) {
        std::vector<ConnectFailure> rows;
        UnitNetWorker::CallOnGuiThread(parent, [&] { rows = RunTransferDialog(parent, job, ftpPort); });
        return rows;
    };
}
