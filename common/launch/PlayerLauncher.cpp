#include "PlayerLauncher.h"
#include "SessionBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

std::string suiteprograms::InstalledFolder() { return QCoreApplication::applicationDirPath().toStdString(); }

ProcessPlayerLauncher::ProcessPlayerLauncher(std::string installedFolder)
    : m_installedFolder(std::move(installedFolder))
{}

std::string ProcessPlayerLauncher::Resolve(const std::string& program) const
{
    const QFileInfo asked(QString::fromStdString(program));
    if (asked.isFile())
        return program;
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
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        if (error)
            *error = path.toStdString() + " could not be started";
        return false;
    }
    m_lastStarted = pid;
    return true;
}
