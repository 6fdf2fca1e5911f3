#pragma once
// The prompt and the command boundary of the display-unit dialogs: the application's when there is
// one, else the data context's (tests).
#include "CHarbeckApp.h"
#include "DataContext.h"
#include "Error.h"

#include <functional>

inline Prompt& UnitPrompt()
{
    static ScriptedPrompt fallback;
    if (CHarbeckApp* app = CHarbeckApp::Current())
        return app->GetPrompt();
    if (Prompt* p = DataContext::Current().prompt)
        return *p;
    return fallback;
}

// Runs a command's data work; a database error is shown instead of ending the program. False when
// the work failed.
inline bool UnitGuarded(const std::function<void()>& work)
{
    if (CHarbeckApp* app = CHarbeckApp::Current())
        return app->RunGuarded(work);
    try {
        work();
        return true;
    } catch (const ado::Error& e) {
        UnitPrompt().Show(e.what(), PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
}
