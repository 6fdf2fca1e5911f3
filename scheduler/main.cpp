// Quillot, the scheduler: plays the schedule handed over into its start folder through the player.
#include "CSchedulerDlg.h"
#include "PlayerLauncher.h"
#include "PlayerLink.h"
#include "Prompt.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// The folder of the program file as it was started: a link in the scheduler folder counts as the
// program there (the play log goes beside it, where the operator looks and may write), not the
// installed file it points to.
std::string ProgramFileFolder(const char* started)
{
    const QString path = started ? QString::fromLocal8Bit(started) : QString();
    if (path.contains(QLatin1Char('/')))
        return QFileInfo(path).absolutePath().toStdString();
    return QApplication::applicationDirPath().toStdString();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillot");
    QApplication::setOrganizationName("Quillot Single Version");
    QApplication::setQuitOnLastWindowClosed(false);

    QtPrompt prompt(nullptr, "Quillot");
    WindowPlayerLink player;
    ProcessPlayerLauncher launcher;
    SchedulerEnvironment environment;
    // The start folder is the current directory; the play log lives beside the program file.
    environment.startFolder = QDir::currentPath().toStdString();
    environment.programFolder = ProgramFileFolder(argc > 0 ? argv[0] : nullptr);
    environment.clock = &SystemClock::Instance();
    environment.player = &player;
    environment.launcher = &launcher;
    environment.prompt = &prompt;

    CSchedulerDlg window(environment);
    QObject::connect(
        &window, &CSchedulerDlg::Finished, &app, [] { QApplication::exit(0); }, Qt::QueuedConnection);
    if (window.Startup() == CSchedulerDlg::StartResult::Quit)
        return 0;
    return app.exec();
}
