#include "UnitRoad.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <atomic>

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
