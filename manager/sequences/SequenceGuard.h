#pragma once
// The sequence dialogs' boundary of a user command: a database failure is shown, not thrown on.
#include "DataContext.h"
#include "Error.h"
#include "Prompt.h"

namespace sequenceguard {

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

} // namespace sequenceguard
