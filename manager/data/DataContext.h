#pragma once
// What every data operation of the manager needs: the base folder, the prompt for its questions and
// the clock for modification times. The application object installs the process-wide one at start-up;
// tests build their own.
#include "DateTime.h"
#include "Prompt.h"

#include <string>

struct DataContext {
    std::string baseFolder;
    Prompt* prompt = nullptr;
    const Clock* clock = &SystemClock::Instance();

    static const DataContext& Current();
    static void SetCurrent(const DataContext& context);
};
