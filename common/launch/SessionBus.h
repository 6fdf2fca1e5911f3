#pragma once
// A program on an X display without a session message bus (a display computer's bare X session, a virtual
// screen) would otherwise get one from the bus library's automatic launch, which stays behind after every
// program of the suite has ended. Such a program runs a bus of its own for as long as it runs instead, and
// the programs it starts run their own: each bus ends with the program that started it, also when that
// program is killed.
//
// The bus listens on a socket in a folder of the program's own, "session-bus-<pid>-XXXXXX" (mode 0700),
// made in XDG_RUNTIME_DIR when that is the user's own private folder, else in the temporary folder
// (TMPDIR, else /tmp); it is the runtime folder of the bus and of the services the bus starts, so what they
// make goes with it. The program removes the folder when it ends the bus; a killed program's folder is
// swept by the next start of any of the suite's programs once its program and its bus are gone. (A socket
// in the abstract namespace would leave no file, but anyone who shares the network namespace can reach it,
// a container's processes too; a private folder keeps the bus to its user.)
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class QProcessEnvironment;

namespace sessionbus {

// The bus a program started for itself; ending it ends the bus and removes its folder.
class OwnBus {
public:
    OwnBus(int pid, std::string address, std::string folder)
        : m_pid(pid), m_address(std::move(address)), m_folder(std::move(folder))
    {
    }
    ~OwnBus();
    OwnBus(const OwnBus&) = delete;
    OwnBus& operator=(const OwnBus&) = delete;
    const std::string& Address() const { return m_address; }
    int Pid() const { return m_pid; }
    // The folder the bus's socket is in.
    const std::string& Folder() const { return m_folder; }

private:
    int m_pid;
    std::string m_address;
    std::string m_folder;
};

// Starts a bus of this process's own when there is an X display and no session bus to use (neither
// DBUS_SESSION_BUS_ADDRESS nor the user's bus socket in XDG_RUNTIME_DIR), and names it in
// DBUS_SESSION_BUS_ADDRESS. Call at the top of main(), before anything connects to a bus, and keep the
// result until main() returns. Null when there is a bus already, no display, or none could be started.
// Sweeps first the folders of buses whose programs were killed.
std::unique_ptr<OwnBus> StartIfNone();

// Removes the bus folders that programs no longer running left (killed, or ended from outside with their
// bus), as StartIfNone does first: a program that ends another one removes them at once.
void SweepLeftovers();

// The environment of a program this one starts: without this process's own bus, which ends with it.
void LeaveOwnBus(QProcessEnvironment& environment);

// The longest socket path dbus-daemon listens on: it refuses a longer one ("Socket name too long"), though
// a socket's address has room for 107 characters.
inline constexpr size_t kSocketPathMost = 99;

// The path the bus's socket has when this process makes its folder in `place`:
// "<place>/session-bus-<pid>-XXXXXX/bus" (the X's become as many other characters).
std::string SocketPathIn(const std::string& place);

// Makes a new private folder (mode 0700) for the bus in the first of `places` where the socket's path is
// at most kSocketPathMost long and the folder can be made; empty when there is none.
std::string MakeFolder(const std::vector<std::string>& places);

} // namespace sessionbus
