#pragma once
// A program on an X display without a session message bus (a display computer's bare X session, a virtual
// screen) would otherwise get one from the bus library's automatic launch, which stays behind after every
// program of the suite has ended. Such a program runs a bus of its own for as long as it runs instead, and
// the programs it starts run their own: each bus ends with the program that started it, also when that
// program is killed.
#include <memory>
#include <string>

class QProcessEnvironment;

namespace sessionbus {

// The bus a program started for itself; ending it ends the bus.
class OwnBus {
public:
    OwnBus(int pid, std::string address) : m_pid(pid), m_address(std::move(address)) {}
    ~OwnBus();
    OwnBus(const OwnBus&) = delete;
    OwnBus& operator=(const OwnBus&) = delete;
    const std::string& Address() const { return m_address; }
    int Pid() const { return m_pid; }

private:
    int m_pid;
    std::string m_address;
};

// Starts a bus of this process's own when there is an X display and no session bus to use (neither
// DBUS_SESSION_BUS_ADDRESS nor the user's bus socket in XDG_RUNTIME_DIR), and names it in
// DBUS_SESSION_BUS_ADDRESS. Call at the top of main(), before anything connects to a bus, and keep the
// result until main() returns. Null when there is a bus already, no display, or none could be started.
std::unique_ptr<OwnBus> StartIfNone();

// The environment of a program this one starts: without this process's own bus, which ends with it.
void LeaveOwnBus(QProcessEnvironment& environment);

} // namespace sessionbus
