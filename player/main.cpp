// Sorvik, the full-screen player of a display computer. Started with "MyChildProcess" by the scheduler
// or by the manager's preview; the scheduler adds "--data-folder=<its Data folder>", and the player then
// opens local files only there (PlayerOptions.h).
#include "CPlayerDlg.h"
#include "PlayerOptions.h"
#include "RuntimeWarmUp.h"
#include "ScreenKeeper.h"
#include "SessionBus.h"
#include "WebEngineSandbox.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    // Without a session bus, one of the player's own that ends with it.
    const auto bus = sessionbus::StartIfNone();
    // Picture, text and web zones are web views: as root the web engine runs without its sandbox.
    webengine::PrepareSandbox();
    warmup::PrepareWebEngine();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sorvik"));
    warmup::LeaveOutGamepads();
    CPlayerDlg player;
    const size_t option = std::strlen(playeroptions::kDataFolder);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], playeroptions::kDataFolder, option) == 0)
            player.LimitLocalFiles(argv[i] + option);
    std::string error;
    if (!player.OpenEndpoint(&error)) {
        qCritical("Sorvik: %s", error.c_str());
        return 1;
    }
    // A display has nobody at it: no screen saver or power saving blanks what plays, until the player ends.
    std::unique_ptr<ScreenKeeper> keeper;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        keeper = std::make_unique<ScreenKeeper>();
    player.showFullScreen();
    return app.exec();
}
