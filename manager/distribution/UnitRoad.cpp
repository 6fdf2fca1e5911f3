#include "UnitRoad.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMetaObject>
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

UnitNetWorker::UnitNetWorker(QObject* parent) : QObject(parent), m_thread(new QThread), m_context(new QObject)
{
    m_thread->setObjectName(QStringLiteral("display units"));
    m_context->moveToThread(m_thread);
    m_thread->start();
}

UnitNetWorker::~UnitNetWorker()
{
    m_thread->quit();
    m_thread->wait();
    delete m_context;
    delete m_thread;
}

void UnitNetWorker::Post(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}

void UnitNetWorker::RunAndWait(std::function<void()> work)
{
    QEventLoop loop;
    auto done = std::make_shared<std::atomic<bool>>(false);
    Post([work = std::move(work), &loop, done] {
        work();
        done->store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    while (!done->load())
        loop.exec();
}

void UnitNetWorker::CallOnGuiThread(QObject* target, const std::function<void()>& call)
{
    if (QThread::currentThread() == target->thread())
        call();
    else
        QMetaObject::invokeMethod(target, call, Qt::BlockingQueuedConnection);
}
