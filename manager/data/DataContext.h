#pragma once
// What every data operation of the manager needs: the base folder, the prompt for its questions and
// the clock for modification times. The application object installs the process-wide one at start-up;
// tests build their own.
#include "DateTime.h"
#include "Prompt.h"

#include <functional>
#include <string>

struct DataContext {
    std::string baseFolder;
    Prompt* prompt = nullptr;
    const Clock* clock = &SystemClock::Instance();

    static const DataContext& Current();
    static void SetCurrent(const DataContext& context);
};

// Runs the data work of a user command. A database error is shown through `prompt` (the current
// context's prompt when none is given) and the program goes on; true when the work ran to its end.
bool RunGuarded(const std::function<void()>& work, Prompt* prompt = nullptr);
