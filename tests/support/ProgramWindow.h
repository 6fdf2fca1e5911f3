#pragma once
// The wait of a test that started one of the suite's programs for a window of it (or of a program it
// starts in turn): it ends as soon as the window is there, or as soon as the program has ended, for a
// program that ended will show nothing more. A program that ended is reported with its exit status and
// what it said, as the caller keeps it.
#include "HangReport.h"
#include "MessageSender.h"
#include "ScreenChecks.h"

#include <QProcess>

#include <functional>
#include <source_location>
#include <string>

namespace screentest {

// How `program` ended, for a failure's message: "ended with exit code 1" or "was ended by signal 9".
inline std::string EndOf(const QProcess& program)
{
    if (program.exitStatus() == QProcess::CrashExit)
        return "was ended by signal " + std::to_string(program.exitCode());
    return "ended with exit code " + std::to_string(program.exitCode());
}

// What `program` said that the test has not read yet (nothing when its output goes with the test's).
inline std::string UnreadOutput(QProcess& program)
{
    if (program.processChannelMode() == QProcess::ForwardedChannels)
        return "(its output is in the test's own, above)";
    std::string said = program.readAllStandardOutput().toStdString();
    if (program.processChannelMode() != QProcess::MergedChannels &&
        program.processChannelMode() != QProcess::ForwardedErrorChannel)
        said += program.readAllStandardError().toStdString();
    return said.empty() ? "(nothing)" : said;
}

// Waits until a window of `className` is there or `program` (`what`, "the scheduler") has ended, within
// the bound of a wait for what comes within `quiet_ms` on a quiet machine (waitUntil's). True when the
// window is there; else `failure` says why: the program ended, with its exit status and its output
// (`output`, when the caller keeps it elsewhere, else what is unread on its channels), or the wait ran out,
// with what each thread of the program and of those below it is doing.
inline bool WaitForWindowOrEnd(QProcess& program, const std::string& className, const std::string& what, int quiet_ms,
                               std::string* failure, const std::function<std::string()>& output = {},
                               const std::source_location& where = std::source_location::current())
{
    const auto windowOrEnd = [&] { return ipc::FindWindow(className) || program.state() == QProcess::NotRunning; };
    const bool came = waitUntil(windowOrEnd, quiet_ms, where);
    if (ipc::FindWindow(className))
        return true;
    if (!came) {
        *failure =
            "no window of " + what + " (" + className + ") came" + hangreport::Of(pid_t(program.processId()), what);
        return false;
    }
    *failure = what + " " + EndOf(program) + " before its window (" + className + ") came; what it said:\n" +
               (output ? output() : UnreadOutput(program));
    return false;
}

} // namespace screentest
