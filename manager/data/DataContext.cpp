/*
 * Holds the process-wide data context as a file-local copy, and turns a user command's database
 * errors into a prompt instead of an exception.
 */
#include "DataContext.h"

#include "Error.h"

namespace {
DataContext g_current;
}

const DataContext& DataContext::Current() { return g_current; }
void DataContext::SetCurrent(const DataContext& context) { g_current = context; }

bool RunGuarded(const std::function<void()>& work, Prompt* prompt)
{
    try {
        work();
        return true;
    } catch (const ado::Error& e) {
        // The caller's prompt takes precedence; with neither prompt set, the error is dropped and
        // only the false result reports it.
        Prompt* shown = prompt ? prompt : g_current.prompt;
        if (shown)
            shown->Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
}
