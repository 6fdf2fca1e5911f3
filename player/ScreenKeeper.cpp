#include "ScreenKeeper.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcScreenKeeper, "sorvik.screen")

namespace {

const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kPath = "/org/freedesktop/ScreenSaver";
const char* const kInterface = "org.freedesktop.ScreenSaver";
constexpr int kBusTimeout_ms = 2000;

} // namespace

struct ScreenKeeper::X {
    Display* display = nullptr;
    bool dpmsWasEnabled = false;
    ~X()
    {
        if (display)
            XCloseDisplay(display);
    }
};

ScreenKeeper::ScreenKeeper(const QString& display, QObject* parent) : QObject(parent)
{
    KeepX(display);
    if (m_x)
        KeepXScreenSaver(display);
    InhibitSession();
}

ScreenKeeper::~ScreenKeeper() { Release(); }

void ScreenKeeper::KeepX(const QString& display)
{
    const QByteArray name = display.toLocal8Bit();
    Display* d = XOpenDisplay(display.isEmpty() ? nullptr : name.constData());
    if (!d) {
        qCWarning(lcScreenKeeper) << "no X display to keep lit";
        return;
    }
    m_x = std::make_unique<X>();
    m_x->display = d;
    int event = 0, error = 0, major = 0, minor = 0;
    // Suspension came with version 1.1 of the extension.
    if (XScreenSaverQueryExtension(d, &event, &error) && XScreenSaverQueryVersion(d, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 1))) {
        XScreenSaverSuspend(d, True);
        m_suspended = true;
    }
    // Asked by name first: DPMSQueryExtension writes a line when the server has none (Xvfb).
    int opcode = 0;
    const bool dpms = XQueryExtension(d, "DPMS", &opcode, &event, &error) && DPMSCapable(d);
    if (dpms) {
        CARD16 level = 0;
        BOOL enabled = False;
        DPMSInfo(d, &level, &enabled);
        // A monitor already asleep (the player started on an idle display) wakes. Only while power
        // saving is on: the server refuses a level otherwise, and Xlib would end the program for that.
        if (enabled && level != DPMSModeOn)
            DPMSForceLevel(d, DPMSModeOn);
        if (enabled && !m_suspended) {
            DPMSDisable(d);
            m_x->dpmsWasEnabled = true;
            m_powerSavingOff = true;
        }
    }
    // A saver already on goes off.
    ResetSaver();
    if (!m_suspended) {
        // Without suspension the saver is reset well within its time-out.
        int timeout = 0, interval = 0, blanking = 0, exposures = 0;
        XGetScreenSaver(d, &timeout, &interval, &blanking, &exposures);
        m_reset = new QTimer(this);
        m_reset->setInterval(std::clamp(timeout * 1000 / 2, 500, 30000));
        connect(m_reset, &QTimer::timeout, this, &ScreenKeeper::ResetSaver);
        m_reset->start();
    }
    qCInfo(lcScreenKeeper, "keeping the screen lit: %s%s",
           m_suspended ? "screen saver suspended" : "screen saver reset at intervals",
           m_powerSavingOff ? ", power saving off" : "");
}

void ScreenKeeper::ResetSaver()
{
    if (!m_x)
        return;
    XResetScreenSaver(m_x->display);
    XFlush(m_x->display);
}

void ScreenKeeper::KeepXScreenSaver(const QString& display)
{
    // Not installed: nothing on this computer runs it.
    m_xssCommand = QStandardPaths::findExecutable(QStringLiteral("xscreensaver-command"));
    if (m_xssCommand.isEmpty())
        return;
    m_xssDisplay = display;
    m_deactivate = new QTimer(this);
    m_deactivate->setInterval(kXScreenSaverInterval_ms);
    connect(m_deactivate, &QTimer::timeout, this, &ScreenKeeper::DeactivateXScreenSaver);
    m_deactivate->start();
    // A saver already on goes off now.
    DeactivateXScreenSaver();
}

void ScreenKeeper::DeactivateXScreenSaver()
{
    // One at a time: one still under way is killed at its limit, before the next turn.
    if (m_released || m_xssRunning)
        return;
    auto* command = new QProcess(this);
    m_xssRunning = command;
    command->setStandardOutputFile(QProcess::nullDevice());
    command->setStandardErrorFile(QProcess::nullDevice());
    auto ended = [this, command](bool answered) {
        if (m_xssRunning != command)
            return;
        m_xssRunning = nullptr;
        command->deleteLater();
        // Said once for each change: a display without xscreensaver says nothing at all.
        if (answered && m_xssState != XssState::Answers)
            qCInfo(lcScreenKeeper, "xscreensaver runs: it is told to deactivate every %d s",
                   kXScreenSaverInterval_ms / 1000);
        else if (!answered && m_xssState == XssState::Answers)
            qCInfo(lcScreenKeeper, "xscreensaver no longer answers");
        m_xssState = answered ? XssState::Answers : XssState::Silent;
    };
    connect(command, &QProcess::finished, this, [ended](int code, QProcess::ExitStatus status) {
        ended(status == QProcess::NormalExit && code == 0);
    });
    connect(command, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended(false);
    });
    // A command that does not end (an X server or an xscreensaver that does not answer) is killed.
    auto* limit = new QTimer(command);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, command, [this, command] {
        if (m_xssState != XssState::Silent)
            qCWarning(lcScreenKeeper, "xscreensaver-command did not end within %d s: killed",
                      kXScreenSaverCommandLimit_ms / 1000);
        m_xssState = XssState::Silent;
        command->kill();
    });
    QStringList arguments;
    if (!m_xssDisplay.isEmpty())
        arguments << QStringLiteral("-display") << m_xssDisplay;
    arguments << QStringLiteral("-deactivate");
    command->start(m_xssCommand, arguments);
    limit->start(kXScreenSaverCommandLimit_ms);
}

void ScreenKeeper::InhibitSession()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService).value())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("Sorvik") << QStringLiteral("Playing a schedule on a display");
    // Asked without waiting: a desktop that does not answer holds no player up. The answer may take a while
    // on a busy machine, and one that came after a time-out would leave the saver held with no cookie to give
    // back: the bus's own time-out applies.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint32_t> reply = *w;
        if (reply.isError()) {
            qCWarning(lcScreenKeeper).noquote()
                << "the session's screen saver refused to hold off:" << reply.error().message();
            return;
        }
        m_cookie = reply.value();
        if (m_released) { // the player ended meanwhile
            Release();
            return;
        }
        qCInfo(lcScreenKeeper) << "the session's screen saver holds off";
    });
}

void ScreenKeeper::Release()
{
    m_released = true;
    if (m_reset)
        m_reset->stop();
    // Nothing asks xscreensaver any more; a command under way is ended (killed: it cannot hang).
    if (m_deactivate)
        m_deactivate->stop();
    if (QProcess* command = std::exchange(m_xssRunning, nullptr)) {
        command->disconnect(this);
        command->kill();
        command->waitForFinished(1000);
        command->deleteLater();
    }
    if (m_x) {
        if (m_suspended)
            XScreenSaverSuspend(m_x->display, False);
        if (m_x->dpmsWasEnabled)
            DPMSEnable(m_x->display);
        XSync(m_x->display, False);
        m_x.reset();
        m_suspended = false;
        m_powerSavingOff = false;
    }
    if (m_cookie != 0) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
        call << m_cookie;
        m_cookie = 0;
        // Waited for: the call must leave before the player's bus connection closes.
        QDBusConnection::sessionBus().call(call, QDBus::Block, kBusTimeout_ms);
    }
}
