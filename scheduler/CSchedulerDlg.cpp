#include "CSchedulerDlg.h"

#include "CSetupDlg.h"
#include "MessageSender.h"
#include "StartRefusal.h"
#include "TextRules.h"
#include "TerminationSignal.h"
#include "WindowClasses.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

#include <filesystem>

Q_LOGGING_CATEGORY(lcSchedulerDlg, "quillot.window", QtInfoMsg)

namespace {

// Icon 128: a clock face on the suite's blue.
QIcon SchedulerIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 28, 28);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(16, 16, 16, 7);
    p.drawLine(16, 16, 23, 19);
    return QIcon(pixmap);
}

} // namespace

CSchedulerDlg::CSchedulerDlg(SchedulerEnvironment environment, Tray tray, SetupRunner setup, QWidget* parent)
    : QWidget(parent), m_session(std::make_unique<SchedulerSession>(environment)), m_env(std::move(environment)),
      m_trayChoice(tray), m_setup(std::move(setup)), m_receiver(kSchedulerWindowClass)
{
    setWindowTitle("Quillot");
    setWindowIcon(SchedulerIcon());
    resize(120, 40);
    m_tick.setInterval(SchedulePlayback::kTick_ms);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &CSchedulerDlg::OnTick);
    m_hide.setInterval(1000);
    connect(&m_hide, &QTimer::timeout, this, &CSchedulerDlg::OnHideTimer);
    m_restart.setSingleShot(true);
    m_restart.setTimerType(Qt::PreciseTimer);
    connect(&m_restart, &QTimer::timeout, this, &CSchedulerDlg::OnRestartPlayer);
    connect(&m_playerEnd, &ProcessEnd::Ended, this, &CSchedulerDlg::OnPlayerEnded);

    m_session->ConfigureReceiver(m_receiver);
    // A reload asked for by a relay runs after the message's handler has answered its sender.
    m_receiver.SetUserMessageHandler([this](uint32_t message, const CommandRecordView& record) {
        const int64_t result = m_session->HandleUserMessage(message, record);
        QMetaObject::invokeMethod(
            this, [this] { AfterUserMessage(); }, Qt::QueuedConnection);
        return result;
    });
    // SIGTERM and SIGINT (the display computer shutting down, a service stop): the close sequence, and
    // the player this scheduler started ends too rather than stay behind without it. The records to the
    // player go on the link's own thread, and the send under way there is given up with the signal (main.cpp),
    // so this runs at once; a player that does not take the close within seconds is ended (PlayerClose).
    termination::Watch(this, [this] {
        if (m_refused) {
            EndRefused();
            return;
        }
        if (m_closed)
            return;
        const int64_t player = m_playerEnd.Watched();
        OnClose();
        const PlayerClose::Outcome outcome = m_playerClose.Close(player);
        if (outcome.line.empty())
            return;
        if (outcome.warning)
            qCWarning(lcSchedulerDlg).noquote() << PrintableText(outcome.line).c_str();
        else
            qCInfo(lcSchedulerDlg).noquote() << PrintableText(outcome.line).c_str();
    });
    // WM_CLOSE (the player's Escape key): the close sequence runs once the endpoint has answered.
    m_receiver.SetCloseHandler([this] {
        QMetaObject::invokeMethod(
            this, [this] { OnClose(); }, Qt::QueuedConnection);
    });
}

CSchedulerDlg::~CSchedulerDlg()
{
    m_tick.stop();
    m_hide.stop();
    StopListening();
}

void CSchedulerDlg::StopListening()
{
    m_receiver.Close();
    m_listener.Stop();
}

std::optional<SetupEntries> CSchedulerDlg::RunSetupDialog()
{
    if (m_setup)
        return m_setup();
    SetupRegistration registration;
    registration.expectManager = [this](const std::string& managerAddress) -> std::string {
        // The answer comes to the listener, from the manager typed in the dialog.
        m_listener.SetManagerAddress(managerAddress);
        if (!m_listener.Records().IsListening())
            return "This display unit cannot take Brivane's answer: it does not listen for Brivane (see its log).";
        return {};
    };
    registration.request = [network = m_session->Network()](const std::string& managerAddress,
                                                            const std::string& unitName, std::string* error) {
        return SchedulerSession::RequestRegistration(network, managerAddress, unitName, error);
    };
    registration.answers = [this] { return m_session->RegistrationAnswers(); };
    registration.accepted = [this] { return m_session->UnitAccepted(); };
    CSetupDlg dialog(*m_env.prompt, std::move(registration));
    dialog.SetLogChoice(std::filesystem::path(m_env.startFolder).filename().string(), m_session->LogSwitch());
    m_session->ExpectRegistrationAnswers(true);
    const int result = dialog.exec();
    m_session->ExpectRegistrationAnswers(false);
    if (result != QDialog::Accepted)
        return std::nullopt;
    return SetupEntries{dialog.ManagerAddress(), dialog.UnitName(), dialog.LogOn()};
}

void CSchedulerDlg::EndRefused()
{
    if (!m_refused)
        return;
    m_refused = false;
    m_env.prompt->WithdrawNotice();
    emit Finished();
}

CSchedulerDlg::StartResult CSchedulerDlg::Startup()
{
    std::string error;
    ipc::EndpointProblem problem = ipc::EndpointProblem::None;
    if (!m_receiver.Open(&error, &problem)) {
        // Two schedulers of one folder would take each other's commands: the second one stays out; one
        // that cannot open its window for another reason says which. Either says so where somebody looks,
        // without waiting for a key.
        const std::string text = StartRefusalText(m_env.startFolder, problem, error);
        qCWarning(lcSchedulerDlg) << text.c_str();
        m_env.prompt->OpenNotice(text, PromptIcon::Error);
        m_closed = true;
        m_refused = true;
        QTimer::singleShot(kRefusedNotice_ms, this, [this] { EndRefused(); });
        return StartResult::Refused;
    }
    m_session->SweepSettingsLeftovers();
    // The manager's commands come from the start: the set-up's answer too.
    m_listener.Start(m_session->Network());

    const bool configured = m_session->ReadConfig();
    m_listener.SetManagerAddress(m_session->ManagerAddress());
    if (!configured) {
        const std::optional<SetupEntries> entries = RunSetupDialog();
        if (!entries || m_closed)
            return StartResult::Quit;
        std::string why;
        if (!m_session->StoreSetup(entries->managerAddress, entries->unitName, &why) ||
            !m_session->StoreLogSwitch(entries->log, &why))
            m_env.prompt->Show("The set-up could not be stored: " + why, PromptButtons::Ok, PromptIcon::Error);
        m_listener.SetManagerAddress(m_session->ManagerAddress());
    }

    if (m_session->StartPlayer())
        WatchPlayer();
    if (m_trayChoice == Tray::IfAvailable)
        CreateTrayIcon();
    m_session->ReadSettings();
    if (!m_session->LoadSchedule()) {
        // The message waits for nobody: it goes by itself once a schedule plays (an upload, a hand-over).
        qCWarning(lcSchedulerDlg) << SchedulerSession::kScheduleUnreadable;
        m_env.prompt->OpenNotice(SchedulerSession::kScheduleUnreadable);
        m_waitingForSchedule = true;
        m_hide.start();
        return StartResult::Idle;
    }
    m_session->OpenDailyLog();
    m_session->BeginPlayback();
    m_tick.start();
    m_hide.start();
    return StartResult::Running;
}

void CSchedulerDlg::CreateTrayIcon()
{
    // Without a tray on the desktop the scheduler runs on without its icon.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCInfo(lcSchedulerDlg) << "no system tray: running without the tray icon";
        return;
    }
    m_trayMenu = new QMenu(this);
    QAction* unregister = m_trayMenu->addAction("UnRegistration");
    m_trayMenu->addAction("About System"); // has no command
    m_trayMenu->addSeparator();
    QAction* exit = m_trayMenu->addAction("Exit");
    connect(unregister, &QAction::triggered, this, &CSchedulerDlg::OnUnRegistration);
    connect(exit, &QAction::triggered, this, &CSchedulerDlg::OnClose);
    // "Exit" is the bold default item while the window is shown.
    connect(m_trayMenu, &QMenu::aboutToShow, this,
            [this, exit] { m_trayMenu->setDefaultAction(m_shown ? exit : nullptr); });

    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip(QString());
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick) {
            m_shown = true;
            showNormal();
        }
    });
    m_tray->show();
}

void CSchedulerDlg::OnTick()
{
    const int pause_ms = m_session->Tick();
    if (pause_ms > 0)
        PauseTicks(pause_ms);
}

void CSchedulerDlg::PauseTicks(int pause_ms)
{
    // The time logic rests for the pause; every timer of it fires again afterwards.
    m_tick.stop();
    QTimer::singleShot(pause_ms, this, [this] {
        if (!m_closed && !m_reloadPending)
            m_tick.start();
    });
}

void CSchedulerDlg::AfterUserMessage()
{
    const std::optional<std::string> name = m_session->TakePendingReload();
    if (!name || m_closed)
        return;
    // The time logic rests for the second before the reload, as the reload's pause holds every timer.
    m_tick.stop();
    m_reloadPending = true;
    QTimer::singleShot(SchedulerSession::kReloadPause_ms, this, [this, n = *name] {
        m_reloadPending = false;
        if (m_closed)
            return;
        if (m_session->ReloadSchedule(n))
            OnSchedulePlays();
        m_tick.start();
    });
}

void CSchedulerDlg::OnSchedulePlays()
{
    if (!m_waitingForSchedule)
        return;
    m_waitingForSchedule = false;
    if (m_env.prompt->NoticeOpen())
        qCInfo(lcSchedulerDlg) << "schedule" << PrintableText(m_session->ScheduleName()).c_str()
                               << "plays: the start-up message is closed";
    m_env.prompt->WithdrawNotice();
}

void CSchedulerDlg::WatchPlayer()
{
    m_restarts.Started();
    const int64_t pid = m_session->PlayerProcess();
    if (pid <= 0)
        return;
    if (!m_playerEnd.Watch(pid)) {
        qCWarning(lcSchedulerDlg) << "the player (process" << pid << ") cannot be watched: it is not started again";
        return;
    }
    m_watch.Watch(pid);
}

void CSchedulerDlg::OnPlayerEnded(qint64 pid)
{
    m_watch.Stop();
    if (m_closed)
        return;
    const int64_t delay_ms = m_restarts.DelayAfterEnd();
    qCWarning(lcSchedulerDlg).nospace() << "the player (process " << pid << ") ended; it starts again in "
                                        << static_cast<double>(delay_ms) / 1000 << " s ("
                                        << m_restarts.StartsThisMinute() << " of at most "
                                        << m_restarts.MaxStartsPerMinute() << " starts a minute so far)";
    m_restart.start(static_cast<int>(delay_ms));
}

void CSchedulerDlg::OnRestartPlayer()
{
    if (m_closed)
        return;
    // The timer may have fired early: the minute's count decides.
    if (const int64_t wait_ms = m_restarts.WaitBeforeStart(); wait_ms > 0) {
        m_restart.start(static_cast<int>(wait_ms));
        return;
    }
    if (m_session->RestartPlayer())
        WatchPlayer();
}

void CSchedulerDlg::OnHideTimer()
{
    // Without a schedule the scheduler looks each second for one handed over meanwhile.
    if (m_waitingForSchedule && !m_reloadPending && !m_closed && m_session->TakeNewHandOver()) {
        OnSchedulePlays();
        m_tick.start();
    }
    if (m_shown) {
        hide();
        m_shown = false;
    }
}

void CSchedulerDlg::OnUnRegistration()
{
    if (m_session->Unregister() != UnregisterOutcome::Sent)
        return;
    // The program ends without the close sequence: the settings file is gone and stays gone.
    m_closed = true;
    m_env.player->Close();
    m_tick.stop();
    m_hide.stop();
    m_restart.stop();
    m_playerEnd.Stop();
    m_watch.Stop();
    StopListening();
    if (m_tray)
        m_tray->hide();
    emit Finished();
}

void CSchedulerDlg::OnClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // Nothing more goes to the player, and a send to one that does not answer is given up: the close (and,
    // after a signal, the player's own close) is not held behind it.
    m_env.player->Close();
    // First, so that a player the watch is ending at this moment is not said to start again.
    m_watch.Close();
    m_tick.stop();
    m_hide.stop();
    if (m_restart.isActive())
        qCInfo(lcSchedulerDlg) << "the scheduler closes: the player that ended is not started again";
    m_restart.stop();
    m_playerEnd.Stop();
    m_session->Close();
    StopListening();
    if (m_tray)
        m_tray->hide();
    hide();
    emit Finished();
}

void CSchedulerDlg::closeEvent(QCloseEvent* event)
{
    OnClose();
    event->accept();
}
