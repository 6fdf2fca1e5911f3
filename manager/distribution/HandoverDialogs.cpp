#include "HandoverDialogs.h"

#include "CHarbeckApp.h"
#include "CMainFrame.h"
#include "CMyPropertySheet.h"
#include "DialogRunners.h"

namespace {

DialogResult TransferSchedule(const std::string& name)
{
    CHarbeckApp* app = CHarbeckApp::Current();
    if (!app)
        return DialogResult::Cancel;
    CMyPropertySheet sheet(DataContext::Current(), app->m_strLaunchFolder, name, app->MainFrame());
    return sheet.exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
}

} // namespace

void RegisterHandoverDialogs(DialogRunners& runners) { runners.transferSchedule = TransferSchedule; }
