/*
 * Starts the player as a detached process, but only after checking that the program path names an
 * existing executable file. Each failure returns false and leaves a one-line reason in error when
 * error is given.
 */
#include "PlayerLauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

bool ProcessPlayerLauncher::Start(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& workingFolder, std::string* error)
{
    const QString path = QString::fromStdString(program);
    const QFileInfo info(path);
    // A folder or missing path is refused before the executable check, so the message tells which
    // of the two conditions failed.
    if (!info.exists() || !info.isFile()) {
        if (error)
            *error = program + " does not exist";
        return false;
    }
    if (!info.isExecutable()) {
        if (error)
            *error = program + " is not executable";
        return false;
    }
    QStringList args;
    for (const auto& a : arguments)
        args << QString::fromStdString(a);
    if (!QProcess::startDetached(path, args, QString::fromStdString(workingFolder))) {
        if (error)
            *error = program + " could not be started";
        return false;
    }
    return true;
}
