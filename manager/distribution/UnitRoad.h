#pragma once
// What the manager's road to display units needs besides the units themselves: the ports (the unit's
// command port 7000 and its file-transfer port 21, both settable for tests), where the manager listens
// for units' registrations and removals (all addresses, port 7500), the ping with the same-address rule,
// the command connection, and the one worker thread on which the sending loops and the registration
// answers run. Tests put fakes into the steps.
#include "CommandRecord.h"
#include "IcmpPing.h"
#include "RecordListener.h"
#include "UnitCommandClient.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QThread;

struct UnitRoad {
    uint16_t unitPort = UnitCommandPort;
    uint16_t ftpPort = 21;
    ListenPlace listen{"0.0.0.0", ManagerCommandPort};
    // Empty unless the settings' listening place could not be read; nothing listens then.
    std::string listenError;
    // Whether the unit answers the ping from its stored address.
    UnitPinger ping = PingUnit;
    // Connects to the unit's command port and sends the record; false when the connection failed (a
    // send that fails after connecting counts as sent).
    std::function<bool(const std::string& address, uint16_t port, const CommandRecord& record)> send = SendToUnit;

    static bool SendToUnit(const std::string& address, uint16_t port, const CommandRecord& record);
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
// other; jobs report to the GUI thread by queued calls.
class UnitNetWorker : public QObject {
    Q_OBJECT
public:
    explicit UnitNetWorker(QObject* parent = nullptr);
    ~UnitNetWorker() override;

    void Post(std::function<void()> work);
    // Runs `work` on the worker and waits for it on the GUI thread in a local event loop, so the
    // windows keep painting and answering while units time out.
    void RunAndWait(std::function<void()> work);
    // Runs `call` on the GUI thread `target` lives on and waits for it (from the worker thread).
    static void CallOnGuiThread(QObject* target, const std::function<void()>& call);

private:
    QThread* m_thread;
    QObject* m_context;
};
