/*
 * Installs the app's scheduleWizard runner: each run shows the wizard modally and maps acceptance
 * to Ok, anything else to Cancel.
 */
#include "ScheduleWizardDialogs.h"

#include "CHarbeckApp.h"
#include "CWizardSchedule.h"
#include "DialogRunners.h"

void RegisterScheduleWizard(CHarbeckApp& app)
{
    // app is captured by reference, so it must outlive this runner.
    app.Dialogs().scheduleWizard = [&app] {
        CWizardSchedule wizard(app);
        return wizard.exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
    };
}
