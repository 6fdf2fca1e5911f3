// Sorvik, the full-screen player of a display computer. Started with "MyChildProcess" by the scheduler
// or by the manager's preview; the command line is not read.
#include "CPlayerDlg.h"
#include "RuntimeWarmUp.h"
#include "SessionBus.h"
#include "WebEngineSandbox.h"

#include <QApplication>
#include <QLoggingCategory>

int main(int argc, char** argv)
{
    // Without a session bus, one of the player's own that ends with it.
    const auto bus = sessionbus::StartIfNone();
    // Picture, text and web zones are web views: as root the web engine runs without its sandbox.
    webengine::PrepareSandbox();
    warmup::PrepareWebEngine();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sorvik"));
    CPlayerDlg player;
    std::string error;
    if (!player.OpenEndpoint(&error)) {
        qCritical("Sorvik: %s", error.c_str());
        return 1;
    }
    player.showFullScreen();
    return app.exec();
}
