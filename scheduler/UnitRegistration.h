#pragma once
// This unit's records to the manager's port 7500: the registration request of the set-up dialog and the
// unregistration of the tray menu. Each is one 880-byte record on a connection of its own, carrying the
// unit's name and the address the manager sees the unit by: the local end of that very connection, which
// leaves from the unit's listen address when that is a specific one.
#include "CommandRecord.h"
#include "UnitCommandClient.h"

#include <string>

struct ManagerRequest {
    std::string managerAddress;
    std::string unitName;
    uint16_t port = ManagerCommandPort;
    std::string localAddress; // empty: the system's choice
};

using UnitRecordBuilder = CommandRecord (*)(const std::string& unitName, const std::string& address);

// Connects and sends the record the builder makes. False, with the reason, when the manager cannot be
// reached or the record does not go out whole.
bool SendToManager(const ManagerRequest& request, UnitRecordBuilder build, std::string* error = nullptr);

// CMD_UNIT_REGISTER; the answer comes back to the unit's listener.
bool SendRegistrationRequest(const ManagerRequest& request, std::string* error = nullptr);
