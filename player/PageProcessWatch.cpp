#include "PageProcessWatch.h"

#include "MainThreadStat.h"
#include "RuntimeWarmUp.h"
#include "TextRules.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/resource.h>

Q_LOGGING_CATEGORY(lcPageProcess, "sorvik.pageprocess", QtInfoMsg)

namespace {
// A figure of /proc/<pid>/status in kB ("VmRSS:", "VmData:"); 0 for a process that is gone.
qint64 StatusKb(qint64 pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::strtoll(line.c_str() + std::strlen(field), nullptr, 10);
    return 0;
}

QString Seconds(qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 1) + " s"; }
QString Megabytes(qint64 kb) { return QString::number(kb / 1024) + " MB"; }

// An address of a page of the zone's own: not what a view shows when its zone has left its page.
bool OwnPage(const QUrl& url) { return !url.isEmpty() && url != QUrl(QStringLiteral("about:blank")); }

bool SameDocument(const QUrl& a, const QUrl& b)
{
    return a.matches(b, QUrl::StripTrailingSlash | QUrl::NormalizePathSegments | QUrl::RemoveFragment);
}
} // namespace

PageProcessWatch::PageProcessWatch(QWebEnginePage* page, int zone)
    : QObject(page), m_page(page), m_zone(zone), m_look(new QTimer(this))
{
    m_look->setInterval(kLook_ms);
    connect(m_look, &QTimer::timeout, this, &PageProcessWatch::Look);
    connect(page, &QWebEnginePage::loadingChanged, this, &PageProcessWatch::OnLoading);
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (OwnPage(url))
            m_pageUrl = url;
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                OnTerminated(int(status), exitCode);
            });
    m_look->start();
}

QString PageProcessWatch::PageName() const
{
    if (!m_page)
        return {};
    // The view is sent to "about:blank" when its zone leaves the page; the process still holds what the
    // page made of it, and the page is named.
    QUrl url = m_page->url().isEmpty() ? m_page->requestedUrl() : m_page->url();
    if (!OwnPage(url))
        url = m_pageUrl;
    return Shown(url);
}

QString PageProcessWatch::Shown(const QUrl& url)
{
    // The address came from outside (a schedule, a site's redirect): printable, one line, not too long.
    QString name = QString::fromStdString(PrintableText(url.toString().toStdString()));
    constexpr int kLongest = 300;
    if (name.size() > kLongest)
        name = name.left(kLongest) + QStringLiteral("...");
    return name;
}

void PageProcessWatch::Look()
{
    if (!m_page)
        return;
    const qint64 pid = m_page->renderProcessPid();
    if (pid != m_pid)
        NewProcess(pid);
    if (m_pid == 0 || m_ending)
        return;
    // A process that has just gone reads as none: its last figure stays for the line that names it.
    if (const qint64 held = StatusKb(m_pid, "VmRSS:"); held > 0)
        m_heldKb = held;
    if (m_heldKb > kMemoryBound_kB) {
        End(QStringLiteral("its page process held %1, more than the %2 a page may hold")
                .arg(Megabytes(m_heldKb), Megabytes(kMemoryBound_kB)) +
            WhileLoading());
        return;
    }
    if (const qint64 waited = m_questions.Waited_ms(); waited >= kHung_ms) {
        const qint64 busy = m_questions.Busy_ms(m_pid);
        if (busy >= kHungBusy_ms) {
            End(Unanswering(waited, busy, QString()));
            return;
        }
    }
    if (m_questions.Due())
        Ping();
}

void PageProcessWatch::Ping()
{
    m_questions.Asked(m_pid);
    QPointer<PageProcessWatch> self(this);
    const unsigned process = m_process;
    // Answered as soon as the page's main thread is free: any answer says the page is not hung. It says
    // whether the document is still loading ("loading" until its parser has reached its end), and which
    // document answers.
    m_page->runJavaScript(QStringLiteral("[document.readyState, location.href, performance.timeOrigin]"),
                          QWebEngineScript::ApplicationWorld, [self, process](const QVariant& answer) {
                              if (self && self->m_process == process)
                                  self->Answered(answer.toList());
                          });
}

void PageProcessWatch::NewProcess(qint64 pid)
{
    m_pid = pid;
    ++m_process;
    m_questions.Reset();
    m_heldKb = 0;
    if (pid == 0)
        return;
    // The data segment bounded a little above the memory bound: a page that allocates faster than the
    // looks (a large array filled at once) has its allocations fail there.
    const qint64 data_kB = StatusKb(pid, "VmData:");
    rlimit old{};
    if (data_kB <= 0 || ::prlimit(pid_t(pid), RLIMIT_DATA, nullptr, &old) != 0)
        return;
    const rlim_t bound = rlim_t(data_kB + kReserve_kB) * 1024;
    rlimit lowered{std::min(old.rlim_cur, bound), std::min(old.rlim_max, bound)};
    qCDebug(lcPageProcess) << "zone" << m_zone << "page process" << pid << "data" << data_kB << "kB, bounded at"
                           << lowered.rlim_cur / 1024 << "kB";
    if (::prlimit(pid_t(pid), RLIMIT_DATA, &lowered, nullptr) != 0)
        qCDebug(lcPageProcess) << "zone" << m_zone << "page process" << pid
                               << "keeps its data segment unbounded:" << std::strerror(errno);
}

bool PageProcessWatch::EndIfBusyOrLoading()
{
    if (m_ending)
        return true;
    // A process started since the last look is the page's.
    if (m_page && m_page->renderProcessPid() != m_pid)
        NewProcess(m_page->renderProcessPid());
    qCDebug(lcPageProcess) << "zone" << m_zone << "left: process" << m_pid << "loading" << m_documentLoading
                           << (m_documentLoading ? m_loadingSince.elapsed() : 0) << "ms, unanswered"
                           << m_questions.Waited_ms() << "ms";
    if (m_pid == 0)
        return LeftLoadingUnstarted();
    if (const qint64 waited = m_questions.Waited_ms(); waited >= kLeaveBusy_ms) {
        const qint64 busy = m_questions.Busy_ms(m_pid);
        if (busy >= kLeaveBusy_ms * 2 / 3) {
            End(Unanswering(waited, busy, QStringLiteral(" when its zone left it")));
            return true;
        }
    }
    return EndIfLoading();
}

bool PageProcessWatch::LeftLoadingUnstarted()
{
    // The engine's network service runs in the player's own process: a document may stream for long before
    // the page process that is to show it has started (a busy machine). Nothing is ended; the load is
    // stopped here (the zone's next page, or "about:blank", would cancel it too), and the page is named by
    // the address it was sent to (the view still names the page before it: nothing has been committed).
    if (!m_documentLoading || m_loadingSince.elapsed() < kLeaveLoading_ms)
        return false;
    const qint64 loading_ms = m_loadingSince.elapsed();
    m_documentLoading = false;
    m_leftLoading = true;
    qCWarning(lcPageProcess).noquote().nospace()
        << "zone " << m_zone << ": the page " << Shown(m_target.isEmpty() ? m_pageUrl : m_target)
        << " was left: its document was still loading after " << Seconds(loading_ms)
        << " when its zone left it, before its page process had started";
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Stop);
    return false;
}

bool PageProcessWatch::EndIfLoading()
{
    if (m_pid == 0 || !m_documentLoading || m_loadingSince.elapsed() < kLeaveLoading_ms)
        return false;
    // Left for "about:blank", it would go on loading until that load is committed in its process, and
    // what it holds would be torn down there meanwhile: ended, the memory goes back at once.
    if (const qint64 held = StatusKb(m_pid, "VmRSS:"); held > 0)
        m_heldKb = held;
    End(QStringLiteral("its document was still loading after %1 when its zone left it (its page process held %2)")
            .arg(Seconds(m_loadingSince.elapsed()), Megabytes(m_heldKb)));
    return true;
}

void PageProcessWatch::Answered(const QVariantList& answer)
{
    m_questions.Answered();
    const QUrl url(answer.value(1).toString());
    const double origin = answer.value(2).toDouble();
    m_answeredOrigin = origin;
    // The document the view was sent from, answering before the page's own has committed: its being read
    // to its end must not end the page's load (and the page's first answer would start its clock again).
    const bool documentLeft = (origin != 0 && origin == m_leftOrigin) ||
                              (!m_leftUrl.isEmpty() && SameDocument(url, m_leftUrl) && !SameDocument(url, m_target));
    if (documentLeft || !OwnDocument(url))
        return;
    const bool loading = answer.value(0).toString() == QLatin1String("loading");
    // A load whose start neither the zone nor the engine reported is counted from its first answer.
    if (loading && !m_documentLoading)
        m_loadingSince.start();
    m_documentLoading = loading;
}

void PageProcessWatch::Left()
{
    m_documentLoading = false;
    m_target = QUrl();
    m_left = true;
}

bool PageProcessWatch::OwnDocument(const QUrl& url) const
{
    // A page left answers for nothing: a late answer of it would say it loads, and nothing would say
    // otherwise once "about:blank" has taken its place.
    if (m_left || !OwnPage(url))
        return false;
    // Before its load commits the view names its target; after a redirect it names where it led.
    return SameDocument(url, m_target) || (m_page && SameDocument(url, m_page->url()));
}

void PageProcessWatch::Loading(const QUrl& target)
{
    if (!OwnPage(target))
        return;
    m_leftOrigin = m_answeredOrigin;
    m_leftUrl = m_page ? m_page->url() : QUrl();
    m_target = target;
    m_pageUrl = target;
    m_left = false;
    m_leftLoading = false;
    m_documentLoading = true;
    m_loadingSince.start();
}

void PageProcessWatch::OnLoading(const QWebEngineLoadingInfo& info)
{
    qCDebug(lcPageProcess) << "zone" << m_zone << "load" << info.status() << info.url();
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        // A navigation the zone did not announce (a page's own link or script): its clock starts here.
        if (OwnPage(info.url()) && !SameDocument(info.url(), m_target))
            Loading(info.url());
        return;
    }
    // Loaded, failed or stopped: the engine reports a load's end even where it missed its start.
    if (OwnDocument(info.url()))
        m_documentLoading = false;
}

QString PageProcessWatch::Unanswering(qint64 waited_ms, qint64 busy_ms, const QString& when) const
{
    // A document still loading keeps its page busy parsing and laying out what comes (a document without
    // end, with no script at all), or an inline script of it runs: the line says what is known.
    const QString ran = QStringLiteral(" ran %1 without answering (%2 of processor time)")
                            .arg(Seconds(waited_ms), Seconds(busy_ms)) +
                        when;
    return m_documentLoading ? QStringLiteral("it") + ran + WhileLoading() : QStringLiteral("its script") + ran;
}

QString PageProcessWatch::WhileLoading() const
{
    return m_documentLoading ? QStringLiteral(", while its document was still loading (for %1)")
                                   .arg(Seconds(m_loadingSince.elapsed()))
                             : QString();
}

void PageProcessWatch::End(const QString& why)
{
    if (m_ending || m_pid == 0)
        return;
    emit EndingSoon();
    qCWarning(lcPageProcess).noquote().nospace()
        << "zone " << m_zone << ": the page " << PageName() << " was ended: " << why;
    m_ending = true;
    m_endedHere = true;
    ::kill(pid_t(m_pid), SIGKILL);
}

void PageProcessWatch::OnTerminated(int status, int exitCode)
{
    const auto kind = QWebEnginePage::RenderProcessTerminationStatus(status);
    if (!m_endedHere && kind != QWebEnginePage::NormalTerminationStatus) {
        const char* how = kind == QWebEnginePage::CrashedTerminationStatus  ? "crashed"
                          : kind == QWebEnginePage::KilledTerminationStatus ? "was killed"
                                                                            : "ended abnormally";
        qCWarning(lcPageProcess).noquote().nospace()
            << "zone " << m_zone << ": the page " << PageName() << " ended: its page process " << how << " (exit code "
            << exitCode << ") holding " << Megabytes(m_heldKb)
            << (m_heldKb / 1024 >= warmup::kScriptHeap_MB
                    ? QStringLiteral(" (a page's scripts may hold %1 MB)").arg(warmup::kScriptHeap_MB)
                    : QString())
            << WhileLoading();
    }
    m_documentLoading = false;
    const qint64 pid = m_pid;
    m_ending = false;
    m_endedHere = false;
    NewProcess(0);
    emit Ended(pid);
}
