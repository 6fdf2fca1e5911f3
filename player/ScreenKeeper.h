#pragma once
// A display has nobody at it: while the player runs, the screen stays lit. On X the screen saver is
// suspended (its timers and the monitor's power saving with it, as video players do while they play) and
// reset when it was already on; a server without that extension gets its saver reset at intervals and its
// power saving switched off, the earlier setting restored at the end. Where the desktop runs a session
// screen saver (org.freedesktop.ScreenSaver on the session bus), it is asked to hold off as well. All of
// it is released when the keeper goes (the player's end: Escape, close, SIGTERM), so the desktop's own
// settings come back; a player that dies leaves nothing behind either, as the X server and the bus end
// a client's suspension and inhibition with its connection (but power saving switched off on a server
// without the extension stays off until a player ends normally).
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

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

    // Gives everything back now (also done by the destructor).
    void Release();

private:
    void KeepX(const QString& display);
    void InhibitSession();
    void ResetSaver();

    struct X;
    std::unique_ptr<X> m_x;
    QTimer* m_reset = nullptr;
    bool m_suspended = false;
    bool m_powerSavingOff = false;
    uint32_t m_cookie = 0;
    bool m_released = false;
};
