#pragma once
// What the manager's road to display units needs besides the units themselves: the ports (the unit's
// command port 7000 and its file-transfer port 21, both settable for tests), where the manager listens
// for units' registrations and removals (all addresses, port 7500), the ping with the same-address rule,
// the command connection, and the one worker thread on which the sending loops and the registration
// answers run. Tests put fakes into the steps.
//
// Whether a unit can be reached is its ping; where this computer lets the manager send no ping (a host
// whose net.ipv4.ping_group_range leaves the user out, no root), the unit is asked another way: whether
// its command port, where its scheduler listens, takes a connection. The first time that happens one
// log line says why no ping can be sent and how the units are checked instead; a unit that does not
// answer there gets a row with both reasons.
#include "CommandRecord.h"
#include "IcmpPing.h"
#include "QueuedCalls.h"
#include "RecordListener.h"
#include "UnitCommandClient.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QThread;

// Whether a unit can be reached, and else the failure row's text.
struct UnitReach {
    static constexpr const char* kIpInvalid = "IP invalid";
    bool reachable = false;
    std::string failure;
};

struct UnitRoad {
    uint16_t unitPort = UnitCommandPort;
    uint16_t ftpPort = 21;
    ListenPlace listen{"0.0.0.0", ManagerCommandPort};
    // Empty unless the settings' listening place could not be read; nothing listens then.
    std::string listenError;
    // Whether the unit answers the ping from its stored address, or that no ping can be sent from here.
    UnitPinger ping = [](const std::string& address) { return PingUnit(address); };
    // Where no ping can be sent: whether the unit's port takes a connection (closed at once); `why` says
    // what failed.
    std::function<bool(const std::string& address, uint16_t port, std::string& why)> probe = ProbeUnitPort;
    // Connects to the unit's command port and sends the record; false when the connection failed (a
    // send that fails after connecting counts as sent).
    std::function<bool(const std::string& address, uint16_t port, const CommandRecord& record)> send = SendToUnit;

    static bool SendToUnit(const std::string& address, uint16_t port, const CommandRecord& record);
    static bool ProbeUnitPort(const std::string& address, uint16_t port, std::string& why);

    // The ping, or where no ping can be sent the probe of the unit's command port.
    UnitReach Reach(const std::string& address) const;

private:
    // Shared by the copies of one road: whether the log has been told that no ping can be sent.
    std::shared_ptr<std::atomic<bool>> m_toldCannotPing = std::make_shared<std::atomic<bool>>(false);
};

// The manager's settings (the profile), group "DisplayUnits": "ListenAddress" and "ListenPort" (where
// units' registrations and removals come in; default all addresses, port 7500) and "UnitPort" (the
// units' command port, default 7000). Defaults for what they do not say.
struct UnitRoadSettings {
    static constexpr const char* kGroup = "DisplayUnits";
    static constexpr const char* kListenAddress = "ListenAddress";
    static constexpr const char* kListenPort = "ListenPort";
    static constexpr const char* kUnitPort = "UnitPort";
};
UnitRoad UnitRoadFromSettings();

// The one worker thread of the display-unit road. Work posted to it runs there one job after the
// other; jobs report to the GUI thread through QueuedCalls of the objects they report to. Every hand-over
// between the two threads goes through a std::mutex, so the thread checker sees it (QueuedCalls.h).
class UnitNetWorker : public QObject {
    Q_OBJECT
public:
    explicit UnitNetWorker(QObject* parent = nullptr);
    ~UnitNetWorker() override;

    void Post(std::function<void()> work);
    // Runs `work` on the worker and waits for it on the GUI thread in a local event loop, so the
    // windows keep painting and answering while units time out.
    void RunAndWait(std::function<void()> work);
    // Runs `call` on the GUI thread `target` lives on and waits for it (from the worker thread); not
    // at all when `target` went before its turn came.
    static void CallOnGuiThread(QObject* target, const std::function<void()>& call);

private:
    QThread* m_thread;
    QObject* m_context;
    QueuedCalls m_jobs;
    // Guards the jobs' queue as the worker makes it, the context as the worker ends and the flags saying so.
    std::mutex m_stateMutex;
    std::condition_variable m_started;
    bool m_running = false;
    bool m_ended = false;
};
