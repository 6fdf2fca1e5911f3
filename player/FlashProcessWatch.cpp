#include "FlashProcessWatch.h"

#include "CShockwaveFlash.h"
#include "FlashContentServer.h"
#include "MainThreadStat.h"
#include "TextRules.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QWebEnginePage>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

Q_LOGGING_CATEGORY(lcFlashProcess, "sorvik.flashprocess", QtInfoMsg)

namespace {
// The resident memory of a process in kB (0: it is gone).
qint64 ResidentKb(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtoll(line.c_str() + 6, nullptr, 10);
    return 0;
}

QString Megabytes(qint64 kb) { return QString::number(kb / 1024) + " MB"; }
QString Seconds(qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 1) + " s"; }
} // namespace

FlashProcessWatch::FlashProcessWatch(CShockwaveFlash* view)
    : QObject(view), m_page(view->page()), m_look(new QTimer(this))
{
    m_look->setInterval(kLook_ms);
    connect(m_look, &QTimer::timeout, this, &FlashProcessWatch::Look);
    connect(view, &CShockwaveFlash::Primed, this, &FlashProcessWatch::ReadReady);
    // A movie that asked for more than a play may (its loads, or addresses other than its own) is ended.
    connect(view, &CShockwaveFlash::MovieOverBound, this, [this](const QString& why) {
        if (m_page && m_page->renderProcessPid() > 0)
            m_pid = m_page->renderProcessPid();
        End(why);
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                OnTerminated(int(status), exitCode);
            });
}

FlashProcessWatch* FlashProcessWatch::Of(const CShockwaveFlash* view)
{
    return view ? view->findChild<FlashProcessWatch*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void FlashProcessWatch::ReadReady()
{
    // Once, when the view is first ready: what its page and the runtime's compiled code take.
    if (m_readyKb > 0 || !m_page)
        return;
    m_pid = m_page->renderProcessPid();
    m_readyKb = m_pid > 0 ? ResidentKb(m_pid) : 0;
    QPointer<FlashProcessWatch> self(this);
    m_page->runJavaScript(QString::fromLatin1(flashruntime::kRuntimeMemoryCall), [self](const QVariant& bytes) {
        if (self && self->m_runtimeReadyKb == 0)
            self->m_runtimeReadyKb = qint64(bytes.toDouble() / 1024);
        if (self)
            qCDebug(lcFlashProcess) << "Flash view's page process" << self->m_pid << "holds" << self->m_readyKb
                                    << "kB when ready, its runtime" << self->m_runtimeReadyKb << "kB";
    });
}

qint64 FlashProcessWatch::HeldKb() const
{
    const qint64 pid = m_page ? m_page->renderProcessPid() : 0;
    return pid > 0 ? ResidentKb(pid) : 0;
}

QString FlashProcessWatch::Named() const
{
    // The path came from a schedule: printable, one line.
    return QStringLiteral("zone %1: the Flash movie %2")
        .arg(m_zone)
        .arg(QString::fromStdString(PrintableText(m_movie.toStdString())));
}

void FlashProcessWatch::Start(int zone, const QString& movie)
{
    m_zone = zone;
    m_movie = movie;
    m_heldKb = 0;
    ++m_movies;
    m_questions.Reset();
    // A view that was not made ahead is read as its first movie starts.
    ReadReady();
    if (!m_gone)
        m_look->start();
}

void FlashProcessWatch::Look()
{
    if (!m_page || m_ending || m_gone)
        return;
    const qint64 pid = m_page->renderProcessPid();
    if (pid <= 0)
        return;
    m_pid = pid;
    // A process that has just gone reads as none: its last figure stays for the line that names it.
    if (const qint64 held = ResidentKb(pid); held > 0)
        m_heldKb = held;
    if (m_heldKb > kMemoryBound_kB) {
        End(QStringLiteral("its page process held %1, more than the %2 a movie may hold")
                .arg(Megabytes(m_heldKb), Megabytes(kMemoryBound_kB)));
        return;
    }
    if (m_questions.Due())
        Ping();
}

void FlashProcessWatch::Ping()
{
    m_questions.Asked(m_pid);
    QPointer<FlashProcessWatch> self(this);
    const unsigned movie = m_movies;
    // Answered as soon as the page's main thread is free (any answer says no script holds it), with what
    // the runtime holds.
    m_page->runJavaScript(QString::fromLatin1(flashruntime::kRuntimeMemoryCall), [self, movie](const QVariant& bytes) {
        if (!self || self->m_movies != movie)
            return;
        self->m_questions.Answered();
        if (const qint64 kb = qint64(bytes.toDouble() / 1024); kb > 0)
            self->m_runtimeKb = kb;
    });
}

bool FlashProcessWatch::HeldByScript() const
{
    if (m_gone || m_ending || m_pid <= 0 || m_questions.Waited_ms() < kLeaveBusy_ms)
        return false;
    // A page only starved of the processor on a busy machine answers late, but hardly runs meanwhile.
    return m_questions.Busy_ms(m_pid) >= kLeaveBusy_ms * 2 / 3;
}

void FlashProcessWatch::Stop()
{
    m_look->stop();
    if (m_zone < 0)
        return;
    // A script that holds the page (looping, until the runtime's limit) would hold up the next movie in it.
    if (HeldByScript())
        End(QStringLiteral("its frame script ran %1 without answering (%2 of processor time) when its zone left it")
                .arg(Seconds(m_questions.Waited_ms()), Seconds(m_questions.Busy_ms(m_pid))));
    if (!m_gone && !m_ending) {
        const qint64 held = HeldKb();
        const qint64 runtimeGrowth = m_runtimeReadyKb > 0 && m_runtimeKb > 0 ? m_runtimeKb - m_runtimeReadyKb : 0;
        const qint64 processGrowth = m_readyKb > 0 && held > 0 ? held - m_readyKb : 0;
        qCDebug(lcFlashProcess) << "zone" << m_zone << "Flash view's page process holds" << held << "kB after its movie,"
                                << processGrowth << "kB more than when ready; its runtime" << m_runtimeKb << "kB,"
                                << runtimeGrowth << "kB more";
        if (runtimeGrowth > kKeptGrowth_kB) {
            m_grown = true;
            qCWarning(lcFlashProcess).noquote().nospace()
                << Named() << " left the Flash runtime holding " << Megabytes(m_runtimeKb) << ", "
                << Megabytes(runtimeGrowth) << " more than before its view's first movie, more than the "
                << Megabytes(kKeptGrowth_kB) << " a movie may leave behind: the next movie plays in a fresh view";
        } else if (processGrowth > kKeptProcessGrowth_kB) {
            m_grown = true;
            qCWarning(lcFlashProcess).noquote().nospace()
                << Named() << " left its page process holding " << Megabytes(held) << ", " << Megabytes(processGrowth)
                << " more than before its view's first movie, more than the " << Megabytes(kKeptProcessGrowth_kB)
                << " a movie may leave behind: the next movie plays in a fresh view";
        }
    }
    m_zone = -1;
}

void FlashProcessWatch::End(const QString& why)
{
    if (m_ending || m_pid <= 0)
        return;
    emit EndingSoon();
    qCWarning(lcFlashProcess).noquote().nospace() << Named() << " was ended: " << why;
    m_ending = true;
    m_endedHere = true;
    ::kill(pid_t(m_pid), SIGKILL);
}

void FlashProcessWatch::OnTerminated(int status, int exitCode)
{
    m_look->stop();
    const auto kind = QWebEnginePage::RenderProcessTerminationStatus(status);
    if (!m_endedHere && m_zone >= 0 && kind != QWebEnginePage::NormalTerminationStatus) {
        const char* how = kind == QWebEnginePage::CrashedTerminationStatus  ? "crashed"
                          : kind == QWebEnginePage::KilledTerminationStatus ? "was killed"
                                                                            : "ended abnormally";
        qCWarning(lcFlashProcess).noquote().nospace() << Named() << " ended: its page process " << how
                                                      << " (exit code " << exitCode << ") holding "
                                                      << Megabytes(m_heldKb);
    }
    m_ending = false;
    m_gone = true;
    emit Ended();
}
