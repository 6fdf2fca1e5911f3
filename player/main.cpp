// Sorvik, the full-screen player of a display computer. Started with "MyChildProcess" by the scheduler
// or by the manager's preview; the scheduler adds "--data-folder=<its Data folder>", and the player then
// opens local files only there (PlayerOptions.h).
#include "CPlayerDlg.h"
#include "CloseWatchdog.h"
#include "PlayerOptions.h"
#include "RuntimeWarmUp.h"
#include "ScreenKeeper.h"
#include "SessionBus.h"
#include "WebEngineSandbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTimer>

#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcLag, "sorvik.lag", QtInfoMsg)

namespace {

// When asked for ("sorvik.lag.debug=true"), a debug line whenever the player's own thread was held long
// enough to delay a record or a zone's switch: what held it is what the lines before it say.
void WatchLag(QObject* owner)
{
    if (!lcLag().isDebugEnabled())
        return;
    constexpr int kTick_ms = 50, kHeld_ms = 250;
    auto* tick = new QTimer(owner);
    tick->setTimerType(Qt::PreciseTimer);
    auto* since = new QElapsedTimer;
    since->start();
    QObject::connect(tick, &QTimer::timeout, owner, [since] {
        if (const qint64 gap = since->restart(); gap > kHeld_ms)
            qCDebug(lcLag) << "the player's thread was held" << gap - kTick_ms << "ms";
    });
    QObject::connect(tick, &QObject::destroyed, [since] { delete since; });
    tick->start(kTick_ms);
}

// The allocator of a process that plays for weeks. By default glibc gives every thread that allocates
// while another holds the lock an arena of its own, up to eight per processor: video frames, decoded
// pictures and the web engine's buffers, made and freed by the threads of every item, then land in dozens
// of heaps whose free space is seldom given back, and the player's own memory grew by hundreds of
// megabytes an hour, most of it free blocks (bench/player/README.md). Two arenas (and the trim below) keep
// it level, and the records are handled as quickly. (A fixed size from which blocks are mapped on their own
// levelled it too, but every large block then cost a mapping and its first touch: half the records an hour.)
// The web engine's processes keep glibc's own choice. Two arenas there slowed what a kept Flash view's page
// process gains a movie only a little (0.4 MB against 0.6 with its garbage collected), and they cannot be
// given to those processes alone: every page process is forked from the engine's one zygote, and the
// drawing and the other pages' processes with them ran their threads on two locked heaps, which on a small
// busy display held the other zones up by seconds whenever many Flash views started together.
void SettleAllocator() { mallopt(M_ARENA_MAX, 2); }

// The free space between the arenas' blocks in use goes back to the system every 30 s: with two arenas
// alone the player still grew by about 140 MB an hour, with this it stays level. On a thread of its own:
// a trim walks every free block and gives its pages back, which took 250 to 500 ms on a busy display, and on
// the player's own thread held a record's answer or a zone's switch that long.
class Trimmer {
public:
    Trimmer()
        : m_thread([this] {
              std::unique_lock lock(m_mutex);
              while (!m_wake.wait_for(lock, std::chrono::seconds(30), [this] { return m_stop; })) {
                  lock.unlock();
                  const auto from = std::chrono::steady_clock::now();
                  malloc_trim(0);
                  qCDebug(lcLag) << "free memory given back in"
                                 << std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - from)
                                        .count()
                                 << "ms";
                  lock.lock();
              }
          })
    {}
    ~Trimmer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace

int main(int argc, char** argv)
{
    // Before any thread starts: an arena once made stays.
    SettleAllocator();
    // Without a session bus, one of the player's own that ends with it.
    const auto bus = sessionbus::StartIfNone();
    // A close that hangs (in the web engine's processes) still ends the player, within its bound.
    closewatch::Enable();
    if (bus)
        closewatch::RemoveBusOnHang(bus->Folder());
    // Picture, text and web zones are web views: as root the web engine runs without its sandbox.
    webengine::PrepareSandbox();
    warmup::PrepareWebEngine();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sorvik"));
    warmup::ChooseSceneDrawing();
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
    const Trimmer trimmer;
    WatchLag(&player);
    return app.exec();
}
