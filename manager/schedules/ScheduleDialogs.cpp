/*
 * Registers the schedule command's runner: each run builds a fresh Schedule dialog with the
 * optional preview and, for a named schedule, its stored slots, then maps the dialog's result.
 */
#include "ScheduleDialogs.h"

#include "CDatabaseHelper.h"
#include "CDlgSchedule.h"
#include "DialogRunners.h"

void RegisterScheduleDialogs(DialogRunners& runners, SchedulePreview* preview)
{
    runners.schedule = [preview](const std::string& name, const std::string& desc) {
        CDlgSchedule dlg;
        if (preview)
            dlg.SetPreview(preview);
        // An empty name opens a new schedule.
        if (!name.empty()) {
            ScheduleSlotMap slotMap;
            CDatabaseHelper().LoadSchedule(name, slotMap);
            dlg.SetSlots(std::move(slotMap));
            dlg.m_bNewSchedule = 0;
            dlg.m_strScheduleName = name;
            dlg.m_strDescription = desc;
        }
        return dlg.exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
    };
}
