/*
 * Installs two runners. screenArea returns the chosen size, or nothing on cancel. layoutEditor
 * presets the editor with the screen size, loads a saved layout's row when a name is given, and
 * reports OK or Cancel.
 */
#include "LayoutDialogs.h"

#include "CDatabaseHelper.h"
#include "CDlgLayout.h"
#include "DataContext.h"
#include "DialogRunners.h"

void RegisterLayoutDialogs(DialogRunners& runners)
{
    runners.screenArea = []() -> std::optional<QSize> {
        CDlgScreenArea area;
        if (area.exec() != QDialog::Accepted)
            return std::nullopt;
        return QSize(area.m_nWidth, area.m_nHeight);
    };
    runners.layoutEditor = [](const std::string& name, QSize screen) {
        CDlgLayout editor;
        editor.m_preset.iScreenWidth = screen.width();
        editor.m_preset.iScreenHeight = screen.height();
        if (!name.empty())
            CDatabaseHelper().LoadLayout(name, editor.m_preset);
        return editor.exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
    };
}
