#pragma once
// What the two sequence dialogs share: the manager's icon buttons and command boundary, and the prompt.
#include "CDialogHelper.h"
#include "DataContext.h"
#include "Prompt.h"

#include <QPushButton>

namespace seqdlg {

inline Prompt& Ask() { return *DataContext::Current().prompt; }

} // namespace seqdlg
