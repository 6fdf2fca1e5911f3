// Quillot, the scheduler: plays the schedule handed over into its start folder through the player.
#include "CSchedulerDlg.h"
#include "PlayerLauncher.h"
#include "PlayerLink.h"
#include "Prompt.h"
#include "RuntimeFolder.h"
#include "SessionBus.h"
#include "TerminationSignal.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    // Without a session bus, one of the scheduler's own that ends with it.
    const auto bus = sessionbus::StartIfNone();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillot");
    QApplication::setOrganizationName("Quillot Single Version");
    QApplication::setQuitOnLastWindowClosed(false);

    QtPrompt prompt(nullptr, "Quillot");
    // The records to the player go on a thread of the link's own. A signal that ends the scheduler gives up
    // the send under way to a player that does not answer (held still, hung) at once, as the close does.
    WindowPlayerLink player(termination::SignalledFd());
    ProcessPlayerLauncher launcher;
    SchedulerEnvironment environment;
    // The start folder is the current directory: the scheduler folder. Its programs' windows (this one's
    // and its player's) are the folder's own, so that several units run side by side.
    environment.startFolder = QDir::currentPath().toStdString();
    ipc::UseEndpointsOf(environment.startFolder);
    environment.clock = &SystemClock::Instance();
    environment.player = &player;
    environment.launcher = &launcher;
    environment.prompt = &prompt;

    CSchedulerDlg window(environment);
    QObject::connect(
        &window, &CSchedulerDlg::Finished, &app, [] { QApplication::exit(0); }, Qt::QueuedConnection);
    const CSchedulerDlg::StartResult start = window.Startup();
    if (start == CSchedulerDlg::StartResult::Quit)
        return 0;
    const int code = app.exec();
    // A scheduler that stayed out of a folder whose scheduler runs did not do its work.
    return start == CSchedulerDlg::StartResult::Refused ? 1 : code;
}
