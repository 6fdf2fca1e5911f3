/*
 * Reads a feed for one owner at a time. RssFeedLoader fetches the document, which then goes to a
 * shared two-thread pool where the writer builds a page or text from it. Each reading has its own
 * shared atomic flag. A newer Read, Cancel or the destructor sets the previous flag, so that
 * reading's loader callback, making and watcher drop out without answering. g_making counts the
 * makings running across all readers, and the making hook runs on the pool thread before each
 * making.
 */
#include "RssFeedReader.h"

#include "CRssHtmlWriter.h"
#include "RssFeedLoader.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

std::atomic<int> g_making{0};

QMutex g_hookLock;
std::function<void()> g_hook;

// The pool every reader makes its pages on: two at once at most (each may take the memory a page is
// allowed). It ends with the application, once the makings given up have noticed it.
QThreadPool* MakingPool()
{
    // The QPointer becomes null when the application deletes the pool, so a later call makes a new
    // one.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(2);
    }
    return pool;
}

} // namespace

RssFeedReader::RssFeedReader(QObject* parent) : QObject(parent), m_loader(new RssFeedLoader(this)) {}

RssFeedReader::~RssFeedReader()
{
    // The making goes on only until it notices; its watcher goes with this object, so no answer comes.
    if (m_current)
        m_current->store(true);
}

void RssFeedReader::SetTimeout(int timeout_ms) { m_loader->SetTimeout(timeout_ms); }

int RssFeedReader::Making() { return g_making.load(); }

void RssFeedReader::SetMakingHook(std::function<void()> hook)
{
    // A mutex guards the hook because pool threads copy it while the owner may replace it.
    QMutexLocker lock(&g_hookLock);
    g_hook = std::move(hook);
}

void RssFeedReader::Cancel()
{
    if (!m_current)
        return;
    m_current->store(true);
    m_current.reset();
    emit ReadingChanged(false);
}

void RssFeedReader::Finish(const Flag& flag)
{
    // A reading that was replaced or cancelled no longer matches m_current and leaves the current
    // one alone.
    if (m_current != flag)
        return;
    m_current.reset();
    emit ReadingChanged(false);
}

void RssFeedReader::Read(const std::string& address, std::shared_ptr<CRssHtmlWriter> writer, Make make, Done done)
{
    const bool was = Reading();
    // The earlier reading is told to give up before the new flag replaces it.
    if (m_current)
        m_current->store(true);
    const Flag flag = m_current = std::make_shared<std::atomic<bool>>(false);
    // ReadingChanged(true) is emitted only when Reading() was false before, so replacing one
    // reading with another emits nothing.
    if (!was)
        emit ReadingChanged(true);
    writer->SetUrl(address);
    m_loader->Load(address, [this, flag, writer, make, done = std::move(done)](const RssFeedLoader::Result& loaded) {
        if (flag->load())
            return;
        if (!loaded.ok) {
            Finish(flag);
            // The error text joins the load error and its detail, for example kLoadFailed followed
            // by " (timed out)".
            done(*writer, loaded.error + " (" + loaded.detail + ")");
            return;
        }
        // Counted before the task is queued, so Making() includes makings still waiting for a pool
        // thread.
        ++g_making;
        auto* watcher = new QFutureWatcher<std::string>(this);
        connect(watcher, &QFutureWatcher<std::string>::finished, this, [this, watcher, flag, writer, done] {
            const std::string error = watcher->result();
            watcher->deleteLater();
            if (flag->load())
                return; // given up: a later reading, Cancel
            Finish(flag);
            done(*writer, error);
        });
        watcher->setFuture(QtConcurrent::run(MakingPool(), [flag, writer, make, document = loaded.document] {
            struct Count {
                // Decrements on every return of the task, the early given-up one included.
                ~Count() { --g_making; }
            } count;
            {
                std::function<void()> hook;
                {
                    QMutexLocker lock(&g_hookLock);
                    // The hook is copied under the lock and run without it, so a slow hook does
                    // not block SetMakingHook.
                    hook = g_hook;
                }
                if (hook)
                    hook();
            }
            if (flag->load())
                return std::string(CRssHtmlWriter::kGivenUp);
            // The writer sees the flag while it builds, so a reading given up meanwhile can stop
            // part way.
            writer->SetAbandon(flag.get());
            const bool made = make == Make::Page ? writer->BuildHtml(document) : writer->BuildText(document);
            writer->SetAbandon(nullptr);
            if (!made)
                return writer->ErrorText().empty() ? std::string(CRssHtmlWriter::kGivenUp) : writer->ErrorText();
            return std::string();
        }));
    });
}
