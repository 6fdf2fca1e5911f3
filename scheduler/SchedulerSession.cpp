#include "SchedulerSession.h"

#include "AtomicFile.h"
#include "Leftovers.h"
#include "MediaPath.h"
#include "RelayRecords.h"
#include "SchedulerMessages.h"
#include "TextRules.h"

#include <QLoggingCategory>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcScheduler, "quillot", QtInfoMsg)

namespace {

// A folder of this process's own under the temporary folder, for whatever the scheduler keeps there;
// it goes when the scheduler closes. Those of schedulers that were killed go when the next one starts.
constexpr const char* kTempPrefix = "Quillot";

std::string MakePrivateTempFolder()
{
    std::error_code ec;
    const std::string temp = std::filesystem::temp_directory_path(ec).string();
    if (ec)
        return {};
    if (const int swept = leftovers::Sweep(temp, kTempPrefix))
        qCInfo(lcScheduler) << swept << "temporary folder(s) of schedulers no longer running removed";
    std::string pattern = leftovers::OwnTemplate(temp, kTempPrefix);
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

} // namespace

std::string SchedulerSession::HandOverSignature(const std::string& name) const
{
    std::error_code ec;
    const std::filesystem::path database = m_folder.ScheduleDatabase(name);
    const auto written = std::filesystem::last_write_time(database, ec);
    if (ec || name.empty())
        return {};
    const auto size = std::filesystem::file_size(database, ec);
    return name + "\n" + std::to_string(written.time_since_epoch().count()) + "\n" + std::to_string(ec ? 0 : size);
}

SchedulerSession::SchedulerSession(SchedulerEnvironment environment)
    : m_env(std::move(environment)), m_folder(m_env.startFolder),
      m_settings(m_folder.SettingsFile()), m_context{*m_env.clock, *m_env.player, nullptr}, m_playback(m_context),
      m_tempFolder(MakePrivateTempFolder())
{
    ReadNetworkSettings();
}

SchedulerSession::~SchedulerSession()
{
    m_context.log = nullptr;
    if (!m_closed && !m_tempFolder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_tempFolder, ec);
    }
}

int SchedulerSession::SweepSettingsLeftovers()
{
    const int swept = m_folder.RemoveSettingsLeftovers();
    if (swept)
        qCInfo(lcScheduler) << swept << "unfinished copy(ies) of the settings file removed";
    return swept;
}

void SchedulerSession::ReadNetworkSettings() { m_network = ReadUnitNetworkSettings(m_folder.SettingsFile()); }

bool SchedulerSession::ReadConfig()
{
    std::string error;
    const bool configured = SchedulerDatabase(m_folder).ReadSchedulerConfig(m_managerAddress, m_unitName, &error);
    if (!error.empty())
        qCWarning(lcScheduler) << "configuration unreadable, set-up follows:" << PrintableText(error).c_str();
    return configured;
}

bool SchedulerSession::StoreSetup(const std::string& managerAddress, const std::string& unitName, std::string* error)
{
    try {
        SchedulerDatabase(m_folder).PutSchedulerConfig(managerAddress, "Y", unitName);
    } catch (const ado::Error& e) {
        if (error)
            *error = e.Message();
        return false;
    }
    m_managerAddress = managerAddress;
    m_unitName = unitName;
    return true;
}

bool SchedulerSession::StoreLogSwitch(bool on, std::string* error) { return m_settings.WriteLogSwitch(on, error); }

bool SchedulerSession::StartPlayer()
{
    // A player left running by a scheduler of this folder that was killed goes on with this one's
    // records, watched as the one it would start (a second player could not open its window).
    if (const int64_t left = m_env.launcher->FindRunning(m_folder.PlayerProgram(), m_folder.Folder())) {
        qCInfo(lcScheduler) << "a player left by an earlier scheduler runs (process" << left << "): taking it over";
        m_playerProcess = left;
        m_playerWaitRounds = kPlayerWaitRounds;
        return true;
    }
    return LaunchPlayer();
}

bool SchedulerSession::RestartPlayer()
{
    if (m_closed)
        return false;
    // What still waits for the player that ended is of no use to the new one: every zone sends it the item it
    // is in once it is ready.
    m_env.player->DropWaiting();
    if (!LaunchPlayer())
        return false;
    m_playback.SendCurrentItemsAgain();
    return true;
}

bool SchedulerSession::LaunchPlayer()
{
    std::string error;
    // The player opens the files of its records only in Data.
    const std::vector<std::string> arguments = {kPlayerArgument, playeroptions::kDataFolder + m_folder.DataFolder()};
    if (!m_env.launcher->Start(m_folder.PlayerProgram(), arguments, m_folder.Folder(), &error)) {
        qCWarning(lcScheduler) << "player not started:" << PrintableText(error).c_str();
        return false;
    }
    // The player takes a while to open its window (longer on a busy machine); what the schedule sends
    // before that would reach nobody, and an item is sent only once.
    m_playerWaitRounds = kPlayerWaitRounds;
    m_playerProcess = m_env.launcher->LastStarted();
    return true;
}

void SchedulerSession::ReadSettings()
{
    m_scheduleName = m_settings.ReadName();
    m_logEnabled = m_settings.ReadLogSwitch();
}

void SchedulerSession::WriteSettings()
{
    std::string error;
    if (!m_settings.WriteName(m_scheduleName, &error))
        qCWarning(lcScheduler) << "settings not written:" << PrintableText(error).c_str();
}

bool SchedulerSession::LoadSchedule()
{
    PartitionArray partitions;
    std::string error;
    if (!SchedulerDatabase(m_folder).ReadScheduleHeaders(m_scheduleName, partitions, &error)) {
        qCWarning(lcScheduler) << "schedule" << PrintableText(m_scheduleName).c_str()
                               << "not read:" << PrintableText(error).c_str();
        m_handOverSeen = HandOverSignature(m_scheduleName);
        m_playback.SetPartitions({});
        return false;
    }
    m_playback.SetPartitions(std::move(partitions));
    return true;
}

bool SchedulerSession::TakeNewHandOver()
{
    if (m_closed)
        return false;
    const std::string name = m_settings.ReadName();
    if (!ScheduleHandover::IsValidScheduleName(name))
        return false;
    // A hand-over writes the schedule's database, then names it: both are looked at, and a database
    // that could not be read is read again only once it has changed.
    const std::string seen = HandOverSignature(name);
    if (seen.empty() || seen == m_handOverSeen)
        return false;
    m_handOverSeen = seen;
    if (!ReloadSchedule(name))
        return false;
    qCInfo(lcScheduler) << "schedule" << PrintableText(name).c_str() << "handed over: it plays";
    return true;
}

void SchedulerSession::OpenDailyLog()
{
    if (!m_logEnabled || m_scheduleName == kNoLogSchedule)
        return;
    m_context.log = nullptr;
    m_log.reset();
    if (!ScheduleHandover::IsValidScheduleName(m_scheduleName))
        return;
    m_log = std::make_unique<SchedulerLog>(*m_env.clock, m_env.milliseconds);
    // The log lives in the scheduler folder, where the operator looks and may write, wherever the
    // program itself is installed.
    const std::string path =
        mediapath::Join(m_folder.LogFolder(), SchedulerLog::FileName(m_env.clock->Now(), m_scheduleName));
    if (!m_log->Open(path))
        qCInfo(lcScheduler) << "no play log:" << PrintableText(path).c_str() << "cannot be opened";
    m_context.log = m_log.get();
}

void SchedulerSession::BeginPlayback() { m_playback.Begin(); }

int SchedulerSession::Tick()
{
    if (m_closed)
        return 0;
    if (m_playerWaitRounds > 0) {
        if (!m_env.player->Ready()) {
            if (--m_playerWaitRounds == 0)
                qCWarning(lcScheduler) << "the player has not opened its window: the schedule plays without it";
            return 0;
        }
        qCDebug(lcScheduler) << "the player's window is there after" << kPlayerWaitRounds - m_playerWaitRounds
                             << "round(s) of waiting";
        m_playerWaitRounds = 0;
    }
    return m_playback.Tick();
}

void SchedulerSession::ConfigureReceiver(CommandReceiver& receiver)
{
    receiver.AcceptUserMessage(kRelayShowText, LongCommandRecordSize);
    receiver.AcceptUserMessage(kRelayEndOverlay, ShortCommandRecordSize);
    receiver.AcceptUserMessage(kRelayScheduleUploaded, ShortCommandRecordSize);
    receiver.AcceptUserMessage(kRelayQueueCall, ShortCommandRecordSize);
    receiver.AcceptUserMessage(kUnitNameExists, 0, CommandReceiver::MagicCheck::None);
    receiver.AcceptUserMessage(kUnitAccepted, 0, CommandReceiver::MagicCheck::None);
    receiver.SetUserMessageHandler(
        [this](uint32_t message, const CommandRecordView& record) { return HandleUserMessage(message, record); });
}

void SchedulerSession::Relay(uint32_t code, const CommandRecord& record) { m_env.player->Send(code, record); }

int64_t SchedulerSession::HandleUserMessage(uint32_t message, const CommandRecordView& record)
{
    const uint32_t n = message - ipc::kWmUser;
    std::optional<std::string> refused;
    switch (n) {
    case kRelayShowText:
        if (!(refused = CheckRelayedShowText(record))) {
            // The manager uploaded the background picture into Data and names it by its own path.
            CommandRecord text = BuildRelayedShowText(record);
            text.SetText(field::BgPic, m_folder.RewriteMediaPath(record.Text(field::BgPic)));
            Relay(CMD_SHOW_TEXT, text);
        }
        break;
    case kRelayEndOverlay:
        if (!(refused = CheckRelayedShortRecord(record)))
            Relay(CMD_END_OVERLAY_TEXT, BuildRelayedEndOverlay(record));
        break;
    case kRelayQueueCall:
        if (!(refused = CheckRelayedShortRecord(record)))
            Relay(CMD_QUEUE_CALL, BuildRelayedQueueCall(record));
        break;
    case kRelayScheduleUploaded:
        if (!(refused = CheckRelayedScheduleUploaded(record))) {
            const std::string name = record.Text(field::ScheduleName);
            if (ScheduleHandover::IsValidScheduleName(name))
                m_pendingReload = name;
            else
                refused = "\"" + name + "\" is no schedule name";
        }
        break;
    case kUnitNameExists:
    case kUnitAccepted:
        // A handler of the listener's records never waits for a person: the set-up dialog, when one
        // waits for this answer, says what it means.
        if (!m_expectRegistration) {
            qCInfo(lcScheduler) << "registration answer"
                                << (n == kUnitAccepted ? "\"added\"" : "\"name already exists\"")
                                << "outside a set-up: dropped";
            break;
        }
        m_unitAccepted = n == kUnitAccepted;
        ++m_registrationAnswers;
        break;
    default: refused = "message not handled"; break;
    }
    if (refused)
        qCWarning(lcScheduler) << "message WM_USER +" << Qt::hex << n << "dropped:" << PrintableText(*refused).c_str();
    return 0;
}

std::optional<std::string> SchedulerSession::TakePendingReload()
{
    std::optional<std::string> name = std::move(m_pendingReload);
    m_pendingReload.reset();
    return name;
}

bool SchedulerSession::ReloadSchedule(const std::string& scheduleName)
{
    if (m_closed)
        return false;
    // The new schedule is read before anything changes: one that cannot be read leaves the schedule
    // that plays, and its name in the settings file, as they are (a restart plays it again).
    PartitionArray partitions;
    std::string error;
    if (!SchedulerDatabase(m_folder).ReadScheduleHeaders(scheduleName, partitions, &error)) {
        qCWarning(lcScheduler) << "uploaded schedule" << PrintableText(scheduleName).c_str() << "not read, schedule"
                               << PrintableText(m_scheduleName).c_str() << "plays on:" << PrintableText(error).c_str();
        return false;
    }
    m_playback.OnStopZones();
    m_scheduleName = scheduleName;
    WriteSettings();
    m_playback.StopAll();
    m_playback.SetPartitions(std::move(partitions));
    m_playback.Begin();
    OpenDailyLog();
    return true;
}

bool SchedulerSession::RequestRegistration(const UnitNetworkSettings& network, const std::string& managerAddress,
                                           const std::string& unitName, std::string* error)
{
    return SendRegistrationRequest({managerAddress, unitName, network.managerPort, network.OutgoingAddress()}, error);
}

UnregisterOutcome SchedulerSession::Unregister()
{
    const UnregisterRequest request{m_managerAddress, m_unitName, m_network.managerPort, m_network.OutgoingAddress()};
    return RunUnregistration(*m_env.prompt, m_folder, request);
}

void SchedulerSession::Close()
{
    if (m_closed)
        return;
    WriteSettings();
    if (!m_tempFolder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_tempFolder, ec);
    }
    m_closed = true;
}
