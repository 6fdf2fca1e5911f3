#pragma once
// What the two sequence dialogs share: their icon buttons (none of them a default button, so Enter
// never presses one) and the boundary of a user command (a database failure is shown, not thrown on).
#include "CDialogHelper.h"
#include "DataContext.h"
#include "Error.h"
#include "Prompt.h"

#include <QPushButton>

namespace seqdlg {

inline QPushButton* IconButton(const QString& text, int icon, const char* id, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(id));
    b->setAutoDefault(false);
    b->setDefault(false);
    CDialogHelper().SetupIconButton(b, icon);
    return b;
}

inline Prompt& Ask() { return *DataContext::Current().prompt; }

// Runs `work`; false when it failed with a database error, which is shown.
template <typename F>
bool Run(F&& work)
{
    try {
        work();
        return true;
    } catch (const ado::Error& e) {
        Ask().Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
}

} // namespace seqdlg
