/*
 * Starts the player as a detached process once the program is found executable; each failure gives
 * its reason through the optional error string.
 */
#include "PlayerLauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

bool ProcessPlayerLauncher::Launch(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::string& workingFolder, std::string* error)
{
    const QString path = QString::fromStdString(program);
    if (!QFileInfo(path).isExecutable()) {
        if (error)
            *error = program + " is missing or not executable";
        return false;
    }
    QStringList args;
    for (const std::string& a : arguments)
        args << QString::fromStdString(a);
    QProcess process;
    process.setProgram(path);
    process.setArguments(args);
    process.setWorkingDirectory(QString::fromStdString(workingFolder));
    // startDetached leaves the child running after the QProcess object goes out of scope.
    if (!process.startDetached()) {
        if (error)
            *error = "cannot start " + program + ": " + process.errorString().toStdString();
        return false;
    }
    return true;
}
