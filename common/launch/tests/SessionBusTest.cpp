// A program on an X display without a session bus runs a bus of its own: it ends with the program,
// also when the program is killed, and is handed to no program it starts.
#include "SessionBus.h"

#include "ScopedEnv.h"
#include "ScreenChecks.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether the process runs (an ended one that waits to be reaped does not).
bool Runs(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return false;
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

struct SessionBusTest : ::testing::Test {
    QTemporaryDir runtime; // no bus socket in it
    ScopedEnv display{"DISPLAY", ":77"};
    ScopedEnv address{"DBUS_SESSION_BUS_ADDRESS", nullptr};
    ScopedEnv own{"SUITE_OWN_SESSION_BUS", nullptr};
    ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.path().toUtf8().constData()};
};

} // namespace

TEST_F(SessionBusTest, ADisplayWithoutABusGetsOneThatEndsWithItsOwner)
{
    auto bus = sessionbus::StartIfNone();
    ASSERT_NE(bus, nullptr);
    const pid_t daemon = bus->Pid();
    EXPECT_TRUE(Runs(daemon));
    EXPECT_EQ(std::string(std::getenv("DBUS_SESSION_BUS_ADDRESS")), bus->Address());
    EXPECT_EQ(bus->Address().rfind("unix:", 0), 0u) << bus->Address();

    // A program this one starts is not handed the bus; one it did not start keeps the bus it names.
    QProcessEnvironment started = QProcessEnvironment::systemEnvironment();
    sessionbus::LeaveOwnBus(started);
    EXPECT_FALSE(started.contains("DBUS_SESSION_BUS_ADDRESS"));
    EXPECT_FALSE(started.contains("SUITE_OWN_SESSION_BUS"));
    QProcessEnvironment desktop;
    desktop.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus");
    sessionbus::LeaveOwnBus(desktop);
    EXPECT_EQ(desktop.value("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/user/1000/bus");

    bus.reset();
    EXPECT_FALSE(Runs(daemon));
}

TEST_F(SessionBusTest, NoneIsStartedWhereABusOrNoDisplayIsThere)
{
    {
        ScopedEnv named("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus");
        EXPECT_EQ(sessionbus::StartIfNone(), nullptr);
        EXPECT_EQ(std::string(std::getenv("DBUS_SESSION_BUS_ADDRESS")), "unix:path=/run/user/1000/bus");
    }
    ScopedEnv noDisplay("DISPLAY", nullptr);
    EXPECT_EQ(sessionbus::StartIfNone(), nullptr);
}

TEST_F(SessionBusTest, AKilledProgramsBusEndsToo)
{
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        const auto bus = sessionbus::StartIfNone();
        const pid_t daemon = bus ? bus->Pid() : 0;
        [[maybe_unused]] const ssize_t n = ::write(report[1], &daemon, sizeof daemon);
        ::pause();
        ::_exit(0);
    }
    ::close(report[1]);
    pid_t daemon = 0;
    ASSERT_EQ(::read(report[0], &daemon, sizeof daemon), ssize_t(sizeof daemon));
    ::close(report[0]);
    ASSERT_GT(daemon, 0);
    EXPECT_TRUE(Runs(daemon));
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    EXPECT_TRUE(screentest::waitUntil([&] { return !Runs(daemon); }, 10000)) << "the bus outlived its program";
}
