#pragma once
// The display-unit part of the manager as the shell reaches it: the ad-hoc and stop wizards, the
// Analysis Code List, the Display Unit dialog, the sheet that transfers a schedule to display units and
// the Timer Upload tab registered with the shell's dialog runners, and the
// registration of display units: a registration request that reaches the main frame (on its local
// channel, the window class "BrivaneFrameClass", as WM_USER+0x72 and WM_USER+0x75 records) is answered
// on the road's worker thread, which then writes the unit's row; the unit lists are reloaded on the GUI
// thread afterwards, once for a burst of registrations. The worker holds at most one registration of an
// address at a time: one that comes while the address's last is still waiting only brings its name up
// to date, so a host that floods the port holds up another unit's answer by one registration at most. Units send their requests and removals to the manager's TCP port 7500, where a
// listener takes them and hands them to the frame's channel: only a record that speaks for its sender
// (its address is the connection's peer address) goes on.
#include "UnitRoad.h"

#include <QObject>

#include <map>
#include <memory>
#include <mutex>
#include <string>

class QTimer;

class CHarbeckApp;
class CommandReceiver;

class UnitDialogs : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFrameClass = "BrivaneFrameClass";
    static constexpr uint32_t kUnitRegister = 0x72; // WM_USER + n
    static constexpr uint32_t kUnitRemove = 0x75;

    explicit UnitDialogs(CHarbeckApp& app, UnitRoad road = {});
    ~UnitDialogs() override;

    // Once the main frame exists: its registration hook, its local channel (false, with the reason in
    // `error`, when the channel cannot be opened; registrations then come only through the frame's own
    // calls), and the listener for units on the road's listening place (one that cannot listen is
    // logged; the manager runs on without it).
    bool ConnectFrame(std::string* error = nullptr);

    // How long after a written registration the unit lists are reloaded (the registrations written
    // meanwhile share the reload).
    static constexpr int kReloadDelay_ms = 100;

    // Answers the unit and writes its row on the worker thread; reloads the unit lists afterwards.
    void RegisterUnit(const std::string& name, const std::string& address);
    // Called on the GUI thread when a registration has been written (tests wait for it).
    std::function<void(const std::string& name)> registered;

    UnitRoad& Road() { return m_road; }
    UnitNetWorker& Worker() { return m_worker; }
    // Null until ConnectFrame.
    RecordListener* Listener() { return m_listener.get(); }

private:
    CHarbeckApp& m_app;
    UnitRoad m_road;
    std::mutex m_pendingMutex;
    // The registrations waiting for the worker: the latest name of each address. Declared before the
    // worker, so they outlive it: a registration the worker is writing when this goes still uses them.
    std::map<std::string, std::string> m_pending;
    UnitNetWorker m_worker;
    // The worker's reports to this, on the GUI thread.
    QueuedCalls m_calls;
    QTimer* m_reload;
    std::unique_ptr<CommandReceiver> m_channel;
    std::unique_ptr<RecordListener> m_listener;
};
