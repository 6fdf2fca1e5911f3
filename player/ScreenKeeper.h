#pragma once
// A display has nobody at it: while the player runs, the screen stays lit. On X the screen saver is
// suspended (its timers and the monitor's power saving with it, as video players do while they play) and
// reset when it was already on; a server without that extension gets its saver reset at intervals and its
// power saving switched off, the earlier setting restored at the end. Where the desktop runs a session
// screen saver (org.freedesktop.ScreenSaver on the session bus), it is asked to hold off as well.
// xscreensaver heeds neither the X server's saver nor (directly) the bus: its bus helper passes a hold-off
// on only about once a minute, which its shortest time-out (one minute) outruns. Where its command is
// installed, xscreensaver is told to deactivate every 20 s, the way its command's manual gives to keep the
// screen from blanking (the simulated activity restarts its countdown); each command runs on its own, never waited for, and one
// that has not ended within 10 s is killed. All of it is released when the keeper goes (the player's end:
// Escape, close, SIGTERM), so the desktop's own settings come back; a player that dies leaves nothing
// behind either, as the X server and the bus end a client's suspension and inhibition with its
// connection, and nothing asks xscreensaver any more (but power saving switched off on a server without
// the extension stays off until a player ends normally).
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class QProcess;
class QTimer;

class ScreenKeeper : public QObject {
    Q_OBJECT
public:
    // Keeps the screen of the X display `display` (DISPLAY when empty) lit from now on.
    explicit ScreenKeeper(const QString& display = QString(), QObject* parent = nullptr);
    ~ScreenKeeper() override;

    // What the keeper holds (for the log and for tests).
    bool SaverSuspended() const { return m_suspended; }
    bool PowerSavingSwitchedOff() const { return m_powerSavingOff; }
    bool SessionInhibited() const { return m_cookie != 0; }
    // Whether xscreensaver is told to deactivate at intervals (its command is installed).
    bool AsksXScreenSaver() const { return m_deactivate != nullptr; }

    // How often xscreensaver is told to deactivate: well within its shortest time-out of a minute, so
    // that one command that came late or was lost still leaves another in time.
    static constexpr int kXScreenSaverInterval_ms = 20000;
    // How long one command may take before it is killed (it waits for xscreensaver's answer).
    static constexpr int kXScreenSaverCommandLimit_ms = 10000;

    // Gives everything back now (also done by the destructor).
    void Release();

private:
    void KeepX(const QString& display);
    void InhibitSession();
    void ResetSaver();
    void KeepXScreenSaver(const QString& display);
    void DeactivateXScreenSaver();

    struct X;
    std::unique_ptr<X> m_x;
    QTimer* m_reset = nullptr;
    // xscreensaver: its command, the display it is told about, the timer and the command under way.
    QString m_xssCommand, m_xssDisplay;
    QTimer* m_deactivate = nullptr;
    QProcess* m_xssRunning = nullptr;
    enum class XssState { Unknown, Answers, Silent };
    XssState m_xssState = XssState::Unknown;
    bool m_suspended = false;
    bool m_powerSavingOff = false;
    uint32_t m_cookie = 0;
    bool m_released = false;
};
