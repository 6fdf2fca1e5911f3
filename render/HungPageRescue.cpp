#include "HungPageRescue.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <csignal>
#include <sys/types.h>
#include <utility>

Q_LOGGING_CATEGORY(lcHungPage, "suite.render.hung", QtInfoMsg)

namespace {
// Whether the process runs (or waits only for a processor): a script that never ends keeps it so, while
// a page process with nothing to do sleeps.
bool Running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line[close + 2] == 'R';
}
} // namespace

struct HungPageRescue::Question {
    QString page;       // the page the view had
    qint64 process = 0; // its process
    unsigned generation = 0;
    int answers = 0; // the questions answered (1: the first, 2: the second)
};

HungPageRescue::HungPageRescue(QWebEnginePage* page) : QObject(page), m_page(page)
{
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        if (!std::exchange(m_ending, false) || !m_page)
            return;
        // A fresh process takes the page the view was sent to.
        emit Rescued();
        m_page->load(m_target);
    });
}

void HungPageRescue::Loading(const QUrl& target)
{
    if (!m_page)
        return;
    const QUrl before = std::exchange(m_target, target);
    const unsigned generation = ++m_generation;
    // A view that was never sent anywhere has no page of its own to be busy.
    if (before.isEmpty() || before == QUrl(QStringLiteral("about:blank")))
        return;
    auto question = std::make_shared<Question>();
    question->page = before.toString();
    question->process = m_page->renderProcessPid();
    question->generation = generation;
    Ask(question, 1);
}

void HungPageRescue::Ask(const std::shared_ptr<Question>& question, int attempt)
{
    m_page->runJavaScript(QStringLiteral("true"), QWebEngineScript::ApplicationWorld,
                          [question, attempt](const QVariant& answer) {
                              // A page that goes answers its pending questions with nothing.
                              if (answer.toBool())
                                  question->answers |= attempt;
                          });
    QTimer::singleShot(kAnswer_ms, this, [this, question, attempt] {
        if (!m_page)
            return;
        // The first question may have reached a page that was going (its process changed under it): the
        // page the view has now is asked once more.
        if (attempt == 1 && !(question->answers & 1))
            Ask(question, 2);
        else if (attempt == 2)
            Decide(*question);
    });
}

void HungPageRescue::Decide(const Question& question)
{
    const qint64 now = m_page->renderProcessPid();
    qCDebug(lcHungPage) << "asked" << question.page << "answers" << question.answers << "process" << question.process
                        << "now" << now << "running" << Running(question.process);
    if (question.generation == m_generation && !(question.answers & 2) && now > 0 && now == question.process) {
        // The view is still held by the process of the page that does not answer: the page it was sent to
        // is loaded again once that process has gone.
        ++m_generation;
        End(question, true);
        return;
    }
    // The new page went to a process of its own, and the page that did not answer still runs its script in
    // the one it left behind.
    if (!(question.answers & 1) && question.process > 0 && question.process != now && Running(question.process))
        End(question, false);
}

void HungPageRescue::End(const Question& question, bool reload)
{
    qCWarning(lcHungPage).noquote() << "the page" << question.page << "does not answer: its page process"
                                    << question.process << "is ended";
    ++m_rescues;
    m_ending = m_ending || reload;
    ::kill(pid_t(question.process), SIGKILL);
}
