#pragma once
// What a scheduler that cannot open its window says before it ends: two schedulers of one folder would take
// each other's commands, so one whose window another scheduler holds stays out and says so; a window that
// cannot be opened for another reason (a path too long for a socket, a folder not private) is told as
// what it is, with what mends it, and never blamed on another scheduler.
#include "RuntimeFolder.h"

#include <string>

// The notice for the scheduler of `folder`, whose window could not be opened for `problem`, the endpoint's
// own words in `error`.
std::string StartRefusalText(const std::string& folder, ipc::EndpointProblem problem, const std::string& error);
