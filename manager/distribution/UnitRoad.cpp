#include "UnitRoad.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QSettings>
#include <QThread>

#include <atomic>

Q_LOGGING_CATEGORY(lcUnits, "brivane.units")

bool UnitRoad::SendToUnit(const std::string& address, uint16_t port, const CommandRecord& record)
{
    UnitCommandClient client;
    if (!client.Connect(address, port))
        return false;
    if (record.Size() == LongCommandRecordSize)
        client.SendLongRecord(record);
    else
        client.SendShortRecord(record);
    return true;
}

bool UnitRoad::ProbeUnitPort(const std::string& address, uint16_t port, std::string& why)
{
    UnitCommandClient client;
    if (client.Connect(address, port))
        return true;
    why = client.LastError();
    return false;
}

UnitReach UnitRoad::Reach(const std::string& address) const
{
    const UnitPingResult pinged = ping(address);
    if (pinged.outcome != UnitPingResult::Outcome::CannotPing)
        return {pinged.Reachable(), pinged.Reachable() ? std::string() : UnitReach::kIpInvalid};
    const std::string port = std::to_string(unitPort);
    if (!m_toldCannotPing->exchange(true))
        qCWarning(lcUnits, "display units: %s; units are checked by a connection to their port %s instead",
                  pinged.why.c_str(), port.c_str());
    std::string why;
    if (probe(address, unitPort, why))
        return {true, {}};
    return {false, "No answer on port " + port + " (" + why + "); " + pinged.why};
}

UnitRoad UnitRoadFromSettings()
{
    UnitRoad road;
    QSettings profile;
    profile.beginGroup(UnitRoadSettings::kGroup);
    auto text = [&](const char* key) { return profile.value(key).toString().trimmed().toStdString(); };
    std::string why;
    if (const auto place = ParseListenPlace(text(UnitRoadSettings::kListenAddress), text(UnitRoadSettings::kListenPort),
                                            road.listen, &why))
        road.listen = *place;
    else
        road.listenError = "settings [" + std::string(UnitRoadSettings::kGroup) + "]: " + why;
    const std::string unitPort = text(UnitRoadSettings::kUnitPort);
    if (const auto port = ParsePortText(unitPort); port && *port != 0)
        road.unitPort = *port;
    else if (!unitPort.empty())
        qWarning("settings [%s] %s: \"%s\" is not a port number; the units' port stays %u", UnitRoadSettings::kGroup,
                 UnitRoadSettings::kUnitPort, unitPort.c_str(), unsigned(road.unitPort));
    return road;
}

namespace {

// The calls the worker threads make on the GUI thread, which the application object lives on: made
// there by every UnitNetWorker (again after an application object went), taken by the workers.
std::mutex g_guiCallsMutex;
QueuedCalls g_guiCalls;

void OpenGuiCalls()
{
    std::lock_guard lock(g_guiCallsMutex);
    if (!g_guiCalls.Open() && QCoreApplication::instance())
        g_guiCalls = QueuedCalls(QCoreApplication::instance());
}

QueuedCalls GuiCalls()
{
    std::lock_guard lock(g_guiCallsMutex);
    return g_guiCalls;
}

} // namespace

UnitNetWorker::UnitNetWorker(QObject* parent) : QObject(parent), m_thread(new QThread), m_context(new QObject)
{
    OpenGuiCalls();
    m_thread->setObjectName(QStringLiteral("display units"));
    m_context->moveToThread(m_thread);
    // The jobs' queue is made on the worker as it starts, and goes there as it ends (with the jobs that
    // did not run); the GUI thread waits for the one and reads the other after waiting for the thread,
    // under a mutex the thread checker sees (it does not see Qt's wait for a thread).
    connect(
        m_thread, &QThread::started, m_thread,
        [this] {
            // On the worker, where the jobs run.
            QueuedCalls jobs(m_context);
            std::lock_guard lock(m_stateMutex);
            m_jobs = std::move(jobs);
            m_running = true;
            m_started.notify_all();
        },
        Qt::DirectConnection);
    connect(
        m_thread, &QThread::finished, m_thread,
        [this] {
            delete m_context;
            std::lock_guard lock(m_stateMutex);
            m_context = nullptr;
            m_ended = true;
        },
        Qt::DirectConnection);
    m_thread->start();
    // A thread that could not be made (Qt said so) runs nothing, as before.
    std::unique_lock lock(m_stateMutex);
    m_started.wait(lock, [this] { return m_running || !m_thread->isRunning(); });
}

UnitNetWorker::~UnitNetWorker()
{
    m_thread->quit();
    m_thread->wait();
    {
        std::lock_guard lock(m_stateMutex);
        if (!m_ended)
            qWarning("the display units' worker thread did not say it ended");
    }
    delete m_context;
    delete m_thread;
}

void UnitNetWorker::Post(std::function<void()> work)
{
    m_jobs.Queue(std::move(work));
}

void UnitNetWorker::RunAndWait(std::function<void()> work)
{
    QEventLoop loop;
    // Made for the loop: a quit that comes after the loop went is dropped.
    const QueuedCalls toLoop(&loop);
    auto done = std::make_shared<std::atomic<bool>>(false);
    Post([work = std::move(work), &loop, toLoop, done] {
        work();
        done->store(true);
        toLoop.Queue([&loop] { loop.quit(); });
    });
    while (!done->load())
        loop.exec();
}

void UnitNetWorker::CallOnGuiThread(QObject* target, const std::function<void()>& call)
{
    if (QThread::currentThread() == target->thread()) {
        call();
        return;
    }
    const QueuedCalls gui = GuiCalls();
    if (!gui.Open() || QCoreApplication::instance()->thread() != target->thread()) {
        // Not the application's thread (nothing here does that): Qt's own blocking call.
        QMetaObject::invokeMethod(target, call, Qt::BlockingQueuedConnection);
        return;
    }
    const QPointer<QObject> alive(target);
    gui.Call([&] {
        if (alive)
            call();
    });
}
