#include "SequenceDialogs.h"

#include "CDlgSequence.h"
#include "CDlgSequenceList.h"
#include "DialogRunners.h"

void RegisterSequenceDialogs(DialogRunners& runners)
{
    runners.sequence = [](const std::string& name, const std::string& desc) {
        CDlgSequence dlg;
        if (!name.empty()) {
            dlg.m_strSeqName = name;
            dlg.m_strSeqDesc = desc;
            dlg.m_bNewContent = 0;
        }
        return dlg.exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
    };
    // The sequence picker of the schedule dialog and of the wizard's zones: a sequence without items
    // would fill nothing, so OK refuses it; no chosen row is no choice.
    runners.pickSequence = []() -> std::optional<std::string> {
        CDlgSequenceList list;
        list.m_bRefuseEmpty = 1;
        if (list.exec() != QDialog::Accepted || list.m_strSelName.empty())
            return std::nullopt;
        return list.m_strSelName;
    };
}
