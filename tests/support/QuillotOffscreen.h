#pragma once
// The real Quillot without a screen, for the tests that hand it a schedule and stand in for its player:
// started from its scheduler folder (`program`, the copy an installation puts there) on the offscreen
// platform, meeting the test in `ipcFolder`; what it says on its error channel comes with the test's.
#include "RuntimeFolder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <filesystem>
#include <string>

inline bool StartQuillotOffscreen(QProcess& process, const std::filesystem::path& program, const QString& ipcFolder,
                                  std::string* error)
{
    process.setProgram(QString::fromStdString(program.string()));
    process.setWorkingDirectory(QString::fromStdString(program.parent_path().string()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert(ipc::kRuntimeFolderVariable, ipcFolder);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForStarted(60000)) {
        *error = "Quillot did not start: " + process.errorString().toStdString();
        return false;
    }
    return true;
}
