// A program on an X display without a session bus runs a bus of its own: it listens in a private folder
// of the program's own, ends with the program, also when the program is killed, and is handed to no
// program it starts. What a killed program's bus leaves is swept by the next start.
#include "SessionBus.h"

#include "ScopedEnv.h"
#include "ScreenChecks.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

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

// The names in a folder, sorted.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Everything under a folder, for a failure's message.
std::string Listing(const std::string& folder)
{
    std::string text;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        text += " " + fs::relative(it->path(), folder).string();
    return text.empty() ? " (nothing)" : text;
}

// The id of a process that has ended and been reaped.
pid_t EndedPid()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// What a bus client is told when it asks the bus at `address` for its id.
std::string AskForId(const std::string& address)
{
    const std::string command = "dbus-send --bus='" + address +
                                "' --print-reply --reply-timeout=20000 --dest=org.freedesktop.DBus"
                                " /org/freedesktop/DBus org.freedesktop.DBus.GetId 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "cannot run dbus-send";
    std::string said;
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        said.append(buffer, n);
    ::pclose(pipe);
    return said;
}

// Whether the bus answered: its id, 32 hexadecimal digits.
bool Answered(const std::string& said)
{
    const size_t at = said.find("string \"");
    return said.rfind("method return", 0) == 0 && at != std::string::npos && said.size() >= at + 8 + 33 &&
           said.find_first_not_of("0123456789abcdef", at + 8) == at + 8 + 32;
}

// A socket file at `path`: listened on while `listening` is kept open, else left by a closed socket.
int BindSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
        return -1;
    return fd;
}

struct SessionBusTest : ::testing::Test {
    QTemporaryDir runtime; // no bus socket in it
    QTemporaryDir temp;
    ScopedEnv display{"DISPLAY", ":77"};
    ScopedEnv address{"DBUS_SESSION_BUS_ADDRESS", nullptr};
    ScopedEnv own{"SUITE_OWN_SESSION_BUS", nullptr};
    ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.path().toStdString()};
    ScopedEnv tempDir{"TMPDIR", temp.path().toStdString()};
    const std::string runtimePath = runtime.path().toStdString();
    const std::string tempPath = temp.path().toStdString();
};

} // namespace

TEST_F(SessionBusTest, ADisplayWithoutABusGetsOneThatEndsWithItsOwner)
{
    auto bus = sessionbus::StartIfNone();
    ASSERT_NE(bus, nullptr);
    const pid_t daemon = bus->Pid();
    EXPECT_TRUE(Runs(daemon));
    EXPECT_EQ(std::string(std::getenv("DBUS_SESSION_BUS_ADDRESS")), bus->Address());

    // It listens in a private folder of this process's own in the runtime folder, and answers there.
    const std::string folder = bus->Folder();
    EXPECT_EQ(fs::path(folder).parent_path(), fs::path(runtimePath));
    EXPECT_EQ(fs::path(folder).filename().string().rfind("session-bus-" + std::to_string(::getpid()) + "-", 0), 0u)
        << folder;
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(bus->Address().rfind("unix:path=" + folder + "/bus,", 0), 0u) << bus->Address();
    const std::string said = AskForId(bus->Address());
    EXPECT_TRUE(Answered(said)) << "the bus's client was told: " << said;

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
    EXPECT_TRUE(Entries(runtimePath).empty()) << "left in the runtime folder:" << Listing(runtimePath);
    EXPECT_TRUE(Entries(tempPath).empty()) << "left in the temporary folder:" << Listing(tempPath);
}

TEST_F(SessionBusTest, NoneIsStartedWhereABusOrNoDisplayIsThere)
{
    {
        ScopedEnv named("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus");
        EXPECT_EQ(sessionbus::StartIfNone(), nullptr);
        EXPECT_EQ(std::string(std::getenv("DBUS_SESSION_BUS_ADDRESS")), "unix:path=/run/user/1000/bus");
    }
    {
        const int userBus = BindSocket(runtimePath + "/bus");
        ASSERT_GE(userBus, 0) << std::strerror(errno);
        EXPECT_EQ(sessionbus::StartIfNone(), nullptr);
        ::close(userBus);
        fs::remove(runtimePath + "/bus");
    }
    ScopedEnv noDisplay("DISPLAY", nullptr);
    EXPECT_EQ(sessionbus::StartIfNone(), nullptr);
    EXPECT_TRUE(Entries(runtimePath).empty()) << Listing(runtimePath);
    EXPECT_TRUE(Entries(tempPath).empty()) << Listing(tempPath);
}

// The runtime folder is used only when it is the user's own and closed to others; else the bus's
// private folder goes to the temporary folder, whatever its name, and the bus answers there too.
TEST_F(SessionBusTest, TheBusListensInTheRuntimeFolderOnlyWhenItIsTheUsersPrivateFolder)
{
    struct Case {
        const char* name;
        const char* runtime;   // a folder made for the case in the fixture's runtime folder; null: unset
        mode_t mode;           // of that folder
        bool otherUser;        // that folder is another user's (checked as root only)
        const char* temporary; // TMPDIR: a folder made for the case in the fixture's temporary folder
        bool inRuntime;        // where the bus is expected
    };
    const Case cases[] = {
        {"a private runtime folder", "run", 0700, false, "tmp", true},
        {"a runtime folder others may enter", "run", 0755, false, "tmp", false},
        {"a runtime folder of another user", "run", 0700, true, "tmp", false},
        {"no runtime folder named", nullptr, 0, false, "tmp", false},
        {"a temporary folder whose name needs escaping", nullptr, 0, false, "t m,p=%;x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherUser && ::getuid() != 0) {
            std::printf("[ skipped  ] %s: needs root\n", c.name);
            continue;
        }
        const std::string runtimeFolder = runtimePath + "/" + (c.runtime ? c.runtime : "none");
        const std::string tempFolder = tempPath + "/" + c.temporary;
        ASSERT_TRUE(fs::create_directory(tempFolder)) << tempFolder;
        std::optional<ScopedEnv> runtimeEnv;
        if (c.runtime) {
            ASSERT_TRUE(fs::create_directory(runtimeFolder)) << runtimeFolder;
            ASSERT_EQ(::chmod(runtimeFolder.c_str(), c.mode), 0);
            if (c.otherUser) {
                const passwd* nobody = ::getpwnam("nobody");
                ASSERT_NE(nobody, nullptr);
                ASSERT_EQ(::chown(runtimeFolder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            }
            runtimeEnv.emplace("XDG_RUNTIME_DIR", runtimeFolder);
        } else {
            runtimeEnv.emplace("XDG_RUNTIME_DIR", nullptr);
        }
        ScopedEnv tempEnv("TMPDIR", tempFolder);

        auto bus = sessionbus::StartIfNone();
        ASSERT_NE(bus, nullptr);
        EXPECT_EQ(fs::path(bus->Folder()).parent_path(), fs::path(c.inRuntime ? runtimeFolder : tempFolder));
        struct stat st {};
        EXPECT_EQ(::lstat(bus->Folder().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::getuid());
        const std::string said = AskForId(bus->Address());
        EXPECT_TRUE(Answered(said)) << bus->Address() << ": the bus's client was told: " << said;
        bus.reset();
        if (c.runtime) {
            EXPECT_TRUE(Entries(runtimeFolder).empty()) << Listing(runtimeFolder);
        }
        EXPECT_TRUE(Entries(tempFolder).empty()) << Listing(tempFolder);
        fs::remove_all(runtimeFolder);
        fs::remove_all(tempFolder);
    }
}

// A program killed with its bus running (the bus then asked to end by the system, or killed with the
// program at once): the bus ends with it, and the next start of a program sweeps whatever it left.
TEST_F(SessionBusTest, AKilledProgramsBusEndsAndTheNextStartSweepsWhatItLeft)
{
    struct Case {
        const char* name;
        bool busKilledToo;
    };
    for (const Case& c : {Case{"the program killed", false}, Case{"the program and its bus killed at once", true}}) {
        SCOPED_TRACE(c.name);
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
        ASSERT_EQ(Entries(runtimePath).size(), 1u) << Listing(runtimePath);
        ::kill(program, SIGKILL);
        if (c.busKilledToo)
            ::kill(daemon, SIGKILL);
        ::waitpid(program, nullptr, 0);
        EXPECT_TRUE(screentest::waitUntil([&] { return !Runs(daemon); }, 10000)) << "the bus outlived its program";

        auto next = sessionbus::StartIfNone();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(Entries(runtimePath), std::vector<std::string>{fs::path(next->Folder()).filename().string()})
            << "in the runtime folder:" << Listing(runtimePath);
        next.reset();
        EXPECT_TRUE(Entries(runtimePath).empty()) << "left in the runtime folder:" << Listing(runtimePath);
        EXPECT_TRUE(Entries(tempPath).empty()) << "left in the temporary folder:" << Listing(tempPath);
    }
}

// Only a folder of this user's, named for a process that has ended, whose socket no bus listens on,
// is swept; the sweep is done at every start, also where no bus is started.
TEST_F(SessionBusTest, TheSweepTakesOnlyFoldersOfEndedProgramsWhoseBusIsGone)
{
    const std::string ended = std::to_string(EndedPid());
    const std::string running = std::to_string(::getppid());
    const std::string elsewhere = tempPath + "/elsewhere";
    ASSERT_TRUE(fs::create_directory(elsewhere));
    std::ofstream(elsewhere + "/kept") << "kept";

    enum Kind { Folder, FolderWithStaleSocket, FolderWithListeningSocket, OthersFolder, LinkToFolder, File };
    struct Case {
        std::string name;
        Kind kind;
        bool swept;
    };
    std::vector<Case> cases = {
        {"session-bus-" + ended + "-aaaaaa", Folder, true},
        {"session-bus-" + ended + "-bbbbbb", FolderWithStaleSocket, true},
        {"session-bus-" + ended + "-cccccc", FolderWithListeningSocket, false},
        {"session-bus-" + running + "-dddddd", Folder, false},
        {"session-bus-" + ended + "-eeeeee", LinkToFolder, false},
        {"session-bus-" + ended + "-ffffff", File, false},
        {"other-" + ended + "-gggggg", Folder, false},
        {"session-bus-x" + ended + "-hhhhhh", Folder, false},
    };
    if (::getuid() == 0)
        cases.push_back({"session-bus-" + ended + "-iiiiii", OthersFolder, false});
    int listening = -1;
    for (const Case& c : cases) {
        const std::string path = runtimePath + "/" + c.name;
        switch (c.kind) {
        case File:
            std::ofstream(path) << "a file";
            break;
        case LinkToFolder:
            fs::create_directory_symlink(elsewhere, path);
            break;
        default:
            ASSERT_TRUE(fs::create_directory(path)) << path;
        }
        if (c.kind == FolderWithStaleSocket) {
            const int fd = BindSocket(path + "/bus");
            ASSERT_GE(fd, 0) << std::strerror(errno);
            ::close(fd);
        } else if (c.kind == FolderWithListeningSocket) {
            listening = BindSocket(path + "/bus");
            ASSERT_GE(listening, 0) << std::strerror(errno);
        } else if (c.kind == OthersFolder) {
            const passwd* nobody = ::getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
    }

    ScopedEnv noDisplay("DISPLAY", nullptr);
    EXPECT_EQ(sessionbus::StartIfNone(), nullptr);
    ::close(listening);
    for (const Case& c : cases) {
        std::error_code ec;
        EXPECT_EQ(!fs::exists(fs::symlink_status(runtimePath + "/" + c.name, ec)), c.swept)
            << c.name << (c.swept ? " was kept" : " was swept");
    }
    EXPECT_EQ(Entries(elsewhere), std::vector<std::string>{"kept"}) << "a linked folder's files were touched";
}

// The bus's folder goes to the first place where dbus-daemon takes the socket's path: a path exactly at
// its limit is taken, one a character longer sends the folder to the next place, and with no place short
// enough none is made. The daemon itself listens at the limit, and a runtime folder over it leaves the bus
// to the temporary folder.
TEST_F(SessionBusTest, TheBusFolderGoesToThePlaceWhereTheDaemonTakesItsSocketPath)
{
    // A private place in the runtime folder whose socket path is `length` characters long.
    const auto place = [&](size_t length, char fill) {
        const size_t base = sessionbus::SocketPathIn(runtimePath + "/").size();
        EXPECT_LT(base, length) << "the test's runtime folder is too long itself: " << runtimePath;
        const std::string path = runtimePath + "/" + std::string(length - base, fill);
        std::error_code ec;
        fs::create_directory(path, ec);
        ::chmod(path.c_str(), 0700);
        return path;
    };
    const std::string shortPlace = place(sessionbus::SocketPathIn(runtimePath + "/").size() + 1, 's');
    const std::string atLimit = place(sessionbus::kSocketPathMost, 'a');
    const std::string overLimit = place(sessionbus::kSocketPathMost + 1, 'o');
    const std::string farOver = place(sessionbus::kSocketPathMost + 20, 'f');
    ASSERT_EQ(sessionbus::SocketPathIn(atLimit).size(), sessionbus::kSocketPathMost);
    ASSERT_EQ(sessionbus::SocketPathIn(overLimit).size(), sessionbus::kSocketPathMost + 1);

    struct Case {
        const char* name;
        std::vector<std::string> places;
        int chosen; // the index of the place the folder is made in; -1: none
    };
    const Case cases[] = {
        {"a short place", {shortPlace}, 0},
        {"a place exactly at the limit", {atLimit, shortPlace}, 0},
        {"a place one over the limit, then a short one", {overLimit, shortPlace}, 1},
        {"every place too long", {overLimit, farOver}, -1},
    };
    for (const Case& c : cases) {
        const std::string folder = sessionbus::MakeFolder(c.places);
        if (c.chosen < 0) {
            EXPECT_EQ(folder, "") << c.name;
        } else {
            EXPECT_EQ(fs::path(folder).parent_path(), fs::path(c.places[size_t(c.chosen)])) << c.name << ": " << folder;
            EXPECT_LE(folder.size() + 4, sessionbus::kSocketPathMost) << c.name << ": " << folder;
        }
        for (const std::string& p : c.places) {
            if (folder.empty() || fs::path(folder).parent_path() != fs::path(p)) {
                EXPECT_TRUE(Entries(p).empty()) << c.name << ": a folder was made in " << p << ":" << Listing(p);
            }
        }
        if (!folder.empty())
            fs::remove_all(folder);
    }

    // The daemon's own word on the limit: it listens at it, and a runtime folder over it is passed by.
    for (const auto& [runtime, inRuntime] : {std::pair{atLimit, true}, std::pair{overLimit, false}}) {
        ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime);
        auto bus = sessionbus::StartIfNone();
        ASSERT_NE(bus, nullptr) << "no bus started with XDG_RUNTIME_DIR " << runtime;
        EXPECT_EQ(fs::path(bus->Folder()).parent_path(), fs::path(inRuntime ? runtime : tempPath)) << bus->Folder();
        const std::string said = AskForId(bus->Address());
        EXPECT_TRUE(Answered(said)) << bus->Address() << ": the bus's client was told: " << said;
    }
}
