#include "HungPageRescue.h"

#include "MainThreadStat.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <csignal>
#include <sys/types.h>

Q_LOGGING_CATEGORY(lcHungPage, "suite.render.hung", QtInfoMsg)

struct HungPageRescue::Question {
    qint64 pid = 0;
    qint64 started = 0;
    qint64 busy_ms = 0; // the thread's time when it was asked
    bool answered = false;
};

HungPageRescue::HungPageRescue(QWebEnginePage* page) : QObject(page), m_page(page), m_looks(new QTimer(this))
{
    m_clock.start();
    m_looks->setInterval(kAnswer_ms);
    connect(m_looks, &QTimer::timeout, this, &HungPageRescue::Look);
    connect(page, &QWebEnginePage::renderProcessPidChanged, this, [this] {
        NoteProcess();
        Settled();
    });
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        qCDebug(lcHungPage) << "load" << info.status() << info.url() << "waiting" << m_waiting << "ending" << m_ending;
        if (!m_waiting)
            return;
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus: m_started = true; return;
        case QWebEngineLoadingInfo::LoadStoppedStatus: return; // the load before, given up for the target
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // The target's load fails when the process it waited for is ended: it is loaded again.
            if (!m_started || m_ending)
                return;
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            // The engine may take the target to a fresh process by itself once the one it waited for is gone.
            if (!m_started && info.url() != m_target)
                return;
            break;
        }
        m_waiting = false;
        NoteProcess();
        qCDebug(lcHungPage) << "loaded" << info.url() << "in" << m_process.pid;
        Settled();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        qCDebug(lcHungPage) << "process gone; ending" << m_ending << "waiting" << m_waiting;
        if (!m_ending || !m_page)
            return;
        m_ending = 0;
        m_question.reset();
        if (!m_waiting)
            return;
        // A fresh process takes the page the view was sent to.
        emit Rescued();
        m_started = false;
        m_page->load(m_target);
    });
}

bool HungPageRescue::Looking() const { return m_looks->isActive(); }

void HungPageRescue::Loading(const QUrl& target)
{
    if (!m_page)
        return;
    NoteProcess(); // the process the view has now holds the page it had
    const bool first = m_target.isEmpty();
    m_target = target;
    ++m_generation;
    // A view's first process, holding no page yet, is given to the page it is first sent to.
    if (first)
        m_process.since = m_generation;
    m_waiting = true;
    m_started = false;
    m_looks->start();
    Look();
}

void HungPageRescue::Look()
{
    if (!m_page) {
        m_looks->stop();
        return;
    }
    NoteProcess();
    WatchBehind();
    if (m_waiting)
        LookAtView();
    Settled();
}

void HungPageRescue::Settled()
{
    if (!m_waiting && m_behind.empty())
        m_looks->stop();
    else if (!m_looks->isActive())
        m_looks->start();
}

void HungPageRescue::NoteProcess()
{
    if (!m_page)
        return;
    const qint64 pid = m_page->renderProcessPid();
    if (pid <= 0 || pid == m_process.pid)
        return;
    const procstat::MainThread now = procstat::ReadMainThread(pid);
    if (!now.Alive())
        return;
    // The view has a live process again: the one being ended is no longer its.
    m_ending = 0;
    // The process the view leaves may go on running its page's script where nobody sees it.
    const procstat::MainThread before = procstat::ReadMainThread(m_process.pid);
    if (before.Alive() && before.started == m_process.started && m_process.pid != m_ending) {
        Process left = m_process;
        left.busy_ms = left.left_ms = before.busy_ms;
        left.looked_ms = m_clock.elapsed();
        qCDebug(lcHungPage) << "left behind" << left.pid << left.page;
        m_behind.push_back(left);
    }
    // A new process is given to a view for the page it is sent to.
    m_process = Process{pid, now.started, m_target.toString(), m_generation};
    qCDebug(lcHungPage) << "process" << pid << "for" << m_process.page;
}

void HungPageRescue::WatchBehind()
{
    const qint64 now_ms = m_clock.elapsed();
    for (auto it = m_behind.begin(); it != m_behind.end();) {
        const procstat::MainThread sample = procstat::ReadMainThread(it->pid);
        if (!sample.Alive() || sample.started != it->started || it->pid == m_process.pid) {
            it = m_behind.erase(it);
            continue;
        }
        if (now_ms - it->looked_ms < kAnswer_ms / 2) {
            ++it;
            continue;
        }
        qCDebug(lcHungPage) << "behind" << it->pid << "spent" << sample.busy_ms - it->left_ms << "ms";
        if (sample.busy_ms == it->busy_ms) {
            // It rests: no script of its runs.
            it = m_behind.erase(it);
        } else if (sample.busy_ms - it->left_ms >= kAnswer_ms) {
            End(*it, false);
            it = m_behind.erase(it);
        } else {
            it->busy_ms = sample.busy_ms;
            it->looked_ms = now_ms;
            ++it;
        }
    }
}

void HungPageRescue::LookAtView()
{
    if (m_ending) {
        // The process being ended goes, and the target is loaded again once it has (unless the view has
        // been given another process meanwhile).
        if (procstat::ReadMainThread(m_ending).Alive() || m_page->renderProcessPid() <= 0)
            return;
        m_ending = 0;
    }
    const qint64 pid = m_process.pid;
    if (pid <= 0 || pid != m_page->renderProcessPid())
        return;
    const procstat::MainThread sample = procstat::ReadMainThread(pid);
    if (!sample.Alive() || sample.started != m_process.started)
        return;
    const std::shared_ptr<Question> asked = m_question;
    if (asked && asked->pid == pid && asked->started == sample.started && !asked->answered) {
        const qint64 spent_ms = sample.busy_ms - asked->busy_ms;
        qCDebug(lcHungPage) << "no answer from" << pid << m_process.page << "spent" << spent_ms << "ms";
        // The question stands while the thread has spent less (a busy machine slows an answer, it does not
        // keep the thread busy), and while the process is the one given to the target: a page that hangs on
        // its own holds nothing but itself, until the view is sent elsewhere.
        if (spent_ms < kAnswer_ms || m_process.since >= m_generation)
            return;
        // The process of a page the view had before holds the page it was sent to: once it has gone, a fresh
        // one loads the target.
        m_question.reset();
        End(m_process, true);
        return;
    }
    auto question = std::make_shared<Question>();
    question->pid = pid;
    question->started = sample.started;
    question->busy_ms = sample.busy_ms;
    m_question = question;
    QPointer<HungPageRescue> self(this);
    m_page->runJavaScript(QStringLiteral("location.href"), QWebEngineScript::ApplicationWorld,
                          [question, self](const QVariant& answer) {
                              // A page that goes answers its pending questions with nothing: the next
                              // look asks the page that follows.
                              question->answered = true;
                              // (the empty document a view starts with answers before its first page)
                              if (self && answer.isValid() && answer.toString() != QStringLiteral("about:blank") &&
                                  self->m_process.pid == question->pid && self->m_process.started == question->started)
                                  self->m_process.page = answer.toString();
                          });
}

void HungPageRescue::End(const Process& process, bool reload)
{
    qCWarning(lcHungPage).noquote() << "the page" << process.page << "does not answer: its page process"
                                    << process.pid << "is ended";
    ++m_rescues;
    if (reload)
        m_ending = process.pid;
    ::kill(pid_t(process.pid), SIGKILL);
}
