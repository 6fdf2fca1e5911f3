#pragma once
// What the scheduler's main window does, without the window: its configuration and settings, the start
// of the player, the schedule read from its database and played by the time logic, the play log, the
// relays from the manager's records, the schedule reload, the unregistration and the close. The window
// (CSchedulerDlg) wires it to timers, the tray icon, the set-up dialog and the "TomlireClass" endpoint.
#include "CommandReceiver.h"
#include "LastScheduleIni.h"
#include "PlayerLauncher.h"
#include "PlayerOptions.h"
#include "Prompt.h"
#include "ScheduleHandover.h"
#include "SchedulePlayback.h"
#include "SchedulerDatabase.h"
#include "SchedulerLog.h"
#include "UnitListener.h"
#include "UnitUnregistration.h"

#include <memory>
#include <optional>
#include <string>

struct SchedulerEnvironment {
    std::string startFolder; // the current directory at start-up: player, settings, databases, Data, log
    const Clock* clock = nullptr;
    PlayerLink* player = nullptr;
    PlayerLauncher* launcher = nullptr;
    Prompt* prompt = nullptr;
    SchedulerLog::MillisecondSource milliseconds = SchedulerLog::SystemMilliseconds;
};

class SchedulerSession {
public:
    static constexpr const char* kPlayerArgument = playeroptions::kChildProcess;
    static constexpr const char* kScheduleUnreadable = "File not found or Database file invalid";
    static constexpr const char* kUnitNameExistsText = "display unit name already exist,please input another!";
    static constexpr const char* kNoLogSchedule = "dummy";
    static constexpr int kReloadPause_ms = 1000;
    // Rounds of the timer the schedule waits for a player it has just started (about 30 s).
    static constexpr int kPlayerWaitRounds = 300;

    explicit SchedulerSession(SchedulerEnvironment environment);
    ~SchedulerSession();
    SchedulerSession(const SchedulerSession&) = delete;
    SchedulerSession& operator=(const SchedulerSession&) = delete;

    // ---- Start-up ----
    // True when the unit is configured; fills the manager address and the unit name.
    bool ReadConfig();
    // The replacements of the settings file ("Tomlire.avf.XXXXXX") that a scheduler ended in the middle of
    // a write left behind go; those being written stay. Returns how many went.
    int SweepSettingsLeftovers();
    // Stores the set-up dialog's entries with the flag "Y" and takes them for this run. False (with the
    // reason) when the configuration cannot be written.
    bool StoreSetup(const std::string& managerAddress, const std::string& unitName, std::string* error = nullptr);
    // The set-up's play log switch into Tomlire.avf ("Log"); false (with the reason) when it cannot be
    // written.
    bool StoreLogSwitch(bool on, std::string* error = nullptr);
    bool LogSwitch() const { return m_settings.ReadLogSwitch(); }
    // Starts "<start folder>/Sorvik MyChildProcess"; a missing player is only logged (false). The
    // schedule's first round waits until the player it started is ready for records, for
    // kPlayerWaitRounds at most. A player of this folder that runs already (left by a scheduler that was
    // killed) is taken over instead: it plays this scheduler's records and is watched as its own.
    bool StartPlayer();
    // The process of the player started or taken over last; 0 when not known.
    int64_t PlayerProcess() const { return m_playerProcess; }
    // The player ended without being asked to: starts it again, and once it is ready every zone sends
    // the item it is in, so the screen shows what the schedule says now (what still waited for the one that
    // ended is dropped). False when it cannot start.
    bool RestartPlayer();
    // The schedule name and the log switch from Tomlire.avf.
    void ReadSettings();
    // Reads the named schedule; false when it cannot be read (the caller shows kScheduleUnreadable).
    bool LoadSchedule();
    // While no schedule could be read: a hand-over since the last look (the settings file names a
    // schedule whose database is new or changed) is read and played, as an uploaded one is. True when
    // a schedule plays now.
    bool TakeNewHandOver();
    // Opens the day's play log for the current schedule when logging is on.
    void OpenDailyLog();
    // Starts the switcher when the schedule has a slot.
    void BeginPlayback();

    // One round of the 100 ms timers; returns the pause before the next round.
    int Tick();

    // ---- Messages of the main window ----
    // Accepts the relays (each at least its record's size, with the magic) and the two registration
    // answers on the receiver, and hands them to HandleUserMessage.
    void ConfigureReceiver(CommandReceiver& receiver);
    // A relay is checked (size, magic, NUL in every text) and dropped with a log line when it fails.
    // An uploaded schedule is not loaded here: TakePendingReload() gives its name to the caller, who
    // pauses a second and then calls ReloadSchedule().
    int64_t HandleUserMessage(uint32_t message, const CommandRecordView& record);
    std::optional<std::string> TakePendingReload();
    // Reads the named schedule; once it has been read, stops every zone, takes the name, writes the
    // settings, replaces what the time logic plays, starts it and opens a new log. A schedule that cannot
    // be read changes nothing (false): the last good one plays on and stays named in the settings file.
    bool ReloadSchedule(const std::string& scheduleName);

    // ---- Set-up ----
    // While a set-up waits for the manager, its answers count (RegistrationAnswers, UnitAccepted); any
    // other time an answer is logged and dropped. Nothing here shows a message: the set-up dialog says
    // what an answer means.
    void ExpectRegistrationAnswers(bool expect) { m_expectRegistration = expect; }
    // The set-up dialog's registration request to the manager, from the unit's listen address. Touches
    // nothing of the session: it may run on a thread of its own.
    static bool RequestRegistration(const UnitNetworkSettings& network, const std::string& managerAddress,
                                    const std::string& unitName, std::string* error);

    // ---- Tray menu ----
    UnregisterOutcome Unregister();

    // ---- Close ----
    // Writes the settings and removes the private temporary folder. The zones are not stopped: what the
    // player shows stays. Ticks do nothing afterwards.
    void Close();

    // ---- State ----
    const std::string& ScheduleName() const { return m_scheduleName; }
    const std::string& ManagerAddress() const { return m_managerAddress; }
    const std::string& UnitName() const { return m_unitName; }
    bool LogEnabled() const { return m_logEnabled; }
    bool UnitAccepted() const { return m_unitAccepted; }
    // The registration answers that came so far (WM_UNIT_ACCEPTED and WM_UNIT_NAME_EXISTS).
    int RegistrationAnswers() const { return m_registrationAnswers; }
    // Where the unit listens for the manager and the manager's port: the settings file as the session
    // was made.
    const UnitNetworkSettings& Network() const { return m_network; }
    const std::string& TempFolder() const { return m_tempFolder; }
    const SchedulerLog* Log() const { return m_log.get(); }
    const ScheduleHandover& Folder() const { return m_folder; }
    SchedulePlayback& Playback() { return m_playback; }

private:
    void ReadNetworkSettings();
    void WriteSettings();
    bool LaunchPlayer();
    // The named schedule's database as last written (name, time, size); empty when there is none.
    std::string HandOverSignature(const std::string& name) const;
    void Relay(uint32_t code, const CommandRecord& record);

    SchedulerEnvironment m_env;
    ScheduleHandover m_folder;
    LastScheduleIni m_settings;
    PlaybackContext m_context;
    SchedulePlayback m_playback;
    std::unique_ptr<SchedulerLog> m_log;
    std::string m_managerAddress;
    std::string m_unitName;
    std::string m_scheduleName;
    bool m_logEnabled = false;
    bool m_unitAccepted = false;
    int m_registrationAnswers = 0;
    bool m_expectRegistration = false;
    UnitNetworkSettings m_network;
    bool m_closed = false;
    int m_playerWaitRounds = 0;
    int64_t m_playerProcess = 0;
    std::optional<std::string> m_pendingReload;
    std::string m_handOverSeen; // the hand-over TakeNewHandOver last looked at
    std::string m_tempFolder;
};
