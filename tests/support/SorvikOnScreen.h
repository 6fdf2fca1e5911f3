#pragma once
// The real Sorvik on a virtual screen, as the end-to-end tests of the player start it: the private folder
// where it and the test meet, its environment, and its start up to its window. The test links `suite_ipc`
// (the window is looked for through the programs' meeting place). A player that does not come up is
// reported with the stacks of its threads (HangReport.h, linked with every test main).
#include "HangReport.h"
#include "MessageSender.h"
#include "ProgramWindow.h"
#include "ScreenChecks.h"
#include "SuitePaths.h"
#include "WindowClasses.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <source_location>
#include <string>

namespace screentest {

// Makes `folder` the meeting place of this test and the programs it starts: made, private to this user,
// and the one this process's own records go to.
inline void UseMeetingFolder(const QString& folder)
{
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("SUITE_IPC_DIR", folder.toUtf8());
}

// The player's environment on the virtual screen `display`: this process's, on the xcb platform, meeting
// the test in `ipcFolder`, its temporary files in `tempFolder`. The player switches the web engine's
// sandbox off itself when it runs as root (the test harness's switch does not reach it); the virtual
// screen has no graphics processor.
inline QProcessEnvironment SorvikEnvironment(const QString& display, const QString& ipcFolder,
                                             const QString& tempFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("SUITE_IPC_DIR", ipcFolder);
    env.insert("TMPDIR", tempFolder);
    env.remove("QTWEBENGINE_DISABLE_SANDBOX");
    env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    return env;
}

// For the message of a test that gave up on `player` (its window never came, it did not end when asked):
// what it said that the test has not read yet, and what each thread of it and of its page processes is
// doing. Taken before the test kills it.
inline std::string HangReport(QProcess& player, const std::string& what = "the player")
{
    std::string said;
    if (player.processChannelMode() != QProcess::ForwardedChannels)
        said = player.readAll().toStdString();
    return (said.empty() ? std::string() : "\n" + what + " said:\n" + said) +
           hangreport::Of(pid_t(player.processId()), what);
}

// The build's player program.
inline QString SorvikProgram() { return QString::fromStdString(suitepaths::BinDir()) + "/Sorvik"; }

// Starts `player` (its environment and channels set by the caller) as the scheduler starts it, or with
// `arguments`, and waits until its window is there. False, with what went wrong in `error`, when it did
// not start, ended before its window came (then with its exit status and what it said), or showed no
// window within `window_ms` (then with what each thread of it and of its page processes is doing: the
// caller kills it after that).
inline bool StartSorvik(QProcess& player, std::string* error, const QStringList& arguments = {"MyChildProcess"},
                        int window_ms = 60000, const std::source_location& where = std::source_location::current())
{
    player.start(SorvikProgram(), arguments);
    if (!player.waitForStarted(suitetest::WaitBound_ms(5000))) {
        *error = "the player did not start: " + player.errorString().toStdString();
        return false;
    }
    return WaitForWindowOrEnd(player, kPlayerWindowClass, "the player", window_ms, error, {}, where);
}

} // namespace screentest
