#pragma once
// The display unit's listener for the manager's commands (TCP port 7000 unless the scheduler folder's
// settings say otherwise): the ad-hoc text, the stop, the "schedule uploaded" notice and the two answers
// to a registration, each handed to the main window ("TomlireClass") as the user message its handler
// takes. Only the manager this unit is configured for may send them; during the set-up, the manager
// whose address was typed there.
//
// The settings file Tomlire.avf, section "NETWORK": "ListenAddress" (dotted IPv4, default 0.0.0.0: all
// addresses), "ListenPort" (default 7000) and "ManagerPort" (the manager's port 7500). Several units on one
// computer each listen on an address of their own; a unit's own connections to the manager then leave
// from that address, so that the manager tells the units apart.
#include "RecordListener.h"
#include "UnitCommandClient.h"

#include <mutex>
#include <string>

struct UnitNetworkSettings {
    static constexpr const char* kSection = "NETWORK";
    static constexpr const char* kListenAddress = "ListenAddress";
    static constexpr const char* kListenPort = "ListenPort";
    static constexpr const char* kManagerPort = "ManagerPort";

    ListenPlace listen{"0.0.0.0", UnitCommandPort};
    uint16_t managerPort = ManagerCommandPort;
    // Empty unless a setting could not be read; the listener then does not start.
    std::string error;

    // The address this unit's connections to the manager leave from: the listen address when it is a
    // specific one, else empty (the system's choice).
    std::string OutgoingAddress() const;
};

// The settings of the file; defaults for what it does not say (also when there is no file).
UnitNetworkSettings ReadUnitNetworkSettings(const std::string& settingsFile);

class UnitListener {
public:
    UnitListener();

    // Starts listening where the settings say; logs and returns false when it cannot (the scheduler
    // runs on without it).
    bool Start(const UnitNetworkSettings& settings);
    void Stop() { m_records.Stop(); }

    // The manager whose commands are taken; empty refuses all. May be called from any thread.
    void SetManagerAddress(const std::string& address);
    std::string ManagerAddress() const;

    RecordListener& Records() { return m_records; }

private:
    mutable std::mutex m_mutex;
    std::string m_manager;
    RecordListener m_records;
};
