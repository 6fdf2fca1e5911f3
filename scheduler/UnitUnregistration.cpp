#include "UnitUnregistration.h"

#include "MessageSender.h"
#include "ShortRecords.h"
#include "WindowClasses.h"

#include <QLoggingCategory>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcUnregister, "quillot.unregister", QtInfoMsg)

namespace {

namespace fs = std::filesystem;

// A process runs the program file: its endpoint answers, or a process's executable is that very file.
bool ProgramIsRunning(const std::string& program)
{
    if (ipc::FindWindow(kPlayerWindowClass))
        return true;
    std::error_code ec;
    const fs::path file = fs::canonical(program, ec);
    if (ec)
        return false;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code linkError;
        if (fs::read_symlink(it->path() / "exe", linkError) == file)
            return true;
    }
    return false;
}

// The unit leaves the system: the player this scheduler started is closed first, so that its program
// file can go. Waits a few seconds at most for it to end.
void ClosePlayer(const std::string& program)
{
    if (!ipc::FindWindow(kPlayerWindowClass))
        return;
    const ipc::SendResult r = ipc::SendClose(kPlayerWindowClass);
    if (!r.Delivered()) {
        qCInfo(lcUnregister) << "the player did not take the close:" << r.error.c_str();
        return;
    }
    for (int i = 0; i < 50 && ProgramIsRunning(program); ++i)
        ::usleep(100 * 1000);
}

} // namespace

bool RemovePlayerProgram(const std::string& program)
{
    // Only a file or a link of that name goes (the link itself, not what it points at), and not while
    // the player runs: whatever else carries the name is left alone.
    struct stat st {};
    if (::lstat(program.c_str(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        qCWarning(lcUnregister) << "not removed:" << program.c_str() << "is no program file";
        return false;
    }
    if (ProgramIsRunning(program)) {
        qCWarning(lcUnregister) << "not removed:" << program.c_str() << "is running";
        return false;
    }
    if (::unlink(program.c_str()) != 0) {
        qCInfo(lcUnregister) << "not removed:" << program.c_str();
        return false;
    }
    return true;
}

UnregisterOutcome RunUnregistration(Prompt& prompt, const ScheduleHandover& folder, const UnregisterRequest& request)
{
    if (prompt.Show(kUnregisterQuestion, PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes)
        return UnregisterOutcome::Declined;

    UnitCommandClient client;
    if (!client.Connect(request.managerAddress, request.port, request.localAddress)) {
        qCWarning(lcUnregister) << client.LastError().c_str();
        prompt.Show(kConnectFailure, PromptButtons::Ok);
        return UnregisterOutcome::ConnectFailed;
    }
    // The address the manager sees this unit by is the local end of this very connection.
    const CommandRecord record = BuildUnitUnregister(request.unitName, client.LocalAddress());
    if (!client.SendShortRecord(record))
        qCWarning(lcUnregister) << "the unregistration was not sent whole:" << client.LastError().c_str();
    client.Close();

    if (std::remove(folder.SettingsFile().c_str()) != 0)
        qCInfo(lcUnregister) << "not removed:" << folder.SettingsFile().c_str();
    ClosePlayer(folder.PlayerProgram());
    RemovePlayerProgram(folder.PlayerProgram());
    return UnregisterOutcome::Sent;
}
