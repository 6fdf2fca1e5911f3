#pragma once
// The scheduler's main window: the owner of the "TomlireClass" endpoint, the timers that drive the time
// logic and the tray icon with its menu. It stays hidden; a double-click on the tray icon shows it until
// the next tick of its one-second timer. Everything it decides is done by its SchedulerSession.
#include "CommandReceiver.h"
#include "PlayerClose.h"
#include "PlayerRestarts.h"
#include "PlayerWatch.h"
#include "ProcessEnd.h"
#include "SchedulerSession.h"
#include "UnitListener.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMenu;
class QSystemTrayIcon;

struct SetupEntries {
    std::string managerAddress;
    std::string unitName;
    bool log = false; // the play log's switch
};

class CSchedulerDlg : public QWidget {
    Q_OBJECT
public:
    enum class StartResult {
        Running, // the schedule is read and played
        Idle,    // the schedule could not be read: nothing is played until a schedule is uploaded
        Quit,    // the set-up was cancelled: the program ends
        // The folder's window is taken (another scheduler of this folder runs): the screen says so for
        // a while, nothing listens or plays, then the program ends.
        Refused,
    };
    // How long a refused scheduler shows why before it ends.
    static constexpr int kRefusedNotice_ms = 60000;
    enum class Tray { IfAvailable, None };

    // Runs the set-up dialog; nothing when it was cancelled. The default shows CSetupDlg.
    using SetupRunner = std::function<std::optional<SetupEntries>()>;

    explicit CSchedulerDlg(SchedulerEnvironment environment, Tray tray = Tray::IfAvailable, SetupRunner setup = {},
                           QWidget* parent = nullptr);
    ~CSchedulerDlg() override;

    // The start-up sequence: endpoint (refused when it is taken), the listener for the manager's commands, configuration (set-up
    // when needed), player, tray icon, settings, schedule, log, time logic.
    StartResult Startup();

    // The close sequence: settings written, private temporary folder removed, then the program ends.
    void OnClose();
    // The tray menu's "UnRegistration".
    void OnUnRegistration();

    // Before Startup: when the player is started again after it ended without being asked to.
    void SetPlayerRestarts(PlayerRestarts restarts) { m_restarts = std::move(restarts); }

    SchedulerSession& Session() { return *m_session; }
    CommandReceiver& Receiver() { return m_receiver; }
    UnitListener& Listener() { return m_listener; }
    bool HasTrayIcon() const { return m_tray != nullptr; }
    bool IsTicking() const { return m_tick.isActive(); }
    // How long until the player is started again; -1 when no start is due.
    int PlayerRestartIn_ms() const { return m_restart.isActive() ? m_restart.remainingTime() : -1; }

signals:
    // The program should end (after the close sequence or an unregistration).
    void Finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void EndRefused();
    void OnTick();
    void OnHideTimer();
    void PauseTicks(int pause_ms);
    void AfterUserMessage();
    void CreateTrayIcon();
    // A schedule plays now: the start-up message, when it is still up, goes.
    void OnSchedulePlays();
    // The player just started is watched (its end, and whether it hangs), and its start counted.
    void WatchPlayer();
    void OnPlayerEnded(qint64 pid);
    void OnRestartPlayer();
    std::optional<SetupEntries> RunSetupDialog();
    // The endpoint first, so that a hand-over under way ends at once.
    void StopListening();

    std::unique_ptr<SchedulerSession> m_session;
    SchedulerEnvironment m_env;
    Tray m_trayChoice;
    SetupRunner m_setup;
    CommandReceiver m_receiver;
    UnitListener m_listener;
    QTimer m_tick;
    QTimer m_hide;
    QTimer m_restart;
    ProcessEnd m_playerEnd;
    PlayerRestarts m_restarts;
    // A player that hangs is ended, and so started again as one that ended.
    PlayerWatch m_watch;
    // The player's end with the scheduler's, when a signal ends the scheduler.
    PlayerClose m_playerClose;
    bool m_waitingForSchedule = false;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    bool m_shown = true;
    bool m_reloadPending = false;
    bool m_closed = false;
    bool m_refused = false; // started on a folder whose scheduler runs: only the notice, then the end
};
