#pragma once
// The tray menu's "UnRegistration": after the operator's Yes, one CMD_UNIT_UNREGISTER record to TCP
// port 7500 of the manager's computer, carrying the unit's name and the address this computer has on
// that connection (UnitRegistration.h); then the settings file goes, the running player is closed, its
// program file is removed (only a file or a link of that name, never while a player runs it) and the
// scheduler ends.
#include "Prompt.h"
#include "ScheduleHandover.h"
#include "UnitRegistration.h"

#include <string>

enum class UnregisterOutcome {
    Declined,      // anything but Yes: nothing changes
    ConnectFailed, // "Connect to Brivane failure!": nothing changes, the command can be tried again
    Sent,          // the record is sent and the files are removed: the scheduler ends
};

using UnregisterRequest = ManagerRequest;

UnregisterOutcome RunUnregistration(Prompt& prompt, const ScheduleHandover& folder, const UnregisterRequest& request);

// Removes the player program of the start folder when it is a regular file or a symbolic link (the link
// itself is removed, never what it points at) and no player runs; true when it went.
bool RemovePlayerProgram(const std::string& program);

inline constexpr const char* kUnregisterQuestion =
    "If execute unregistration, the Felquin player will remove the data, Are you sure?";
inline constexpr const char* kConnectFailure = "Connect to Brivane failure!";
