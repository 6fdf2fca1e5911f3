/*
 * Reads the unit's network settings from the settings file and sets up the listener that turns the
 * manager's records into the main window's user messages. Records from any address but the
 * configured manager are refused. The manager address sits behind a mutex because
 * SetManagerAddress may be called from any thread while the sender rule reads it.
 */
#include "UnitListener.h"

#include "ProfileFile.h"
#include "SchedulerMessages.h"
#include "WindowClasses.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUnitListener, "quillot.listener", QtInfoMsg)

std::string UnitNetworkSettings::OutgoingAddress() const
{
    // The all-addresses default gives an empty result, so the system picks where connections to
    // the manager leave from.
    return listen.address == "0.0.0.0" ? std::string() : listen.address;
}

UnitNetworkSettings ReadUnitNetworkSettings(const std::string& settingsFile)
{
    UnitNetworkSettings s;
    const ProfileFile file(settingsFile);
    const std::string address = file.GetString(UnitNetworkSettings::kSection, UnitNetworkSettings::kListenAddress);
    const std::string port = file.GetString(UnitNetworkSettings::kSection, UnitNetworkSettings::kListenPort);
    std::string why;
    // When parsing fails, s.listen keeps its default and error records why, and Start then refuses
    // to listen.
    if (const auto place = ParseListenPlace(address, port, s.listen, &why))
        s.listen = *place;
    else
        s.error = settingsFile + " [" + UnitNetworkSettings::kSection + "]: " + why;
    const std::string managerPort = file.GetString(UnitNetworkSettings::kSection, UnitNetworkSettings::kManagerPort);
    // An empty ManagerPort keeps the default. A value that does not parse, or is 0, becomes the
    // error only when none was recorded before, so the first problem found is the one reported.
    if (!managerPort.empty()) {
        if (const auto value = ParsePortText(managerPort); value && *value != 0)
            s.managerPort = *value;
        else if (s.error.empty())
            s.error = settingsFile + " [" + UnitNetworkSettings::kSection + "]: \"" + managerPort +
                      "\" is not a port number (1-65535)";
    }
    return s;
}

UnitListener::UnitListener() : m_records("manager commands", kSchedulerWindowClass)
{
    // Each manager command code maps to the user message the window's receiver accepts;
    // CMD_STOP_ZONE arrives as the end-overlay relay.
    m_records.Accept(CMD_SHOW_TEXT, LongCommandRecordSize, kRelayShowText);
    m_records.Accept(CMD_STOP_ZONE, ShortCommandRecordSize, kRelayEndOverlay);
    m_records.Accept(CMD_SCHEDULE_UPLOADED, ShortCommandRecordSize, kRelayScheduleUploaded);
    m_records.Accept(CMD_UNIT_KNOWN, ShortCommandRecordSize, kUnitNameExists);
    m_records.Accept(CMD_UNIT_ADDED, ShortCommandRecordSize, kUnitAccepted);
    // A unit takes commands from its own manager only.
    m_records.SetSenderRule([this](const std::string& peer, const CommandRecordView&) -> std::string {
        const std::string manager = ManagerAddress();
        if (manager.empty())
            return "no manager address is configured";
        if (peer != manager)
            return peer + " is not this unit's manager (" + manager + ")";
        return {};
    });
}

bool UnitListener::Start(const UnitNetworkSettings& settings)
{
    if (!settings.error.empty()) {
        qCWarning(lcUnitListener, "cannot listen for manager commands: %s - the program runs on without them",
                  settings.error.c_str());
        return false;
    }
    return m_records.Start(settings.listen.address, settings.listen.port);
}

void UnitListener::SetManagerAddress(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    m_manager = address;
}

std::string UnitListener::ManagerAddress() const
{
    std::lock_guard lock(m_mutex);
    return m_manager;
}
