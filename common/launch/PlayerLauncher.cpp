/*
 * Starts suite programs as detached processes and finds ones already running. Resolve picks the
 * file to run, either the path given or the same file name in the installed folder, and both Start
 * and FindRunning go through it, so the two agree on which file a program is. Start checks that
 * file, gives the child the caller's environment minus the caller's own bus, and records the
 * child's id for LastStarted. FindRunning matches each process's executable and working folder in
 * /proc against the resolved file and the folder.
 */
#include "PlayerLauncher.h"
#include "SessionBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <filesystem>

std::string suiteprograms::InstalledFolder() { return QCoreApplication::applicationDirPath().toStdString(); }

ProcessPlayerLauncher::ProcessPlayerLauncher(std::string installedFolder)
    : m_installedFolder(std::move(installedFolder))
{}

std::string ProcessPlayerLauncher::Resolve(const std::string& program) const
{
    const QFileInfo asked(QString::fromStdString(program));
    if (asked.isFile())
        return program;
    // An empty folder from the constructor is looked up again on each call, not stored. Example:
    // with "/data/show/player" missing and the installed folder "/opt/suite", "/opt/suite/player"
    // is tried.
    const QString folder =
        QString::fromStdString(m_installedFolder.empty() ? suiteprograms::InstalledFolder() : m_installedFolder);
    const QFileInfo installed(QDir(folder).filePath(asked.fileName()));
    if (!folder.isEmpty() && installed.isFile())
        return installed.filePath().toStdString();
    return program;
}

bool ProcessPlayerLauncher::Start(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& workingFolder, std::string* error)
{
    const QString path = QString::fromStdString(Resolve(program));
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        if (error)
            *error = program + " does not exist";
        return false;
    }
    if (!info.isExecutable()) {
        if (error)
            *error = path.toStdString() + " is not executable";
        return false;
    }
    QStringList args;
    for (const auto& a : arguments)
        args << QString::fromStdString(a);
    // The started program gets the caller's environment, less a message bus that ends with the caller.
    QProcess process;
    process.setProgram(path);
    process.setArguments(args);
    process.setWorkingDirectory(QString::fromStdString(workingFolder));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    sessionbus::LeaveOwnBus(environment);
    process.setProcessEnvironment(environment);
    // A failed start leaves m_lastStarted at the id of the earlier start.
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        if (error)
            *error = path.toStdString() + " could not be started";
        return false;
    }
    m_lastStarted = pid;
    return true;
}

int64_t ProcessPlayerLauncher::FindRunning(const std::string& program, const std::string& workingFolder) const
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Both sides are made canonical because the /proc links name real paths. A program or folder
    // that cannot be resolved means nothing can match, so 0 is returned.
    const fs::path file = fs::canonical(Resolve(program), ec);
    if (ec)
        return 0;
    const fs::path folder = fs::canonical(workingFolder, ec);
    if (ec)
        return 0;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Only names made entirely of digits under /proc are processes.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code linkError;
        // Processes of other users, and ended ones, have no links to read.
        if (fs::read_symlink(entry.path() / "exe", linkError) != file || linkError)
            continue;
        if (fs::read_symlink(entry.path() / "cwd", linkError) != folder || linkError)
            continue;
        return std::stoll(name);
    }
    return 0;
}
