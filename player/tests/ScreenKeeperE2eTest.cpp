// The real Sorvik on a virtual screen beside a desktop's locker: Debian's xscreensaver with its bus helper
// (xscreensaver-systemd), run as a person's session runs it, with a home and a bus of the test's own. The
// test sees what xscreensaver does through `xscreensaver-command -watch` (a line for each blank, lock and
// unblank) and what the screen shows through its own grabs, which stay in the build's test output
// (sorvik_locker/) for a person to look at.
#include "MessageSender.h"
#include "PlayerCommandSender.h"
#include "SorvikOnScreen.h"
#include "SuitePaths.h"
#include "TestBus.h"
#include "VirtualScreen.h"
#include "WindowClasses.h"
#include "ZoneItemRecord.h"
#include "ZoneTestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace zonetest;
using screentest::Probe;
using screentest::VirtualScreen;

namespace {

constexpr int kWidth = 800, kHeight = 600;
// The span the player plays beside xscreensaver: five times its shortest time-out.
constexpr int kPlay_ms = 5 * 60 * 1000;

bool WriteFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// What a program said so far (read as it comes, kept for a failure's message).
struct Output {
    QProcess process;
    QByteArray text;
    const QByteArray& Read()
    {
        text += process.readAll();
        return text;
    }
    // The last lines, for a failure's message.
    std::string Tail(int chars = 3000)
    {
        Read();
        return text.right(chars).toStdString();
    }
};

// Starts `bus` as one that the player (root or not) and xscreensaver (an ordinary user) both reach,
// serving as the session's bus and as the system's (xscreensaver's helper looks for logind on the system
// bus), its socket and configuration in `folder`.
bool StartSharedBus(TestBus& bus, const QString& folder, std::string* error)
{
    const QString config = folder + "/bus.conf";
    const QByteArray text = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                            "<busconfig><type>session</type><listen>unix:dir=" +
                            folder.toUtf8() +
                            "</listen><auth>EXTERNAL</auth>"
                            "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                            "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                            "</policy></busconfig>\n";
    if (!WriteFile(config, text)) {
        *error = "the bus's configuration could not be written";
        return false;
    }
    return bus.Start({"--config-file=" + config}, error);
}

// logind as xscreensaver's helper needs it: a sleep inhibitor it holds for as long as it runs (a file
// descriptor of a pipe).
class Logind : public QDBusVirtualObject {
public:
    bool Start(const QString& address, std::string* error)
    {
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "locker-logind"));
        if (!m_bus->isConnected() || !m_bus->registerService("org.freedesktop.login1") ||
            !m_bus->registerVirtualObject("/org/freedesktop/login1", this)) {
            *error = "logind could not take its name on the test's bus";
            return false;
        }
        return true;
    }
    ~Logind() override
    {
        if (m_bus)
            QDBusConnection::disconnectFromBus("locker-logind");
        for (int fd : m_held)
            ::close(fd);
    }
    // Whether the bus has `name` (a service of xscreensaver's helper).
    bool Has(const QString& name) const { return m_bus && m_bus->interface()->isServiceRegistered(name).value(); }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.login1.Manager") ||
            message.member() != QLatin1String("Inhibit"))
            return false;
        int ends[2];
        if (::pipe(ends) != 0)
            return false;
        m_held.push_back(ends[1]);
        connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[0]))));
        ::close(ends[0]);
        return true;
    }

private:
    std::unique_ptr<QDBusConnection> m_bus;
    std::vector<int> m_held;
};

class ScreenKeeperE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        shots = QString::fromStdString(suitepaths::OutputDir("sorvik_locker"));
        std::string error;
        ASSERT_TRUE(screen.Start(&error)) << error;
        ipcDir = work.filePath("ipc");
        screentest::UseMeetingFolder(ipcDir);
        env = screentest::SorvikEnvironment(screen.Display(), ipcDir, work.path());
        env.remove("QT_LOGGING_RULES");
    }
    void TearDown() override
    {
        if (player.process.state() != QProcess::NotRunning) {
            ipc::SendClose(kPlayerWindowClass);
            if (!player.process.waitForFinished(suitetest::WaitBound_ms(15000))) {
                ADD_FAILURE() << "the player did not end after its close: " << player.Tail()
                              << screentest::HangReport(player.process);
                player.process.kill();
            }
            player.process.waitForFinished(2000);
        }
        for (Output* o : {&watch, &locker}) {
            if (o->process.state() != QProcess::NotRunning) {
                o->process.terminate();
                if (!o->process.waitForFinished(10000))
                    o->process.kill();
                o->process.waitForFinished(2000);
            }
        }
        screen.Stop();
    }

    void StartPlayer(const QProcessEnvironment& playerEnv)
    {
        player.process.setProcessEnvironment(playerEnv);
        player.process.setProcessChannelMode(QProcess::MergedChannels);
        std::string error;
        ASSERT_TRUE(screentest::StartSorvik(player.process, &error)) << error << ": " << player.Tail();
    }
    void EndPlayer()
    {
        ASSERT_TRUE(ipc::SendClose(kPlayerWindowClass).Delivered());
        ASSERT_TRUE(waitUntil([&] { return player.process.state() == QProcess::NotRunning; }, 30000))
            << "the player did not end: " << player.Tail() << screentest::HangReport(player.process);
        EXPECT_EQ(player.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(player.process.exitCode(), 0) << player.Tail();
    }
    // A picture of one colour filling the zone at the screen's top left.
    void ShowPicture(const QString& name, QColor colour)
    {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = work.filePath(name + ".png");
        ASSERT_TRUE(img.save(path));
        ZoneItemFields pic;
        pic.strContentType = "0";
        pic.strFgPic = path.toStdString();
        pic.strBgColor = {uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue())};
        auto record = BuildZoneItemRecord(pic, {{0, 0, 400, 300}, 0, 0}, RecordSender::Scheduler);
        ASSERT_TRUE(record);
        const ipc::SendResult r = SendPlayerCommand(*record);
        ASSERT_EQ(r.status, ipc::SendStatus::Delivered) << r.error;
    }
    static Probe Zone(QColor colour) { return {"picture", 200, 150, colour.rgb()}; }

    QTemporaryDir work;
    QString shots, ipcDir;
    QProcessEnvironment env;
    VirtualScreen screen{kWidth, kHeight};
    Output player, watch, locker;
};

// xscreensaver at its shortest time-out (a minute), locking as soon as it blanks, with its bus helper
// taking the player's hold-off but passing it on late, as on a busy machine: the player plays five
// minutes and the screen neither blanks nor locks; once the player has ended, xscreensaver locks the
// screen as it would have without it.
TEST_F(ScreenKeeperE2e, XScreenSaverAtItsShortestTimeOutNeitherBlanksNorLocksWhileThePlayerPlays)
{
    const QString command = QStandardPaths::findExecutable("xscreensaver-command");
    ASSERT_FALSE(command.isEmpty() || QStandardPaths::findExecutable("xscreensaver").isEmpty())
        << "xscreensaver is not installed (scripts/install-deps installs it)";

    // A person's session: xscreensaver never locks for root, so as root the test runs it as nobody.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QStringList run = {"xscreensaver", "-no-splash", "-verbose"};
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr) << "no user nobody to run xscreensaver as";
        ASSERT_EQ(::chown(home.path().toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid), 0);
        run = QStringList{"setpriv", "--reuid=" + QString::number(nobody->pw_uid),
                          "--regid=" + QString::number(nobody->pw_gid), "--clear-groups"} +
              run;
    }
    // Its settings as its settings program writes them: blank after a minute, locked at once, black.
    ASSERT_TRUE(WriteFile(home.filePath(".xscreensaver"), "timeout:\t0:01:00\n"
                                                          "lock:\t\tTrue\n"
                                                          "lockTimeout:\t0:00:00\n"
                                                          "mode:\t\tblank\n"
                                                          "fade:\t\tFalse\n"
                                                          "unfade:\t\tFalse\n"
                                                          "splash:\t\tFalse\n"));
    // The bus helper passes a hold-off on by running xscreensaver-command about every 50 s; on a busy
    // display computer its runs came 50 to 67 s apart, and a one-minute time-out ran out between two. Its
    // runs are made as late here: each waits 15 s before it passes the request on.
    const QString helperBin = home.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(helperBin));
    ASSERT_TRUE(WriteFile(helperBin + "/xscreensaver-command",
                          "#!/bin/sh\nsleep 15\nexec '" + command.toUtf8() + "' \"$@\"\n"));
    ASSERT_EQ(::chmod((helperBin + "/xscreensaver-command").toLocal8Bit().constData(), 0755), 0);
    TestBus bus;
    std::string error;
    ASSERT_TRUE(StartSharedBus(bus, home.path(), &error)) << error;
    Logind logind;
    ASSERT_TRUE(logind.Start(bus.Address(), &error)) << error;

    QProcessEnvironment lockerEnv;
    lockerEnv.insert("PATH", helperBin + ":/usr/bin:/bin");
    lockerEnv.insert("HOME", home.path());
    lockerEnv.insert("DISPLAY", screen.Display());
    lockerEnv.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    lockerEnv.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.Address());
    locker.process.setProcessEnvironment(lockerEnv);
    locker.process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = run.takeFirst();
    locker.process.start(program, run);
    ASSERT_TRUE(locker.process.waitForStarted(suitetest::WaitBound_ms(5000)))
        << "locker.process did not start: " << locker.process.errorString().toStdString();
    // The helper takes the desktop's screen saver name on the session bus, as on a desktop.
    ASSERT_TRUE(waitUntil([&] { return logind.Has("org.freedesktop.ScreenSaver"); }, 30000))
        << "xscreensaver's bus helper did not come up: " << locker.Tail();

    QProcessEnvironment watchEnv = QProcessEnvironment::systemEnvironment();
    watchEnv.insert("DISPLAY", screen.Display());
    watch.process.setProcessEnvironment(watchEnv);
    watch.process.setProcessChannelMode(QProcess::MergedChannels);
    watch.process.start(command, {"-watch"});
    ASSERT_TRUE(watch.process.waitForStarted(suitetest::WaitBound_ms(5000)))
        << "watch.process did not start: " << watch.process.errorString().toStdString();
    auto blankOrLock = [&] {
        const QByteArray& seen = watch.Read();
        return seen.contains("BLANK") || seen.contains("LOCK");
    };

    // Someone used the display just now: xscreensaver's minute starts as the player does.
    ASSERT_FALSE(blankOrLock()) << "xscreensaver blanked before the player started: " << watch.Read().toStdString();
    QProcess used;
    used.setProcessEnvironment(watchEnv);
    used.setProcessChannelMode(QProcess::MergedChannels);
    used.start(command, {"-deactivate"});
    ASSERT_TRUE(used.waitForFinished(suitetest::WaitBound_ms(30000)) && used.exitCode() == 0)
        << "xscreensaver did not take the activity: " << used.readAll().toStdString();
    QProcessEnvironment playerEnv = env;
    playerEnv.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    ASSERT_NO_FATAL_FAILURE(StartPlayer(playerEnv));
    ASSERT_NO_FATAL_FAILURE(ShowPicture("lit", QColor(0, 160, 255)));
    screen.ExpectColours(QDir(shots).filePath("70-lit.png"), {Zone(QColor(0, 160, 255))}, 25000);
    // The hold-off goes through the bus helper, as on the display where the screen locked.
    EXPECT_TRUE(waitUntil([&] { return player.Read().contains("the session's screen saver holds off"); }, 30000))
        << player.Tail();

    // Five minutes of play with nobody at the screen: no blank, no lock, the picture on screen throughout
    // (looked at every few seconds).
    QElapsedTimer sinceLook;
    sinceLook.start();
    QString gone;
    const bool blanked = comesWithin(
        [&] {
            if (blankOrLock())
                return true;
            if (sinceLook.elapsed() < 5000)
                return false;
            sinceLook.restart();
            const QImage shot = screen.Grab();
            if (!shot.isNull() && !IsColour(shot.pixel(200, 150), QColor(0, 160, 255).rgb())) {
                gone = QString("the picture's place shows #%1").arg(shot.pixel(200, 150) & 0xffffff, 6, 16, QChar('0'));
                shot.save(QDir(shots).filePath("71-not-lit.png"));
                return true;
            }
            return false;
        },
        kPlay_ms);
    EXPECT_FALSE(blanked) << "over the playing player: " << gone.toStdString() << " " << watch.Read().toStdString()
                          << "\nxscreensaver said: " << locker.Tail() << "\nthe player said: " << player.Tail();
    screen.ExpectColours(QDir(shots).filePath("72-still-lit.png"), {Zone(QColor(0, 160, 255))}, 5000);
    ASSERT_FALSE(blanked);

    // The player ends: nothing holds xscreensaver off, and after its minute it locks.
    ASSERT_NO_FATAL_FAILURE(EndPlayer());
    EXPECT_TRUE(waitUntil([&] { return watch.Read().contains("LOCK"); }, 240000))
        << "the screen did not lock after the player ended: " << watch.Read().toStdString()
        << "\nxscreensaver said: " << locker.Tail() << "\nthe player said: " << player.Tail();
}

// Where xscreensaver does not run, or its command does not answer, the player neither waits nor fills its
// log: with the command (found first on its PATH) ending without a saver, or never ending, it is asked
// again and again, each run ends (killed when it hangs) while the player keeps switching its items, and
// the player ends at once when closed, leaving no command behind. A command that hangs is said once.
TEST_F(ScreenKeeperE2e, WithoutAnAnsweringXScreenSaverThePlayerWaitsForNothing)
{
    const QString real = QStandardPaths::findExecutable("xscreensaver-command");
    ASSERT_FALSE(real.isEmpty()) << "xscreensaver is not installed (scripts/install-deps installs it)";
    struct Case {
        const char* name;
        QByteArray then; // what the command does after noting its start
        int warnings;    // lines about xscreensaver in the player's log
    };
    const Case cases[] = {
        {"no xscreensaver on the display", "exec " + real.toUtf8() + " \"$@\"\n", 0},
        {"a command that never ends", "exec sleep 600\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir bin;
        ASSERT_TRUE(bin.isValid());
        const QString calls = bin.filePath("calls");
        const QString fake = bin.filePath("xscreensaver-command");
        ASSERT_TRUE(WriteFile(fake, "#!/bin/sh\necho $$ \"$@\" >> '" + calls.toUtf8() + "'\n" + c.then));
        ASSERT_EQ(::chmod(fake.toLocal8Bit().constData(), 0755), 0);
        auto started = [&] {
            QFile f(calls);
            std::vector<pid_t> pids;
            if (f.open(QIODevice::ReadOnly))
                for (const QByteArray& line : f.readAll().split('\n'))
                    if (!line.isEmpty())
                        pids.push_back(line.split(' ').front().toInt());
            return pids;
        };
        auto ended = [](pid_t pid) { return ::kill(pid, 0) != 0; }; // gone and reaped

        QProcessEnvironment playerEnv = env;
        playerEnv.insert("PATH", bin.path() + ":" + env.value("PATH"));
        ASSERT_NO_FATAL_FAILURE(StartPlayer(playerEnv));
        // Asked at once and again a turn later, the first run over by then; the player switched items all
        // the while. The switches go on until the player has been asked again after its first run ended and
        // has shown two pictures, one of them sent after that second run began: counted as the runs and the
        // switches come, however long a busy machine takes over either.
        const QColor colours[] = {QColor(255, 0, 0), QColor(0, 200, 0), QColor(0, 0, 255)};
        int shown = 0, shownAfterSecondRun = 0;
        bool switchSeen = true;
        const bool askedTwice = waitUntil(
            [&] {
                const auto pids = started();
                const bool second = pids.size() >= 2 && ended(pids.front());
                if (second && shown >= 2 && shownAfterSecondRun >= 1)
                    return true;
                const QColor colour = colours[shown % 3];
                ShowPicture(QString("switch-%1").arg(shown), colour);
                switchSeen = screen.ExpectColours(QDir(shots).filePath("80-switch.png"), {Zone(colour)}, 25000);
                if (!switchSeen)
                    return true;
                ++shown;
                shownAfterSecondRun += second ? 1 : 0;
                return false;
            },
            90000);
        const auto pids = started();
        ASSERT_TRUE(switchSeen) << "switch " << shown << " did not show; the player said: " << player.Tail();
        EXPECT_TRUE(askedTwice) << pids.size() << " runs of xscreensaver-command (the first "
                                << (pids.empty()          ? "never began"
                                    : ended(pids.front()) ? "over"
                                                          : "still running")
                                << "), " << shown << " pictures shown, " << shownAfterSecondRun
                                << " of them after the second run began; the player said: " << player.Tail();
        for (size_t i = 0; i + 1 < pids.size(); ++i)
            EXPECT_TRUE(ended(pids[i])) << "run " << i << " of xscreensaver-command (" << pids[i] << ") was left";

        ASSERT_NO_FATAL_FAILURE(EndPlayer());
        for (pid_t pid : started()) {
            EXPECT_TRUE(ended(pid)) << "xscreensaver-command (" << pid << ") outlived the player";
            if (!ended(pid))
                ::kill(pid, SIGKILL);
        }
        EXPECT_EQ(player.Read().count("xscreensaver"), c.warnings) << player.Tail();
        player.text.clear();
    }
}

} // namespace
